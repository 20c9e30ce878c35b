#pragma once

#include <memory>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace platform {
class Transform;
class World;
}  // namespace platform

namespace content {

// One look per character model of the upgrade levels (level 0 to the last level of the upgrade
// table); the profile's `characterSelected` names one of them.
inline constexpr int kCharacterLooks = 4;

// The skin materials of this device, in the order the character menu offers them. They are shared
// by identity: the profile's chosen material is found among the character's materials by comparing
// pointers, so the menu and the character must both take them from here.
const std::vector<std::shared_ptr<platform::Material>>& SkinMaterials(platform::World& world);

// Builds the looks under `root` (look 0 shown, the others hidden) and returns their renderers.
std::vector<platform::SkinnedMeshRenderer*> BuildCharacterLooks(platform::Transform& root);

}  // namespace content
