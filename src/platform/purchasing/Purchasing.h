#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <set>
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

// The device's catalogue: the products and the purchase operations, shared by every listener.
class StoreController {
public:
    Product* WithID(const std::string& id);
    const std::vector<Product>& All() const { return products_; }
    // The answer reaches the device's listener in a later frame.
    void InitiatePurchase(const std::string& productId);
    // Finishes a purchase that the listener left pending: the store forgets it, a consumable is used up.
    void ConfirmPendingPurchase(const Product& product);

private:
    friend class Purchasing;
    explicit StoreController(class Purchasing& purchasing) : purchasing_(purchasing) {}
    class Purchasing& purchasing_;
    std::vector<Product> products_;
};

// The device's in-app purchasing (world.GetService<Purchasing>()): one store controller per device.
// Every component that initialises it hears the initialisation and may start purchases through the
// shared controller, but purchase answers go to one listener only, the device's: the first registered
// one still alive. So a payment is handed over once however many store cards are open, and a payment
// the game left unfinished (the store's own record) is handed over once per run. Answers come in the
// poll step of a later frame; nothing reaches a listener whose component is gone.
class Purchasing {
public:
    explicit Purchasing(World& world);
    ~Purchasing();
    Purchasing(const Purchasing&) = delete;
    Purchasing& operator=(const Purchasing&) = delete;

    // Another store in place of the desktop one (tests, other platforms). Before any Initialize.
    void UseStore(std::shared_ptr<AppStore> store);
    AppStore& Store();

    // Adds the builder's products to the device's catalogue and `listener` to those told of its
    // opening. `listener` is `owner` itself, or lives as long as it.
    void Initialize(Component& owner, StoreListener& listener, const ConfigurationBuilder& builder);

private:
    friend class StoreController;
    enum class Told { Nothing, Failure, Opened };
    struct Registration {
        Ref<Component> owner;
        StoreListener* listener = nullptr;
        Told told = Told::Nothing;
    };

    // Opens the store when needed, tells the registrations, hands over what was left unfinished.
    void Settle();
    StoreListener* DeviceListener();
    void Purchase(const std::string& productId);
    void Finish(const Product& product);
    void Deliver(const std::string& productId, const StoreTransaction& transaction);
    void Later(std::function<void()> work) { queue_.push_back(std::move(work)); }
    void Poll();

    World& world_;
    std::shared_ptr<AppStore> store_;
    std::unique_ptr<StoreController> controller_;
    std::vector<Registration> registrations_;
    bool open_ = false;
    bool reopen_ = false;  // products were added, or the last opening failed
    AppStore::Catalogue catalogue_;
    std::set<std::string> handedOver_;  // transaction ids given to the listener in this run
    std::deque<std::function<void()>> queue_;
    int hook_ = -1;
};

}  // namespace platform
