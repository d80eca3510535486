#include "scene_loader.h"

#include "json_keys.h"

#include "scene_recipe.h"

#include "../engine/core.h"
#include "../engine/file_read.h"
#include "../engine/scene.h"
#include "../engine/script.h"
#include "../engine/sprite.h"
#include "../physics2d/physics2d.h"
#include "../ui/button.h"
#include "../ui/cover.h"
#include "../ui/text_label.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace scene_data {
namespace {

using engine::GameObject;
using nlohmann::json;

// What a scene may hold. The board is about 90 KB, 400 objects and 8 levels deep.
constexpr std::uintmax_t kMaxSceneBytes = 16 * 1024 * 1024;
constexpr size_t kMaxObjects = 20000;
constexpr size_t kMaxValues = 2000000;
constexpr int kMaxDepth = 64;

struct LoadError {
    std::string where;
    std::string what;
};

[[noreturn]] void fail(std::string where, std::string what) {
    throw LoadError{std::move(where), std::move(what)};
}

std::string typeName(const json& j) {
    return j.type_name();
}

// Reads the properties of one JSON object, rejecting any key that is not read.
class Props {
public:
    Props(const json& j, std::string where) : j_(j), where_(std::move(where)) {
        if (!j_.is_object()) fail(where_, "expected an object, found " + typeName(j_));
    }
    const std::string& where() const { return where_; }
    std::string at(std::string_view key) const { return where_ + "/" + std::string(key); }
    const json* get(const std::string& key) {
        auto it = j_.find(key);
        if (it == j_.end()) return nullptr;
        const json* v = &*it;
        if (std::find(read_.begin(), read_.end(), v) == read_.end()) read_.push_back(v);
        return v;
    }
    const json& need(const std::string& key) {
        const json* v = get(key);
        if (!v) fail(where_, "missing required property \"" + key + "\"");
        return *v;
    }
    std::string string(const std::string& key, std::string def) {
        const json* v = get(key);
        if (!v) return def;
        if (!v->is_string()) fail(at(key), "expected a string, found " + typeName(*v));
        return v->get<std::string>();
    }
    std::string needString(const std::string& key) {
        need(key);
        return string(key, {});
    }
    float number(const std::string& key, float def) {
        const json* v = get(key);
        if (!v) return def;
        return asNumber(*v, [&] { return at(key); });
    }
    int integer(const std::string& key, int def) {
        const json* v = get(key);
        if (!v) return def;
        return asInt(*v, [&] { return at(key); });
    }
    bool boolean(const std::string& key, bool def) {
        const json* v = get(key);
        if (!v) return def;
        if (!v->is_boolean()) fail(at(key), "expected true or false, found " + typeName(*v));
        return v->get<bool>();
    }
    engine::Color color(const std::string& key, engine::Color def) {
        const json* v = get(key);
        if (!v) return def;
        if (!v->is_string()) fail(at(key), "expected a colour string, found " + typeName(*v));
        auto c = engine::Color::parse(v->get<std::string>());
        if (!c) fail(at(key), "expected a colour like \"#rrggbb\" or \"#rrggbbaa\"");
        return *c;
    }
    engine::Vec2 vec2(const std::string& key, engine::Vec2 def) {
        const json* v = get(key);
        if (!v) return def;
        return asVec2(*v, [&] { return at(key); });
    }
    void rejectUnknown() const {
        if (read_.size() == j_.size()) return; // every property was read
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (std::find(read_.begin(), read_.end(), &*it) == read_.end())
                fail(at(it.key()), "unknown property \"" + it.key() + "\"");
    }

