#include "move_request.h"

#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"

#include <utility>

namespace ludo {

void moveRequestList(std::vector<tween::Value>& list, std::vector<engine::Vec3> points,
                     engine::GameObject& controller) {
    list.clear();
    list.reserve(14);
    // Each string made in its place in the list, not made and moved in.
    auto text = [&list](const char* chars) {
        list.emplace_back(std::in_place_type<std::string>, chars);
    };
    // One point goes straight there; two or more walk one curve through them all.
    if (points.size() >= 2) {
        text("path");
        list.emplace_back(std::in_place_type<tween::Path>, std::move(points)); // the walk's own
    } else {
        text("position");
        list.emplace_back(points.front());
    }
    text("speed");
    list.emplace_back(125);
    text("time");
    list.emplace_back(2.0f);
    text("easetype");
    text("elastic");
    text("looptype");
    text("none");
    text("oncomplete");
    text("InitializeDice");
    text("oncompletetarget");
    list.emplace_back(&controller);
}

void requestMove(engine::GameObject& piece, std::vector<engine::Vec3> points,
                 engine::GameObject& controller) {
    if (points.empty()) return;
    tween::TweenSystem& tweens = runtime::of(piece).tweens();
    std::vector<tween::Value> list = tweens.requestRoom();
    moveRequestList(list, std::move(points), controller);
    tweens.moveTo(piece, tween::Hash(std::move(list)));
}

} // namespace ludo
