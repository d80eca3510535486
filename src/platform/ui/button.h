#pragma once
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

    bool pressable() const { return enabled && interactable && owner().showing(); }
    engine::Rect hitArea() const {
        const engine::Vec3 p = owner().position();
        return {{p.x + offset.x, p.y + offset.y}, {size.x * 0.5f, size.y * 0.5f}};
    }
};

} // namespace ui
