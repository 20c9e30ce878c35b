#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// A 128-bit globally unique identifier; all zeros is the empty GUID.
struct Guid {
    std::array<uint8_t, 16> bytes{};

    // A random (version 4) GUID from the system's secure random source.
    static Guid NewGuid();
    bool IsEmpty() const;
    // The usual 8-4-4-4-12 lower-case hexadecimal form.
    std::string ToString() const;

    friend bool operator==(const Guid& a, const Guid& b) { return a.bytes == b.bytes; }
};

}  // namespace platform