    // `where` is the value's place in the file, or a function that spells it: the string
    // is only made for a message.
    template <class Where> static std::string spell(const Where& where) {
        if constexpr (std::is_invocable_v<Where>)
            return where();
        else
            return where;
    }
    template <class Where> static float asNumber(const json& v, const Where& where) {
        if (!v.is_number()) fail(spell(where), "expected a number, found " + typeName(v));
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e9) fail(spell(where), "number out of range");
        return static_cast<float>(d);
    }
    template <class Where> static int asInt(const json& v, const Where& where) {
        if (!v.is_number_integer()) fail(spell(where), "expected an integer, found " + typeName(v));
        // Read as signed, 18446744073709551615 would be -1.
        const auto i = v.get<int64_t>();
        if (i < -1000000000 || i > 1000000000 || (v.is_number_unsigned() && i < 0))
            fail(spell(where), "integer out of range");
        return static_cast<int>(i);
    }
    template <class Where> static engine::Vec2 asVec2(const json& v, const Where& where) {
        if (!v.is_array() || v.size() != 2) fail(spell(where), "expected [x, y]");
        return {asNumber(v[0], [&] { return spell(where) + "/0"; }),
                asNumber(v[1], [&] { return spell(where) + "/1"; })};
    }
    template <class Where> static engine::Vec3 asVec3(const json& v, const Where& where) {
        if (!v.is_array() || (v.size() != 3 && v.size() != 2))
            fail(spell(where), "expected [x, y, z]");
        return {asNumber(v[0], [&] { return spell(where) + "/0"; }),
                asNumber(v[1], [&] { return spell(where) + "/1"; }),
                v.size() == 3 ? asNumber(v[2], [&] { return spell(where) + "/2"; }) : 0.0f};
    }

private:
    const json& j_;
    std::string where_;
    std::vector<const json*> read_; // the properties read so far, each once
};

engine::Shape parseShape(const std::string& s, const std::string& where) {
    static const std::map<std::string, engine::Shape> shapes = {
        {"rect", engine::Shape::Rect},         {"circle", engine::Shape::Circle},
        {"ring", engine::Shape::Ring},         {"star", engine::Shape::Star},
        {"triangle", engine::Shape::Triangle}, {"token", engine::Shape::Token},
        {"die", engine::Shape::Die},           {"glow", engine::Shape::Glow},
        {"panel", engine::Shape::Panel},       {"speaker", engine::Shape::Speaker}};
    auto it = shapes.find(s);
    if (it == shapes.end()) fail(where, "unknown sprite shape \"" + s + "\"");
    return it->second;
}

// Reads the tree into a recipe, with every check a scene file gets: the properties, the
// references (each object's path resolved to its index) and each script's fields against
// the class's field table. A script instance of each class is made to read its tables and
// dropped; it is never attached and never runs.
class Compiler {
public:
    Compiler(const SceneContext& engine, SceneRecipe& recipe) : engine_(engine), recipe_(recipe) {}

    void compile(const json& root) {
        Props top(root, "");
        const json& objects = top.need("objects");
        top.rejectUnknown();
        if (!objects.is_array()) fail("/objects", "expected an array, found " + typeName(objects));
        if (objects.size() > kMaxObjects)
            fail("/objects", "more than " + std::to_string(kMaxObjects) + " objects");
        recipe_.objects.reserve(objects.size());
        for (size_t i = 0; i < objects.size(); ++i)
            compileObject(objects[i], "/objects/" + std::to_string(i));
        for (auto& f : deferred_)
            f();
    }

private:
    // The index of the one object with this path among those read so far.
    int resolve(const std::string& path, const std::string& where) const {
        auto [lo, hi] = byPath_.equal_range(path);
        const auto n = std::distance(lo, hi);
        if (n == 0) fail(where, "no object at path \"" + path + "\"");
        if (n > 1) fail(where, "path \"" + path + "\" names " + std::to_string(n) + " objects");
        return lo->second;
    }

    void compileObject(const json& j, const std::string& where) {
        Props p(j, where);
        ObjectDesc o;
        o.name = p.needString("name");
        if (o.name.empty() || o.name.find('/') != std::string::npos)
            fail(p.at("name"), "an object name must be non-empty and contain no \"/\"");
        std::string path = o.name;
        if (const json* pj = p.get("parent"); pj && !pj->is_null()) {
            if (!pj->is_string()) fail(p.at("parent"), "expected a path string");
            o.parent = resolve(pj->get<std::string>(), p.at("parent"));
            path = paths_[o.parent] + "/" + o.name;
            ++recipe_.objects[o.parent].childCount;
        }
        const int index = static_cast<int>(recipe_.objects.size());
        byPath_.emplace(path, index);
        paths_.push_back(std::move(path));
        o.tag = p.string("tag", "Untagged");
        o.active = p.boolean("active", true);
        if (const json* pos = p.get("position")) {
            o.placed = true;
            o.position = Props::asVec3(*pos, [&] { return p.at("position"); });
        }
        o.firstComponent = recipe_.components.size();
        recipe_.objects.push_back(std::move(o));
        if (const json* comps = p.get("components")) {
            if (!comps->is_array()) fail(p.at("components"), "expected an array");
            for (size_t i = 0; i < comps->size(); ++i)
                compileComponent((*comps)[i], p.at("components") + "/" + std::to_string(i));
        }
        recipe_.objects[index].componentCount =
            recipe_.components.size() - recipe_.objects[index].firstComponent;
        p.rejectUnknown();
    }

