#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform::CloudLimits {

inline constexpr size_t kMaxKeyLength = 255;
inline constexpr size_t kMaxValueBytes = 5 * 1024 * 1024;

// Keys are 1 to 255 characters of letters, digits, '_' and '-'.
bool IsValidKey(const std::string& key);
// The reason a key or a value is refused, or nothing when it is accepted. The text shows at most the
// start of an overlong key.
std::optional<std::string> CheckKey(const std::string& key);
std::optional<std::string> CheckValue(const std::string& key, const std::string& value,
                                      size_t maxBytes = kMaxValueBytes);

}  // namespace platform::CloudLimits
