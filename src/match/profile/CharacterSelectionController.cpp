/*
 * Connects the character menu to UpgradesManager by requests and events. Enabling, or pressing the
 * upgrade button, only asks the manager for work; the results come back through the level and
 * points events, whose handlers update the model, the points label and the upgrade button. Showing
 * a model also copies the choice from the skin data into the player profile. The subscriptions
 * last from OnEnable to OnDisable.
 */
#include "match/profile/CharacterSelectionController.h"

#include "match/profile/CharacterSelectionData.h"
#include "match/profile/TheGameManager.h"
#include "match/upgrades/UpgradesManager.h"
#include "persistence/CloudSave.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/math/NumberFormat.h"
#include "platform/render/Renderer.h"

using namespace platform;

CharacterSelectionController::CharacterSelectionController() {
    RegisterMethod("OpenCharacterSelectionMenu", &CharacterSelectionController::OpenCharacterSelectionMenu);
    RegisterMethod("CloseCharacterSelectionMenu", &CharacterSelectionController::CloseCharacterSelectionMenu);
    RegisterMethod("OnUpgradeButtonClicked", &CharacterSelectionController::OnUpgradeButtonClicked);
}

void CharacterSelectionController::OnEnable() {
    // Subscribe before the two requests below: their results arrive only as events, so a handler
    // added later could miss them.
    if (UpgradesManager* upgrades = UpgradesManager::Instance()) {
        subscribedTo_ = upgrades;
        levelSubscription_ = upgrades->onUpgradeLevelUpdated.Add(
            [this](int level) { OnUpdateCharacterLevelResponse(level); }, this);
        pointsSubscription_ = upgrades->onUpgradePointsUpdated.Add(
            [this](int points) { OnUpdateUpgradePointsTextAndButtonResponse(points); }, this);
    }
    UpdateCharacterLevel();
    UpdateUpgradePointsTextAndButton();
}

void CharacterSelectionController::OnDisable() {
    // Only the manager it subscribed to: asking for the instance here could make a new one.
    if (UpgradesManager* upgrades = subscribedTo_.Get()) {
        upgrades->onUpgradeLevelUpdated.Remove(levelSubscription_);
        upgrades->onUpgradePointsUpdated.Remove(pointsSubscription_);
    }
    // With the reference and ids cleared, a disable that follows an enable without a manager has
    // nothing to remove.
    subscribedTo_ = nullptr;
    levelSubscription_ = pointsSubscription_ = 0;
}

void CharacterSelectionController::OpenCharacterSelectionMenu() {
    if (GameObject* canvas = lobbyCanvas.Get()) canvas->SetActive(false);
    gameObject().SetActive(true);
}

void CharacterSelectionController::CloseCharacterSelectionMenu() {
    gameObject().SetActive(false);
    if (GameObject* canvas = lobbyCanvas.Get()) canvas->SetActive(true);
}

void CharacterSelectionController::OnUpgradeButtonClicked() {
    // The manager ignores presses while a purchase is pending, so no guard is needed here.
    if (UpgradesManager* upgrades = UpgradesManager::Instance()) upgrades->TryUpgradeLevel();
}

void CharacterSelectionController::SelectMaterial(std::shared_ptr<Material> mat) {
    selectedMaterial = std::move(mat);
}

void CharacterSelectionController::UpdateCharacterLevel() {
    GameObject* shown = lastCharacterSelected.Get();
    if (!shown) return;
    // The old model is hidden while the level loads, so it is not taken for the current one.
    shown->SetActive(false);
    // Its level event brings the model back.
    if (UpgradesManager* upgrades = UpgradesManager::Instance()) FireAndForget(upgrades->GetUpgradeLevel());
}

