#pragma once
#include "../engine/draw_hint.h"
#include "../engine/object.h"

#include <string>

namespace ui {

// A pressable area bound to an operation of a script on a target object. It takes a press
// only while its object is showing, the component is enabled and it is interactable.
class Button : public engine::Component {
public:
    bool interactable = true;
    engine::Vec2 size{1, 1};
    engine::Vec2 offset{};
    engine::GameObject* target = nullptr;
    std::string operation;
    int order = 0;
    std::string key; // keyboard shortcut, empty for none
    // Where a presentation effect draws the thing this button presses: the hit area follows
    // (offset and scale; fade is not used).
    engine::DrawHint hint;

    bool pressable() const { return enabled && interactable && owner().showing(); }
    engine::Rect hitArea() const {
        const engine::Vec3 p = owner().position();
        return {{p.x + offset.x + hint.offset.x, p.y + offset.y + hint.offset.y},
                {size.x * 0.5f * hint.scale, size.y * 0.5f * hint.scale}};
    }
};

} // namespace ui