    SpriteDesc compileSprite(Props& p) {
        SpriteDesc s;
        s.shape = parseShape(p.string("shape", "rect"), p.at("shape"));
        p.need("size");
        s.size = p.vec2("size", {});
        s.color = p.color("color", s.color);
        if (p.get("color2")) {
            s.hasColor2 = true;
            s.color2 = p.color("color2", s.color2);
        }
        s.radius = p.number("radius", 0);
        s.width = p.number("width", 4);
        if (const json* pts = p.get("points")) {
            if (!pts->is_array() || pts->size() != 3)
                fail(p.at("points"), "expected three [x, y] points");
            for (size_t i = 0; i < 3; ++i)
                s.points[i] = Props::asVec2(
                    (*pts)[i], [&] { return p.at("points") + "/" + std::to_string(i); });
        }
        s.symbol = p.string("symbol", "");
        s.label = p.string("label", "");
        s.pips = p.integer("pips", 0);
        if (s.pips < 0 || s.pips > 6) fail(p.at("pips"), "a die shows 0 to 6 pips");
        s.order = p.integer("order", 0);
        return s;
    }

    TextDesc compileText(Props& p) {
        TextDesc t;
        t.text = p.string("text", "");
        t.size = p.number("size", 24);
        t.color = p.color("color", t.color);
        const std::string align = p.string("align", "center");
        if (align == "left")
            t.align = ui::Align::Left;
        else if (align == "right")
            t.align = ui::Align::Right;
        else if (align == "center")
            t.align = ui::Align::Center;
        else
            fail(p.at("align"), "expected \"left\", \"center\" or \"right\"");
        t.bold = p.boolean("bold", false);
        t.order = p.integer("order", 0);
        return t;
    }

    // The target and operation are checked once every object and script is known.
    ButtonDesc compileButton(Props& p) {
        ButtonDesc b;
        p.need("size");
        b.size = p.vec2("size", {});
        b.offset = p.vec2("offset", {});
        b.interactable = p.boolean("interactable", true);
        b.enabled = p.boolean("enabled", true);
        b.order = p.integer("order", 0);
        b.key = p.string("key", "");
        const std::string target = p.needString("target");
        b.operation = p.needString("operation");
        const std::string targetWhere = p.at("target"), opWhere = p.at("operation");
        const size_t self = recipe_.components.size();
        deferred_.push_back([this, self, target, targetWhere, opWhere] {
            auto& button = std::get<ButtonDesc>(recipe_.components[self]);
            button.target = resolve(target, targetWhere);
            const ObjectDesc& o = recipe_.objects[button.target];
            bool found = false;
            for (size_t c = o.firstComponent; c < o.firstComponent + o.componentCount; ++c)
                found = found || (probes_[c] && probes_[c]->hasOperation(button.operation));
            if (!found)
                fail(opWhere, "no script on \"" + target + "\" has an operation \"" +
                                  button.operation + "\"");
        });
        return b;
    }

    // A probe instance of the class tells its fields and operations.
    ScriptDesc compileScript(Props& p, const std::string& where,
                             std::unique_ptr<engine::Script>& probe) {
        ScriptDesc s;
        s.className = p.needString("class");
        s.where = where;
        s.classWhere = p.at("class");
        probe = engine_.core.createScript(s.className);
        if (!probe) fail(p.at("class"), "unknown script class \"" + s.className + "\"");
        s.fieldCount = probe->fields().size();
        return s;
    }

