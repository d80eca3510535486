/*
 * Sets the main camera's orthographic size once, at start, from the target sprite's bounds and the
 * screen's shape.
 */
#include "resize_camera.h"

#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/runtime/runtime.h"

namespace ludo {

ResizeCamera::ResizeCamera() {
    field("targetSize", &targetSize);
}

std::string ResizeCamera::validate() const {
    if (!owner().get<engine::Camera>()) return "ResizeCamera needs a Camera on its own object";
    return {};
}

float ResizeCamera::fit(int screenWidth, int screenHeight, float boundsWidth, float boundsHeight) {
    // Keeps zero out of the divisors below; half the height is the answer without a usable screen.
    if (screenWidth <= 0 || screenHeight <= 0 || boundsHeight <= 0) return boundsHeight * 0.5f;
    const float screenAspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    const float boardAspect = boundsWidth / boundsHeight;
    if (screenAspect >= boardAspect) return boundsHeight * 0.5f; // as tall as the board
    // A 10 by 10 board on a 500 by 1000 screen has aspects 1 and 0.5: 2 * 5 gives size 10, a view
    // 20 high and 10 wide.
    return (boardAspect / screenAspect) * (boundsHeight * 0.5f); // as wide as the board
}

void ResizeCamera::start() {
    engine::Core& e = engine();
    const engine::Rect bounds = targetSize->bounds();
    if (engine::Camera* camera = e.scene()->mainCamera())
        camera->orthographicSize =
            fit(e.screenWidth(), e.screenHeight(), bounds.half.x * 2, bounds.half.y * 2);
}

} // namespace ludo
