/*
 * Switches the store window's tabs and hides the buttons of owned tiers. OnEnable opens tab 0;
 * Update polls the tracker taken in Start, so a tier granted while the window is open loses its
 * button without any notification.
 */
#include "identity/store/ShopUIController.h"

#include "platform/log/Log.h"

using namespace platform;

void ShopUIController::Awake() { RegisterMethod("SelectTab", &ShopUIController::SelectTab); }

void ShopUIController::Start() { iapTracker = IAPsTracker::instance.Get(); }

void ShopUIController::OnEnable() { SelectTab(0); }

void ShopUIController::Update() {
    IAPsTracker* tracker = iapTracker.Get();
    if (!tracker) return;
    auto hideIfOwned = [](bool owned, const Ref<GameObject>& button) {
        // Only hides: a button is not shown again here if its flag turns false.
        if (GameObject* object = button.Get(); owned && object) object->SetActive(false);
    };
    hideIfOwned(tracker->subscriptionBronze, subscriptionBronzeButton);
    hideIfOwned(tracker->subscriptionSilver, subscriptionSilverButton);
    hideIfOwned(tracker->subscriptionGold, subscriptionGoldButton);
}

void ShopUIController::SelectTab(int id) {
    const bool inRange = id >= 0 && id < static_cast<int>(buttonsSelected.size()) && id < static_cast<int>(screens.size());
    Button* button = inRange ? buttonsSelected[static_cast<size_t>(id)].Get() : nullptr;
    GameObject* screen = inRange ? screens[static_cast<size_t>(id)].Get() : nullptr;
    // Checked before anything is switched off, so a bad id leaves the current screen showing.
    if (!button || !screen) {
        Debug::LogError("ERROR: Screens or Buttons not setup correctly");
        return;
    }
    button->Select();
    for (const Ref<GameObject>& other : screens) {
        if (GameObject* object = other.Get()) object->SetActive(false);
    }
    screen->SetActive(true);
}
