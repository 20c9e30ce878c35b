/*
 * Wraps the platform's base64url functions, reporting a bad range or unreadable text as an
 * exception.
 */
#include "identity/google/Base64UrlEncoder.h"

#include <stdexcept>

#include "platform/online/IdToken.h"

std::string Base64UrlEncoder::Encode(std::string_view text) {
    return platform::IdToken::Base64UrlEncode(text);
}

std::string Base64UrlEncoder::Encode(const std::vector<uint8_t>& bytes) {
    return Encode(bytes, 0, bytes.size());
}

std::string Base64UrlEncoder::Encode(const std::vector<uint8_t>& bytes, size_t offset, size_t length) {
    // Testing offset first keeps the subtraction from wrapping below zero, and comparing length
    // with the remainder avoids an overflowing offset + length.
    if (offset > bytes.size() || length > bytes.size() - offset)
        throw std::out_of_range("The byte range is outside the array.");
    return platform::IdToken::Base64UrlEncode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset, length));
}

std::string Base64UrlEncoder::DecodeBytes(const std::optional<std::string_view>& text) {
    if (!text) throw std::invalid_argument("The text to decode is missing.");
    // Four characters carry three bytes; a single leftover character holds 6 bits, too few for a
    // byte.
    if (text->size() % 4 == 1) throw std::invalid_argument("Invalid Base64 URL encoding.");
    auto decoded = platform::IdToken::Base64UrlDecode(*text);
    if (!decoded) throw std::invalid_argument("Invalid Base64 URL encoding.");
    return *decoded;
}
