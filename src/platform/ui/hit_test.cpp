#include "hit_test.h"

#include "../engine/scene.h"
#include "button.h"
#include "cover.h"

#include <algorithm>
#include <climits>

namespace ui {

namespace {
// The topmost showing cover, over the point when one is given; nullptr for none.
const Cover* topmostCover(const engine::Scene& scene, const engine::Vec2* world) {
    const Cover* top = nullptr;
    for (const Cover* c : scene.each<Cover>())
        if (c->covering() && (!world || c->area().contains(*world)) &&
            (!top || c->order > top->order))
            top = c;
    return top;
}
int topCover(const engine::Scene& scene, const engine::Vec2* world) {
    const Cover* c = topmostCover(scene, world);
    return c ? c->order : INT_MIN;
}
} // namespace

Button* buttonAt(const engine::Scene& scene, engine::Vec2 world, float minHalf) {
    const int cover = topCover(scene, &world);
    Button* best = nullptr;
    float bestDist = 0;
    for (Button* b : scene.each<Button>()) {
        if (!b->pressable() || b->order <= cover) continue;
        engine::Rect r = b->hitArea();
        r.half.x = std::max(r.half.x, minHalf);
        r.half.y = std::max(r.half.y, minHalf);
        if (!r.contains(world)) continue;
        // Pieces fanned out on one square overlap once widened for a finger: the one
        // drawn nearest the point is the one meant.
        const float dx = world.x - r.center.x, dy = world.y - r.center.y;
        const float dist = dx * dx + dy * dy;
        if (!best || b->order > best->order || (b->order == best->order && dist <= bestDist)) {
            best = b;
            bestDist = dist;
        }
    }
    return best;
}

bool coveredAt(const engine::Scene& scene, engine::Vec2 world, int order) {
    return topCover(scene, &world) >= order;
}

namespace {
// A button's `key` may list several keys separated by commas ("space,return").
bool bound(std::string_view keys, std::string_view key) {
    while (!keys.empty()) {
        const size_t comma = keys.find(',');
        if (keys.substr(0, comma) == key) return true;
        if (comma == std::string_view::npos) break;
        keys.remove_prefix(comma + 1);
    }
    return false;
}
} // namespace

Button* buttonForKey(const engine::Scene& scene, std::string_view key, double now) {
    const Cover* top = topmostCover(scene, nullptr);
    if (top && !top->takesKeys(now)) return nullptr;
    const int cover = top ? top->order : INT_MIN;
    Button* best = nullptr;
    for (Button* b : scene.each<Button>())
        if (b->pressable() && b->order > cover && bound(b->key, key) &&
            (!best || b->order >= best->order))
            best = b;
    return best;
}

} // namespace ui
