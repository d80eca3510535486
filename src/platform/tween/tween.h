#pragma once
#include "../engine/math.h"
#include "../engine/object.h"
#include "curve.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {
class Core;
}

namespace tween {

using Path = std::vector<engine::Vec3>;
// A value in a move request: a position, an ordered array of positions, an int, a float,
// a string, or an object reference.
using Value = std::variant<int, float, std::string, engine::Vec3, Path, engine::GameObject*>;

// Key-value table of a move request, looked up by key.
class Hashtable {
public:
    // From an alternating list of keys and values: entries 1 and 2 make the first pair, 3
    // and 4 the second, and so on. An entry in a key's place that is not a string, and a
    // key left without a value, are dropped.
    static Hashtable fromList(std::vector<Value> list);
    const Value* find(std::string_view key) const;
    size_t size() const; // the pairs kept

private:
    // The list itself, read pair by pair: a request is looked up a few times and dropped, so
    // its strings and values stay where the list made them.
    std::vector<Value> list_;
};

// Same as Hashtable::fromList, spelled the way move requests read.
Hashtable Hash(std::vector<Value> list);

// A move request with its settings typed, each given or not, named as a table's keys name
// them: no table to make and search for a request made in code. The path is read, not kept.
struct Move {
    const Path* path = nullptr;
    std::optional<engine::Vec3> position = {};
    std::optional<float> speed = {}, time = {};
    std::optional<std::string_view> easetype = {}, looptype = {}, oncomplete = {};
    std::optional<engine::GameObject*> oncompletetarget = {};
};

enum class Ease {
    Linear,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseOutExpo, // the default: 1 - 2^(-10u)
};
// Progress at fraction u (0 to 1) of the duration.
float evaluate(Ease ease, float u);
// nullopt for a name the library does not know.
std::optional<Ease> easeByName(std::string_view name);

// How many frames of dt, from `elapsed` into a walk of `duration`, end before the walk does
// with its eased progress short of `at` (at most `most`): the frames a walk coasts. `elapsed`
// is advanced by them, as step() sums them.
size_t framesShortOf(Ease ease, double& elapsed, double duration, float dt, double at, size_t most);
// The eases it worked out last: of the last frame it counted and of the one it stopped at, by
// their elapsed time (negative: none), which the walk asks for again as it moves on.
struct Eased {
    double keptAt = -1, stopAt = -1;
    float kept = 0, stop = 0;
};
size_t framesShortOf(Ease ease, double& elapsed, double duration, float dt, double at, size_t most,
                     Eased& eased);

// Runs the move requests of the current scene. Owned by the engine; cleared with the scene.
class TweenSystem {
public:
    explicit TweenSystem(engine::Core& engine);
    ~TweenSystem();

    // Starts moving `target` as the table says ("position" or "path", "speed" or "time",
    // "easetype", "looptype", "oncomplete", "oncompletetarget"). Returns at once: nothing
    // moves before the next step, and the completion callback never runs inside this call.
    void moveTo(engine::GameObject& target, const Hashtable& args);
    // The same request with its settings typed: as the table holding them would go.
    void moveTo(engine::GameObject& target, const Move& move);

    // Advances every running tween by dt seconds of game time: all moves first (a walk's
    // contacts, worked out along its whole path when it starts, handed out as it reaches
    // them, so that every block passed is entered whatever the frame rate), then the
    // completion callbacks of the tweens that ended, each invoked once by name.
    void step(float dt);
    // Coasting, for simulation, where nothing draws: the frames of a walk's quiet stretch
    // advanced without moving anything until settle(). canCoast() readies it and says
    // whether every running walk can coast (stepped once, or alone and not stepped yet, of
    // this scene, nothing followed by the contacts moving with it, no walker carried by
    // another); asked only where the frames coast next, as it plans a walk not stepped yet
    // as its first step would. coast(dt, most) then runs up to
    // `most` frames of dt in which every walk only moves on (no contact reached, none ending):
    // their progress advances as step() would advance it, and it returns how many. settle() moves
    // the coasted walkers to where their progress puts them, and ends the coasting.
    bool canCoast();
    size_t coast(float dt, size_t most);
    void settle();
    // Walkers coasted and not yet settled: step() moves a lone one on from where its progress
    // stands without putting it there first.
    bool coasted() const { return !coasting_.empty(); }
    // The scene is going away: forget every tween; no callback will ever run.
    void clear();
    // Dead tweens are erased at once outside a step: asked several times a frame, this is
    // then the list's length.
    size_t count() const { return stepping_ ? liveCount() : tweens_.size(); }

private:
    template <class Source> void start(engine::GameObject& target, const Source& source);
    struct Tween;
    struct Completion;
    struct Room;
    size_t liveCount() const;
    void retire(std::unique_ptr<Tween> tw);
    void dropDead(); // erases the dead tweens, their storage kept in the room
    engine::Core& engine_;
    // The warning for the last unknown ease name, made once: the game asks for the same one
    // on every walk.
    std::string unknownEase_, unknownEaseLine_;
    std::unique_ptr<Room> room_; // what finished tweens leave for the next ones
    std::vector<std::unique_ptr<Tween>> tweens_;
    std::vector<Tween*> coasting_; // the walks being coasted, from canCoast() to settle()
    bool stepping_ = false;        // inside step(): mark tweens dead instead of erasing them
    bool anyDead_ = false;         // a tween was marked dead since the last dropDead()
    uint64_t generation_ = 0;      // grows with every clear(), so a step notices one mid-way
};

} // namespace tween
