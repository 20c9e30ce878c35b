/*
 * Changes a renderer's material slots; SetMaterial can make the first slot, while
 * ReplaceAllMaterials does nothing when there are none.
 */
#include "platform/render/Renderer.h"

namespace platform {

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
    } else {
        materials_.front() = std::move(material);
    }
}

void Renderer::ReplaceAllMaterials(const std::shared_ptr<Material>& material) {
    for (auto& slot : materials_) slot = material;
}

}  // namespace platform
