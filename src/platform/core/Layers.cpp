/*
 * Maps 32 layer slots to names by linear search and folds names into bit masks. An empty string
 * marks an unnamed slot, so NameToLayer refuses it; otherwise slot 3 would match by default.
 */
#include "platform/core/Layers.h"

namespace platform {

Layers::Layers() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

int Layers::NameToLayer(const std::string& name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i) {
        if (names_[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    static const std::string none;
    return (layer < 0 || layer > 31) ? none : names_[static_cast<size_t>(layer)];
}

bool Layers::SetName(int layer, const std::string& name) {
    if (layer < 0 || layer > 31) return false;
    names_[static_cast<size_t>(layer)] = name;
    return true;
}

uint32_t Layers::GetMask(std::initializer_list<std::string> names) const {
    uint32_t mask = 0;
    for (const auto& name : names) {
        int layer = NameToLayer(name);
        // The unsigned 1u keeps the shift defined for layer 31. "Water" and "UI" give 16 | 32 = 48
        // by default.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

}  // namespace platform