    void compileComponent(const json& j, const std::string& where) {
        Props p(j, where);
        const std::string type = p.needString("type");
        std::unique_ptr<engine::Script> probe;
        ComponentDesc desc;
        if (type == "Sprite") {
            desc = compileSprite(p);
        } else if (type == "Text") {
            desc = compileText(p);
        } else if (type == "Button") {
            desc = compileButton(p);
        } else if (type == "Cover") {
            CoverDesc c;
            p.need("size");
            c.size = p.vec2("size", {});
            c.order = p.integer("order", 0);
            c.keyDelay = p.number("keyDelay", 0);
            if (!(c.keyDelay >= 0 && c.keyDelay <= 60))
                fail(p.at("keyDelay"), "expected 0 to 60 seconds");
            desc = c;
        } else if (type == "Camera") {
            CameraDesc c;
            c.orthographicSize = p.number("size", 500);
            c.main = p.boolean("main", false);
            c.background = p.color("background", c.background);
            desc = c;
        } else if (type == "BoxTrigger") {
            BoxTriggerDesc t;
            p.need("size");
            t.size = p.vec2("size", {});
            t.body = p.boolean("body", false);
            desc = t;
        } else if (type == "CircleTrigger") {
            CircleTriggerDesc t;
            p.need("radius");
            t.radius = p.number("radius", 0);
            t.body = p.boolean("body", false);
            desc = t;
        } else if (type == "Script") {
            desc = compileScript(p, where, probe);
        } else {
            fail(p.at("type"), "unknown component type \"" + type + "\"");
        }
        const size_t self = recipe_.components.size();
        recipe_.components.push_back(std::move(desc));
        probes_.push_back(std::move(probe));
        if (probes_[self]) compileFields(self, p.get("fields"), p.at("fields"));
        p.rejectUnknown();
    }

    // The first component of the object at `path` of type C, as its index.
    template <class C>
    int componentAt(const std::string& path, const std::string& where, const char* what) const {
        const ObjectDesc& o = recipe_.objects[resolve(path, where)];
        for (size_t c = o.firstComponent; c < o.firstComponent + o.componentCount; ++c)
            if (std::holds_alternative<C>(recipe_.components[c])) return static_cast<int>(c);
        fail(where, "object \"" + path + "\" has no " + what);
    }

    void compileFields(size_t script, const json* fields, const std::string& where) {
        if (fields && !fields->is_object()) fail(where, "expected an object of field values");
        const std::vector<engine::FieldDesc>& table = probes_[script]->fields();
        std::set<std::string> known;
        for (size_t i = 0; i < table.size(); ++i) {
            const engine::FieldDesc& f = table[i];
            known.insert(f.name);
            const json* v = nullptr;
            if (fields) {
                auto it = fields->find(f.name);
                if (it != fields->end()) v = &*it;
            }
            if (!v) {
                if (f.required) fail(where, "missing required field \"" + f.name + "\"");
                continue;
            }
            compileOne(script, i, f.target, *v, where + "/" + f.name);
        }
        if (fields)
            for (auto it = fields->begin(); it != fields->end(); ++it)
                if (!known.count(it.key()))
                    fail(where + "/" + it.key(), "unknown field \"" + it.key() + "\"");
    }

    static std::string pathOf(const json& v, const std::string& where) {
        if (!v.is_string()) fail(where, "expected an object path, found " + typeName(v));
        return v.get<std::string>();
    }

