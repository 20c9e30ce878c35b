/*
 * Turns the arguments of by-name calls into type names and text for messages. The switches use the
 * variant's index, so their cases must follow the order of alternatives in Value. DescribeValues
 * lists types, not contents: {3, true} gives "(int, bool)", an empty list "()".
 */
#include "platform/core/Value.h"

#include "platform/math/NumberFormat.h"

namespace platform {

const char* ValueTypeName(const Value& value) {
    switch (value.index()) {
        case 0: return "int";
        case 1: return "bool";
        case 2: return "float";
        default: return "string";
    }
}

std::string ValueToString(const Value& value) {
    switch (value.index()) {
        case 0: return std::to_string(std::get<int>(value));
        case 1: return std::get<bool>(value) ? "True" : "False";
        case 2: return FormatFloat(std::get<float>(value));
        default: return std::get<std::string>(value);
    }
}

std::string DescribeValues(const ValueList& values) {
    std::string text = "(";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += ", ";
        text += ValueTypeName(values[i]);
    }
    return text + ")";
}

}  // namespace platform
