#include "scene_loader.h"

#include "json_keys.h"
#include "json_tree.h"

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
#include <deque>
#include <functional>
#include <unordered_map>

namespace scene_data {
namespace {

using engine::GameObject;
using Json = JsonTree::Value;

// What a scene may hold (its size in scene_loader.h). The board is about 130 KB, 500 objects
// and 8 levels deep. One far beyond that is refused before it is built, and nesting deeper
// than any scene needs before it costs a deep recursion; the count of values is the
// containers and the commas, near enough for a limit.
constexpr size_t kMaxObjects = 20000;
constexpr size_t kMaxValues = 2000000;
constexpr int kMaxDepth = 64;

struct LoadError {
    std::string where;
    std::string what;
};

// A place in the file as a JSON pointer ("/objects/3/components/0"), spelled only for a
// message: a scene of thousands of values would otherwise build thousands of strings to say
// nothing. A place points to its parent's: each lives in a scope around its children's.
class Place {
public:
    Place() = default; // the document
    Place(const Place& parent, std::string_view key) : parent_(&parent), key_(key) {}
    Place(const Place& parent, size_t index) : parent_(&parent), index_(index) {}
    std::string spell() const {
        std::string s;
        spellInto(s);
        return s;
    }

private:
    void spellInto(std::string& s) const {
        if (!parent_) return;
        parent_->spellInto(s);
        s += '/';
        if (index_ == kKey)
            s += key_;
        else
            s += std::to_string(index_);
    }

    static constexpr size_t kKey = static_cast<size_t>(-1);
    const Place* parent_ = nullptr;
    std::string_view key_;
    size_t index_ = kKey;
};

[[noreturn]] void fail(std::string where, std::string what) {
    throw LoadError{std::move(where), std::move(what)};
}
[[noreturn]] void fail(const Place& where, std::string what) {
    fail(where.spell(), std::move(what));
}

// A script field's place, for the checks of references that run once the whole file is read
// (when the places of the tree's walk are gone): spelled only for a message.
struct FieldPlace {
    static constexpr size_t kWhole = static_cast<size_t>(-1);
    const std::string* script; // the script component's place, spelled
    std::string_view field;
    size_t element = kWhole; // of a list
    std::string spell() const {
        std::string s = *script + "/fields/" + std::string(field);
        if (element != kWhole) s += "/" + std::to_string(element);
        return s;
    }
};
[[noreturn]] void fail(const FieldPlace& where, std::string what) {
    fail(where.spell(), std::move(what));
}

std::string typeName(const Json& j) {
    return j.typeName();
}

// Reads the properties of one JSON object, rejecting any key that is not read.
class Props {
public:
    Props(const Json& j, const Place& where) : j_(j), where_(where) {
        if (!j_.isObject()) fail(where_, "expected an object, found " + typeName(j_));
        const size_t n = j_.size();
        if (n > 64) many_.resize(n);
        uint64_t present = 0; // in a local: a store to a member could be a store into the tree
        for (size_t i = 0; i < n; ++i)
            present |= bit(j_.key(i));
        present_ = present;
    }
    const Place& where() const { return where_; }
    Place at(std::string_view key) const { return {where_, key}; }
    std::optional<Json> get(std::string_view key) {
        // Most properties a kind may have are absent: those cost no search, nor a call.
        if (!(present_ & bit(key))) return std::nullopt;
        return lookUp(key);
    }
    Json need(std::string_view key) {
        const std::optional<Json> v = get(key);
        if (!v) fail(where_, "missing required property \"" + std::string(key) + "\"");
        return *v;
    }
    // A string the caller only looks at; it points into the tree.
    std::string_view word(std::string_view key, std::string_view def) {
        const std::optional<Json> v = get(key);
        return v ? asWord(*v, at(key)) : def;
    }
    std::string string(std::string_view key, std::string_view def) {
        return std::string(word(key, def));
    }
    std::string needString(std::string_view key) {
        const Json v = need(key);
        if (!v.isString()) fail(at(key), "expected a string, found " + typeName(v));
        return std::string(v.string());
    }
    float number(std::string_view key, float def) {
        const std::optional<Json> v = get(key);
        return v ? asNumber(*v, at(key)) : def;
    }
    int integer(std::string_view key, int def) {
        const std::optional<Json> v = get(key);
        return v ? asInt(*v, at(key)) : def;
    }
    bool boolean(std::string_view key, bool def) {
        const std::optional<Json> v = get(key);
        return v ? asBoolean(*v, at(key)) : def;
    }
    engine::Color color(std::string_view key, engine::Color def) {
        const std::optional<Json> v = get(key);
        return v ? asColor(*v, at(key)) : def;
    }
    engine::Vec2 vec2(std::string_view key, engine::Vec2 def) {
        const std::optional<Json> v = get(key);
        return v ? asVec2(*v, at(key)) : def;
    }
    void rejectUnknown() const {
        if (read_ == j_.size()) return;        // every property was read
        std::optional<std::string_view> first; // the first unknown in the order of the bytes
        for (size_t i = 0; i < j_.size(); ++i)
            if (!wasRead(i) && (!first || j_.key(i) < *first)) first = j_.key(i);
        if (first) fail(at(*first), "unknown property \"" + std::string(*first) + "\"");
    }

