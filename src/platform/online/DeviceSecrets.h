#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Random identifiers and secrets of the online services, and the one-way form in which a secret is kept.
namespace platform::DeviceSecrets {

// `bytes` bytes from the operating system's secure random source, as lowercase hex. Throws
// std::runtime_error when the source fails.
std::string RandomHex(size_t bytes);

// SHA-256 of the text, as lowercase hex.
std::string Sha256Hex(std::string_view text);

// True for a non-empty text of lowercase or uppercase hex digits of exactly `length` characters.
bool IsHex(std::string_view text, size_t length);

}  // namespace platform::DeviceSecrets
