#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Base64url (RFC 4648 section 5) without padding, as JSON Web Tokens use it.
class Base64UrlEncoder {
public:
    static std::string Encode(std::string_view text);
    static std::string Encode(const std::vector<uint8_t>& bytes);
    static std::string Encode(const std::vector<uint8_t>& bytes, size_t offset, size_t length);

    // The bytes of a base64url text, as a byte string. Throws std::invalid_argument with
    // "Invalid Base64 URL encoding." for a length that leaves one character over or for characters
    // outside the alphabet, and for a missing input.
    static std::string DecodeBytes(const std::optional<std::string_view>& text);
    // The same, read as UTF-8 text.
    static std::string Decode(const std::optional<std::string_view>& text) { return DecodeBytes(text); }
};
