/*
 * Keeps a script's name tables and answers look-ups in them. Registering fills the operation and
 * routine maps and the field list; calling an operation goes through a small cache in front of its
 * map, while launching a routine is handed to the engine.
 */
#include "script.h"

#include "core.h"

#include <cstdint>

namespace engine {

const Operation* Script::operationNamed(std::string_view name) const {
    // Fibonacci hashing of the address: names kept a fixed stride apart still spread.
    const uint64_t at = reinterpret_cast<uintptr_t>(name.data()) * 0x9e3779b97f4a7c15ULL;
    auto& slot = recent_[at >> 59];
    static_assert(std::tuple_size_v<decltype(recent_)> == 32, "the top five bits pick the slot");
    // Two addresses can share a slot, and one buffer can hold different names over time, so a
    // differing name falls through to the map and its entry then takes the slot.
    if (slot && slot->first == name) return &slot->second;
    auto it = ops_.find(name);
    if (it == ops_.end()) return nullptr;
    slot = &*it;
    return &it->second;
}

bool Script::call(std::string_view name) {
    const Operation* op = operationNamed(name);
    if (!op) return false;
    op->run();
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
    // Registering a name again overwrites the value inside the same map node, so a pointer cached
    // in `recent_` stays valid and sees the new function.
    ops_[std::move(name)] = Operation{std::move(fn), false};
}

void Script::viewOperation(std::string name, std::function<void()> fn) {
    ops_[std::move(name)] = Operation{std::move(fn), true};
}

const RoutineEntry& Script::routine(std::string name, float wait, std::function<void()> body) {
    return *routines_.insert_or_assign(std::move(name), RoutineDesc{wait, std::move(body)}).first;
}

void Script::field(std::string_view name, FieldTarget target, bool required) {
    // Duplicates are not merged: each call adds an entry, in call order.
    fields_.push_back(FieldDesc{name, target, required});
}

void Script::startRoutine(std::string_view name) {
    engine().startRoutine(*this, name);
}

void Script::startRoutine(const RoutineEntry& routine) {
    engine().startRoutine(routine);
}

} // namespace engine
