/*
 * Swaps the running scene for one loaded by name, at once or from a pending request. The old scene
 * is torn down before the new one is read, so a failed load does not bring it back.
 */
#include "runtime.h"

#include "../engine/scene.h"
#include "../physics2d/physics2d.h"
#include "../scene_data/scene_loader.h"
#include "../tween/tween.h"

namespace runtime {

void Runtime::destroyScene() {
    // Routines and tweens die with their scene, before its objects do.
    forgetSceneRoutines();
    pressNext_ = pressCount_ = 0;
    tweens_->clear();
    physics_->clear();
    dropScene();
}

bool Runtime::loadSceneNow(const std::string& name) {
    destroyScene();
    std::string error;
    auto scene = config_.keepParsedScenes ? scene_data::loadSceneCached(*this, name, &error)
                                          : scene_data::loadScene(*this, name, &error);
    if (!scene) {
        fail(error);
        return false;
    }
    scene->setMotionListener(physics_.get());
    startScene(std::move(scene));
    return true;
}

void Runtime::finishLoad() {
    // The name is taken and the request cleared before loading, so a request made during the load
    // is not wiped out afterwards. `pendingLoad_` must hold a name here.
    std::string name = std::move(*pendingLoad_);
    pendingLoad_.reset();
    loadSceneNow(name);
}

} // namespace runtime
