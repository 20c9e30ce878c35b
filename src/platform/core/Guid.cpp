#include "platform/core/Guid.h"

#include <openssl/rand.h>

#include <algorithm>
#include <random>

namespace platform {

Guid Guid::NewGuid() {
    Guid guid;
    if (RAND_bytes(guid.bytes.data(), static_cast<int>(guid.bytes.size())) != 1) {
        // The secure source failed (it does not on any supported system); fall back to the OS entropy.
        std::random_device entropy;
        for (auto& b : guid.bytes) b = static_cast<uint8_t>(entropy());
    }
    guid.bytes[6] = static_cast<uint8_t>((guid.bytes[6] & 0x0F) | 0x40);  // version 4
    guid.bytes[8] = static_cast<uint8_t>((guid.bytes[8] & 0x3F) | 0x80);  // variant 1
    return guid;
}

bool Guid::IsEmpty() const {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

std::string Guid::ToString() const {
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace platform