    static float asNumber(const Json& v, const Place& where) {
        if (!v.isNumber()) fail(where, "expected a number, found " + typeName(v));
        const double d = v.number();
        if (!std::isfinite(d) || std::fabs(d) > 1e9) fail(where, "number out of range");
        return static_cast<float>(d);
    }
    static int asInt(const Json& v, const Place& where) {
        if (!v.isInteger()) fail(where, "expected an integer, found " + typeName(v));
        // Read as signed, 18446744073709551615 would be -1.
        const int64_t i = v.integer();
        if (i < -1000000000 || i > 1000000000 || (v.isUnsigned() && i < 0))
            fail(where, "integer out of range");
        return static_cast<int>(i);
    }
    static std::string_view asWord(const Json& v, const Place& where) {
        if (!v.isString()) fail(where, "expected a string, found " + typeName(v));
        return v.string();
    }
    static bool asBoolean(const Json& v, const Place& where) {
        if (!v.isBoolean()) fail(where, "expected true or false, found " + typeName(v));
        return v.boolean();
    }
    static engine::Color asColor(const Json& v, const Place& where) {
        if (!v.isString()) fail(where, "expected a colour string, found " + typeName(v));
        auto c = engine::Color::parse(v.string());
        if (!c) fail(where, "expected a colour like \"#rrggbb\" or \"#rrggbbaa\"");
        return *c;
    }
    static engine::Vec2 asVec2(const Json& v, const Place& where) {
        if (!v.isArray() || v.size() != 2) fail(where, "expected [x, y]");
        return {asNumber(v[0], Place(where, size_t{0})), asNumber(v[1], Place(where, 1))};
    }
    static engine::Vec3 asVec3(const Json& v, const Place& where) {
        if (!v.isArray() || (v.size() != 3 && v.size() != 2)) fail(where, "expected [x, y, z]");
        return {asNumber(v[0], Place(where, size_t{0})), asNumber(v[1], Place(where, 1)),
                v.size() == 3 ? asNumber(v[2], Place(where, 2)) : 0.0f};
    }

private:
    std::optional<Json> lookUp(std::string_view key) {
        // The compiler asks in about the order files are written: the member after the last
        // one read is most often the one asked for, and is tried before any search.
        size_t i = next_;
        if (i >= j_.size() || !j_.keyIs(i, key)) {
            i = j_.indexOf(key, next_);
            if (i == j_.size()) return std::nullopt;
        }
        next_ = i + 1;
        markRead(i);
        return j_[i];
    }
    bool wasRead(size_t i) const { return i < 64 ? (few_ >> i) & 1 : many_[i]; }
    void markRead(size_t i) {
        if (wasRead(i)) return;
        if (i < 64)
            few_ |= uint64_t{1} << i;
        else
            many_[i] = true;
        ++read_;
    }
    // One of 64 bits for a name, from its length and its last byte.
    static uint64_t bit(std::string_view key) {
        const size_t h = key.empty() ? 0 : key.size() * 9 + uint8_t(key.back());
        return uint64_t{1} << (h & 63);
    }

