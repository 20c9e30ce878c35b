#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ProductType { Consumable, NonConsumable, Subscription };

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
const char* ToString(InitializationFailureReason reason);

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown
};
const char* ToString(PurchaseFailureReason reason);

struct PurchaseFailureDescription {
    std::string productId;
    PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
    std::string message;
};

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct StoreTransaction {
    std::string transactionId;
    std::string receipt;
};

// The shop a device buys from. The purchasing service asks it and hands its answers to the game in
// the frame's poll step, as a phone's store would answer some time later.
class AppStore {
public:
    virtual ~AppStore() = default;

    struct Catalogue {
        bool ok = true;
        InitializationFailureReason reason = InitializationFailureReason::PurchasingUnavailable;
        std::string message;                                // empty: no details
        std::map<std::string, StoreTransaction> owned;      // receipts of subscriptions and lasting products
        std::vector<std::pair<std::string, StoreTransaction>> unfinished;  // paid, not yet granted
    };
    struct PurchaseAnswer {
        bool ok = true;
        PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
        std::string message;
        StoreTransaction transaction;
    };

    virtual Catalogue Open(const std::vector<ProductDefinition>& products) = 0;
    virtual PurchaseAnswer Buy(const ProductDefinition& product) = 0;
    // The game has granted the purchase: a consumable is used up, anything else stays owned.
    virtual void Finish(const ProductDefinition& product, const std::string& transactionId) = 0;
};

// The store of the desktop build. There is no payment provider on a desktop, so every purchase is
// paid at once; what a player owns and what was paid but not yet granted are kept in a file of the
// device so a purchase survives a crash between payment and grant. A damaged entry of that file is
// moved alone into a side file; a file that is not JSON at all is kept aside whole.
class DesktopStore : public AppStore {
public:
    static constexpr const char* kStoreName = "DesktopStore";
    static constexpr const char* kFileName = "store-purchases.json";
    static constexpr const char* kDamagedFileName = "store-purchases.damaged.json";

    explicit DesktopStore(std::filesystem::path folder);

    Catalogue Open(const std::vector<ProductDefinition>& products) override;
    PurchaseAnswer Buy(const ProductDefinition& product) override;
    void Finish(const ProductDefinition& product, const std::string& transactionId) override;

private:
    void Load();
    void SetAside(const nlohmann::json& damaged);
    void Save() const;

    std::filesystem::path file_;
    std::filesystem::path damagedFile_;
    std::map<std::string, StoreTransaction> owned_;
    std::vector<std::pair<std::string, StoreTransaction>> unfinished_;
};

// Builds a receipt: {"Store": store, "TransactionID": id, "Payload": payload}.
std::string MakeReceipt(const std::string& store, const std::string& transactionId, const std::string& payload);

}  // namespace platform
