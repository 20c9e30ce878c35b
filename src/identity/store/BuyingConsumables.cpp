/*
 * Takes a store purchase from button press to saved grant. Awake hands the catalogue to the
 * purchasing service, whose OnInitialized answer supplies the controller that buying, confirming
 * and reading a subscription all need. A delivered purchase with something to grant is queued and
 * answered as pending; GrantQueued then passes the queue one by one to Save, which writes the
 * cloud first, then the tracker, and confirms last. The queue and the granting_ flag tie the store
 * callbacks to that coroutine.
 */
#include "identity/store/BuyingConsumables.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/async/Owned.h"
#include "platform/online/OnlineServices.h"

#include "persistence/CloudIdList.h"
#include "persistence/CloudKeys.h"
#include "persistence/CloudSave.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/purchasing/SubscriptionInfo.h"

using platform::Debug::Log;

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
    // Until this runs iaptracker is empty, and Save throws without a tracker, which leaves the
    // purchase pending.
    iaptracker = IAPsTracker::instance.Get();
    if (CloudSave* cloud = CloudSave::Instance()) cloud->GetIAPs(*this);
}

void BuyingConsumables::InitializePurchasing() {
    platform::ConfigurationBuilder builder;
    builder.AddProduct(powerup1, platform::ProductType::Consumable)
        .AddProduct(powerup2, platform::ProductType::Consumable)
        .AddProduct(subscriptionBronze, platform::ProductType::Subscription)
        .AddProduct(subscriptionSilver, platform::ProductType::Subscription)
        .AddProduct(subscriptionGold, platform::ProductType::Subscription)
        .AddProduct(subscriptionTest, platform::ProductType::Subscription);
    // The outcome comes back through OnInitialized or OnInitializeFailed; m_StoreController stays
    // null until the former runs.
    world().GetService<platform::Purchasing>().Initialize(*this, *this, builder);
}

void BuyingConsumables::Buy(const std::string& productId) {
    if (!m_StoreController) return;  // the store has not answered yet
    m_StoreController->InitiatePurchase(productId);
}

void BuyingConsumables::OnInitialized(platform::StoreController& controller) {
    Log("In-App Purchasing successfully initialized");
    // Only the address is kept, so the controller stays owned elsewhere and must outlive its use
    // here.
    m_StoreController = &controller;
}

void BuyingConsumables::OnInitializeFailed(platform::InitializationFailureReason reason, const std::string* message) {
    std::string line = "Purchasing failed to initialize. Reason: ";
    line.append(platform::ToString(reason)).append(".");
    if (message) line.append(" More details: ").append(*message);
    Log(line);
}

// Exactly one of the two member pointers is set, and Save uses it to pick both the kind of grant
// and the tracker field to change. Boosts have cloud keys of their own, while a tier is stored
// under its product id: with the default ids, "support_project2" gives that same key, the
// subscriptionSilver field and the line "Saving silver".
std::optional<BuyingConsumables::Grant> BuyingConsumables::GrantOf(const std::string& id) const {
    if (id == powerup1) return Grant{CloudKeys::Boost1, &IAPsTracker::boost1amount, nullptr, nullptr};
    if (id == powerup2) return Grant{CloudKeys::Boost2, &IAPsTracker::boost2amount, nullptr, nullptr};
    if (id == subscriptionBronze) return Grant{id, nullptr, &IAPsTracker::subscriptionBronze, "Saving bronze"};
    if (id == subscriptionSilver) return Grant{id, nullptr, &IAPsTracker::subscriptionSilver, "Saving silver"};
    if (id == subscriptionGold) return Grant{id, nullptr, &IAPsTracker::subscriptionGold, "Saving gold"};
    return std::nullopt;
}

platform::PurchaseProcessingResult BuyingConsumables::ProcessPurchase(platform::Product& product) {
    const std::string& id = product.definition.id;
    if (id == subscriptionBronze || id == subscriptionSilver || id == subscriptionGold || id == subscriptionTest) {
        // The status text comes from the store's product, not from the tracker, so it can be
        // refreshed before the grant is saved.
        UpdateUISubscription(id);
    }
    if (!GrantOf(id)) {
        // The test tier and unknown products have nothing to grant.
        Log("Purchase Complete - Product: " + id);
        return platform::PurchaseProcessingResult::Complete;
    }
    // The queue holds a copy, because the grant runs on after this callback has returned.
    queued_.push_back(product);
    // A running GrantQueued reaches the new entry in its own loop. With two running at once, both
    // could read a count of 10 and both write 15, losing one pack.
    if (!granting_) FireAndForget(platform::StartAsOwner(*this, [this] { return GrantQueued(); }));
    return platform::PurchaseProcessingResult::Pending;
}

