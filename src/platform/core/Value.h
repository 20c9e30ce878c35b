#pragma once

#include <string>
#include <variant>
#include <vector>

namespace platform {

// An argument of a method called by name: delayed calls, animation events, buttons, remote calls.
using Value = std::variant<int, bool, float, std::string>;
using ValueList = std::vector<Value>;

const char* ValueTypeName(const Value& value);
std::string ValueToString(const Value& value);
std::string DescribeValues(const ValueList& values);

template <class T>
struct ValueTypeOf;
template <>
struct ValueTypeOf<int> {
    static constexpr const char* name = "int";
};
template <>
struct ValueTypeOf<bool> {
    static constexpr const char* name = "bool";
};
template <>
struct ValueTypeOf<float> {
    static constexpr const char* name = "float";
};
template <>
struct ValueTypeOf<std::string> {
    static constexpr const char* name = "string";
};

}  // namespace platform
