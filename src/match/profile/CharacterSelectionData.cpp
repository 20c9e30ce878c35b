/*
 * Builds one button per entry of `materials` and puts the chosen skin on the current model. Start
 * makes the buttons and binds each one to its index; a click comes back through SelectMaterial,
 * which updates the renderer, this component's fields and the player profile. The index is the
 * link between button, material and saved choice, so `materials` must keep its order once Start
 * has run.
 */
#include "match/profile/CharacterSelectionData.h"

#include "match/profile/TheGameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

using namespace platform;

CharacterSelectionData::CharacterSelectionData() {
    RegisterMethod("SelectMaterial", &CharacterSelectionData::SelectMaterial);
}

void CharacterSelectionData::Start() {
    if (SkinnedMeshRenderer* shown = meshRenderer.Get()) currentMaterial = shown->GetMaterial();
    GameObject* parent = canvasParent.Get();
    for (size_t i = 0; i < materials.size(); ++i) {
        GameObject* copy = world().Instantiate(skinButtonPrefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0),
                                               parent ? &parent->transform() : nullptr);
        // Each pass uses the same template, so one failure ends the loop.
        if (!copy) return;  // no such template: logged by the World
        // The first button sits one step above the template's place, each next one a step lower.
        UiRect& rect = RectOf(*copy);
        // With a spacing of 120, button 0 moves by +120, button 1 by 0 and button 2 by -120.
        const float raise = kSkinButtonSpacing - kSkinButtonSpacing * static_cast<float>(i);
        rect.SetScreenPosition(rect.ScreenPosition() + glm::vec2(0.0f, raise));
        Button* button = copy->GetComponentInChildren<Button>(true);
        if (!button) {
            Debug::LogError("The skin button template '" + skinButtonPrefab + "' has no button.");
            continue;
        }
        // The call is bound by name, so the string must match the one registered in the
        // constructor.
        button->onClick.AddCall(this, "SelectMaterial", ValueList{Value(static_cast<int>(i))});
    }
}

void CharacterSelectionData::SelectMaterial(int id) {
    Debug::Log("id: " + std::to_string(id));
    if (id < 0 || id >= static_cast<int>(materials.size())) {
        Debug::LogError("There is no skin " + std::to_string(id) + "; the skin is unchanged.");
        return;
    }
    currentMaterial = materials[static_cast<size_t>(id)];
    if (SkinnedMeshRenderer* shown = meshRenderer.Get()) shown->SetMaterial(currentMaterial);
    currentMaterialID = id;
    // Without a profile the model and the fields above have already changed.
    if (TheGameManager* profile = TheGameManager::Instance()) {
        profile->skinSelected = id;
        profile->materialSkin = currentMaterial;
    } else {
        Debug::LogError("No player profile on this device; the skin is shown but not remembered.");
    }
}