// One grant at a time: each reads and writes the same cloud values as the next.
platform::Task<void> BuyingConsumables::GrantQueued() {
    granting_ = true;
    while (!queued_.empty()) {
        // Copied out before the pop destroys the front element; id refers into this copy and must
        // stay valid across the co_await.
        const platform::Product product = queued_.front();
        queued_.pop_front();
        const std::string& id = product.definition.id;
        try {
            // The unchecked dereference relies on ProcessPurchase, which queues only products that
            // GrantOf knows.
            co_await Save(product, *GrantOf(id));
        } catch (const platform::TaskCanceled&) {
            throw;  // this card is gone; the store keeps the purchase pending for the next start
        } catch (const std::exception& error) {
            // The error ends here, so one failed grant does not hold up the purchases queued
            // behind it.
            platform::Debug::LogError("The purchase of " + id + " is kept pending until the next start: " +
                                      error.what());
        }
    }
    // No co_await lies between the empty check and this line, so the flag drops only once the
    // queue is drained.
    granting_ = false;
}

// Both parameters are taken by value so that the coroutine owns them while it is suspended.
platform::Task<void> BuyingConsumables::Save(platform::Product product, Grant grant) {
    IAPsTracker* tracker = iaptracker.Get();
    if (!tracker) throw std::runtime_error("there is no purchase tracker to hold it");
    platform::OnlineServices& services = world().GetService<platform::OnlineServices>();
    // What the cloud holds is what the grant adds to, whether or not the restore has loaded yet.
    std::set<std::string> keys{grant.cloudKey, kGrantedTransactionsKey};
    const std::map<std::string, std::string> stored = co_await services.LoadAsync(std::move(keys));
    const std::vector<std::string> granted = CloudIdList::Read(
        stored, kGrantedTransactionsKey, "The saved purchase record is damaged; it starts again.");
    if (std::find(granted.begin(), granted.end(), product.transactionID) != granted.end()) {
        Complete(product);  // granted and saved before, never completed: not granted twice
        co_return;
    }

    // A tier is saved as this fixed text; only a boost replaces it with a number.
    std::string value = "True";
    int32_t count = 0;
    if (grant.boost) {
        auto found = stored.find(grant.cloudKey);
        // A key that was never saved counts as 0, so the first pack gives 5.
        const int32_t saved = found == stored.end() ? 0 : FromCloudText<int>(found->second);
        // Subtracting from the maximum keeps the test itself from overflowing: 2147483642 still
        // passes and becomes 2147483647, while 2147483643 is refused.
        if (saved > std::numeric_limits<int32_t>::max() - kBoostsPerPack) {
            throw std::runtime_error("the saved count " + std::to_string(saved) + " cannot grow any more");
        }
        count = saved + kBoostsPerPack;
        value = std::to_string(count);
    }
    std::map<std::string, platform::CloudValue> entries;
    entries.emplace(grant.cloudKey, platform::CloudValue(value));
    const std::vector<std::string> grantedNow =
        CloudIdList::Append(granted, {product.transactionID}, kGrantedTransactionsKept);
    entries.emplace(kGrantedTransactionsKey, platform::CloudValue(CloudIdList::Text(grantedNow)));
    // The value and the transaction id go out in one call. A count saved without its id would be
    // raised again when the store redelivers the purchase. If this throws, the tracker stays
    // unchanged and the purchase unconfirmed.
    co_await services.ForceSaveAsync(std::move(entries));

    // Saved: now it is the player's.
    if (IAPsTracker* holder = iaptracker.Get()) {
        // The tracker is fetched afresh because it may have gone during the awaits. The count is
        // assigned, not added, so the tracker ends up equal to what was just saved.
        if (grant.boost) holder->*grant.boost = count;
        if (grant.tier) holder->*grant.tier = true;
    }
    if (grant.boost) UpdateUI();
    if (grant.logLine) Log(grant.logLine);
    Complete(product);
}

void BuyingConsumables::Complete(const platform::Product& product) {
    if (m_StoreController) m_StoreController->ConfirmPendingPurchase(product);
    Log("Purchase Complete - Product: " + product.definition.id);
}

// Nothing was queued for a failed purchase, so there is no grant to undo.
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
    // Without a tracker the labels keep their last text.
    if (!tracker) return;
    if (platform::Text* label = powerup1amount.Get()) label->text = std::to_string(tracker->boost1amount);
    if (platform::Text* label = powerup2amount.Get()) label->text = std::to_string(tracker->boost2amount);
}

bool BuyingConsumables::IsSubscribedTo(const platform::Product& product) const {
    // Answered before SubscriptionInfo is built, so a missing receipt reads as not subscribed.
    if (!product.hasReceipt) return false;
    return platform::SubscriptionInfo(product).IsSubscribed();
}

void BuyingConsumables::UpdateUISubscription(const std::string& productId) {
    platform::Text* label = isSubscribedText.Get();
    platform::Product* product = m_StoreController ? m_StoreController->WithID(productId) : nullptr;
    // With no controller yet, or an id the store does not know, the label is left as it was.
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
        // An unreadable subscription is logged only; the previous status stays on screen.
        return;
    }
    if (label) label->text = status;
}