    Json j_;
    Place where_;
    // The properties read so far, by their index in the object.
    uint64_t few_ = 0;
    std::vector<bool> many_; // of an object of more than 64
    size_t read_ = 0;
    size_t next_ = 0;      // after the property read last
    uint64_t present_ = 0; // bit() of every member's name
};

engine::Shape parseShape(std::string_view s, const Place& where) {
    static constexpr std::pair<std::string_view, engine::Shape> shapes[] = {
        {"rect", engine::Shape::Rect},         {"circle", engine::Shape::Circle},
        {"ring", engine::Shape::Ring},         {"star", engine::Shape::Star},
        {"triangle", engine::Shape::Triangle}, {"token", engine::Shape::Token},
        {"die", engine::Shape::Die},           {"glow", engine::Shape::Glow},
        {"panel", engine::Shape::Panel},       {"speaker", engine::Shape::Speaker}};
    for (const auto& [name, shape] : shapes)
        if (name == s) return shape;
    fail(where, "unknown sprite shape \"" + std::string(s) + "\"");
}

// Reads the tree into a recipe, with every check a scene file gets: the properties, the
// references (each object's path resolved to its index) and each script's fields against
// the class's field table. A script instance of each class is made to read its tables and
// dropped; it is never attached and never runs.
class Compiler {
public:
    Compiler(const SceneContext& engine, SceneRecipe& recipe) : engine_(engine), recipe_(recipe) {}

    void compile(const Json& root) {
        const Place document;
        Props top(root, document);
        const Json objects = top.need("objects");
        top.rejectUnknown();
        if (!objects.isArray()) fail("/objects", "expected an array, found " + typeName(objects));
        if (objects.size() > kMaxObjects)
            fail("/objects", "more than " + std::to_string(kMaxObjects) + " objects");
        recipe_.objects.reserve(objects.size());
        byPath_.reserve(objects.size());
        size_t components = 0;
        // Room for what may be a component: a bad file must not reserve for its junk.
        for (size_t i = 0; i < objects.size(); ++i)
            if (const auto c = objects[i].find("components"); c && c->isArray())
                for (size_t j = 0; j < c->size(); ++j)
                    components += (*c)[j].isObject() ? 1 : 0;
        recipe_.components.reserve(components);
        probes_.reserve(components);
        const Place list = top.at("objects");
        for (size_t i = 0; i < objects.size(); ++i)
            compileObject(objects[i], Place(list, i));
        for (auto& f : deferred_)
            f();
        for (size_t i = 0; i < paths_.size(); ++i)
            recipe_.objects[i].path = std::move(paths_[i]);
    }

private:
    // The index of the one object with this path among those read so far.
    template <class Where> int resolve(std::string_view path, const Where& where) const {
        auto [lo, hi] = byPath_.equal_range(path);
        const auto n = std::distance(lo, hi);
        if (n == 0) fail(where, "no object at path \"" + std::string(path) + "\"");
        if (n > 1)
            fail(where,
                 "path \"" + std::string(path) + "\" names " + std::to_string(n) + " objects");
        return lo->second;
    }

