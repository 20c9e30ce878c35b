#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

// Conversions of the text the cloud store gives back into the game's values.

// A text that does not convert to the requested type.
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A key that an operation needs is not in the store.
class KeyNotFoundException : public std::runtime_error {
public:
    explicit KeyNotFoundException(const std::string& key)
        : std::runtime_error("The key '" + key + "' was not found in the cloud store.") {}
};

// A 32-bit decimal integer, with an optional sign and surrounding white space. Throws FormatException.
int ParseDecimalInt(const std::string& text);
// "True" or "False" in any letter case, with surrounding white space. Throws FormatException.
bool ParseBool(const std::string& text);

template <class T>
T FromCloudText(const std::string& text) {
    if constexpr (std::is_same_v<T, bool>) {
        return ParseBool(text);
    } else if constexpr (std::is_same_v<T, int>) {
        return ParseDecimalInt(text);
    } else {
        static_assert(std::is_same_v<T, std::string>, "cloud values convert to bool, int or std::string");
        return text;
    }
}
