#pragma once
#include "draw_hint.h"
#include "object.h"

#include <array>
#include <string>

namespace engine {

enum class Shape { Rect, Circle, Ring, Star, Triangle, Token, Die, Glow, Panel, Speaker };

// Something drawn in world space. The look is described, not a bitmap, so that the window
// backend can draw it sharp at any resolution.
class Sprite : public Component {
public:
    Shape shape = Shape::Rect;
    Vec2 size{1, 1};
    Color color{};
    bool hasColor2 = false;
    Color color2{0, 0, 0, 255};
    float radius = 0;             // rect and panel corner radius
    float width = 4;              // ring and glow line width
    std::array<Vec2, 3> points{}; // triangle corners, offsets from the object
    std::string symbol;           // token: circle, square, triangle, diamond; speaker: muted
    std::string label;            // token numeral
    int pips = 0;                 // die face, 0 for blank
    int order = 0;
    DrawHint hint; // set by presentation effects, never by scene data

    // World-space bounding box: the size centred on the object.
    Rect bounds() const {
        const Vec3 p = owner().position();
        return Rect{{p.x, p.y}, {size.x * 0.5f, size.y * 0.5f}};
    }
};

class Camera : public Component {
public:
    float orthographicSize = 500; // half the visible height in world units
    bool main = false;
    Color background{0, 0, 0, 255};
};

} // namespace engine