    void compileObject(const Json& j, const Place& where) {
        Props p(j, where);
        ObjectDesc o;
        o.name = p.needString("name");
        if (o.name.empty() || o.name.find('/') != std::string::npos)
            fail(p.at("name"), "an object name must be non-empty and contain no \"/\"");
        // Looked up in the order files write them (Props::get looks after the last one first),
        // but the parent checked before the tag and the flag: of an object wrong in several
        // places, the parent is told.
        const std::optional<Json> tag = p.get("tag"), active = p.get("active");
        std::string path;
        if (const auto pj = p.get("parent"); pj && !pj->isNull()) {
            if (!pj->isString()) fail(p.at("parent"), "expected a path string");
            o.parent = resolve(pj->string(), p.at("parent"));
            const std::string& above = paths_[o.parent];
            path.reserve(above.size() + 1 + o.name.size());
            path.append(above).append("/");
            ++recipe_.objects[o.parent].childCount;
        }
        path.append(o.name);
        const int index = static_cast<int>(recipe_.objects.size());
        byPath_.emplace(paths_.emplace_back(std::move(path)), index);
        o.tag = tag ? Props::asWord(*tag, p.at("tag")) : "Untagged";
        o.active = active ? Props::asBoolean(*active, p.at("active")) : true;
        if (const auto pos = p.get("position")) {
            o.placed = true;
            o.position = Props::asVec3(*pos, p.at("position"));
        }
        o.firstComponent = recipe_.components.size();
        recipe_.objects.push_back(std::move(o));
        if (const auto comps = p.get("components")) {
            const Place list = p.at("components");
            if (!comps->isArray()) fail(list, "expected an array");
            for (size_t i = 0; i < comps->size(); ++i)
                compileComponent((*comps)[i], Place(list, i));
        }
        recipe_.objects[index].componentCount =
            recipe_.components.size() - recipe_.objects[index].firstComponent;
        p.rejectUnknown();
    }