void CharacterSelectionController::UpdateUpgradePointsTextAndButton() {
    // The old number and an enabled button would be misleading until the queued load reports the
    // points.
    if (Text* label = UpgradePoints_Text.Get()) label->text.clear();
    if (Button* button = Upgrade_Button.Get()) button->interactable = false;
    if (UpgradesManager* upgrades = UpgradesManager::Instance()) FireAndForget(upgrades->GetUpgradePoints());
}

void CharacterSelectionController::OnUpdateCharacterLevelResponse(int Level) {
    Transform* holder = characterHolder.Get();
    CharacterSelectionData* data = charSelectionData.Get();
    // The level is used as a child index: with three models, levels 0 to 2 are shown, while -1 or
    // 3 leaves the model as it is. The upgrade button is still updated in either case.
    if (lastCharacterSelected.Get() && holder && data && Level >= 0 && Level < holder->ChildCount()) {
        // Set before SelectCharacter, which copies this id into the profile. Skin 0 is selected
        // last, once meshRenderer refers to the new model.
        data->characterID = Level;
        SelectCharacter(holder->GetChild(Level)->gameObject());
        data->SelectMaterial(0);
    }
    UpdateUpgradeButton();
}

void CharacterSelectionController::OnUpdateUpgradePointsTextAndButtonResponse(int NewPoints) {
    if (Text* label = UpgradePoints_Text.Get()) label->text = FormatD(NewPoints, 5);
    // A purchase raises the points event before it advances currentUpgradeLevel, so this pass may
    // still use the old price; the level event that follows evaluates the button again.
    UpdateUpgradeButton();
}

void CharacterSelectionController::SelectCharacter(GameObject& go) {
    // Off first, then on: when a reload reports the same level, both are the same object and it
    // must end up active.
    if (GameObject* previous = lastCharacterSelected.Get()) previous->SetActive(false);
    go.SetActive(true);
    lastCharacterSelected = &go;
    CharacterSelectionData* data = charSelectionData.Get();
    if (!data) {
        Debug::LogError("The character menu has no skin data; the model is shown but not remembered.");
        return;
    }
    if (TheGameManager* profile = TheGameManager::Instance()) {
        profile->characterSelected = data->characterID;
        profile->skinSelected = data->currentMaterialID;
        profile->materialSkin = data->currentMaterial;
    } else {
        Debug::LogError("No player profile on this device; the chosen character is not remembered.");
    }
    Transform& model = go.transform();
    SkinnedMeshRenderer* renderer = model.ChildCount() > 0
                                        ? model.GetChild(0)->gameObject().GetComponent<SkinnedMeshRenderer>()
                                        : nullptr;
    // Stored even when null, so that the skin data does not keep pointing at the previous model's
    // renderer. Only the model's first child is searched.
    data->meshRenderer = renderer;
    if (renderer) renderer->SetMaterial(data->currentMaterial);
}

void CharacterSelectionController::UpdateUpgradeButton() {
    Button* button = Upgrade_Button.Get();
    if (!button) return;
    // Shown again first, because an earlier pass at the top level may have hidden it.
    button->gameObject().SetActive(true);
    UpgradesManager* upgrades = UpgradesManager::Instance();
    CloudSave* store = CloudSave::Instance();
    if (!upgrades || !store) return;
    auto table = upgrades->PlayerUpgrades();
    const int levels = table ? static_cast<int>(table->PlayerUpgrades.size()) : 0;
    // One level for the top test and the price: the manager's, which a reload only replaces when it
    // ends (the store client's cache reads 0 while a load is under way).
    const int level = upgrades->currentUpgradeLevel;
    // With three table entries, level 3 is the top and hides the button. A missing table counts as
    // zero levels, so level 0 hides it too.
    if (level >= levels) {
        button->gameObject().SetActive(false);  // the top level is reached
        return;
    }
    if (level < 0) return;  // not loaded yet
    // Strictly less, matching the purchase itself: at a cost of 100, 100 points leave the button
    // disabled and 101 enable it.
    button->interactable = upgrades->GetUpgradeScoreForCurrentLevel() < store->iUpgradePoints;
}
