#pragma once

#include <deque>
#include <optional>
#include <string>

#include "identity/store/IAPsTracker.h"
#include "platform/async/Task.h"
#include "platform/core/Component.h"
#include "platform/purchasing/Purchasing.h"
#include "platform/ui/Graphic.h"

// A store listener: declares the catalogue, starts purchases from its buttons, grants and saves what
// was bought and shows the boost counts and the subscription status. One sits on every store card;
// purchases are answered to the device's listener only (see platform::Purchasing).
//
// A grant is made one at a time and only counts once it is saved: the boost count is read from the
// cloud store and 5 added to it, saved together with the purchase's transaction id, and only then is
// the purchase completed with the store. Until then it stays pending, and the store hands it over
// again at the next start; a transaction id already saved is completed without a second grant.
class BuyingConsumables : public platform::Component, public platform::StoreListener {
public:
    static constexpr int kBoostsPerPack = 5;
    // Cloud key of the granted transaction ids (a JSON array of the most recent ones).
    static constexpr const char* kGrantedTransactionsKey = "iap_transactions";
    static constexpr size_t kGrantedTransactionsKept = 50;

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
    // What a purchase of a product gives: a boost pack or a supporter tier; none for other products.
    struct Grant {
        std::string cloudKey;
        int32_t IAPsTracker::*boost = nullptr;
        bool IAPsTracker::*tier = nullptr;
        const char* logLine = nullptr;
    };
    std::optional<Grant> GrantOf(const std::string& productId) const;

    void Buy(const std::string& productId);
    platform::Task<void> GrantQueued();
    platform::Task<void> Save(platform::Product product, Grant grant);
    void Complete(const platform::Product& product);

    std::deque<platform::Product> queued_;
    bool granting_ = false;
};
