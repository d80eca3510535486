// Whether JsonTree read a text to the values nlohmann::json reads from it: the same types
// (integer, unsigned, floating point), the same bits, the same keys. Shared by the tree's
// test and its fuzzer.
#pragma once
#include "platform/scene_data/json_tree.h"

#include <nlohmann/json.hpp>

#include <cstring>

inline bool sameAsLibrary(scene_data::JsonTree::Value t, const nlohmann::json& j) {
    using T = scene_data::JsonTree::Type;
    using V = nlohmann::json::value_t;
    switch (j.type()) {
    case V::null:
        return t.isNull();
    case V::boolean:
        return t.isBoolean() && t.boolean() == j.get<bool>();
    case V::number_integer:
        return t.type() == T::Integer && t.integer() == j.get<int64_t>();
    case V::number_unsigned:
        return t.isUnsigned() && static_cast<uint64_t>(t.integer()) == j.get<uint64_t>();
    case V::number_float: {
        const double a = t.number(), b = j.get<double>();
        return t.type() == T::Float && std::memcmp(&a, &b, sizeof a) == 0;
    }
    case V::string:
        return t.isString() && t.string() == j.get_ref<const std::string&>();
    case V::array:
        if (!t.isArray() || t.size() != j.size()) return false;
        for (size_t i = 0; i < t.size(); ++i)
            if (!sameAsLibrary(t[i], j[i])) return false;
        return true;
    case V::object:
        if (!t.isObject() || t.size() != j.size()) return false;
        for (size_t i = 0; i < t.size(); ++i) {
            const auto it = j.find(std::string(t.key(i)));
            if (it == j.end() || !sameAsLibrary(t[i], *it)) return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!t.find(it.key())) return false;
        return true;
    default:
        return false;
    }
}
