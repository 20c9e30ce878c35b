#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/purchasing/Purchasing.h"

namespace platform {

// Thrown when the receipt comes from a store whose subscription data cannot be read.
class StoreSubscriptionInfoNotSupportedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a subscription receipt says. Phone stores ("GooglePlay", "AppleAppStore", "AmazonAppStore")
// put the subscription's expiry in the receipt's payload as {"expiryTimeMillis": ms since 1970};
// other stores carry no subscription data.
class SubscriptionInfo {
public:
    // Throws StoreSubscriptionInfoNotSupportedException for other stores, std::invalid_argument for a
    // receipt that is not the JSON it should be.
    explicit SubscriptionInfo(const Product& product);

    bool IsSubscribed(std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;
    std::chrono::system_clock::time_point ExpiryDate() const { return expiry_; }

    // The "Store" value of a receipt, or empty when it has none.
    static std::string StoreOf(const std::string& receipt);

private:
    std::chrono::system_clock::time_point expiry_{};
};

}  // namespace platform
