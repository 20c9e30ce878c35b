#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace platform {

// What draws an object: its material slots, in order. Materials are shared, never copied, so
// `GetMaterial() == someMaterial` compares identity.
class Renderer : public Component {
public:
    std::shared_ptr<Material> GetMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    // Replaces the first slot (or makes one).
    void SetMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& GetMaterials() const { return materials_; }
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }
    // Every slot takes the same material (the placement ghost's tint).
    void ReplaceAllMaterials(const std::shared_ptr<Material>& material);

    bool castShadows = true;

private:
    std::vector<std::shared_ptr<Material>> materials_;
};

class MeshRenderer : public Renderer {};

// A character look: a skinned mesh drawn with the object's animated bones.
class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh;
};

// The mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

}  // namespace platform