    // Adds the field's binding now; a reference gets its index once every object is read.
    void compileOne(size_t script, size_t field, const engine::FieldTarget& target, const json& v,
                    const std::string& at) {
        auto& bindings = std::get<ScriptDesc>(recipe_.components[script]).fields;
        const size_t slot = bindings.size();
        auto later = [this, script, slot](auto value) {
            return [this, script, slot, value] {
                std::get<ScriptDesc>(recipe_.components[script]).fields[slot].value = value();
            };
        };
        FieldValue value;
        std::visit(
            [&](auto* dst) {
                using T = std::remove_pointer_t<decltype(dst)>;
                if constexpr (std::is_same_v<T, GameObject*>) {
                    std::string path = pathOf(v, at);
                    deferred_.push_back(later([=, this] { return ObjectRef{resolve(path, at)}; }));
                } else if constexpr (std::is_same_v<T, ui::Button*>) {
                    std::string path = pathOf(v, at);
                    deferred_.push_back(later([=, this] {
                        return ComponentRef{componentAt<ButtonDesc>(path, at, "button")};
                    }));
                } else if constexpr (std::is_same_v<T, ui::TextLabel*>) {
                    std::string path = pathOf(v, at);
                    deferred_.push_back(later([=, this] {
                        return ComponentRef{componentAt<TextDesc>(path, at, "text label")};
                    }));
                } else if constexpr (std::is_same_v<T, engine::Sprite*>) {
                    std::string path = pathOf(v, at);
                    deferred_.push_back(later([=, this] {
                        return ComponentRef{componentAt<SpriteDesc>(path, at, "sprite")};
                    }));
                } else if constexpr (std::is_same_v<T, std::vector<GameObject*>>) {
                    if (!v.is_array())
                        fail(at, "expected an array of object paths, found " + typeName(v));
                    std::vector<std::string> paths;
                    for (size_t i = 0; i < v.size(); ++i)
                        paths.push_back(pathOf(v[i], at + "/" + std::to_string(i)));
                    deferred_.push_back(later([=, this] {
                        ObjectList list;
                        for (size_t i = 0; i < paths.size(); ++i)
                            list.objects.push_back(resolve(paths[i], at + "/" + std::to_string(i)));
                        return list;
                    }));
                } else if constexpr (std::is_same_v<T, engine::Vec3>) {
                    value = Props::asVec3(v, at);
                } else if constexpr (std::is_same_v<T, float>) {
                    value = Props::asNumber(v, at);
                } else if constexpr (std::is_same_v<T, int>) {
                    value = Props::asInt(v, at);
                } else if constexpr (std::is_same_v<T, bool>) {
                    if (!v.is_boolean()) fail(at, "expected true or false, found " + typeName(v));
                    value = v.get<bool>();
                } else if constexpr (std::is_same_v<T, std::string>) {
                    if (!v.is_string()) fail(at, "expected a string, found " + typeName(v));
                    value = v.get<std::string>();
                } else if constexpr (std::is_same_v<T, audio::AudioClip*>) {
                    if (!v.is_string())
                        fail(at, "expected a sound clip name, found " + typeName(v));
                    std::string clip = v.get<std::string>();
                    if (clip.empty() || clip.find_first_of("/\\.") != std::string::npos)
                        fail(at, "a clip name is a plain name like \"dice\"");
                    value = ClipName{std::move(clip)};
                }
            },
            target);
        bindings.push_back(FieldBinding{field, std::move(value)});
    }

    const SceneContext& engine_;
    SceneRecipe& recipe_;
    std::vector<std::function<void()>> deferred_;
    std::unordered_multimap<std::string, int> byPath_;
    std::vector<std::string> paths_;                      // by object index
    std::vector<std::unique_ptr<engine::Script>> probes_; // by component index
};

// Writes one binding into the field of a new script instance.
void bindField(const SceneContext& engine, const engine::FieldTarget& target,
               const FieldValue& value, const std::vector<GameObject*>& objects,
               const std::vector<engine::Component*>& components) {
    std::visit(
        [&](auto* dst) {
            using T = std::remove_pointer_t<decltype(dst)>;
            if constexpr (std::is_same_v<T, GameObject*>) {
                *dst = objects[std::get<ObjectRef>(value).object];
            } else if constexpr (std::is_same_v<T, ui::Button*> ||
                                 std::is_same_v<T, ui::TextLabel*> ||
                                 std::is_same_v<T, engine::Sprite*>) {
                *dst = static_cast<T>(components[std::get<ComponentRef>(value).component]);
            } else if constexpr (std::is_same_v<T, std::vector<GameObject*>>) {
                const auto& list = std::get<ObjectList>(value).objects;
                dst->clear();
                dst->reserve(list.size());
                for (int i : list)
                    dst->push_back(objects[i]);
            } else if constexpr (std::is_same_v<T, audio::AudioClip*>) {
                *dst = engine.clip(std::get<ClipName>(value).name);
            } else {
                *dst = std::get<T>(value);
            }
        },
        target);
}

