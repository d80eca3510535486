#include "engine.h"

#include "../ads/ads.h"
#include "../audio/audio.h"
#include "../physics2d/physics2d.h"
#include "../scene_data/scene_loader.h"
#include "../tween/tween.h"
#include "../ui/button.h"
#include "../ui/hit_test.h"
#include "observer.h"
#include "scene.h"
#include "script.h"

#include <algorithm>
#include <random>

namespace engine {

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), screenW_(config_.screenWidth), screenH_(config_.screenHeight) {
    if (config_.mixer) {
        mixer_ = config_.mixer;
    } else {
        ownMixer_ = std::make_unique<audio::NullMixer>(false);
        mixer_ = ownMixer_.get();
    }
    tweens_ = std::make_unique<tween::TweenSystem>(*this);
    physics_ = std::make_unique<physics2d::PhysicsWorld>(*this);
    ads_ = std::make_unique<ads::AdService>();
    ads_->onHandlerRun = [this](std::string_view op) { operationDone(op); };
}

Engine::~Engine() {
    destroyScene();
}

void Engine::registerScript(std::string className, ScriptFactory factory) {
    factories_[std::move(className)] = std::move(factory);
}

std::unique_ptr<Script> Engine::createScript(std::string_view className) const {
    auto it = factories_.find(className);
    return it == factories_.end() ? nullptr : it->second();
}

void Engine::loadScene(std::string name) {
    pendingLoad_ = std::move(name);
}

void Engine::destroyScene() {
    // Routines and tweens die with their scene, before its objects do.
    observers_.clear();
    routines_.clear();
    presses_.clear();
    tweens_->clear();
    physics_->clear();
    scene_.reset();
}

bool Engine::loadSceneNow(const std::string& name) {
    destroyScene();
    std::string error;
    auto scene = config_.keepParsedScenes ? scene_data::loadSceneCached(*this, name, &error)
                                          : scene_data::loadScene(*this, name, &error);
    if (!scene) {
        fatalError_ = error;
        log_.error(error);
        quit_ = true;
        return false;
    }
    scene_ = std::move(scene);
    scene_->setMotionListener(physics_.get());
    ++sceneGeneration_;
    sceneW_ = screenW_;
    sceneH_ = screenH_;
    ++changes_;
    // Like a person arriving: a script whose object is hidden when its turn comes does not
    // start (a start hook that hides another object keeps that object's scripts asleep).
    for (Script* s : scene_->all<Script>())
        if (s->owner().showing()) s->start();
    if (afterSceneStart) afterSceneStart(*scene_);
    return true;
}

void Engine::finishLoad() {
    std::string name = std::move(*pendingLoad_);
    pendingLoad_.reset();
    loadSceneNow(name);
}

bool Engine::invoke(GameObject& target, std::string_view op) {
    // Once a scene load is pending, nothing more of the old scene runs.
    if (pendingLoad_) return false;
    for (Script* s : target.getAll<Script>()) {
        if (!s->hasOperation(op)) continue;
        s->call(op);
        ++changes_;
        operationDone(op);
        return true;
    }
    return false;
}

void Engine::queue(Input input) {
    if (onInput) onInput(input);
    presses_.push_back(std::move(input));
}

void Engine::pressAt(Vec2 world, float minHalf) {
    queue({Input::At, {}, world, minHalf});
}

void Engine::pressObject(std::string path) {
    queue({Input::Path, std::move(path), {}, 0});
}

void Engine::pressKey(std::string key) {
    queue({Input::Key, std::move(key), {}, 0});
}

bool Engine::pressObjectNow(std::string_view path) {
    if (!scene_ || pendingLoad_ || ads_->interstitialShowing()) return false;
    GameObject* obj = scene_->find(path);
    if (!obj) return false;
    for (ui::Button* b : obj->getAll<ui::Button>()) {
        if (!b->pressable() || !b->target) continue;
        // A finger on a button under a dialog's cover lands on the cover.
        if (ui::coveredAt(*scene_, b->hitArea().center, b->order)) return false;
        invoke(*b->target, b->operation);
        return true;
    }
    return false;
}

void Engine::runPress(const Input& p) {
    if (p.kind == Input::CloseAd) {
        if (ads_->interstitialShowing()) ++changes_;
        ads_->closeInterstitial();
        return;
    }
    if (!scene_ || ads_->interstitialShowing()) return;
    ui::Button* b = nullptr;
    switch (p.kind) {
    case Input::Path:
        pressObjectNow(p.text);
        return;
    case Input::At:
        b = ui::buttonAt(*scene_, p.world, p.minHalf);
        break;
    case Input::Key:
        b = ui::buttonForKey(*scene_, p.text);
        break;
    case Input::CloseAd:
        break;
    }
    if (b && b->target) invoke(*b->target, b->operation);
}

