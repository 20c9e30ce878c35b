#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class Material;
class Transform;
class UiRect;
}  // namespace platform

class CharacterSelectionData;

namespace content {

// The look the profile holds: the model of its character and its skin (the default skin while none is
// chosen). A menu built after a skin was chosen shows the same character as the game does.
struct ProfileLook {
    int character = 0;
    int skin = 0;
    std::shared_ptr<platform::Material> material;
};
ProfileLook CurrentProfileLook();

// Frames the swatch of the skin the menu's character wears, whichever way it was chosen.
class SelectedSkinMark : public platform::Component {
public:
    platform::Ref<CharacterSelectionData> data;
    std::vector<platform::Ref<platform::UiRect>> swatches;  // in the order of the data's materials
    platform::Ref<platform::UiRect> frame;                  // moved behind the chosen swatch

    void LateUpdate() override;
};

}  // namespace content
