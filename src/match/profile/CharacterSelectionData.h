#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

// The skin part of the character menu: one button per skin material, made before the menu's first
// frame, and the skin shown on the current model (also written into the player profile).
class CharacterSelectionData : public platform::Component {
public:
    static constexpr float kSkinButtonSpacing = 120.0f;

    CharacterSelectionData();

    // The skins in button order; entry 0 is the default. The same material objects as the player
    // character's skins, which the profile's material is matched against.
    std::vector<std::shared_ptr<platform::Material>> materials;
    std::shared_ptr<platform::Material> currentMaterial;
    platform::Ref<platform::SkinnedMeshRenderer> meshRenderer;  // of the model shown
    int characterID = 0;                                        // upgrade level whose model is shown
    int currentMaterialID = 0;                                  // index in `materials` of the skin shown
    platform::Ref<platform::GameObject> canvasParent;           // where the skin buttons go
    std::string skinButtonPrefab;                               // template of one skin button

    void Start() override;
    void SelectMaterial(int id);
};
