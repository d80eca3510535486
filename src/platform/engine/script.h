#pragma once
#include "object.h"

#include <array>
#include <concepts>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {
class Button;
class TextLabel;
} // namespace ui
namespace audio {
struct AudioClip;
}

namespace engine {

class Sprite;

// Where the scene loader writes a script's public field.
using FieldTarget =
    std::variant<GameObject**, ui::Button**, ui::TextLabel**, Sprite**, std::vector<GameObject*>*,
                 Vec3*, float*, int*, bool*, std::string*, audio::AudioClip**>;

struct FieldDesc {
    std::string_view name; // a literal, or a name kept for the process (Script::field)
    FieldTarget target;
    bool required = true;
};

// An operation callable by name. A view operation only changes what is seen or heard (a
// help card, the sound switched off): it runs like any other, but the engine reports it to
// nobody, so it makes no record line and no observer sees it.
struct Operation {
    std::function<void()> run;
    bool view = false;
};

// A routine started by operation name: waits `wait` seconds of game time, then runs once.
struct RoutineDesc {
    float wait = 0;
    std::function<void()> body;
};
// A routine with its name, as its script keeps it for the script's life.
using RoutineEntry = std::pair<const std::string, RoutineDesc>;

// A scene script: hooks the engine calls, a table of operations callable by name, the
// timed routines it can launch, and the table of public fields the scene file assigns.
class Script : public Component {
public:
    Script() { script_ = this; }
    // Runs once, after every field of every script in the scene is bound.
    virtual void start() {}
    // The trigger area of this script's object began to touch `other`'s.
    virtual void onBeginTouch(GameObject& other) { (void)other; }
    // Checks the bound fields before start; an empty string means the data is sound.
    virtual std::string validate() const { return {}; }

    // The operation by this name, or null: one look-up finds it, runs it and tells whether
    // it is a view operation.
    const Operation* operationNamed(std::string_view name) const;
    bool hasOperation(std::string_view name) const { return operationNamed(name) != nullptr; }
    bool isViewOperation(std::string_view name) const {
        const Operation* op = operationNamed(name);
        return op && op->view;
    }
    // Runs the operation directly (no record line); false when there is no such name.
    bool call(std::string_view name);
    const RoutineDesc* routine(std::string_view name) const;
    // The same with the name as this script keeps it, valid for the script's life: a launch
    // holds both and looks nothing up again when it falls due.
    const RoutineEntry* routineEntry(std::string_view name) const;
    const std::vector<FieldDesc>& fields() const { return fields_; }

    Core& engine() const { return owner().engine(); }

protected:
    void operation(std::string name, std::function<void()> fn);
    void viewOperation(std::string name, std::function<void()> fn);
    // The entry it returns launches the routine with no look-up by name (a roll launches one).
    const RoutineEntry& routine(std::string name, float wait, std::function<void()> body);
    // `name` is not copied: a literal, or characters that outlive every script of the class.
    void field(std::string_view name, FieldTarget target, bool required = true);
    // A string made on the spot would be gone before the name is read.
    template <class S>
    requires std::same_as<S, std::string>
    void field(S&& name, FieldTarget target, bool required = true) = delete;
    // Launches one of this script's routines through the engine; each launch is separate.
    void startRoutine(std::string_view name);
    void startRoutine(const RoutineEntry& routine);

private:
    // Names ordered by length first: a look-up (every press, routine and callback) then
    // compares the characters of few names, those as long as the one asked for.
    struct ShortFirst {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        }
    };
    using Operations = std::map<std::string, Operation, ShortFirst>;
    Operations ops_;
    // The operations found last, by where the caller keeps the name: a button or a walk's
    // callback asks with the same string every time, and a hit compares the characters with
    // one name instead of walking the table. The address only picks the slot; the characters
    // decide. Entries of a map never move, and operations are never removed.
    mutable std::array<const Operations::value_type*, 32> recent_{};
    std::map<std::string, RoutineDesc, ShortFirst> routines_;
    std::vector<FieldDesc> fields_;
};

} // namespace engine
