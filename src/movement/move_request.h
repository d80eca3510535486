#pragma once
#include "platform/tween/tween.h"

#include <vector>

namespace ludo {

// The walk of a piece: one tween request through the points it steps on, at 125 units a
// second, calling InitializeDice on the controller when it arrives. One point goes straight
// there; two or more walk one curve through them all, the request reading `points` in place.
tween::Move moveRequest(const std::vector<engine::Vec3>& points, engine::GameObject& controller);
void requestMove(engine::GameObject& piece, const std::vector<engine::Vec3>& points,
                 engine::GameObject& controller);

} // namespace ludo
