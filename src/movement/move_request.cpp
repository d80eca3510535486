/*
 * Describes a piece's walk as a tween and hands it to the runtime, with a completion call that
 * leads back to the controller to open the next turn.
 */
#include "move_request.h"

#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"

namespace ludo {

tween::Move moveRequest(const std::vector<engine::Vec3>& points, engine::GameObject& controller) {
    tween::Move m;
    if (points.size() >= 2)
        m.path = &points;
    else if (!points.empty())
        m.position = points.front();
    m.speed = 125;
    m.time = 2.0f;
    m.easetype = "elastic";
    m.looptype = "none";
    m.oncomplete = "InitializeDice";
    m.oncompletetarget = &controller;
    return m;
}

void requestMove(engine::GameObject& piece, const std::vector<engine::Vec3>& points,
                 engine::GameObject& controller) {
    if (points.empty()) return;
    runtime::of(piece).tweens().moveTo(piece, moveRequest(points, controller));
}

} // namespace ludo
