#pragma once
#include "platform/tween/tween.h"

#include <vector>

namespace ludo {

// The walk of a piece: one tween request through the points it steps on, at 125 units a
// second, calling InitializeDice on the controller when it arrives. The points become the
// request's path itself.
std::vector<tween::Value> moveRequestList(std::vector<engine::Vec3> points,
                                          engine::GameObject& controller);
void requestMove(engine::GameObject& piece, std::vector<engine::Vec3> points,
                 engine::GameObject& controller);

} // namespace ludo
