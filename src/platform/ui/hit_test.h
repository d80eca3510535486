#pragma once
#include "../engine/math.h"

#include <string_view>

namespace engine {
class Scene;
}

namespace ui {
class Button;

// The topmost pressable button whose hit area holds the world point, or nullptr.
// Topmost: the highest order; among equal orders, the one listed later in the scene.
// `minHalf` widens small hit areas so a finger can still take them. A showing cover over
// the point takes the tap from every button ordered at or below it.
Button* buttonAt(const engine::Scene& scene, engine::Vec2 world, float minHalf = 0);

// The topmost pressable button bound to the keyboard key, or nullptr. While a cover shows,
// only buttons ordered above the topmost cover hear keys.
Button* buttonForKey(const engine::Scene& scene, std::string_view key);

// Whether a showing cover ordered at or above `order` lies over the world point: a finger
// there reaches nothing below that cover.
bool coveredAt(const engine::Scene& scene, engine::Vec2 world, int order);

} // namespace ui