void Engine::operationDone(std::string_view op) {
    if (afterOperation) afterOperation(op);
    for (Observer* o : observers_)
        o->afterOperation(op);
}

void Engine::prepareDraw(double now) {
    for (Observer* o : observers_)
        o->beforeDraw(now);
}

double Engine::effectsUntil() const {
    double until = 0;
    for (const Observer* o : observers_)
        until = std::max(until, o->busyUntil());
    return until;
}

void Engine::startRoutine(Script& script, std::string_view name) {
    const RoutineDesc* r = script.routine(name);
    if (!r || pendingLoad_) return;
    routines_.push_back({time_ + r->wait, routineSeq_++, std::string(name), &script});
}

std::optional<double> Engine::nextRoutineDue() const {
    if (routines_.empty()) return std::nullopt;
    double due = routines_.front().due;
    for (auto& r : routines_)
        due = std::min(due, r.due);
    return due;
}

std::optional<double> Engine::nextDue() const {
    std::optional<double> due = nextRoutineDue();
    if (auto ad = ads_->nextEventTime()) due = due ? std::min(*due, *ad) : *ad;
    return due;
}

void Engine::setMixer(audio::Mixer* mixer) {
    if (!mixer) {
        if (!ownMixer_) ownMixer_ = std::make_unique<audio::NullMixer>(false);
        mixer_ = ownMixer_.get();
    } else {
        mixer_ = mixer;
    }
    // Clips loaded by the old mixer would carry its handles.
    for (auto& [name, c] : clips_)
        c->handle = mixer_->load(config_.assetDir + "/sounds/" + name + ".wav");
}

bool Engine::animating() const {
    return tweens_->count() > 0 || pendingLoad_.has_value();
}

void Engine::runRoutines() {
    // Due routines run one at a time in order of due time, then of launch; a routine that
    // a body launches runs in a later frame at the earliest if its wait is above zero.
    while (!pendingLoad_) {
        auto it = std::min_element(routines_.begin(), routines_.end(), [](auto& a, auto& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (it == routines_.end() || it->due > time_ + 1e-9) break;
        Routine r = *it;
        routines_.erase(it);
        if (const RoutineDesc* d = r.script->routine(r.name)) {
            d->body();
            ++changes_;
            operationDone(r.name);
        }
    }
}

void Engine::frame(double dt) {
    if (onFrame) onFrame(dt);
    ++frames_;
    // The cap keeps a stall from making a walking piece jump; with nothing walking, time
    // runs as it came (the window sleeps until the next routine is due).
    dt = std::max(dt, 0.0);
    if (tweens_->count() > 0) dt = std::min(dt, config_.maxFrameDelta);
    time_ += dt;

    // Input. Once the game quits, nothing more runs: not a press queued behind the Quit
    // button, nor the scene load it would have started.
    while (!presses_.empty() && !pendingLoad_ && !quit_) {
        Input p = std::move(presses_.front());
        presses_.pop_front();
        runPress(p);
    }
    presses_.clear();
    if (quit_) {
        pendingLoad_.reset();
        return;
    }
    // Timed routines whose wait has ended, then the advertising notifications.
    runRoutines();
    if (!pendingLoad_) ads_->update(time_);
    // Tweens: move, contacts, completion callbacks.
    if (!pendingLoad_ && tweens_->count() > 0) {
        ++changes_;
        tweens_->step(static_cast<float>(std::min(dt, config_.maxFrameDelta)));
    }
    if (pendingLoad_) finishLoad();
}

Random Engine::makeRandom() {
    if (config_.seed) {
        // Each generator of a seeded run gets its own stream, the same on every run.
        uint64_t z = *config_.seed + 0x9e3779b97f4a7c15ULL * ++randomCount_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return Random(z ^ (z >> 31));
    }
    std::random_device rd;
    return Random((static_cast<uint64_t>(rd()) << 32) ^ rd());
}

audio::AudioClip* Engine::clip(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.get();
    auto c = std::make_unique<audio::AudioClip>();
    c->name = std::string(name);
    const std::string path = config_.assetDir + "/sounds/" + c->name + ".wav";
    c->handle = mixer_->load(path);
    if (c->handle < 0) log_.warning("audio: cannot load " + path + "; that sound stays silent");
    return clips_.emplace(std::string(name), std::move(c)).first->second.get();
}

} // namespace engine
