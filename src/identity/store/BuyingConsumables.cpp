/*
 * Runs purchases against the platform store and turns completed ones into state on the shared
 * IAPsTracker plus entries in CloudSave. Awake starts store initialization, and OnInitialized
 * later delivers the controller that Buy and UpdateUISubscription need. A completed purchase comes
 * back through ProcessPurchase, which picks the grant by product id. GrantBoost and GrantTier
 * write the tracker first and then call Save, so the tracker holds the grant even when there is no
 * cloud client.
 */
#include "identity/store/BuyingConsumables.h"

#include "persistence/CloudKeys.h"
#include "persistence/CloudSave.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/purchasing/SubscriptionInfo.h"

using platform::Debug::Log;

// The names are plain strings, so renaming a method in C++ does not change what it is registered
// as.
void BuyingConsumables::Awake() {
    RegisterMethod("BuyPowerUp1", &BuyingConsumables::BuyPowerUp1);
    RegisterMethod("BuyPowerUp2", &BuyingConsumables::BuyPowerUp2);
    RegisterMethod("BuySubscriptionBronze", &BuyingConsumables::BuySubscriptionBronze);
    RegisterMethod("BuySubscriptionSilver", &BuyingConsumables::BuySubscriptionSilver);
    RegisterMethod("BuySubscriptionGold", &BuyingConsumables::BuySubscriptionGold);
    RegisterMethod("BuySubscriptionTest", &BuyingConsumables::BuySubscriptionTest);
    InitializePurchasing();
}

void BuyingConsumables::Start() {
    // Grants and UpdateUI read the tracker through this reference. It is set before GetIAPs
    // receives this object, so a call back into UpdateUI from there can use it.
    iaptracker = IAPsTracker::instance.Get();
    if (CloudSave* cloud = CloudSave::Instance()) cloud->GetIAPs(*this);
}

void BuyingConsumables::InitializePurchasing() {
    platform::ConfigurationBuilder builder;
    // Boosts are consumable and can be bought repeatedly, while the tiers are subscriptions. A
    // product id used in Buy or ProcessPurchase has to be declared here too.
    builder.AddProduct(powerup1, platform::ProductType::Consumable)
        .AddProduct(powerup2, platform::ProductType::Consumable)
        .AddProduct(subscriptionBronze, platform::ProductType::Subscription)
        .AddProduct(subscriptionSilver, platform::ProductType::Subscription)
        .AddProduct(subscriptionGold, platform::ProductType::Subscription)
        .AddProduct(subscriptionTest, platform::ProductType::Subscription);
    world().GetService<platform::Purchasing>().Initialize(*this, *this, builder);
}

void BuyingConsumables::Buy(const std::string& productId) {
    if (!m_StoreController) return;  // the store has not answered yet
    m_StoreController->InitiatePurchase(productId);
}

void BuyingConsumables::OnInitialized(platform::StoreController& controller) {
    Log("In-App Purchasing successfully initialized");
    // Only the address is kept, so the controller has to outlive its use here. From now on Buy
    // passes requests on.
    m_StoreController = &controller;
}

void BuyingConsumables::OnInitializeFailed(platform::InitializationFailureReason reason, const std::string* message) {
    std::string line = "Purchasing failed to initialize. Reason: ";
    line.append(platform::ToString(reason)).append(".");
    if (message) line.append(" More details: ").append(*message);
    Log(line);
}

platform::PurchaseProcessingResult BuyingConsumables::ProcessPurchase(platform::Product& product) {
    const std::string& id = product.definition.id;
    if (id == powerup1) {
        GrantBoost(&IAPsTracker::boost1amount, CloudKeys::Boost1);
    } else if (id == powerup2) {
        GrantBoost(&IAPsTracker::boost2amount, CloudKeys::Boost2);
    } else if (id == subscriptionBronze) {
        GrantTier(&IAPsTracker::subscriptionBronze, id, "Saving bronze");
    } else if (id == subscriptionSilver) {
        GrantTier(&IAPsTracker::subscriptionSilver, id, "Saving silver");
    } else if (id == subscriptionGold) {
        GrantTier(&IAPsTracker::subscriptionGold, id, "Saving gold");
    } else if (id == subscriptionTest) {
        // The test subscription has no tracker flag and no cloud entry; it only refreshes the
        // status text.
        UpdateUISubscription(id);
    }
    Log("Purchase Complete - Product: " + id);
    // Complete tells the store that the purchase is handled, so the granting has to come before
    // this return.
    return platform::PurchaseProcessingResult::Complete;
}