// The components a scene file describes, one row a kind: what is made from its description
// and which fields are copied over (scripts are bound field by field, below).
template <class From, class To> struct Copied {
    From from; // a member of the description
    To to;     // the same of the component (or of its base)
};
template <class From, class To> constexpr Copied<From, To> copied(From from, To to) {
    return {from, to};
}
// A row: D the description, C the component made from it.
template <class Desc, class Comp> struct Row {
    using D = Desc;
    using C = Comp;
    using Component = Comp;
};
template <class Desc> struct Made;
template <> struct Made<SpriteDesc> : Row<SpriteDesc, engine::Sprite> {
    static constexpr auto fields =
        std::tuple{copied(&D::shape, &C::shape),   copied(&D::size, &C::size),
                   copied(&D::color, &C::color),   copied(&D::hasColor2, &C::hasColor2),
                   copied(&D::color2, &C::color2), copied(&D::radius, &C::radius),
                   copied(&D::width, &C::width),   copied(&D::points, &C::points),
                   copied(&D::symbol, &C::symbol), copied(&D::label, &C::label),
                   copied(&D::pips, &C::pips),     copied(&D::order, &C::order)};
};
template <> struct Made<TextDesc> : Row<TextDesc, ui::TextLabel> {
    static constexpr auto fields = std::tuple{
        copied(&D::text, &C::text),   copied(&D::size, &C::size), copied(&D::color, &C::color),
        copied(&D::align, &C::align), copied(&D::bold, &C::bold), copied(&D::order, &C::order)};
};
template <> struct Made<ButtonDesc> : Row<ButtonDesc, ui::Button> {
    static constexpr auto fields = std::tuple{copied(&D::size, &C::size),
                                              copied(&D::offset, &C::offset),
                                              copied(&D::interactable, &C::interactable),
                                              copied(&D::enabled, &C::enabled),
                                              copied(&D::order, &C::order),
                                              copied(&D::key, &C::key),
                                              copied(&D::operation, &C::operation)};
};
template <> struct Made<CoverDesc> : Row<CoverDesc, ui::Cover> {
    static constexpr auto fields =
        std::tuple{copied(&D::size, &C::size), copied(&D::order, &C::order),
                   copied(&D::keyDelay, &C::keyDelay)};
};
template <> struct Made<CameraDesc> : Row<CameraDesc, engine::Camera> {
    static constexpr auto fields =
        std::tuple{copied(&D::orthographicSize, &C::orthographicSize), copied(&D::main, &C::main),
                   copied(&D::background, &C::background)};
};
template <> struct Made<BoxTriggerDesc> : Row<BoxTriggerDesc, physics2d::BoxTrigger> {
    static constexpr auto fields =
        std::tuple{copied(&D::size, &C::size), copied(&D::body, &C::body)};
};
template <> struct Made<CircleTriggerDesc> : Row<CircleTriggerDesc, physics2d::CircleTrigger> {
    static constexpr auto fields =
        std::tuple{copied(&D::radius, &C::radius), copied(&D::body, &C::body)};
};

// Builds the recipe's objects, components and scripts into `scene`: new instances, with
// their fields bound, every script's own check passed, none started.
void instantiate(const SceneContext& engine, const SceneRecipe& recipe, engine::Scene& scene) {
    std::vector<GameObject*> objects;
    objects.reserve(recipe.objects.size());
    std::vector<engine::Component*> components(recipe.components.size(), nullptr);
    std::vector<std::pair<engine::Script*, const ScriptDesc*>> scripts;
    scene.reserve(recipe.objects.size());
    for (const ObjectDesc& od : recipe.objects) {
        GameObject* parent = od.parent >= 0 ? objects[od.parent] : nullptr;
        GameObject& obj = scene.create(od.name, parent);
        objects.push_back(&obj);
        obj.setTag(od.tag);
        obj.setActive(od.active);
        if (od.placed)
            obj.setPosition(od.position);
        else if (parent)
            obj.setPosition(parent->position());
        obj.reserve(od.componentCount, od.childCount);
        for (size_t c = od.firstComponent; c < od.firstComponent + od.componentCount; ++c) {
            components[c] = std::visit(
                [&](const auto& d) -> engine::Component* {
                    using D = std::decay_t<decltype(d)>;
                    if constexpr (!std::is_same_v<D, ScriptDesc>) {
                        auto& made = obj.add<typename Made<D>::Component>();
                        std::apply([&](auto... f) { ((made.*f.to = d.*f.from), ...); },
                                   Made<D>::fields);
                        return &made;
                    } else {
                        std::unique_ptr<engine::Script> script =
                            engine.core.createScript(d.className);
                        if (!script || script->fields().size() != d.fieldCount)
                            fail(d.classWhere, "unknown script class \"" + d.className + "\"");
                        engine::Script* s = script.get();
                        obj.attach(std::move(script));
                        scripts.emplace_back(s, &d);
                        return s;
                    }
                },
                recipe.components[c]);
        }
    }
    for (size_t c = 0; c < recipe.components.size(); ++c)
        if (const auto* b = std::get_if<ButtonDesc>(&recipe.components[c]))
            static_cast<ui::Button*>(components[c])->target = objects[b->target];
    for (auto& [script, desc] : scripts)
        for (const FieldBinding& f : desc->fields)
            bindField(engine, script->fields()[f.field].target, f.value, objects, components);
    for (auto& [script, desc] : scripts) {
        std::string problem = script->validate();
        if (!problem.empty()) fail(desc->where, problem);
    }
}

