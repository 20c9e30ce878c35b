/*
 * Holds the product ids, labels and store state behind the buy buttons. The public Buy methods
 * funnel into the private Buy, the store answers through the callbacks, and ProcessPurchase uses
 * the private grant helpers to write to the tracker and the cloud.
 */
#pragma once

#include <string>

#include "identity/store/IAPsTracker.h"
#include "platform/core/Component.h"
#include "platform/purchasing/Purchasing.h"
#include "platform/ui/Graphic.h"

// A store listener: declares the catalogue, starts purchases from its buttons, grants and saves what
// was bought and shows the boost counts and the subscription status. One sits on every store card.
class BuyingConsumables : public platform::Component, public platform::StoreListener {
public:
    static constexpr int kBoostsPerPack = 5;

    // Not owned; null until OnInitialized, and tested before use.
    platform::StoreController* m_StoreController = nullptr;
    platform::Ref<IAPsTracker> iaptracker;

    // IAPGenerateUI picks the button handler by the literals powerup and powerup2, so an id
    // changed here has to be changed there too.
    std::string powerup1 = "powerup";
    std::string powerup2 = "powerup2";
    // A tier's id is also the cloud key its ownership is saved under, so a changed id no longer
    // matches entries saved under the old one.
    std::string subscriptionBronze = "support_project1";
    std::string subscriptionSilver = "support_project2";
    std::string subscriptionGold = "support_project3";
    std::string subscriptionTest = "support_test";

    platform::Ref<platform::Text> powerup1amount;
    platform::Ref<platform::Text> powerup2amount;
    platform::Ref<platform::Text> isSubscribedText;

    void Awake() override;
    void Start() override;

    void InitializePurchasing();

    void BuyPowerUp1() { Buy(powerup1); }
    void BuyPowerUp2() { Buy(powerup2); }
    void BuySubscriptionBronze() { Buy(subscriptionBronze); }
    void BuySubscriptionSilver() { Buy(subscriptionSilver); }
    void BuySubscriptionGold() { Buy(subscriptionGold); }
    void BuySubscriptionTest() { Buy(subscriptionTest); }

    void UpdateUI();
    void UpdateUISubscription(const std::string& productId);
    // May throw while the subscription is being read; UpdateUISubscription catches that.
    bool IsSubscribedTo(const platform::Product& product) const;

    // Store callbacks.
    void OnInitialized(platform::StoreController& controller) override;
    void OnInitializeFailed(platform::InitializationFailureReason reason, const std::string* message) override;
    platform::PurchaseProcessingResult ProcessPurchase(platform::Product& product) override;
    void OnPurchaseFailed(platform::Product& product, platform::PurchaseFailureReason reason) override;
    void OnPurchaseFailed(platform::Product& product,
                          const platform::PurchaseFailureDescription& description) override;

private:
    void Buy(const std::string& productId);
    void GrantBoost(int32_t IAPsTracker::*amount, const char* key);
    void GrantTier(bool IAPsTracker::*flag, const std::string& productId, const char* logLine);
    void Save(const std::string& key, const std::string& value);
};
