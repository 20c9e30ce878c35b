/*
 * Reads the subscription expiry out of a receipt made of two nested JSON documents: the outer
 * object names the store, and its "Payload" is a string that is parsed again. The constructor
 * makes its checks in order (receipt, store, payload) and throws at the first that fails, so an
 * object that exists holds an expiry. After that, asking for the state is only a time comparison.
 */
#include "platform/purchasing/SubscriptionInfo.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

bool ReadsSubscriptions(const std::string& store) {
    return store == "GooglePlay" || store == "AppleAppStore" || store == "AmazonAppStore";
}

}  // namespace

std::string SubscriptionInfo::StoreOf(const std::string& receipt) {
    // The false argument turns parse exceptions off: broken text gives a value that is not an
    // object, which ends in the empty result.
    const nlohmann::json doc = nlohmann::json::parse(receipt, nullptr, false);
    if (!doc.is_object() || !doc.contains("Store") || !doc["Store"].is_string()) return {};
    return doc["Store"].get<std::string>();
}

SubscriptionInfo::SubscriptionInfo(const Product& product) {
    const nlohmann::json receipt = nlohmann::json::parse(product.receipt, nullptr, false);
    if (!receipt.is_object()) throw std::invalid_argument("the product has no readable receipt");
    const std::string store = StoreOf(product.receipt);
    if (!ReadsSubscriptions(store)) {
        throw StoreSubscriptionInfoNotSupportedException("subscription information is not available from " +
                                                         (store.empty() ? std::string("this store") : store));
    }
    const nlohmann::json payload =
        nlohmann::json::parse(receipt.value("Payload", std::string()), nullptr, false);
    if (!payload.is_object() || !payload.contains("expiryTimeMillis") || !payload["expiryTimeMillis"].is_number()) {
        throw std::invalid_argument("the receipt carries no subscription expiry");
    }
    expiry_ = std::chrono::system_clock::time_point(
        std::chrono::milliseconds(payload["expiryTimeMillis"].get<long long>()));
}

// The expiry instant itself no longer counts: with an expiry of 1000 ms, 999 is subscribed and
// 1000 is not.
bool SubscriptionInfo::IsSubscribed(std::chrono::system_clock::time_point now) const { return now < expiry_; }

}  // namespace platform
