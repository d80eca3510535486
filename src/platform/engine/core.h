#pragma once
#include "hook.h"
#include "log.h"
#include "math.h"
#include "random.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Observer;
class Scene;
class Script;
struct RoutineDesc;

struct DisplaySettings {
    int vSyncCount = 0;
    int targetFrameRate = -1; // -1: as fast as the platform goes
};

using ScriptFactory = std::function<std::unique_ptr<Script>()>;

// The ground floor of the engine: script classes, the current scene, operations by name,
// timed routines, game time, the log and the generators. It knows nothing of tweens,
// contacts, adverts, sound or input: the runtime (platform/runtime) builds on it and runs
// the frame. Only a runtime makes one, so every core is a runtime's. Single-threaded.
class Core {
public:
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Script classes by name, for scene files. The game registers its own.
    void registerScript(std::string className, ScriptFactory factory);
    std::unique_ptr<Script> createScript(std::string_view className) const;

    // Asks for a scene load at the end of the frame (the runtime builds it).
    void loadScene(std::string name);
    Scene* scene() const { return scene_.get(); }
    // Grows with every scene load: a cheap way to tell "the same scene" apart from a new
    // one that happens to sit at the same address.
    uint64_t sceneGeneration() const { return sceneGeneration_; }
    bool loadPending() const { return pendingLoad_.has_value(); }
    // Set when a scene file could not be loaded, or the run cannot go on; the process
    // should exit with code 2.
    const std::string& fatalError() const { return fatalError_; }
    // Logs `error` as an error, keeps it as the fatal one and quits.
    void fail(const std::string& error);

    double time() const { return time_; }
    uint64_t frameCount() const { return frames_; }

    // Operations by name. invoke() runs the first script on `target` that has `op`, then
    // tells afterOperation (unless it is a view operation); an unknown name does nothing.
    bool invoke(GameObject& target, std::string_view op);
    void startRoutine(Script& script, std::string_view name);
    // The same with the routine as its script keeps it (Script::routineEntry): no look-up.
    void startRoutine(const std::pair<const std::string, RoutineDesc>& routine);
    size_t routineCount() const { return routines_.size(); }
    std::optional<double> nextRoutineDue() const;

    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    DisplaySettings& display() { return display_; }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    void setScreenSize(int w, int h) { screenW_ = w, screenH_ = h; }
    // The screen size when the current scene started: its camera was fitted to it, and a
    // window keeps showing that view (scaled, letterboxed) until the next scene load.
    int sceneScreenWidth() const { return sceneW_; }
    int sceneScreenHeight() const { return sceneH_; }
    // Grows whenever something may have changed what is drawn (an operation ran, something
    // moved, a scene loaded): a window redraws only when it differs from the last draw.
    uint64_t changes() const { return changes_; }
    void markChanged() { ++changes_; }

    Log& log() { return log_; }
    // A new generator: from the system, or derived from the fixed seed when one is set.
    Random makeRandom();

    uint64_t nextObjectId() { return nextObjectId_++; }

    // Presentation observers of the current scene (forgotten when it is destroyed).
    void addObserver(Observer& observer) { observers_.push_back(&observer); }
    // Whether anything of this run is ever drawn. A simulation draws nothing, so its
    // observers, which only set up drawing, are told of no operation.
    void setDrawn(bool drawn) { drawn_ = drawn; }
    bool drawn() const { return drawn_; }
    // Lets the observers set up the drawing; the window calls it before each frame it draws.
    void prepareDraw() { prepareDraw(time_); }
    // The same at a later game time than the last frame's: a picture of the still state
    // between two headless frames, its drawing-only effects where they are at `now`.
    void prepareDraw(double now);
    // An observer's drawing changes by itself until this game time: a window keeps drawing.
    // Never consulted by the headless clock, so it cannot change how a match steps.
    double effectsUntil() const;
    bool effectsRunning() const { return time_ < effectsUntil(); }

    // After every operation the engine invoked by name (press, routine, tween callback,
    // advert notification), with that name. A listener stays until its subscription goes,
    // across scene loads.
    Hook<std::string_view> afterOperation;
    // After a scene's start hooks have all run. A listener stays until its subscription
    // goes, across scene loads.
    Hook<Scene&> afterSceneStart;

protected:
    Core(std::optional<uint64_t> seed, int screenWidth, int screenHeight);
    ~Core();

    // The operation `op` ran: tells the listeners, then the observers.
    void operationDone(std::string_view op);
    void runRoutines();
    // Makes `scene` current and starts it; the previous one must be gone.
    void startScene(std::unique_ptr<Scene> scene);
    // The observers and routines of the current scene, then the scene itself.
    void forgetSceneRoutines();
    void dropScene();

    // A launched routine: its name and body as its script keeps them (routines die with
    // their scene, before its scripts), so a launch copies no name.
    struct Routine {
        double due;
        uint64_t seq;
        std::string_view name;
        const RoutineDesc* desc;
    };
    std::optional<uint64_t> seed_;
    bool drawn_ = true;
    std::map<std::string, ScriptFactory, std::less<>> factories_;
    std::unique_ptr<Scene> scene_;
    std::optional<std::string> pendingLoad_;
    std::string fatalError_;
    std::vector<Routine> routines_;
    uint64_t routineSeq_ = 0;
    double time_ = 0;
    uint64_t frames_ = 0;
    bool quit_ = false;
    DisplaySettings display_;
    int screenW_, screenH_;
    int sceneW_ = 0, sceneH_ = 0;
    uint64_t changes_ = 0;
    uint64_t sceneGeneration_ = 0;
    Log log_;
    uint64_t randomCount_ = 0;
    uint64_t nextObjectId_ = 1;
    std::vector<Observer*> observers_;
};

} // namespace engine
