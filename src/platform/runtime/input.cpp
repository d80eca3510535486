/*
 * Queues presses by position, object path, key or advert close, and later turns each into a call
 * of the operation its button is bound to. Queued presses wait in presses_ until frame() hands
 * them to runPress, oldest first; pressObjectNow skips the queue and acts at once. A press made
 * with a button in hand also records the scene generation and contents version, which decide at
 * run time whether the stored pointer may still be used.
 */
#include "runtime.h"

#include "../ads/ads.h"
#include "../engine/scene.h"
#include "../ui/button.h"
#include "../ui/hit_test.h"

namespace runtime {

void Runtime::queue(const Input& input) {
    queue(input.kind, input.text, input.world, input.minHalf, input.button, input.generation,
          input.contents);
}

void Runtime::queue(Input::Kind kind, std::string_view text, engine::Vec2 world, float minHalf,
                    const ui::Button* button, uint64_t generation, uint64_t contents) {
    // Grows only when every slot is taken: frame() resets the counts but keeps the slots, so after
    // a frame with three presses the next three allocate no slot.
    if (pressCount_ == presses_.size()) presses_.emplace_back();
    // Counted before the listeners hear it: one that queued anyway would take the next slot,
    // and the slots never move (a deque grown at its end), so `in` stays sound.
    Input& in = presses_[pressCount_++];
    // A reused slot still holds an earlier press, so every field must be set here, including any
    // added to Input later.
    in.kind = kind;
    in.text.assign(text); // into the slot's own room
    in.world = world;
    in.minHalf = minHalf;
    in.button = button;
    in.generation = generation;
    in.contents = contents;
    onInput(in);
}

void Runtime::pressAt(engine::Vec2 world, float minHalf) {
    queue(Input::At, {}, world, minHalf);
}

void Runtime::pressObject(std::string_view path) {
    queue(Input::Path, path, {}, 0);
}

void Runtime::pressKey(std::string_view key) {
    queue(Input::Key, key, {}, 0);
}

void Runtime::pressButton(const ui::Button& b) {
    // The null check must come first, as pathReaches dereferences scene_.
    if (!scene_ || !pathReaches(b)) {
        pressObject(b.owner().path());
        return;
    }
    queue(Input::Path, b.owner().path(), {}, 0, &b, sceneGeneration_, scene_->contentsVersion());
}

bool Runtime::pathReaches(const ui::Button& b) {
    // Answers hold for one scene generation and contents version; a change in either drops them
    // all.
    if (reachedOf_ != sceneGeneration_ || reachedVersion_ != scene_->contentsVersion()) {
        reached_.clear();
        reachedOf_ = sceneGeneration_;
        reachedVersion_ = scene_->contentsVersion();
    }
    for (const auto& [known, reaches] : reached_)
        if (known == &b) return reaches;
    const engine::GameObject& obj = b.owner();
    bool reaches = scene_->find(obj.path()) == &obj;
    for (const auto& c : obj.components())
        if (c.get() != &b && engine::componentAs<ui::Button>(c.get())) reaches = false;
    reached_.emplace_back(&b, reaches);
    return reaches;
}

bool Runtime::pressObjectNow(std::string_view path) {
    if (!scene_ || pendingLoad_ || ads_->interstitialShowing()) return false;
    engine::GameObject* obj = scene_->find(path);
    if (!obj) return false;
    for (const auto& c : obj->components()) {
        ui::Button* b = engine::componentAs<ui::Button>(c.get());
        // The first pressable button with a target decides: if a cover blocks it, later ones are
        // not tried.
        if (b && b->pressable() && b->target) return pressNow(*b);
    }
    return false;
}

// Callers must already have checked scene_ and b.target, both dereferenced here.
bool Runtime::pressNow(const ui::Button& b) {
    // A finger on a button under a dialog's cover lands on the cover.
    if (ui::coveredAt(*scene_, b.hitArea().center, b.order)) return false;
    invoke(*b.target, b.operation);
    return true;
}

void Runtime::runPress(const Input& p) {
    // Handled before the interstitial check below, which would otherwise drop the very press that
    // closes the advert.
    if (p.kind == Input::CloseAd) {
        if (ads_->interstitialShowing()) ++changes_;
        ads_->closeInterstitial();
        return;
    }
    if (!scene_ || ads_->interstitialShowing()) return;
    ui::Button* b = nullptr;
    switch (p.kind) {
    case Input::Path:
        if (p.button && p.generation == sceneGeneration_ &&
            p.contents == scene_->contentsVersion()) {
            if (!pendingLoad_ && p.button->pressable() && p.button->target) pressNow(*p.button);
        } else {
            pressObjectNow(p.text);
        }
        return;
    case Input::At:
        b = ui::buttonAt(*scene_, p.world, p.minHalf);
        break;
    case Input::Key:
        b = ui::buttonForKey(*scene_, p.text, time_);
        break;
    case Input::CloseAd:
        break;
    }
    if (b && b->target) invoke(*b->target, b->operation);
}

} // namespace runtime
