#pragma once
#include "platform/engine/script.h"

namespace ludo {

// Fits the main camera at scene start so that the target sprite fills as much of the
// screen as it can without being cut off. A later resize is not followed.
class ResizeCamera : public engine::Script {
public:
    ResizeCamera();
    void start() override;
    std::string validate() const override;

    engine::Sprite* targetSize = nullptr;

    // The orthographic size that fits a board of these bounds on this screen.
    static float fit(int screenWidth, int screenHeight, float boundsWidth, float boundsHeight);
};

} // namespace ludo
