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
#include <array>
#include <bit>
#include <cstring>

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

// A component's place as numbers, for the checks that run once the whole file is read (when
// the places of the tree's walk are gone) and for those of a build: spelled only for a message.
struct ComponentPlace {
    size_t object, slot;
    std::string spell() const {
        return "/objects/" + std::to_string(object) + "/components/" + std::to_string(slot);
    }
};
// One of its properties.
struct PropertyPlace {
    ComponentPlace component;
    std::string_view key;
    std::string spell() const { return component.spell() + "/" + std::string(key); }
};
[[noreturn]] void fail(const PropertyPlace& where, std::string what) {
    fail(where.spell(), std::move(what));
}
// A script field's place.
struct FieldPlace {
    static constexpr size_t kWhole = static_cast<size_t>(-1);
    ComponentPlace script;
    std::string_view field;
    size_t element = kWhole; // of a list
    std::string spell() const {
        std::string s = script.spell() + "/fields/" + std::string(field);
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

// The property names a scene file uses. A key is told from the others by its length and its
// first and last bytes, and then checked a word at a time: an object's keys are each read once
// when its Props is made, and a property asked for then costs a bit test and an array read.
constexpr std::string_view kPropNames[] = {
    "objects", "name",   "tag",          "active",  "parent",     "position", "components",
    "type",    "shape",  "size",         "color",   "color2",     "radius",   "width",
    "points",  "symbol", "label",        "pips",    "order",      "text",     "align",
    "bold",    "offset", "interactable", "enabled", "key",        "target",   "operation",
    "class",   "fields", "keyDelay",     "main",    "background", "body"};
constexpr size_t kPropCount = std::size(kPropNames);
static_assert(kPropCount <= 64);
constexpr uint8_t kNoProp = 255;

constexpr size_t propHash(size_t size, char first, char last) {
    return (size * 16 + uint8_t(first) * 6 + uint8_t(last)) & 127;
}
// By propHash(), the one name that may be there.
constexpr std::array<uint8_t, 128> kPropByHash = [] {
    std::array<uint8_t, 128> t{};
    t.fill(kNoProp);
    for (size_t i = 0; i < kPropCount; ++i) {
        const std::string_view n = kPropNames[i];
        uint8_t& slot = t[propHash(n.size(), n.front(), n.back())];
        if (slot != kNoProp) throw "two property names share a hash"; // stops the build
        slot = static_cast<uint8_t>(i);
    }
    return t;
}();

// Each name's first and last 8 bytes (4 below 8), as a load from a key reads them.
struct PropWords {
    uint64_t head = 0, tail = 0;
    size_t size = 0;
};
// Assembled byte by byte in the machine's order (the browser build's library has no bit_cast).
template <class W> constexpr W wordAt(std::string_view s, size_t at) {
    W w = 0;
    for (size_t i = 0; i < sizeof(W); ++i) {
        const size_t place = std::endian::native == std::endian::little ? i : sizeof(W) - 1 - i;
        w |= static_cast<W>(static_cast<W>(static_cast<uint8_t>(s[at + i])) << (8 * place));
    }
    return w;
}
constexpr std::array<PropWords, kPropCount> kPropWords = [] {
    std::array<PropWords, kPropCount> w{};
    for (size_t i = 0; i < kPropCount; ++i) {
        const std::string_view n = kPropNames[i];
        w[i].size = n.size();
        if (n.size() >= 8) {
            w[i].head = wordAt<uint64_t>(n, 0), w[i].tail = wordAt<uint64_t>(n, n.size() - 8);
        } else if (n.size() >= 4) {
            w[i].head = wordAt<uint32_t>(n, 0), w[i].tail = wordAt<uint32_t>(n, n.size() - 4);
        } else {
            for (size_t b = 0; b < n.size(); ++b)
                w[i].head |= uint64_t(uint8_t(n[b])) << (8 * b);
        }
    }
    return w;
}();

// The property a key names, or kNoProp.
inline uint8_t propOf(std::string_view key) {
    const size_t n = key.size();
    if (n < 3 || n > 16) return kNoProp; // no name is shorter or longer
    const uint8_t id = kPropByHash[propHash(n, key.front(), key.back())];
    if (id == kNoProp) return kNoProp;
    const PropWords& w = kPropWords[id];
    if (w.size != n) return kNoProp;
    const char* k = key.data();
    const auto load = [k](size_t at, auto word) {
        std::memcpy(&word, k + at, sizeof word);
        return uint64_t{word};
    };
    if (n >= 8)
        return load(0, uint64_t{}) == w.head && load(n - 8, uint64_t{}) == w.tail ? id : kNoProp;
    if (n >= 4)
        return load(0, uint32_t{}) == w.head && load(n - 4, uint32_t{}) == w.tail ? id : kNoProp;
    uint64_t h = 0;
    for (size_t b = 0; b < n; ++b)
        h |= uint64_t(uint8_t(k[b])) << (8 * b);
    return h == w.head ? id : kNoProp;
}

// A property name written in the compiler: its number is worked out as it builds, and a name
// that is not in kPropNames does not build.
struct Prop {
    template <size_t N> consteval Prop(const char (&s)[N]) : id(find(std::string_view(s, N - 1))) {}
    std::string_view name() const { return kPropNames[id]; }
    uint8_t id;

private:
    static consteval uint8_t find(std::string_view s) {
        for (size_t i = 0; i < kPropCount; ++i)
            if (kPropNames[i] == s) return static_cast<uint8_t>(i);
        throw "not a property name";
    }
};

// Reads the properties of one JSON object, rejecting any key that is not read.
class Props {
public:
    Props(const Json& j, const Place& where) : j_(j), where_(where) {
        if (!j_.isObject()) fail(where_, "expected an object, found " + typeName(j_));
        const size_t n = j_.size();
        uint64_t present = 0; // in a local: a store to a member could be a store into the tree
        bool strange = false;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t id = propOf(j_.key(i));
            if (id == kNoProp) {
                strange = true;
                continue;
            }
            // Keys are unique (json_tree.h), so a name is at one index.
            present |= uint64_t{1} << id;
            at_[id] = static_cast<uint32_t>(i);
        }
        present_ = present;
        strange_ = strange;
    }
    const Place& where() const { return where_; }
    Place at(Prop key) const { return {where_, key.name()}; }
    std::optional<Json> get(Prop key) {
        const uint64_t b = uint64_t{1} << key.id;
        if (!(present_ & b)) return std::nullopt;
        read_ |= b;
        return j_[at_[key.id]];
    }
    Json need(Prop key) {
        const std::optional<Json> v = get(key);
        if (!v) fail(where_, "missing required property \"" + std::string(key.name()) + "\"");
        return *v;
    }
    // A string the caller only looks at; it points into the tree.
    std::string_view word(Prop key, std::string_view def) {
        const std::optional<Json> v = get(key);
        return v ? asWord(*v, at(key)) : def;
    }
    std::string_view needWord(Prop key) {
        const Json v = need(key);
        if (!v.isString()) fail(at(key), "expected a string, found " + typeName(v));
        return v.string();
    }
    float number(Prop key, float def) {
        const std::optional<Json> v = get(key);
        return v ? asNumber(*v, at(key)) : def;
    }
    int integer(Prop key, int def) {
        const std::optional<Json> v = get(key);
        return v ? asInt(*v, at(key)) : def;
    }
    bool boolean(Prop key, bool def) {
        const std::optional<Json> v = get(key);
        return v ? asBoolean(*v, at(key)) : def;
    }
    engine::Color color(Prop key, engine::Color def) {
        const std::optional<Json> v = get(key);
        return v ? asColor(*v, at(key)) : def;
    }
    engine::Vec2 vec2(Prop key, engine::Vec2 def) {
        const std::optional<Json> v = get(key);
        return v ? asVec2(*v, at(key)) : def;
    }
    void rejectUnknown() const {
        if (!strange_ && read_ == present_) return; // every property was read
        std::optional<std::string_view> first;      // the first unknown in the order of the bytes
        for (size_t i = 0; i < j_.size(); ++i) {
            const std::string_view k = j_.key(i);
            const uint8_t id = propOf(k);
            const bool read = id != kNoProp && (read_ >> id) & 1;
            if (!read && (!first || k < *first)) first = k;
        }
        if (first) fail(Place(where_, *first), "unknown property \"" + std::string(*first) + "\"");
    }

    static float asNumber(const Json& v, const Place& where) {
        float f;
        if (!quickNumber(v, f)) numberFault(v, where);
        return f;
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
    // Numbers, read without a place for each element: one is made only to tell a fault.
    static engine::Vec2 asVec2(const Json& v, const Place& where) {
        engine::Vec2 r;
        if (v.isArray() && v.size() == 2 && quickNumber(v[0], r.x) && quickNumber(v[1], r.y))
            return r;
        if (!v.isArray() || v.size() != 2) fail(where, "expected [x, y]");
        return {asNumber(v[0], Place(where, size_t{0})), asNumber(v[1], Place(where, 1))};
    }
    static engine::Vec3 asVec3(const Json& v, const Place& where) {
        engine::Vec3 r;
        const size_t n = v.isArray() ? v.size() : 0;
        if ((n == 2 || n == 3) && quickNumber(v[0], r.x) && quickNumber(v[1], r.y) &&
            (n == 2 || quickNumber(v[2], r.z)))
            return r;
        if (!v.isArray() || (v.size() != 3 && v.size() != 2)) fail(where, "expected [x, y, z]");
        return {asNumber(v[0], Place(where, size_t{0})), asNumber(v[1], Place(where, 1)),
                v.size() == 3 ? asNumber(v[2], Place(where, 2)) : 0.0f};
    }

private:
    // A number a float holds, in the range a scene may use.
    static bool quickNumber(const Json& v, float& out) {
        if (!v.isNumber()) return false;
        const double d = v.number();
        if (!std::isfinite(d) || std::fabs(d) > 1e9) return false;
        out = static_cast<float>(d);
        return true;
    }
    [[noreturn]] static void numberFault(const Json& v, const Place& where) {
        if (!v.isNumber()) fail(where, "expected a number, found " + typeName(v));
        fail(where, "number out of range");
    }

    Json j_;
    Place where_;
    uint64_t present_ = 0;    // a bit for each property the object has, by Prop::id
    uint64_t read_ = 0;       // of those, the ones asked for
    bool strange_ = false;    // a key that names no property
    uint32_t at_[kPropCount]; // each present property's index in the object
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
        recipe_.objects.reserve(objects.size()); // never moves: a path's view stays good
        size_t slots = 64;
        while (slots < 2 * objects.size())
            slots *= 2;
        byPath_.assign(slots, 0);
        named_.assign(objects.size(), 0);
        size_t components = 0;
        // Room for what may be a component: a bad file must not reserve for its junk.
        for (size_t i = 0; i < objects.size(); ++i) {
            // Files write the components last: the search starts there.
            const Json o = objects[i];
            const size_t at = o.indexOf("components", o.size() > 0 ? o.size() - 1 : 0);
            if (at == o.size() || !o[at].isArray()) continue;
            const Json c = o[at];
            for (size_t j = 0; j < c.size(); ++j)
                components += c[j].isObject() ? 1 : 0;
        }
        recipe_.components.reserve(components);
        probes_.reserve(components);
        const Place list = top.at("objects");
        for (size_t i = 0; i < objects.size(); ++i)
            compileObject(objects[i], Place(list, i), i);
        for (const Later& l : later_)
            check(l);
    }

private:
    // A check that waits for every object to be read, run in the order they were met: a
    // button's target and operation, or a reference in a script's field, resolved into its
    // binding. The paths point into the tree, which outlives them.
    struct Later {
        enum Kind : uint8_t { Button, Object, ButtonRef, TextRef, SpriteRef, Objects } kind;
        size_t component;      // the button, or the script
        size_t binding;        // the script's binding to fill
        ComponentPlace place;  // of the component
        std::string_view path; // written (not of a list)
        std::string_view field;
        size_t first, count; // a list's paths in listPaths_
    };

    void check(const Later& l) {
        if (l.kind == Later::Button) {
            auto& button = std::get<ButtonDesc>(recipe_.components[l.component]);
            button.target = resolve(l.path, PropertyPlace{l.place, "target"});
            const ObjectDesc& o = recipe_.objects[button.target];
            bool found = false;
            for (size_t c = o.firstComponent; c < o.firstComponent + o.componentCount; ++c)
                found = found ||
                        (probes_[c] && probes_[c]->hasOperation(recipe_.text(button.operation)));
            if (!found)
                fail(PropertyPlace{l.place, "operation"},
                     "no script on \"" + std::string(l.path) + "\" has an operation \"" +
                         recipe_.text(button.operation) + "\"");
            return;
        }
        const FieldPlace at{l.place, l.field};
        FieldValue& value =
            std::get<ScriptDesc>(recipe_.components[l.component]).fields[l.binding].value;
        switch (l.kind) {
        case Later::Object:
            value = ObjectRef{resolve(l.path, at)};
            break;
        case Later::ButtonRef:
            value = ComponentRef{componentAt<ButtonDesc>(l.path, at, "button")};
            break;
        case Later::TextRef:
            value = ComponentRef{componentAt<TextDesc>(l.path, at, "text label")};
            break;
        case Later::SpriteRef:
            value = ComponentRef{componentAt<SpriteDesc>(l.path, at, "sprite")};
            break;
        default: {
            ObjectList list;
            list.objects.reserve(l.count);
            for (size_t i = 0; i < l.count; ++i)
                list.objects.push_back(
                    resolve(listPaths_[l.first + i], FieldPlace{l.place, l.field, i}));
            value = std::move(list);
        }
        }
    }

    // The same for an object's parent, which is most often the object read just before or that
    // one's parent: those are tried first, when no other object has the same path.
    int parentOf(std::string_view path, const Place& where, size_t index) const {
        if (index > 0) {
            const int before = static_cast<int>(index - 1);
            for (const int c : {before, recipe_.objects[before].parent})
                if (c >= 0 && named_[c] == 1 && recipe_.objects[c].path == path) return c;
        }
        return resolve(path, where);
    }

    // The index of the one object with this path among those read so far.
    template <class Where> int resolve(std::string_view path, const Where& where) const {
        const size_t hash = engine::Scene::pathHash(path), mask = byPath_.size() - 1;
        size_t n = 0;
        int found = -1;
        for (size_t slot = hash & mask; byPath_[slot] != 0; slot = (slot + 1) & mask) {
            const ObjectDesc& o = recipe_.objects[byPath_[slot] - 1];
            if (o.pathHash != hash || o.path != path) continue;
            found = static_cast<int>(byPath_[slot] - 1);
            n = named_[found];
            break;
        }
        if (n == 0) fail(where, "no object at path \"" + std::string(path) + "\"");
        if (n > 1)
            fail(where,
                 "path \"" + std::string(path) + "\" names " + std::to_string(n) + " objects");
        return found;
    }

    void compileObject(const Json& j, const Place& where, size_t index) {
        Props p(j, where);
        ObjectDesc& o = recipe_.objects.emplace_back(); // in the room made for every object
        o.name = p.needWord("name");
        if (o.name.empty() || o.name.find('/') != std::string::npos)
            fail(p.at("name"), "an object name must be non-empty and contain no \"/\"");
        // The parent is checked before the tag and the flag: of an object wrong in several
        // places, the parent is told.
        const std::optional<Json> tag = p.get("tag"), active = p.get("active");
        if (const auto pj = p.get("parent"); pj && !pj->isNull()) {
            if (!pj->isString()) fail(p.at("parent"), "expected a path string");
            o.parent = parentOf(pj->string(), p.at("parent"), index);
            const std::string& above = recipe_.objects[o.parent].path;
            o.path.reserve(above.size() + 1 + o.name.size()); // one allocation, no regrowth
            o.path.append(above).append(1, '/').append(o.name);
            ++recipe_.objects[o.parent].childCount;
        } else {
            o.path = o.name;
        }
        o.pathHash = engine::Scene::pathHash(o.path);
        const size_t mask = byPath_.size() - 1;
        size_t slot = o.pathHash & mask;
        for (; byPath_[slot] != 0; slot = (slot + 1) & mask) {
            const size_t other = byPath_[slot] - 1;
            const ObjectDesc& d = recipe_.objects[other];
            if (d.pathHash == o.pathHash && d.path == o.path) {
                named_[index] = ++named_[other]; // a twin: counted on the first, not indexed
                break;
            }
        }
        if (byPath_[slot] == 0) {
            byPath_[slot] = static_cast<uint32_t>(index + 1);
            named_[index] = 1;
        }
        if (tag) { // most say the tag a new object has, many the one the object before has
            const std::string_view t = Props::asWord(*tag, p.at("tag"));
            if (t != engine::GameObject::kNoTag) {
                o.tagged = true;
                o.tag = index > 0 && recipe_.objects[index - 1].tagged &&
                                recipe_.text(recipe_.objects[index - 1].tag) == t
                            ? recipe_.objects[index - 1].tag
                            : addText(t);
            }
        }
        o.active = active ? Props::asBoolean(*active, p.at("active")) : true;
        if (const auto pos = p.get("position")) {
            o.placed = true;
            o.position = Props::asVec3(*pos, p.at("position"));
        }
        o.firstComponent = static_cast<uint32_t>(recipe_.components.size());
        if (const auto comps = p.get("components")) {
            const Place list = p.at("components");
            if (!comps->isArray()) fail(list, "expected an array");
            for (size_t i = 0; i < comps->size(); ++i)
                compileComponent((*comps)[i], Place(list, i), ComponentPlace{index, i});
        }
        o.componentCount = static_cast<uint32_t>(recipe_.components.size() - o.firstComponent);
        p.rejectUnknown();
    }

    // Most strings are empty: those add nothing.
    Text addText(std::string_view s) {
        if (s.empty()) return {};
        recipe_.texts.emplace_back(s);
        return {static_cast<uint32_t>(recipe_.texts.size() - 1)};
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
        s.symbol = addText(p.word("symbol", ""));
        s.label = addText(p.word("label", ""));
        s.pips = p.integer("pips", 0);
        if (s.pips < 0 || s.pips > 6) fail(p.at("pips"), "a die shows 0 to 6 pips");
        s.order = p.integer("order", 0);
        return s;
    }

    TextDesc compileText(Props& p) {
        TextDesc t;
        t.text = addText(p.word("text", ""));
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
    ButtonDesc compileButton(Props& p, ComponentPlace place) {
        ButtonDesc b;
        b.size = Props::asVec2(p.need("size"), p.at("size"));
        b.offset = p.vec2("offset", {});
        b.interactable = p.boolean("interactable", true);
        b.enabled = p.boolean("enabled", true);
        b.order = p.integer("order", 0);
        b.key = addText(p.word("key", ""));
        const std::string_view target = p.needWord("target"); // into the tree, which outlives
        b.operation = addText(p.needWord("operation"));       // the deferred checks
        later_.push_back({Later::Button, recipe_.components.size(), 0, place, target, {}, 0, 0});
        return b;
    }

    // A probe instance of the class tells its fields and operations.
    ScriptDesc compileScript(Props& p, ComponentPlace place,
                             std::unique_ptr<engine::Script>& probe) {
        ScriptDesc s;
        const std::string_view className = p.needWord("class");
        s.className = addText(className);
        s.object = static_cast<uint32_t>(place.object);
        s.slot = static_cast<uint32_t>(place.slot);
        probe = engine_.core.createScript(className);
        if (!probe) fail(p.at("class"), "unknown script class \"" + std::string(className) + "\"");
        s.fieldCount = static_cast<uint32_t>(probe->fields().size());
        return s;
    }

    void compileComponent(const Json& j, const Place& where, ComponentPlace place) {
        Props p(j, where);
        const Json typeValue = p.need("type");
        if (!typeValue.isString())
            fail(p.at("type"), "expected a string, found " + typeName(typeValue));
        const std::string_view type = typeValue.string();
        std::unique_ptr<engine::Script> probe;
        // Made in its place in the recipe, which has room for it.
        auto& made = recipe_.components;
        const size_t self = made.size();
        if (type == "Sprite") {
            made.emplace_back(compileSprite(p));
        } else if (type == "Text") {
            made.emplace_back(compileText(p));
        } else if (type == "Button") {
            made.emplace_back(compileButton(p, place));
        } else if (type == "Cover") {
            CoverDesc c;
            c.size = Props::asVec2(p.need("size"), p.at("size"));
            c.order = p.integer("order", 0);
            c.keyDelay = p.number("keyDelay", 0);
            if (!(c.keyDelay >= 0 && c.keyDelay <= 60))
                fail(p.at("keyDelay"), "expected 0 to 60 seconds");
            made.emplace_back(c);
        } else if (type == "Camera") {
            CameraDesc c;
            c.orthographicSize = p.number("size", 500);
            c.main = p.boolean("main", false);
            c.background = p.color("background", c.background);
            made.emplace_back(c);
        } else if (type == "BoxTrigger") {
            BoxTriggerDesc t;
            t.size = Props::asVec2(p.need("size"), p.at("size"));
            t.body = p.boolean("body", false);
            made.emplace_back(t);
        } else if (type == "CircleTrigger") {
            CircleTriggerDesc t;
            t.radius = Props::asNumber(p.need("radius"), p.at("radius"));
            t.body = p.boolean("body", false);
            made.emplace_back(t);
        } else if (type == "Script") {
            made.emplace_back(compileScript(p, place, probe));
        } else {
            fail(p.at("type"), "unknown component type \"" + std::string(type) + "\"");
        }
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
        if (fields) // a binding for each field the file gives, at most
            std::get<ScriptDesc>(recipe_.components[script])
                .fields.reserve(std::min(table.size(), fields->size()));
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
        const size_t slot = bindings.size();
        const ScriptDesc& desc = std::get<ScriptDesc>(recipe_.components[script]);
        const auto refer = [&](Later::Kind kind, std::string_view path, size_t first = 0,
                               size_t count = 0) {
            later_.push_back(
                {kind, script, slot, {desc.object, desc.slot}, path, name, first, count});
        };
        FieldValue value;
        std::visit(
            [&](auto* dst) {
                using T = std::remove_pointer_t<decltype(dst)>;
                if constexpr (std::is_same_v<T, GameObject*>) {
                    refer(Later::Object, pathOf(v, place));
                } else if constexpr (std::is_same_v<T, ui::Button*>) {
                    refer(Later::ButtonRef, pathOf(v, place));
                } else if constexpr (std::is_same_v<T, ui::TextLabel*>) {
                    refer(Later::TextRef, pathOf(v, place));
                } else if constexpr (std::is_same_v<T, engine::Sprite*>) {
                    refer(Later::SpriteRef, pathOf(v, place));
                } else if constexpr (std::is_same_v<T, std::vector<GameObject*>>) {
                    if (!v.isArray())
                        fail(place, "expected an array of object paths, found " + typeName(v));
                    const size_t first = listPaths_.size();
                    for (size_t i = 0; i < v.size(); ++i)
                        listPaths_.push_back(pathOf(v[i], Place(place, i)));
                    refer(Later::Objects, {}, first, v.size());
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
    std::vector<Later> later_;
    std::vector<std::string_view> listPaths_;
    // The objects read so far by path, open addressing: each slot holds 1 + the index of the
    // first object with a path, or 0. A path written twice is there once, so that thousands of
    // twins do not each walk and compare along the others.
    std::vector<uint32_t> byPath_;
    // By object: how many read so far have its path (on the first, with every later twin
    // counted; on a later twin, at least 2), for a reference to say how many it names.
    std::vector<uint32_t> named_;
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
    const auto copy = [&recipe](auto& to, const auto& from) {
        if constexpr (std::is_same_v<std::decay_t<decltype(from)>, Text>)
            to = recipe.text(from);
        else
            to = from;
    };
    scene.reserve(recipe.objects.size());
    for (const ObjectDesc& od : recipe.objects) {
        GameObject* parent = od.parent >= 0 ? objects[od.parent] : nullptr;
        GameObject& obj = scene.create(od.name, od.path, od.pathHash, parent);
        objects.push_back(&obj);
        if (od.tagged) obj.setTag(recipe.text(od.tag));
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
                        std::apply([&](auto... f) { (copy(made.*f.to, d.*f.from), ...); },
                                   Made<D>::fields);
                        return &made;
                    } else {
                        std::unique_ptr<engine::Script> script =
                            engine.core.createScript(recipe.text(d.className));
                        if (!script || script->fields().size() != d.fieldCount)
                            fail(PropertyPlace{{d.object, d.slot}, "class"},
                                 "unknown script class \"" + recipe.text(d.className) + "\"");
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
        if (!problem.empty()) fail(ComponentPlace{desc->object, desc->slot}.spell(), problem);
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