    SpriteDesc compileSprite(Props& p) {
        SpriteDesc s;
        s.shape = parseShape(p.word("shape", "rect"), p.at("shape"));
        s.size = Props::asVec2(p.need("size"), p.at("size"));
        s.color = p.color("color", s.color);
        if (const auto c = p.get("color2")) {
            s.hasColor2 = true;
            s.color2 = Props::asColor(*c, p.at("color2"));
        }
        s.radius = p.number("radius", 0);
        s.width = p.number("width", 4);
        if (const auto pts = p.get("points")) {
            const Place at = p.at("points");
            if (!pts->isArray() || pts->size() != 3) fail(at, "expected three [x, y] points");
            for (size_t i = 0; i < 3; ++i)
                s.points[i] = Props::asVec2((*pts)[i], Place(at, i));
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
        const std::string_view align = p.word("align", "center");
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
        b.size = Props::asVec2(p.need("size"), p.at("size"));
        b.offset = p.vec2("offset", {});
        b.interactable = p.boolean("interactable", true);
        b.enabled = p.boolean("enabled", true);
        b.order = p.integer("order", 0);
        b.key = p.string("key", "");
        std::string target = p.needString("target");
        b.operation = p.needString("operation");
        const size_t self = recipe_.components.size();
        deferred_.push_back([this, self, target = std::move(target),
                             targetWhere = p.at("target").spell(),
                             opWhere = p.at("operation").spell()] {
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
    ScriptDesc compileScript(Props& p, std::unique_ptr<engine::Script>& probe) {
        ScriptDesc s;
        s.className = p.needString("class");
        s.where = p.where().spell();
        s.classWhere = p.at("class").spell();
        probe = engine_.core.createScript(s.className);
        if (!probe) fail(s.classWhere, "unknown script class \"" + s.className + "\"");
        s.fieldCount = probe->fields().size();
        return s;
    }

    void compileComponent(const Json& j, const Place& where) {
        Props p(j, where);
        const Json typeValue = p.need("type");
        if (!typeValue.isString())
            fail(p.at("type"), "expected a string, found " + typeName(typeValue));
        const std::string_view type = typeValue.string();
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
            c.size = Props::asVec2(p.need("size"), p.at("size"));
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
            t.size = Props::asVec2(p.need("size"), p.at("size"));
            t.body = p.boolean("body", false);
            desc = t;
        } else if (type == "CircleTrigger") {
            CircleTriggerDesc t;
            t.radius = Props::asNumber(p.need("radius"), p.at("radius"));
            t.body = p.boolean("body", false);
            desc = t;
        } else if (type == "Script") {
            desc = compileScript(p, probe);
        } else {
            fail(p.at("type"), "unknown component type \"" + std::string(type) + "\"");
        }
        const size_t self = recipe_.components.size();
        recipe_.components.push_back(std::move(desc));
        probes_.push_back(std::move(probe));
        if (probes_[self]) compileFields(self, p.get("fields"), p.at("fields"));
        p.rejectUnknown();
    }

    // The first component of the object at `path` of type C, as its index.
    template <class C, class Where>
    int componentAt(std::string_view path, const Where& where, const char* what) const {
        const ObjectDesc& o = recipe_.objects[resolve(path, where)];
        for (size_t c = o.firstComponent; c < o.firstComponent + o.componentCount; ++c)
            if (std::holds_alternative<C>(recipe_.components[c])) return static_cast<int>(c);
        fail(where, "object \"" + std::string(path) + "\" has no " + what);
    }

    void compileFields(size_t script, std::optional<Json> fields, const Place& where) {
        if (fields && !fields->isObject()) fail(where, "expected an object of field values");
        const std::vector<engine::FieldDesc>& table = probes_[script]->fields();
        size_t found = 0, next = 0; // files name the fields in about the table's order
        for (size_t i = 0; i < table.size(); ++i) {
            const engine::FieldDesc& f = table[i];
            const size_t k = fields ? fields->indexOf(f.name, next) : 0;
            if (!fields || k == fields->size()) {
                if (f.required)
                    fail(where, "missing required field \"" + std::string(f.name) + "\"");
                continue;
            }
            ++found, next = k + 1;
            compileOne(script, i, f.target, (*fields)[k], Place(where, f.name));
        }
        // Keys are unique (json_tree.h): as many found as written leaves none unknown.
        if (!fields || found == fields->size()) return;
        std::optional<std::string_view> unknown; // the first in the order of the bytes
        for (size_t k = 0; k < fields->size(); ++k) {
            const std::string_view key = fields->key(k);
            const bool known =
                std::any_of(table.begin(), table.end(),
                            [&](const engine::FieldDesc& f) { return f.name == key; });
            if (!known && (!unknown || key < *unknown)) unknown = key;
        }
        if (unknown)
            fail(Place(where, *unknown), "unknown field \"" + std::string(*unknown) + "\"");
    }

    // It points into the tree, which outlives the deferred checks.
    static std::string_view pathOf(const Json& v, const Place& where) {
        if (!v.isString()) fail(where, "expected an object path, found " + typeName(v));
        return v.string();
    }

    // Adds the field's binding now; a reference gets its index once every object is read.
    void compileOne(size_t script, size_t field, const engine::FieldTarget& target, const Json& v,
                    const Place& place) {
        auto& bindings = std::get<ScriptDesc>(recipe_.components[script]).fields;
        const std::string_view name = probes_[script]->fields()[field].name;
        const auto at = [this, script, name](size_t element = FieldPlace::kWhole) {
            return FieldPlace{&std::get<ScriptDesc>(recipe_.components[script]).where, name,
                              element};
        };
        const size_t slot = bindings.size();
        auto later = [this, script, slot](auto value) {
            return [this, script, slot, value = std::move(value)] {
                std::get<ScriptDesc>(recipe_.components[script]).fields[slot].value = value();
            };
        };
        FieldValue value;
        std::visit(
            [&](auto* dst) {
                using T = std::remove_pointer_t<decltype(dst)>;
                if constexpr (std::is_same_v<T, GameObject*>) {
                    const std::string_view path = pathOf(v, place);
                    deferred_.push_back(
                        later([=, this] { return ObjectRef{resolve(path, at())}; }));
                } else if constexpr (std::is_same_v<T, ui::Button*>) {
                    const std::string_view path = pathOf(v, place);
                    deferred_.push_back(later([=, this] {
                        return ComponentRef{componentAt<ButtonDesc>(path, at(), "button")};
                    }));
                } else if constexpr (std::is_same_v<T, ui::TextLabel*>) {
                    const std::string_view path = pathOf(v, place);
                    deferred_.push_back(later([=, this] {
                        return ComponentRef{componentAt<TextDesc>(path, at(), "text label")};
                    }));
                } else if constexpr (std::is_same_v<T, engine::Sprite*>) {
                    const std::string_view path = pathOf(v, place);
                    deferred_.push_back(later([=, this] {
                        return ComponentRef{componentAt<SpriteDesc>(path, at(), "sprite")};
                    }));
                } else if constexpr (std::is_same_v<T, std::vector<GameObject*>>) {
                    if (!v.isArray())
                        fail(place, "expected an array of object paths, found " + typeName(v));
                    std::vector<std::string_view> paths;
                    paths.reserve(v.size());
                    for (size_t i = 0; i < v.size(); ++i)
                        paths.push_back(pathOf(v[i], Place(place, i)));
                    deferred_.push_back(later([this, paths = std::move(paths), at] {
                        ObjectList list;
                        list.objects.reserve(paths.size());
                        for (size_t i = 0; i < paths.size(); ++i)
                            list.objects.push_back(resolve(paths[i], at(i)));
                        return list;
                    }));
                } else if constexpr (std::is_same_v<T, engine::Vec3>) {
                    value = Props::asVec3(v, place);
                } else if constexpr (std::is_same_v<T, float>) {
                    value = Props::asNumber(v, place);
                } else if constexpr (std::is_same_v<T, int>) {
                    value = Props::asInt(v, place);
                } else if constexpr (std::is_same_v<T, bool>) {
                    if (!v.isBoolean()) fail(place, "expected true or false, found " + typeName(v));
                    value = v.boolean();
                } else if constexpr (std::is_same_v<T, std::string>) {
                    if (!v.isString()) fail(place, "expected a string, found " + typeName(v));
                    value = std::string(v.string());
                } else if constexpr (std::is_same_v<T, audio::AudioClip*>) {
                    if (!v.isString())
                        fail(place, "expected a sound clip name, found " + typeName(v));
                    std::string clip(v.string());
                    if (clip.empty() || clip.find_first_of("/\\.") != std::string::npos)
                        fail(place, "a clip name is a plain name like \"dice\"");
                    value = ClipName{std::move(clip)};
                }
            },
            target);
        bindings.push_back(FieldBinding{field, std::move(value)});
    }

    const SceneContext& engine_;
    SceneRecipe& recipe_;
    std::vector<std::function<void()>> deferred_;
    std::deque<std::string> paths_; // by object index; the keys of byPath_ point into them
    std::unordered_multimap<std::string_view, int> byPath_;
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
        GameObject& obj = scene.create(od.name, od.path, parent);
        objects.push_back(&obj);
        if (od.tag != obj.tag()) obj.setTag(od.tag); // most keep the tag a new object has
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

// What is wrong with a text the tree refused, after "<file>: ": the limits first, then the
// library's own description of a JSON fault, then a key written twice.
std::string whyRefused(std::string_view text) {
    if (const std::string why = beyondLimits(text, kMaxDepth, kMaxValues); !why.empty())
        return "/: " + why;
    try {
        const nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::out_of_range& e) {
        // A number beyond the range of a double; the library names it ("... parsing '1e400'").
        std::string what = e.what();
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        return "/: number out of range: " + what;
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message ends with its own description of the fault.
        std::string what = e.what();
        if (auto pos = what.find("syntax error"); pos != std::string::npos) what = what.substr(pos);
        return lineColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": malformed JSON: " + what;
    }
    if (const std::optional<RepeatedKey> twice = repeatedKey(text))
        return lineColumn(text, twice->byte) + ": the key \"" + twice->key +
               "\" appears twice in one object";
    // Not reached: the tree reads every text that passes the three.
    return "/: malformed JSON";
}

} // namespace

bool parseSceneText(JsonTree::Text text, const std::string& file, JsonTree& root,
                    std::string* error) {
    if (text.size() > kMaxSceneBytes) {
        if (error)
            *error = file + ": /: the file is larger than " +
                     std::to_string(kMaxSceneBytes / (1024 * 1024)) + " MB";
        return false;
    }
    if (root.parse(std::move(text), kMaxDepth, kMaxValues)) return true;
    if (error) *error = file + ": " + whyRefused(root.text());
    return false;
}

std::shared_ptr<const SceneRecipe> compileScene(const SceneContext& engine, const JsonTree& root,
                                                const std::string& file, std::string* error) {
    auto recipe = std::make_shared<SceneRecipe>();
    try {
        Compiler(engine, *recipe).compile(root.root());
    } catch (const LoadError& e) {
        if (error) *error = file + ": " + (e.where.empty() ? "/" : e.where) + ": " + e.what;
        return nullptr;
    }
    return recipe;
}

std::unique_ptr<engine::Scene> buildScene(const SceneContext& engine,
                                          std::shared_ptr<const SceneRecipe> recipe,
                                          const std::string& name, const std::string& file,
                                          std::string* error) {
    auto scene = std::make_unique<engine::Scene>(engine.core, name);
    const SceneRecipe& made = *recipe;
    scene->keep(std::move(recipe)); // the objects' names and paths
    try {
        instantiate(engine, made, *scene);
    } catch (const LoadError& e) {
        if (error) *error = file + ": " + (e.where.empty() ? "/" : e.where) + ": " + e.what;
        return nullptr;
    }
    return scene;
}

namespace {

std::unique_ptr<engine::Scene> loadOwnedText(const SceneContext& engine, JsonTree::Text text,
                                             const std::string& name, const std::string& file,
                                             std::string* error) {
    JsonTree root;
    if (!parseSceneText(std::move(text), file, root, error)) return nullptr;
    const auto recipe = compileScene(engine, root, file, error);
    return recipe ? buildScene(engine, recipe, name, file, error) : nullptr;
}

} // namespace

std::unique_ptr<engine::Scene> loadSceneText(const SceneContext& engine, std::string_view text,
                                             const std::string& name, const std::string& file,
                                             std::string* error) {
    return loadOwnedText(engine, std::string(text), name, file, error);
}

std::string sceneFile(const SceneContext& engine, const std::string& name) {
    return engine.assetDir + "/scenes/" + name + ".json";
}

std::optional<JsonTree::Text> readSceneText(const std::string& file, std::string* error) {
    // Into storage not zeroed first, which the tree keeps as it is.
    std::string why;
    std::optional<engine::FileBytes> bytes = engine::readFileBytes(file, kMaxSceneBytes, &why);
    if (!bytes) {
        if (why == "cannot open the file") why = "cannot open the scene file";
        if (error) *error = file + ": /: " + why;
        return std::nullopt;
    }
    return JsonTree::Text(std::move(bytes->bytes), bytes->size);
}

std::unique_ptr<engine::Scene> loadScene(const SceneContext& engine, const std::string& name,
                                         std::string* error) {
    const std::string file = sceneFile(engine, name);
    std::optional<JsonTree::Text> text = readSceneText(file, error);
    if (!text) return nullptr;
    return loadOwnedText(engine, std::move(*text), name, file, error);
}

} // namespace scene_data
