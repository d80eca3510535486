#pragma once
#include <string_view>

namespace engine {

// Watches the game for the presentation. It may change how things are drawn (draw hints,
// the sprites and labels of objects that only it uses), never what the game holds: records
// are the same with or without it. It belongs to the current scene: the engine forgets it
// when that scene is destroyed, so it does not remove itself.
class Observer {
public:
    virtual ~Observer() = default;
    // After every operation the engine ran by name (press, routine, tween callback, advert).
    virtual void afterOperation(std::string_view op) { (void)op; }
    // Just before a frame is drawn, at game time `now`. Only a window calls it.
    virtual void beforeDraw(double now) { (void)now; }
    // Game time until which its drawing changes by itself (0: it is still).
    virtual double busyUntil() const { return 0; }
};

} // namespace engine