// A scene is a few hundred objects: one far beyond that is refused before it is built, and
// nesting deeper than any scene needs before it costs a deep recursion. Both are read off
// the text in one pass (the parser's per-value callback would triple every load's time);
// the count of values is the containers and the commas, near enough for a limit.
std::string beyondLimits(std::string_view text) {
    size_t values = 0;
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth)
                return "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            ++values;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',') {
            ++values;
        }
        if (values > kMaxValues) return "more than " + std::to_string(kMaxValues) + " values";
    }
    return "";
}

std::string lineColumn(std::string_view text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n')
            ++line, col = 1;
        else
            ++col;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

} // namespace

bool parseSceneText(std::string_view text, const std::string& file, json& root,
                    std::string* error) {
    if (text.size() > kMaxSceneBytes) {
        if (error)
            *error = file + ": /: the file is larger than " +
                     std::to_string(kMaxSceneBytes / (1024 * 1024)) + " MB";
        return false;
    }
    if (const std::string why = beyondLimits(text); !why.empty()) {
        if (error) *error = file + ": /: " + why;
        return false;
    }
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::out_of_range& e) {
        // A number beyond the range of a double; the library names it ("... parsing '1e400'").
        std::string what = e.what();
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        if (error) *error = file + ": /: number out of range: " + what;
        return false;
    } catch (const json::parse_error& e) {
        if (error) {
            // The library's message ends with its own description of the fault.
            std::string what = e.what();
            if (auto pos = what.find("syntax error"); pos != std::string::npos)
                what = what.substr(pos);
            *error = file + ": " + lineColumn(text, e.byte > 0 ? e.byte - 1 : 0) +
                     ": malformed JSON: " + what;
        }
        return false;
    }
    if (const std::optional<RepeatedKey> twice = repeatedKey(text)) {
        if (error)
            *error = file + ": " + lineColumn(text, twice->byte) + ": the key \"" + twice->key +
                     "\" appears twice in one object";
        return false;
    }
    return true;
}

std::shared_ptr<const SceneRecipe> compileScene(const SceneContext& engine, const json& root,
                                                const std::string& file, std::string* error) {
    auto recipe = std::make_shared<SceneRecipe>();
    try {
        Compiler(engine, *recipe).compile(root);
    } catch (const LoadError& e) {
        if (error) *error = file + ": " + (e.where.empty() ? "/" : e.where) + ": " + e.what;
        return nullptr;
    } catch (const json::exception& e) {
        if (error) *error = file + ": /: " + e.what();
        return nullptr;
    }
    return recipe;
}

std::unique_ptr<engine::Scene> buildScene(const SceneContext& engine, const SceneRecipe& recipe,
                                          const std::string& name, const std::string& file,
                                          std::string* error) {
    auto scene = std::make_unique<engine::Scene>(engine.core, name);
    try {
        instantiate(engine, recipe, *scene);
    } catch (const LoadError& e) {
        if (error) *error = file + ": " + (e.where.empty() ? "/" : e.where) + ": " + e.what;
        return nullptr;
    }
    return scene;
}

std::unique_ptr<engine::Scene> loadSceneText(const SceneContext& engine, std::string_view text,
                                             const std::string& name, const std::string& file,
                                             std::string* error) {
    json root;
    if (!parseSceneText(text, file, root, error)) return nullptr;
    const auto recipe = compileScene(engine, root, file, error);
    return recipe ? buildScene(engine, *recipe, name, file, error) : nullptr;
}

std::string sceneFile(const SceneContext& engine, const std::string& name) {
    return engine.assetDir + "/scenes/" + name + ".json";
}

std::optional<std::string> readSceneText(const std::string& file, std::string* error) {
    std::string why;
    std::optional<std::string> text = engine::readFile(file, kMaxSceneBytes, &why);
    if (!text) {
        if (why == "cannot open the file") why = "cannot open the scene file";
        if (error) *error = file + ": /: " + why;
    }
    return text;
}

std::unique_ptr<engine::Scene> loadScene(const SceneContext& engine, const std::string& name,
                                         std::string* error) {
    const std::string file = sceneFile(engine, name);
    const std::optional<std::string> text = readSceneText(file, error);
    if (!text) return nullptr;
    return loadSceneText(engine, *text, name, file, error);
}

} // namespace scene_data
