#pragma once

#include <vector>

#include "identity/store/IAPsTracker.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Selectable.h"

// The store window: tabs, and the supporter buttons hidden for every tier the player owns.
class ShopUIController : public platform::Component {
public:
    platform::Ref<IAPsTracker> iapTracker;
    platform::Ref<platform::GameObject> subscriptionBronzeButton;
    platform::Ref<platform::GameObject> subscriptionSilverButton;
    platform::Ref<platform::GameObject> subscriptionGoldButton;
    std::vector<platform::Ref<platform::Button>> buttonsSelected;  // tab buttons
    std::vector<platform::Ref<platform::GameObject>> screens;      // tab screens, same order

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

    void SelectTab(int id);
};
