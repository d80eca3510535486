#pragma once
#include "../engine/math.h"
#include "../engine/sprite.h"
#include "../ui/text_label.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace scene_data {

// A scene file read and checked once, as plain values: building a scene from it makes the
// objects, components and script instances and copies these values in, with every
// reference already an index. Object and component indices follow the file order.
// A string of the recipe's texts (SceneRecipe::text). Most strings a file gives are empty, and
// descriptions that hold a number for each stay small: a recipe is a few pages, not dozens.
struct Text {
    uint32_t index = 0; // the empty string
};

struct ObjectRef {
    int object;
};
struct ComponentRef {
    int component;
};
struct ObjectList {
    std::vector<int> objects;
};
struct ClipName {
    std::string name;
};
using FieldValue = std::variant<ObjectRef, ComponentRef, ObjectList, engine::Vec3, float, int, bool,
                                std::string, ClipName>;

// One assigned public field: its place in the script's field table and its value.
struct FieldBinding {
    size_t field;
    FieldValue value;
};

// The defaults are the components' own.
struct SpriteDesc {
    engine::Shape shape = engine::Shape::Rect;
    engine::Vec2 size;
    engine::Color color;
    bool hasColor2 = false;
    engine::Color color2{0, 0, 0, 255};
    float radius = 0, width = 4;
    std::array<engine::Vec2, 3> points{};
    Text symbol, label;
    int pips = 0, order = 0;
};
struct TextDesc {
    Text text;
    float size = 0;
    engine::Color color;
    ui::Align align = ui::Align::Center;
    bool bold = false;
    int order = 0;
};
struct ButtonDesc {
    engine::Vec2 size, offset;
    bool interactable = true, enabled = true;
    int order = 0;
    Text key, operation;
    int target = -1;
};
struct CoverDesc {
    engine::Vec2 size;
    int order = 0;
    float keyDelay = 0;
};
struct CameraDesc {
    float orthographicSize = 0;
    bool main = false;
    engine::Color background{0, 0, 0, 255};
};
struct BoxTriggerDesc {
    engine::Vec2 size;
    bool body = false;
};
struct CircleTriggerDesc {
    float radius = 0;
    bool body = false;
};
struct ScriptDesc {
    Text className;
    uint32_t fieldCount = 0; // the size of the class's field table when it was checked
    std::vector<FieldBinding> fields;
    // Only for messages: the component is "/objects/<object>/components/<slot>" of the file.
    uint32_t object = 0, slot = 0;
};
using ComponentDesc = std::variant<SpriteDesc, TextDesc, ButtonDesc, CoverDesc, CameraDesc,
                                   BoxTriggerDesc, CircleTriggerDesc, ScriptDesc>;

struct ObjectDesc {
    std::string name;
    std::string path;    // the parent's path, "/", the name
    size_t pathHash = 0; // engine::Scene::pathHash(path)
    int parent = -1;
    bool active = true;
    bool placed = false; // a position of its own, else its parent's
    bool tagged = false; // a tag other than the one a new object has
    Text tag;
    engine::Vec3 position;
    uint32_t firstComponent = 0, componentCount = 0;
    uint32_t childCount = 0;
};

struct SceneRecipe {
    std::vector<ObjectDesc> objects;
    std::vector<ComponentDesc> components;
    std::vector<std::string> texts = std::vector<std::string>(1);
    const std::string& text(Text t) const { return texts[t.index]; }
};

} // namespace scene_data
