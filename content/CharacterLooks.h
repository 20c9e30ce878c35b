#pragma once

#include <memory>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Material.h"

namespace platform {
class GameObject;
}

// The player character's looks shared by the menus and the character template: its skin materials
// (one list for the whole program, so that a skin chosen in a menu is the same material object the
// character matches it against) and one model per upgrade level.
namespace content::looks {

// The skins in button order; entry 0 is the default.
const std::vector<std::shared_ptr<platform::Material>>& SkinMaterials();

// One model per upgrade level: levels 0 to the number of steps in the upgrade table.
inline constexpr int kCharacterModelCount = 4;

// Builds the model of an upgrade level under `parent`: its first child "Body" carries the skinned
// mesh renderer (showing `skin`), the others mark the level (a bigger body and one more badge per level).
platform::GameObject* MakeCharacterModel(platform::GameObject& parent, int level,
                                         const std::shared_ptr<platform::Material>& skin);

}  // namespace content::looks
