#pragma once

#include <memory>

#include "match/upgrades/UpgradesManager.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

class CharacterSelectionData;

// The lobby's character menu: shows the model of the player's upgrade level (child k of the holder
// for level k), the upgrade points and the upgrade button, and opens over the lobby canvas.
class CharacterSelectionController : public platform::Component {
public:
    CharacterSelectionController();

    platform::Ref<platform::Transform> characterHolder;         // its children are the models
    platform::Ref<platform::GameObject> lastCharacterSelected;  // the model shown now
    platform::Ref<platform::GameObject> lobbyCanvas;            // hidden while the menu is open
    std::shared_ptr<platform::Material> selectedMaterial;       // set by its button, read by nobody
    platform::Ref<CharacterSelectionData> charSelectionData;
    platform::Ref<platform::Button> Upgrade_Button;    // optional
    platform::Ref<platform::Text> UpgradePoints_Text;  // optional

    void OnEnable() override;
    void OnDisable() override;

    void OpenCharacterSelectionMenu();
    void CloseCharacterSelectionMenu();
    void OnUpgradeButtonClicked();
    void SelectMaterial(std::shared_ptr<platform::Material> mat);

    void OnUpdateCharacterLevelResponse(int Level);
    void OnUpdateUpgradePointsTextAndButtonResponse(int NewPoints);
    void SelectCharacter(platform::GameObject& go);

    void UpdateCharacterLevel();
    void UpdateUpgradePointsTextAndButton();
    void UpdateUpgradeButton();

private:
    platform::Ref<UpgradesManager> subscribedTo_;
    int levelSubscription_ = 0;
    int pointsSubscription_ = 0;
};
