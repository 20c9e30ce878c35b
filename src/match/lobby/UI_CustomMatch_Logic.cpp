/*
 * Drives the custom-match screen from two sides. Enabling the component starts one coroutine,
 * owned by the component, which sends its upgrade work through the UpgradesManager queue and then
 * hands the loaded level to the character menu. Separately, every frame re-evaluates the two room
 * buttons from the text their labels show.
 */
#include "match/lobby/UI_CustomMatch_Logic.h"

#include <stdexcept>

#include "match/flow/FunkyLoaderController.h"
#include "match/profile/CharacterSelectionController.h"
#include "match/upgrades/UpgradesManager.h"
#include "platform/async/Owned.h"
#include "platform/core/World.h"

using namespace platform;

namespace {

// Characters, not bytes: a name typed with accents counts as the player sees it.
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the top bits 10 and are skipped, so "Zoé" is four bytes
        // but counts as 3 and stays below the minimum of 4.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

void FollowNameLength(const Ref<Text>& label, const Ref<Button>& button) {
    Button* b = button.Get();
    if (!b) return;
    const Text* shown = label.Get();
    // A missing label disables the button as a short name does.
    b->interactable = shown && CharacterCount(shown->text) >= UI_CustomMatch_Logic::kMinNameLength;
}

}  // namespace

UI_CustomMatch_Logic::UI_CustomMatch_Logic() {
    RegisterMethod("OnBackButtonPressed", &UI_CustomMatch_Logic::OnBackButtonPressed);
}

void UI_CustomMatch_Logic::OnEnable() {
    FireAndForget(StartAsOwner(*this, [this] { return OpenScreen(); }));
}

Task<void> UI_CustomMatch_Logic::OpenScreen() {
    if (FunkyLoaderController* overlay = FunkyLoaderController::Instance())
        overlay->SetFunkyLoaderVisibility(false);
    UpgradesManager* upgrades = UpgradesManager::Instance();
    if (!upgrades) throw std::runtime_error("No upgrade manager: the upgrades are not applied.");
    // This only queues the work. The level load in LoadCharacter joins the same queue behind it,
    // so the character appears after the apply has ended, even if that failed.
    upgrades->ApplyAllUpgrades();
    co_await LoadCharacter();
}

Task<void> UI_CustomMatch_Logic::LoadCharacter() {
    UpgradesManager* upgrades = UpgradesManager::Instance();
    if (!upgrades)
        throw std::runtime_error("No upgrade manager: the character of the upgrade level is not shown.");
    co_await upgrades->GetUpgradeLevel();
    CharacterSelectionController* menu = characterSelectionController.Get();
    if (!menu) throw std::runtime_error("The custom-match screen has no character menu.");
    // The level the load ended with: the store client's cache may already be reset by a later load.
    menu->OnUpdateCharacterLevelResponse(upgrades->currentUpgradeLevel);
}

void UI_CustomMatch_Logic::Update() {
    FollowNameLength(CreateRoomText, CreateRoomButton);
    FollowNameLength(JoinRoomText, JoinRoomButton);
}

void UI_CustomMatch_Logic::OnBackButtonPressed() { world().LoadScene(kMenuScene); }
