#include "script.h"

#include "core.h"

namespace engine {

bool Script::call(std::string_view name) {
    auto it = ops_.find(name);
    if (it == ops_.end()) return false;
    it->second();
    return true;
}

const RoutineDesc* Script::routine(std::string_view name) const {
    const auto* entry = routineEntry(name);
    return entry ? &entry->second : nullptr;
}

const RoutineEntry* Script::routineEntry(std::string_view name) const {
    auto it = routines_.find(name);
    return it == routines_.end() ? nullptr : &*it;
}

void Script::operation(std::string name, std::function<void()> fn) {
    ops_[std::move(name)] = std::move(fn);
}

void Script::viewOperation(std::string name, std::function<void()> fn) {
    viewOps_.insert(name);
    operation(std::move(name), std::move(fn));
}

const RoutineEntry& Script::routine(std::string name, float wait, std::function<void()> body) {
    return *routines_.insert_or_assign(std::move(name), RoutineDesc{wait, std::move(body)}).first;
}

void Script::field(std::string name, FieldTarget target, bool required) {
    fields_.push_back(FieldDesc{std::move(name), target, required});
}

void Script::startRoutine(std::string_view name) {
    engine().startRoutine(*this, name);
}

void Script::startRoutine(const RoutineEntry& routine) {
    engine().startRoutine(routine);
}

} // namespace engine
