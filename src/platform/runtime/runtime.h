#pragma once
#include "../audio/audio.h"
#include "../engine/core.h"
#include "../engine/object.h"
#include "../scene_data/scene_loader.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tween {
class TweenSystem;
}
namespace physics2d {
class PhysicsWorld;
}
namespace ads {
class AdService;
}
namespace ui {
class Button;
class Cover;
} // namespace ui

namespace runtime {

struct RuntimeConfig {
    std::string assetDir = "assets";
    std::optional<uint64_t> seed;  // fixes every generator the game creates
    audio::Mixer* mixer = nullptr; // nullptr: a NullMixer of the runtime's own
    int screenWidth = 540;
    int screenHeight = 960;
    double maxFrameDelta = 0.1;    // a stall cannot make a piece jump over blocks
    bool keepParsedScenes = false; // parse each scene file once per process (simulation)
    bool drawn = true;             // false: nothing is ever drawn (simulation)
};

// The engine the game's scripts run in: the core (objects, scenes, scripts, routines) with
// the systems on top of it, tweens, contacts, adverts, sound and input, and the frame that
// runs them in order. Single-threaded: everything is delivered on the thread that calls
// frame(), between frames, one event at a time.
class Runtime final : public engine::Core {
public:
    explicit Runtime(RuntimeConfig config = {});
    ~Runtime();

    // Scenes. loadScene (of the core) defers to the end of the frame; loadSceneNow builds
    // at once (start-up).
    bool loadSceneNow(const std::string& name);

    // One frame: input, routines, ad notifications, tweens, pending scene load.
    void frame(double dt);

    // The frames of dt that follow in which only walks move on (no input, routine, advert,
    // contact or walk's end comes in them), run as frame(dt) runs them, the frame hook
    // hearing each, but with the walkers moved once at the end; it stops short of the first
    // frame that would do more, and of one that would not end before `until`. Returns how
    // many it ran. For simulation, where nothing draws in between. `settle` false leaves the
    // walkers where they stood for the frame() that follows at once, which moves them on (or
    // puts them in place first where anything could look), or for tweens().settle().
    size_t coast(double dt, double until, bool settle = true);

    // Input, queued until the next frame's input phase.
    struct Input {
        enum Kind { At, Path, Key, CloseAd } kind;
        std::string text; // the object path or the key
        engine::Vec2 world{};
        float minHalf = 0;
        // Path: the button the path reaches, when the presser held it (pressButton), and the
        // scene and its contents then: while they stay, the press looks nothing up.
        const ui::Button* button = nullptr;
        uint64_t generation = 0, contents = 0;
    };
    void queue(const Input& input);
    void pressAt(engine::Vec2 world, float minHalf = 0);
    // Presses the button on the object at `path` as a finger would, if it is pressable and
    // no dialog's cover lies over it.
    void pressObject(std::string_view path);
    // Runs the press at once (tests); true when a pressable button took it.
    bool pressObjectNow(std::string_view path);
    // The same as pressObject(b's object's path), by a presser that holds the button.
    void pressButton(const ui::Button& b);
    // A keyboard shortcut: presses the topmost pressable button bound to `key` ("space",
    // "return", "escape", "1" to "4", a letter), queued like any press.
    void pressKey(std::string_view key);
    bool inputPending() const { return pressNext_ < pressCount_; }
    // Closes the full-screen advert as its close button does (queued like a press).
    void closeAd() { queue(Input::CloseAd, {}, {}, 0); }

    // The next moment something is due without input: a routine or an ad notification.
    std::optional<double> nextDue() const;
    // Something moves or waits this frame: the window has to keep drawing.
    bool animating() const;

    audio::Mixer& mixer() { return *output_.mixer; }
    // What the scene's sound sources play through: always the current mixer.
    const audio::Output& output() const { return output_; }
    // Replaces the mixer (before any clip is loaded): the window backend opens its own.
    void setMixer(audio::Mixer* mixer);
    // A clip from assets/sounds/<name>.wav, loaded once per process.
    audio::AudioClip* clip(std::string_view name);
    const std::string& assetDir() const { return config_.assetDir; }
    // A runtime is the context its scenes are built in: its scripts, assets and clips.
    operator scene_data::SceneContext() {
        return {*this, config_.assetDir, [this](std::string_view name) { return clip(name); }};
    }

    tween::TweenSystem& tweens() { return *tweens_; }
    physics2d::PhysicsWorld& physics() { return *physics_; }
    ads::AdService& ads() { return *ads_; }

    // For every input as it is queued, and at the start of every frame with the frame's
    // delta as given: together they are everything a replay needs. A listener stays until
    // its subscription goes, across scene loads. An input listener only takes note (one that
    // queued would put its press after the one it hears). A frame listener only takes note:
    // coasted frames (coast()) are heard one by one, but what a listener would change in the
    // game (a press, a load, a move) is not looked at until the stretch ends.
    engine::Hook<const Input&> onInput;
    engine::Hook<double> onFrame;
    // For every sound played, in the frame it plays (muted or not): the record keeps them.
    engine::Hook<const audio::AudioClip&> onSound;

private:
    void queue(Input::Kind kind, std::string_view text, engine::Vec2 world, float minHalf,
               const ui::Button* button = nullptr, uint64_t generation = 0, uint64_t contents = 0);
    void runPress(const Input& p);
    bool pressNow(const ui::Button& b);
    // Whether `b`'s object's path reaches `b` alone: the one object with that path, holding
    // no other button. Learnt once per button, scene and contents.
    bool pathReaches(const ui::Button& b);
    std::vector<std::pair<const ui::Button*, bool>> reached_;
    uint64_t reachedOf_ = ~0ULL, reachedVersion_ = 0;
    // Times when each cover came up, for its key delay.
    void noteCovers();
    std::vector<ui::Cover*> covers_;
    uint64_t coversOf_ = ~0ULL; // the scene generation and contents version they are of
    uint64_t coversVersion_ = 0;
    void finishLoad();
    void destroyScene();

    RuntimeConfig config_;
    std::unique_ptr<audio::Mixer> ownMixer_;
    audio::Output output_;
    // The inputs queued, presses_[pressNext_] to presses_[pressCount_ - 1]; the input phase
    // runs each from pressRunning_. The slots stay from frame to frame, so a press allocates
    // nothing once their texts have grown to the paths they hold; a deque, so that a slot stays
    // where it is while more are added.
    std::deque<Input> presses_;
    size_t pressNext_ = 0, pressCount_ = 0;
    Input pressRunning_{};
    std::map<std::string, std::unique_ptr<audio::AudioClip>, std::less<>> clips_;
    std::unique_ptr<tween::TweenSystem> tweens_;
    std::unique_ptr<physics2d::PhysicsWorld> physics_;
    std::unique_ptr<ads::AdService> ads_;
};

// The runtime a core, an object or a component belongs to: only a runtime makes a core.
inline Runtime& of(engine::Core& core) {
    return static_cast<Runtime&>(core);
}
inline Runtime& of(const engine::GameObject& object) {
    return of(object.engine());
}
inline Runtime& of(const engine::Component& component) {
    return of(component.owner().engine());
}

} // namespace runtime
