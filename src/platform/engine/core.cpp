#include "core.h"

#include "observer.h"
#include "scene.h"
#include "script.h"

#include <algorithm>
#include <random>

namespace engine {

Core::Core(std::optional<uint64_t> seed, int screenWidth, int screenHeight)
    : seed_(seed), screenW_(screenWidth), screenH_(screenHeight) {
}

Core::~Core() = default;

void Core::registerScript(std::string className, ScriptFactory factory) {
    factories_[std::move(className)] = std::move(factory);
}

std::unique_ptr<Script> Core::createScript(std::string_view className) const {
    auto it = factories_.find(className);
    return it == factories_.end() ? nullptr : it->second();
}

void Core::loadScene(std::string name) {
    pendingLoad_ = std::move(name);
}

void Core::forgetSceneRoutines() {
    // Routines die with their scene, before its objects do.
    observers_.clear();
    routines_.clear();
}

void Core::dropScene() {
    scene_.reset();
}

void Core::fail(const std::string& error) {
    if (fatalError_.empty()) fatalError_ = error;
    log_.error(error);
    quit_ = true;
}

void Core::startScene(std::unique_ptr<Scene> scene) {
    scene_ = std::move(scene);
    ++sceneGeneration_;
    sceneW_ = screenW_;
    sceneH_ = screenH_;
    ++changes_;
    // Like a person arriving: a script whose object is hidden when its turn comes does not
    // start (a start hook that hides another object keeps that object's scripts asleep).
    for (Script* s : scene_->all<Script>())
        if (s->owner().showing()) s->start();
    afterSceneStart(*scene_);
}

bool Core::invoke(GameObject& target, std::string_view op) {
    // Once a scene load is pending, nothing more of the old scene runs.
    if (pendingLoad_) return false;
    // Over the components themselves, no list made: the loop ends at the call, which may add some.
    for (const auto& c : target.components()) {
        const Script* s = componentAs<Script>(c.get());
        const Operation* o = s ? s->operationNamed(op) : nullptr;
        if (!o) continue;
        const bool view = o->view;
        o->run();
        ++changes_;
        if (!view) operationDone(op);
        return true;
    }
    return false;
}

void Core::operationDone(std::string_view op) {
    afterOperation(op);
    if (!drawn_) return;
    for (Observer* o : observers_)
        o->afterOperation(op);
}

void Core::prepareDraw(double now) {
    for (Observer* o : observers_)
        o->beforeDraw(now);
}

double Core::effectsUntil() const {
    double until = 0;
    for (const Observer* o : observers_)
        until = std::max(until, o->busyUntil());
    return until;
}

void Core::startRoutine(Script& script, std::string_view name) {
    if (const auto* r = script.routineEntry(name)) startRoutine(*r);
}

void Core::startRoutine(const std::pair<const std::string, RoutineDesc>& routine) {
    if (pendingLoad_) return;
    routines_.push_back(
        {time_ + routine.second.wait, routineSeq_++, routine.first, &routine.second});
}

std::optional<double> Core::nextRoutineDue() const {
    if (routines_.empty()) return std::nullopt;
    double due = routines_.front().due;
    for (auto& r : routines_)
        due = std::min(due, r.due);
    return due;
}

void Core::runRoutines() {
    // Due routines run one at a time in order of due time, then of launch; a routine that
    // a body launches runs in a later frame at the earliest if its wait is above zero.
    while (!pendingLoad_) {
        auto it = std::min_element(routines_.begin(), routines_.end(), [](auto& a, auto& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (it == routines_.end() || it->due > time_ + 1e-9) break;
        const Routine r = *it;
        routines_.erase(it);
        r.desc->body();
        ++changes_;
        operationDone(r.name);
    }
}

Random Core::makeRandom() {
    if (seed_) {
        // Each generator of a seeded run gets its own stream, the same on every run.
        uint64_t z = *seed_ + 0x9e3779b97f4a7c15ULL * ++randomCount_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return Random(z ^ (z >> 31));
    }
    std::random_device rd;
    return Random((static_cast<uint64_t>(rd()) << 32) ^ rd());
}

} // namespace engine
