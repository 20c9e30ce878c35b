/*
 * Turns random bytes and SHA-256 digests from OpenSSL into lowercase hex text, and tells whether a
 * given text is hex of an exact length. Both producers share one encoder, so their text is twice
 * as long as the bytes behind it.
 */
#include "platform/online/DeviceSecrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace platform::DeviceSecrets {

namespace {
std::string ToHex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high half of the byte comes first: 0x3a becomes "3a".
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 0x0f];
    }
    return hex;
}
}  // namespace

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    // Zero bytes skip the random source and give an empty text.
    if (bytes > 0 && RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("The secure random source failed.");
    }
    return ToHex(buffer.data(), buffer.size());
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed.");
    }
    return ToHex(digest, size);
}

bool IsHex(std::string_view text, size_t length) {
    // An empty text is refused even when `length` is 0.
    if (text.size() != length || text.empty()) return false;
    for (char c : text) {
        const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit) return false;
    }
    return true;
}

}  // namespace platform::DeviceSecrets
