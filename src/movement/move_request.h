#pragma once
#include "platform/tween/tween.h"

#include <vector>

namespace ludo {

// The walk of a piece: one tween request through the points it steps on, at 125 units a
// second, calling InitializeDice on the controller when it arrives, made in `list` (emptied
// first: a list kept from the last request gives its room). The points become the request's
// path itself.
void moveRequestList(std::vector<tween::Value>& list, std::vector<engine::Vec3> points,
                     engine::GameObject& controller);
void requestMove(engine::GameObject& piece, std::vector<engine::Vec3> points,
                 engine::GameObject& controller);

} // namespace ludo
