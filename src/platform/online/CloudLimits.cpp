/*
 * Decides whether a key or a value may be stored and words the refusal. The checks give nothing on
 * acceptance and a message otherwise, which shows the key only through Shown, so an odd or very
 * long key cannot garble it.
 */
#include "platform/online/CloudLimits.h"

namespace platform::CloudLimits {

namespace {
bool KeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A key as it may appear in a message: printable characters only, cut after 40.
std::string Shown(const std::string& key) {
    std::string shown;
    for (char c : key) {
        // Tested before the append: a key of exactly 40 characters is shown whole, one of 41 as
        // its first 40 and the dots.
        if (shown.size() == 40) return shown + "...";
        shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return shown;
}
}  // namespace

bool IsValidKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (char c : key) {
        if (!KeyChar(c)) return false;
    }
    return true;
}

std::optional<std::string> CheckKey(const std::string& key) {
    if (IsValidKey(key)) return std::nullopt;
    return "The key '" + Shown(key) + "' is not valid: keys are 1 to 255 letters, digits, '_' or '-'.";
}

std::optional<std::string> CheckValue(const std::string& key, const std::string& value, size_t maxBytes) {
    if (value.size() <= maxBytes) return std::nullopt;
    if (maxBytes == kMaxValueBytes) return "The value of the key '" + Shown(key) + "' is larger than 5 MiB.";
    return "The value of the key '" + Shown(key) + "' is larger than " + std::to_string(maxBytes) + " bytes.";
}

}  // namespace platform::CloudLimits
