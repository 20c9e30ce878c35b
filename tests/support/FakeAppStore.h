#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/purchasing/AppStore.h"

namespace test_support {

// A phone's store as the tests script it: receipts from a chosen store, failures on request, and its
// own record of payments not yet finished, handed to every opening until the game finishes them.
class FakeAppStore : public platform::AppStore {
public:
    std::string storeName = "GooglePlay";
    long long expiryMillis = 0;  // the subscription payload's expiry
    bool failOpen = false;
    std::string openMessage;
    bool failBuy = false;
    std::string buyMessage;
    // The game stops between its grant and the store's finish: finishes never reach the store.
    bool loseFinishes = false;
    int finished = 0;
    std::vector<std::pair<std::string, platform::StoreTransaction>> unfinished;

    Catalogue Open(const std::vector<platform::ProductDefinition>&) override {
        Catalogue c;
        c.ok = !failOpen;
        c.message = openMessage;
        if (c.ok) c.unfinished = unfinished;
        return c;
    }
    PurchaseAnswer Buy(const platform::ProductDefinition& product) override {
        PurchaseAnswer a;
        if (failBuy) {
            a.ok = false;
            a.reason = platform::PurchaseFailureReason::PaymentDeclined;
            a.message = buyMessage;
            return a;
        }
        a.transaction.transactionId = std::to_string(++bought_);
        a.transaction.transactionId.insert(0, 1, 't');
        const std::string payload = "{\"productId\":\"" + product.id +
                                    "\",\"expiryTimeMillis\":" + std::to_string(expiryMillis) + "}";
        a.transaction.receipt = platform::MakeReceipt(storeName, a.transaction.transactionId, payload);
        unfinished.emplace_back(product.id, a.transaction);
        return a;
    }
    void Finish(const platform::ProductDefinition&, const std::string& transactionId) override {
        ++finished;
        if (loseFinishes) return;
        std::erase_if(unfinished, [&](const auto& entry) { return entry.second.transactionId == transactionId; });
    }

private:
    int bought_ = 0;
};

}  // namespace test_support
