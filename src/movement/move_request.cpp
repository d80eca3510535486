#include "move_request.h"

#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"

namespace ludo {

std::vector<tween::Value> moveRequestList(const std::vector<engine::Vec3>& points,
                                          engine::GameObject& controller) {
    std::vector<tween::Value> list;
    list.reserve(14);
    // One point goes straight there; two or more walk one curve through them all.
    if (points.size() >= 2) {
        list.emplace_back(std::string("path"));
        list.emplace_back(tween::Path(points));
    } else {
        list.emplace_back(std::string("position"));
        list.emplace_back(points.front());
    }
    list.emplace_back(std::string("speed"));
    list.emplace_back(125);
    list.emplace_back(std::string("time"));
    list.emplace_back(2.0f);
    list.emplace_back(std::string("easetype"));
    list.emplace_back(std::string("elastic"));
    list.emplace_back(std::string("looptype"));
    list.emplace_back(std::string("none"));
    list.emplace_back(std::string("oncomplete"));
    list.emplace_back(std::string("InitializeDice"));
    list.emplace_back(std::string("oncompletetarget"));
    list.emplace_back(&controller);
    return list;
}

void requestMove(engine::GameObject& piece, const std::vector<engine::Vec3>& points,
                 engine::GameObject& controller) {
    if (points.empty()) return;
    runtime::of(piece).tweens().moveTo(piece, tween::Hash(moveRequestList(points, controller)));
}

} // namespace ludo
