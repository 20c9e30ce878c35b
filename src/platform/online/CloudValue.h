#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform {

// A value saved to the cloud key-value store: text, or a boolean saved as itself. Every value is given
// back as text; a boolean comes back as "true" or "false".
class CloudValue {
public:
    CloudValue(std::string text) : value_(std::move(text)) {}
    CloudValue(const char* text) : value_(std::string(text)) {}
    CloudValue(bool flag) : value_(flag) {}

    bool IsBool() const { return std::holds_alternative<bool>(value_); }
    // The stored text form.
    std::string ToText() const {
        if (const bool* flag = std::get_if<bool>(&value_)) return *flag ? "true" : "false";
        return std::get<std::string>(value_);
    }
    const std::string* Text() const { return std::get_if<std::string>(&value_); }

    friend bool operator==(const CloudValue&, const CloudValue&) = default;

private:
    std::variant<std::string, bool> value_;
};

}  // namespace platform
