#pragma once
#include "log.h"
#include "math.h"
#include "random.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace audio {
class Mixer;
struct AudioClip;
} // namespace audio
namespace tween {
class TweenSystem;
}
namespace physics2d {
class PhysicsWorld;
}
namespace ads {
class AdService;
}

namespace engine {

class GameObject;
class Observer;
class Scene;
class Script;

struct DisplaySettings {
    int vSyncCount = 0;
    int targetFrameRate = -1; // -1: as fast as the platform goes
};

using ScriptFactory = std::function<std::unique_ptr<Script>()>;

struct EngineConfig {
    std::string assetDir = "assets";
    std::optional<uint64_t> seed;  // fixes every generator the game creates
    audio::Mixer* mixer = nullptr; // nullptr: a NullMixer of the engine's own
    int screenWidth = 540;
    int screenHeight = 960;
    double maxFrameDelta = 0.1;    // a stall cannot make a piece jump over blocks
    bool keepParsedScenes = false; // parse each scene file once per process (simulation)
};

// The small engine the game's scripts run in. Single-threaded: everything is delivered on
// the thread that calls frame(), between frames, one event at a time.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Script classes by name, for scene files. The game registers its own.
    void registerScript(std::string className, ScriptFactory factory);
    std::unique_ptr<Script> createScript(std::string_view className) const;

    // Scenes. loadScene defers to the end of the frame; loadSceneNow builds at once (start-up).
    void loadScene(std::string name);
    bool loadSceneNow(const std::string& name);
    Scene* scene() const { return scene_.get(); }
    // Grows with every scene load: a cheap way to tell "the same scene" apart from a new
    // one that happens to sit at the same address.
    uint64_t sceneGeneration() const { return sceneGeneration_; }
    bool loadPending() const { return pendingLoad_.has_value(); }
    // Set when a scene file could not be loaded; the process should exit with code 2.
    const std::string& fatalError() const { return fatalError_; }

    // One frame: input, routines, ad notifications, tweens, pending scene load.
    void frame(double dt);
    double time() const { return time_; }
    uint64_t frameCount() const { return frames_; }

    // Input, queued until the next frame's input phase.
    struct Input {
        enum Kind { At, Path, Key, CloseAd } kind;
        std::string text; // the object path or the key
        Vec2 world{};
        float minHalf = 0;
    };
    void queue(Input input);
    void pressAt(Vec2 world, float minHalf = 0);
    // Presses the button on the object at `path` as a finger would, if it is pressable and
    // no dialog's cover lies over it.
    void pressObject(std::string path);
    // Runs the press at once (tests); true when a pressable button took it.
    bool pressObjectNow(std::string_view path);
    // A keyboard shortcut: presses the topmost pressable button bound to `key` ("space",
    // "return", "escape", "1" to "4"), queued like any press.
    void pressKey(std::string key);
    bool inputPending() const { return !presses_.empty(); }
    // Closes the full-screen advert as its close button does (queued like a press).
    void closeAd() { queue({Input::CloseAd, {}, {}, 0}); }

    // Operations by name. invoke() runs the first script on `target` that has `op`, then
    // tells the afterOperation hook; an unknown name does nothing.
    bool invoke(GameObject& target, std::string_view op);
    void startRoutine(Script& script, std::string_view name);
    size_t routineCount() const { return routines_.size(); }
    std::optional<double> nextRoutineDue() const;
    // The next moment something is due without input: a routine or an ad notification.
    std::optional<double> nextDue() const;
    // Something moves or waits this frame: the window has to keep drawing.
    bool animating() const;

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

    audio::Mixer& mixer() { return *mixer_; }
    // Replaces the mixer (before any clip is loaded): the window backend opens its own.
    void setMixer(audio::Mixer* mixer);
    // A clip from assets/sounds/<name>.wav, loaded once per process.
    audio::AudioClip* clip(std::string_view name);
    const std::string& assetDir() const { return config_.assetDir; }

    tween::TweenSystem& tweens() { return *tweens_; }
    physics2d::PhysicsWorld& physics() { return *physics_; }
    ads::AdService& ads() { return *ads_; }

    uint64_t nextObjectId() { return nextObjectId_++; }

    // Presentation observers of the current scene (forgotten when it is destroyed).
    void addObserver(Observer& observer) { observers_.push_back(&observer); }
    // Lets the observers set up the drawing; the window calls it before each frame it draws.
    void prepareDraw() { prepareDraw(time_); }
    // The same at a later game time than the last frame's: a picture of the still state
    // between two headless frames, its drawing-only effects where they are at `now`.
    void prepareDraw(double now);
    // An observer's drawing changes by itself until this game time: a window keeps drawing.
    // Never consulted by the headless clock, so it cannot change how a match steps.
    double effectsUntil() const;
    bool effectsRunning() const { return time_ < effectsUntil(); }

    // Called after every operation the engine invoked by name, with that name.
    std::function<void(std::string_view op)> afterOperation;
    // Called after a scene's start hooks have all run.
    std::function<void(Scene&)> afterSceneStart;
    // Called for every input as it is queued, and at the start of every frame with the
    // frame's delta as given: together they are everything a replay needs.
    std::function<void(const Input&)> onInput;
    std::function<void(double dt)> onFrame;

private:
    struct Routine {
        double due;
        uint64_t seq;
        std::string name;
        Script* script;
    };
    void runPress(const Input& p);
    void operationDone(std::string_view op);
    void runRoutines();
    void finishLoad();
    void destroyScene();

    EngineConfig config_;
    std::unique_ptr<audio::Mixer> ownMixer_;
    audio::Mixer* mixer_;
    std::map<std::string, ScriptFactory, std::less<>> factories_;
    std::unique_ptr<Scene> scene_;
    std::optional<std::string> pendingLoad_;
    std::string fatalError_;
    std::deque<Input> presses_;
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
    std::map<std::string, std::unique_ptr<audio::AudioClip>, std::less<>> clips_;
    std::unique_ptr<tween::TweenSystem> tweens_;
    std::unique_ptr<physics2d::PhysicsWorld> physics_;
    std::unique_ptr<ads::AdService> ads_;
    uint64_t nextObjectId_ = 1;
    std::vector<Observer*> observers_;
};

} // namespace engine
