#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace platform {

// Named layers of one World (0 to 31) and the masks built from them.
class Layers {
public:
    Layers();
    // The layer's number, or -1 for an unknown name.
    int NameToLayer(const std::string& name) const;
    const std::string& LayerToName(int layer) const;
    // Gives a free or named slot a name; false when the number is out of range.
    bool SetName(int layer, const std::string& name);
    // Bits of the named layers; unknown names add nothing.
    uint32_t GetMask(std::initializer_list<std::string> names) const;

private:
    std::array<std::string, 32> names_;
};

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

}  // namespace platform
