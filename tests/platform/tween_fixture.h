#pragma once
// A small world for the tween and contact tests: scene files written to a private folder,
// an engine that loads them, and a script class that writes down what happens to it.
#include "platform/engine/scene.h"
#include "platform/engine/script.h"
#include "platform/runtime/runtime.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tween_fixture {

struct Event {
    std::string what; // "done", "touch"
    std::string self; // name of the object whose script heard it
    std::string other;
    double time; // engine game time
    uint64_t frame;
    engine::Vec3 pos;      // the object's own position at that moment
    engine::Vec3 watchPos; // the watched object's position (if any)
};

// Records its completion operations and begin-touches. The "chain" operation and the
// "request" routine also run requestFromOperation, for tests that ask for a move from there.
class Recorder : public engine::Script {
public:
    explicit Recorder(std::vector<Event>* events) : events_(events) {
        field("watch", &watch, false);
        operation("done", [this] { record("done", ""); });
        operation("chain", [this] {
            record("chain", "");
            requestFromOperation();
        });
        routine("request", 0, [this] {
            record("routine", "");
            requestFromOperation();
        });
    }
    void onBeginTouch(engine::GameObject& other) override {
        record("touch", other.name());
        onTouch(other);
    }

    engine::GameObject* watch = nullptr;
    // Set by tests that need "chain" to issue a request; runs inside the operation.
    std::function<void()> requestFromOperation = [] {};
    // Runs after a begin-touch is recorded.
    std::function<void(engine::GameObject&)> onTouch = [](engine::GameObject&) {};

private:
    void record(std::string what, std::string other) {
        events_->push_back({std::move(what), owner().name(), std::move(other), engine().time(),
                            engine().frameCount(), owner().position(),
                            watch ? watch->position() : engine::Vec3{}});
    }
    std::vector<Event>* events_;
};

inline nlohmann::json object(std::string name, engine::Vec3 pos,
                             nlohmann::json components = nlohmann::json::array()) {
    return {{"name", std::move(name)},
            {"position", {pos.x, pos.y, pos.z}},
            {"components", std::move(components)}};
}
inline nlohmann::json recorder() {
    return {{"type", "Script"}, {"class", "Recorder"}};
}
inline nlohmann::json box(float w, float h, bool body = false) {
    return {{"type", "BoxTrigger"}, {"size", {w, h}}, {"body", body}};
}
inline nlohmann::json circle(float r, bool body = false) {
    return {{"type", "CircleTrigger"}, {"radius", r}, {"body", body}};
}

class World {
public:
    World() {
        std::string templ = (std::filesystem::temp_directory_path() / "ludo-tween-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temp folder");
        dir_ = templ;
        std::filesystem::create_directories(dir_ / "scenes");
        runtime::RuntimeConfig config;
        config.assetDir = dir_.string();
        config.seed = 1;
        engine = std::make_unique<runtime::Runtime>(config);
        engine->registerScript("Recorder", [this] { return std::make_unique<Recorder>(&events); });
    }
    ~World() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void writeScene(const std::string& name, nlohmann::json objects) {
        std::ofstream(dir_ / "scenes" / (name + ".json")) << nlohmann::json{{"objects", objects}};
    }
    // Writes the scene and loads it at once; throws with the loader's message on a fault.
    engine::Scene& load(const std::string& name, nlohmann::json objects) {
        writeScene(name, std::move(objects));
        if (!engine->loadSceneNow(name)) throw std::runtime_error(engine->fatalError());
        return *engine->scene();
    }
    engine::GameObject& obj(std::string_view path) const {
        engine::GameObject* o = engine->scene()->find(path);
        if (!o) throw std::runtime_error("no object " + std::string(path));
        return *o;
    }
    Recorder& script(std::string_view path) const { return *obj(path).get<Recorder>(); }

    std::vector<Event> named(std::string_view what) const {
        std::vector<Event> out;
        for (auto& e : events)
            if (e.what == what) out.push_back(e);
        return out;
    }
    // Runs frames of `dt` until something reports "done" (or the limit); the frames run.
    int runUntilDone(double dt, int limit = 10000) {
        const size_t before = named("done").size();
        for (int i = 1; i <= limit; ++i) {
            engine->frame(dt);
            if (named("done").size() > before) return i;
        }
        return -1;
    }

    std::unique_ptr<runtime::Runtime> engine;
    std::vector<Event> events;

private:
    std::filesystem::path dir_;
};

} // namespace tween_fixture
