#pragma once
#include "../engine/math.h"

#include <string_view>

namespace engine {
class Scene;
}

// Dialogs are modal by their covers (cover.h): a showing cover takes every tap over it from
// the buttons ordered at or below it, and while one shows, only the buttons ordered above
// the topmost cover hear keys, and only once it has shown for its key delay.
namespace ui {
class Button;

// The topmost pressable button whose hit area holds the world point, or nullptr.
// Topmost: the highest order; among equal orders the one whose centre is nearest, then the
// one listed later in the scene.
// `minHalf` widens small hit areas so a finger can still take them.
Button* buttonAt(const engine::Scene& scene, engine::Vec2 world, float minHalf = 0);

// The topmost pressable button bound to the keyboard key, or nullptr; nullptr too while the
// topmost showing cover does not take keys yet at game time `now`.
Button* buttonForKey(const engine::Scene& scene, std::string_view key, double now);

// Whether a showing cover ordered at or above `order` lies over the world point: a finger
// there reaches nothing below that cover.
bool coveredAt(const engine::Scene& scene, engine::Vec2 world, int order);

} // namespace ui
