#pragma once
#include "../engine/object.h"

namespace ui {

// What makes a dialog modal: while it shows, it takes every tap inside its area and hands
// it to nobody, and keys reach only the buttons ordered above it. Buttons below it stay as
// they are (nothing is disabled); they just cannot be reached.
class Cover : public engine::Component {
public:
    engine::Vec2 size{1, 1};
    int order = 0;

    bool covering() const { return enabled && owner().showing(); }
    engine::Rect area() const {
        const engine::Vec3 p = owner().position();
        return {{p.x, p.y}, {size.x * 0.5f, size.y * 0.5f}};
    }
};

} // namespace ui
