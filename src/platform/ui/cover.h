#pragma once
#include "../engine/object.h"

#include <optional>

namespace ui {

// What makes a dialog modal: while it shows, it takes every tap inside its area and hands
// it to nobody, and keys reach only the buttons ordered above it. Buttons below it stay as
// they are (nothing is disabled); they just cannot be reached.
class Cover : public engine::Component {
public:
    engine::Vec2 size{1, 1};
    int order = 0;
    // Keys reach the buttons above it only once it has shown this long (game seconds): a key
    // meant for what lay beneath, pressed as it came up, cannot answer it.
    float keyDelay = 0;
    // When it began to show, as the runtime saw it at the end of that frame; unset while
    // hidden and in the frame it came up in.
    std::optional<double> shownAt;

    bool takesKeys(double now) const {
        return keyDelay <= 0 || (shownAt && now - *shownAt >= keyDelay - 1e-9);
    }

    bool covering() const { return enabled && owner().showing(); }
    engine::Rect area() const {
        const engine::Vec3 p = owner().position();
        return {{p.x, p.y}, {size.x * 0.5f, size.y * 0.5f}};
    }
};

} // namespace ui
