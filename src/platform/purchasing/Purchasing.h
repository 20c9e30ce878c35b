#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/purchasing/AppStore.h"

namespace platform {

class Component;
class World;

enum class PurchaseProcessingResult { Complete, Pending };

class ConfigurationBuilder {
public:
    ConfigurationBuilder& AddProduct(std::string id, ProductType type) {
        products_.push_back({std::move(id), type});
        return *this;
    }
    const std::vector<ProductDefinition>& Products() const { return products_; }

private:
    std::vector<ProductDefinition> products_;
};

struct Product {
    ProductDefinition definition;
    bool availableToPurchase = false;
    bool hasReceipt = false;
    std::string receipt;  // JSON with "Store", "TransactionID" and "Payload"
    std::string transactionID;
};

class StoreController;

// What the game implements to hear from the store; every call comes on the main thread.
class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(StoreController& controller) = 0;
    // `message` is null when the store gives no details.
    virtual void OnInitializeFailed(InitializationFailureReason reason, const std::string* message) = 0;
    // Grant what was bought; Complete finishes the transaction, Pending keeps it for a later start.
    virtual PurchaseProcessingResult ProcessPurchase(Product& product) = 0;
    // The short form comes when the store gives no details, the described form when it does.
    virtual void OnPurchaseFailed(Product& product, PurchaseFailureReason reason) = 0;
    virtual void OnPurchaseFailed(Product& product, const PurchaseFailureDescription& description) = 0;
};

// One initialised catalogue with its listener: the products and the purchase operations.
class StoreController {
public:
    Product* WithID(const std::string& id);
    const std::vector<Product>& All() const { return products_; }
    // The answer reaches the listener in a later frame.
    void InitiatePurchase(const std::string& productId);
    // Finishes a purchase that the listener left pending.
    void ConfirmPendingPurchase(Product& product);

private:
    friend class Purchasing;
    StoreController(class Purchasing& purchasing, size_t session) : purchasing_(purchasing), session_(session) {}
    class Purchasing& purchasing_;
    size_t session_;
    std::vector<Product> products_;
};

// The device's in-app purchasing (world.GetService<Purchasing>()). Each Initialize makes its own
// controller bound to its listener, so several listeners can sell at once; answers come in the poll
// step of a later frame, and nothing reaches a listener whose component is gone.
class Purchasing {
public:
    explicit Purchasing(World& world);
    ~Purchasing();
    Purchasing(const Purchasing&) = delete;
    Purchasing& operator=(const Purchasing&) = delete;

    // Another store in place of the desktop one (tests, other platforms). Before any Initialize.
    void UseStore(std::shared_ptr<AppStore> store);
    AppStore& Store();

    // `listener` is `owner` itself, or lives as long as it.
    void Initialize(Component& owner, StoreListener& listener, const ConfigurationBuilder& builder);

private:
    friend class StoreController;
    struct Session {
        Ref<Component> owner;
        StoreListener* listener = nullptr;
        std::unique_ptr<StoreController> controller;
        bool initialized = false;
    };

    void Purchase(size_t session, const std::string& productId);
    void Finish(size_t session, Product& product);
    void Deliver(size_t session, const std::string& productId, const StoreTransaction& transaction);
    StoreListener* Listener(size_t session);
    void Later(std::function<void()> work) { queue_.push_back(std::move(work)); }
    void Poll();

    World& world_;
    std::shared_ptr<AppStore> store_;
    std::vector<Session> sessions_;
    std::deque<std::function<void()>> queue_;
    int hook_ = -1;
};

}  // namespace platform