// The member pointer selects which counter to raise, so both boosts share this code. With 3 uses
// left, a pack makes 3 + 5 = 8 and the text "8" is saved: the cloud entry holds the new total, not
// the size of the pack.
void BuyingConsumables::GrantBoost(int32_t IAPsTracker::*amount, const char* key) {
    IAPsTracker* tracker = iaptracker.Get();
    if (!tracker) {
        platform::Debug::LogError("A boost was bought but there is no purchase tracker to hold it.");
        return;
    }
    tracker->*amount += kBoostsPerPack;
    Save(key, std::to_string(tracker->*amount));
    UpdateUI();
}

void BuyingConsumables::GrantTier(bool IAPsTracker::*flag, const std::string& productId, const char* logLine) {
    // The status text comes first because it does not depend on the tracker, so it is refreshed
    // even when the check below returns early.
    UpdateUISubscription(productId);
    IAPsTracker* tracker = iaptracker.Get();
    if (!tracker) {
        platform::Debug::LogError("A supporter tier was bought but there is no purchase tracker to hold it.");
        return;
    }
    tracker->*flag = true;
    // The product id doubles as the cloud key, for example support_project1 for bronze.
    Save(productId, "True");
    Log(logLine);
}

void BuyingConsumables::Save(const std::string& key, const std::string& value) {
    CloudSave* cloud = CloudSave::Instance();
    if (!cloud) {
        platform::Debug::LogError("No cloud store client: the purchase of " + key + " is kept for this run only.");
        return;
    }
    cloud->SaveEntry(key, value);
}

void BuyingConsumables::OnPurchaseFailed(platform::Product& product, platform::PurchaseFailureReason reason) {
    Log("Purchase failed - Product: '" + product.definition.id +
        "', PurchaseFailureReason: " + platform::ToString(reason));
}

void BuyingConsumables::OnPurchaseFailed(platform::Product& product,
                                         const platform::PurchaseFailureDescription& description) {
    Log("Purchase failed - Product: '" + product.definition.id + "'," + " Purchase failure reason: " +
        platform::ToString(description.reason) + "," + " Purchase failure details: " + description.message);
}

void BuyingConsumables::UpdateUI() {
    IAPsTracker* tracker = iaptracker.Get();
    if (!tracker) return;
    if (platform::Text* label = powerup1amount.Get()) label->text = std::to_string(tracker->boost1amount);
    if (platform::Text* label = powerup2amount.Get()) label->text = std::to_string(tracker->boost2amount);
}

bool BuyingConsumables::IsSubscribedTo(const platform::Product& product) const {
    // The receipt is checked first, so SubscriptionInfo is built only for a product that has one.
    if (!product.hasReceipt) return false;
    return platform::SubscriptionInfo(product).IsSubscribed();
}

// Needs the controller and a product known to it, otherwise the label stays as it was. Reading the
// subscription may throw: an unsupported store gets an explanation as the status text, while other
// standard exceptions are logged and leave the old text standing.
void BuyingConsumables::UpdateUISubscription(const std::string& productId) {
    platform::Text* label = isSubscribedText.Get();
    platform::Product* product = m_StoreController ? m_StoreController->WithID(productId) : nullptr;
    if (!product) return;
    std::string status;
    try {
        status = IsSubscribedTo(*product) ? "You are subscribed" : "You are not subscribed";
    } catch (const platform::StoreSubscriptionInfoNotSupportedException&) {
        status = "Couldn't retrieve subscription information because your current store is not supported.\n";
        status.append("Your store: \"")
            .append(platform::SubscriptionInfo::StoreOf(product->receipt))
            .append("\"\n\nYou must use the App Store, Google Play Store or Amazon Store to be able to retrieve "
                    "subscription information.\n\nFor more information, see README.md");
    } catch (const std::exception& error) {
        platform::Debug::LogError(std::string("The subscription of ").append(productId).append(" could not be read: ")
                                      .append(error.what()));
        return;
    }
    if (label) label->text = status;
}
