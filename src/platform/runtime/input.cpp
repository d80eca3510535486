#include "runtime.h"

#include "../ads/ads.h"
#include "../engine/scene.h"
#include "../ui/button.h"
#include "../ui/hit_test.h"

namespace runtime {

void Runtime::queue(Input input) {
    onInput(input);
    presses_.push_back(std::move(input));
}

void Runtime::pressAt(engine::Vec2 world, float minHalf) {
    queue({Input::At, {}, world, minHalf});
}

void Runtime::pressObject(std::string path) {
    queue({Input::Path, std::move(path), {}, 0});
}

void Runtime::pressKey(std::string key) {
    queue({Input::Key, std::move(key), {}, 0});
}

bool Runtime::pressObjectNow(std::string_view path) {
    if (!scene_ || pendingLoad_ || ads_->interstitialShowing()) return false;
    engine::GameObject* obj = scene_->find(path);
    if (!obj) return false;
    for (const auto& c : obj->components()) {
        ui::Button* b = engine::componentAs<ui::Button>(c.get());
        if (!b || !b->pressable() || !b->target) continue;
        // A finger on a button under a dialog's cover lands on the cover.
        if (ui::coveredAt(*scene_, b->hitArea().center, b->order)) return false;
        invoke(*b->target, b->operation);
        return true;
    }
    return false;
}

void Runtime::runPress(const Input& p) {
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
        b = ui::buttonForKey(*scene_, p.text, time_);
        break;
    case Input::CloseAd:
        break;
    }
    if (b && b->target) invoke(*b->target, b->operation);
}

} // namespace runtime
