#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Compact JSON Web Tokens as identity providers issue them (RS256-signed ID tokens), and the pieces
// of their check: base64url, the token's parts and the RSA signature against a key-set entry.
namespace platform::IdToken {

// Base64url (RFC 4648 section 5) without padding.
std::string Base64UrlEncode(std::string_view bytes);
// Accepts text with or without padding; nullopt for a length that leaves a single character over or
// for characters outside the alphabet.
std::optional<std::string> Base64UrlDecode(std::string_view text);

struct Parts {
    std::string headerText;   // decoded JSON text
    std::string payloadText;  // decoded JSON text
    nlohmann::json header;
    nlohmann::json payload;
    std::string signedData;  // the first two parts joined by "." as they stand
    std::string signature;   // decoded bytes
};

// Splits and decodes a compact token; nullopt with a reason when it is not one.
std::optional<Parts> Split(std::string_view token, std::string* error = nullptr);

// Whether `signature` is a valid RSASSA-PKCS1-v1_5 SHA-256 signature of `signedData` under the RSA
// key with base64url modulus `n` and exponent `e` (as in a JSON Web Key).
bool VerifyRs256(std::string_view signedData, std::string_view signature, std::string_view n,
                 std::string_view e, std::string* error = nullptr);

// A text member of a JSON object, or empty when the value is no object, the member is missing or is
// not text: outside JSON is read without throwing.
std::string TextField(const nlohmann::json& object, const char* name);

// Reads a numeric claim ("exp", "iat") as whole seconds; nullopt when absent or not a number.
std::optional<int64_t> SecondsClaim(const nlohmann::json& payload, const char* name);

}  // namespace platform::IdToken
