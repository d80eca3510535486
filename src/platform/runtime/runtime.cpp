#include "runtime.h"

#include "../ads/ads.h"
#include "../audio/audio.h"
#include "../engine/scene.h"
#include "../physics2d/physics2d.h"
#include "../tween/tween.h"
#include "../ui/cover.h"

#include <algorithm>
#include <cmath>

namespace runtime {

Runtime::Runtime(RuntimeConfig config)
    : Core(config.seed, config.screenWidth, config.screenHeight), config_(std::move(config)) {
    setDrawn(config_.drawn);
    if (config_.mixer) {
        output_.mixer = config_.mixer;
    } else {
        ownMixer_ = std::make_unique<audio::NullMixer>(false);
        output_.mixer = ownMixer_.get();
    }
    output_.played = [this](const audio::AudioClip& clip) { onSound(clip); };
    tweens_ = std::make_unique<tween::TweenSystem>(*this);
    physics_ = std::make_unique<physics2d::PhysicsWorld>(*this);
    ads_ = std::make_unique<ads::AdService>();
    ads_->onHandlerRun = [this](std::string_view op) { operationDone(op); };
}

Runtime::~Runtime() {
    destroyScene();
}

std::optional<double> Runtime::nextDue() const {
    std::optional<double> due = nextRoutineDue();
    if (auto ad = ads_->nextEventTime()) due = due ? std::min(*due, *ad) : *ad;
    return due;
}

void Runtime::setMixer(audio::Mixer* mixer) {
    const bool muted = output_.mixer->muted();
    if (!mixer) {
        if (!ownMixer_) ownMixer_ = std::make_unique<audio::NullMixer>(false);
        output_.mixer = ownMixer_.get();
    } else {
        output_.mixer = mixer;
    }
    output_.mixer->setMuted(muted);
    // Clips loaded by the old mixer would carry its handles.
    for (auto& [name, c] : clips_)
        c->handle = output_.mixer->load(config_.assetDir + "/sounds/" + name + ".wav");
}

bool Runtime::animating() const {
    return tweens_->count() > 0 || pendingLoad_.has_value();
}

void Runtime::frame(double dt) {
    // Walkers a coast left unsettled: the tween step moves them on, and whatever could look at
    // them before it (a listener, a press, a routine or an advert falling due) sees them in place.
    if (tweens_->coasted()) {
        const std::optional<double> due = nextDue();
        if (!onFrame.empty() || inputPending() ||
            (due && *due <= time_ + std::min(std::max(dt, 0.0), config_.maxFrameDelta) + 1e-6))
            tweens_->settle();
    }
    onFrame(dt);
    ++frames_;
    // The cap keeps a stall from making a walking piece jump; with nothing walking, time
    // runs as it came (the window sleeps until the next routine is due).
    dt = std::max(dt, 0.0);
    if (tweens_->count() > 0) dt = std::min(dt, config_.maxFrameDelta);
    time_ += dt;

    // Input. Once the game quits, nothing more runs: not a press queued behind the Quit
    // button, nor the scene load it would have started.
    // A press may queue another, which runs in this phase too; the slot it ran from is free
    // again, its text's room kept.
    while (pressNext_ < pressCount_ && !pendingLoad_ && !quit_) {
        std::swap(pressRunning_, presses_[pressNext_++]);
        runPress(pressRunning_);
    }
    pressNext_ = pressCount_ = 0;
    if (quit_) {
        tweens_->settle();
        pendingLoad_.reset();
        return;
    }
    // Timed routines whose wait has ended, then the advertising notifications: those are the
    // service's, not the scene's, so they come even in a frame that ends in a scene load (an
    // interstitial asked for by a dialog answer and ready then shows before the load).
    runRoutines();
    ads_->update(time_);
    // Tweens: move, contacts, completion callbacks.
    if (!pendingLoad_ && tweens_->count() > 0) {
        ++changes_;
        tweens_->step(static_cast<float>(std::min(dt, config_.maxFrameDelta)));
    }
    if (pendingLoad_) finishLoad();
    noteCovers();
}

size_t Runtime::coast(double dt, double until, bool settle) {
    const double step = std::min(std::max(dt, 0.0), config_.maxFrameDelta);
    if (!(step > 0) || inputPending() || pendingLoad_ || quit_ || ads_->interstitialShowing() ||
        tweens_->count() == 0)
        return 0;
    // The frames that end before `until` with a frame to spare, and before anything falls due
    // (a routine or an advert, as runRoutines and the adverts see it): nothing in them runs a
    // script, so nothing new falls due. Counted short by two, for the rounding of the sum.
    double limit = until - step;
    if (const std::optional<double> due = nextDue()) limit = std::min(limit, *due - 1e-9);
    const double room = std::floor((limit - time_) / step) - 2;
    // Asked only now: the frames that follow coast.
    if (!(room >= 1) || !tweens_->canCoast()) return 0;
    const size_t n = tweens_->coast(static_cast<float>(step), size_t(std::min(room, 1e6)));
    // The hook hears each frame with the frame count and the time as frame() leaves them; the
    // clock is summed frame by frame either way, as frame() sums it.
    if (onFrame.empty()) {
        double time = time_;
        size_t k = 0;
        for (; k + 4 <= n; k += 4)
            time = time + step + step + step + step; // left to right: frame by frame
        for (; k < n; ++k)
            time += step;
        time_ = time;
        frames_ += n;
    } else {
        for (size_t k = 0; k < n; ++k) {
            onFrame(dt);
            ++frames_;
            time_ += step;
        }
    }
    changes_ += n;
    // The adverts' clock, as every frame would have set it: nothing of theirs came due.
    if (n > 0) ads_->update(time_);
    if (settle) tweens_->settle();
    // The covers are as the last frame left them: nothing was shown or hidden since.
    return n;
}

void Runtime::noteCovers() {
    if (!scene_) return;
    // The scene's covers, looked up again only when it has gained something.
    if (coversOf_ != sceneGeneration_ || coversVersion_ != scene_->contentsVersion()) {
        covers_ = scene_->each<ui::Cover>();
        coversOf_ = sceneGeneration_;
        coversVersion_ = scene_->contentsVersion();
    }
    for (ui::Cover* c : covers_) {
        if (!c->covering())
            c->shownAt.reset();
        else if (!c->shownAt)
            c->shownAt = time_;
    }
}

audio::AudioClip* Runtime::clip(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.get();
    auto c = std::make_unique<audio::AudioClip>();
    c->name = std::string(name);
    const std::string path = config_.assetDir + "/sounds/" + c->name + ".wav";
    c->handle = output_.mixer->load(path);
    if (c->handle < 0)
        log_.warning("audio: cannot load " + path + " (" + output_.mixer->lastError() +
                     "); that sound stays silent");
    return clips_.emplace(std::string(name), std::move(c)).first->second.get();
}

} // namespace runtime
