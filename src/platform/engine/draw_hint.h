#pragma once
#include "math.h"

namespace engine {

// How a component is drawn apart from where its object stands: a presentation effect (a
// fanned piece, a hop, a tumbling die) sets it, the window and the hit test honour it, and
// the object's position, which the game and the contacts read, stays where it is.
struct DrawHint {
    Vec2 offset{};   // world units added to the drawn position
    float scale = 1; // of the drawn size
    float fade = 1;  // 0 hides, 1 draws as the component says
    float angle = 0; // radians anticlockwise; only a die turns
    int raise = 0;   // added to the component's draw order: a moving piece is drawn on top
    friend bool operator==(const DrawHint&, const DrawHint&) = default;
};

} // namespace engine
