/*
 * Reads the profile's character and skin for menus, and keeps a frame on the swatch of the worn
 * skin. Both parts look skins up by shared pointer, so an equal copy of a material does not match.
 * The profile is read once per call, the mark again on every LateUpdate.
 */
#include "content/CharacterPreview.h"

#include <algorithm>

#include "content/CharacterLooks.h"
#include "match/profile/CharacterSelectionData.h"
#include "match/profile/TheGameManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiRect.h"

using namespace platform;

namespace content {

ProfileLook CurrentProfileLook() {
    const auto& skins = looks::SkinMaterials();
    // front() needs a list with at least one skin.
    ProfileLook look{0, 0, skins.front()};
    const TheGameManager* profile = TheGameManager::Instance();
    if (!profile) return look;
    if (profile->characterSelected >= 0 && profile->characterSelected < looks::kCharacterModelCount) {
        look.character = profile->characterSelected;
    }
    const auto chosen = std::find(skins.begin(), skins.end(), profile->materialSkin);
    if (chosen != skins.end()) {
        look.skin = static_cast<int>(chosen - skins.begin());
        look.material = *chosen;
    }
    return look;
}

void SelectedSkinMark::LateUpdate() {
    const CharacterSelectionData* shown = data.Get();
    UiRect* marker = frame.Get();
    if (!shown || !marker) return;
    const auto& materials = shown->materials;
    const auto worn = std::find(materials.begin(), materials.end(), shown->currentMaterial);
    // An unlisted material gives materials.size(): with 4 materials and 4 swatches, index 4 fails
    // the test below and the frame is hidden.
    const size_t index = static_cast<size_t>(worn - materials.begin());
    const UiRect* swatch = index < swatches.size() ? swatches[index].Get() : nullptr;
    marker->gameObject().SetActive(swatch != nullptr);
    if (swatch) marker->anchoredPosition = swatch->anchoredPosition;
}

}  // namespace content
