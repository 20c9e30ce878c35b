/*
 * Connects the game's listeners to the store. Each Initialize adds a session, known by its index
 * in sessions_, and opens the store at once; the result is handed to Later, so the listener hears
 * of it from the poll hook and not inside its own call. Purchases take the same route. New and
 * left-over payments both end in Deliver, which offers them to the listener, and Finish then tells
 * the store they were granted.
 */
#include "platform/purchasing/Purchasing.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace platform {

// ---- StoreController ----

Product* StoreController::WithID(const std::string& id) {
    // The result points into products_, so it holds only while that vector is not resized. With
    // duplicate ids the first entry is found.
    auto it = std::find_if(products_.begin(), products_.end(), [&](const Product& p) { return p.definition.id == id; });
    return it == products_.end() ? nullptr : &*it;
}

void StoreController::InitiatePurchase(const std::string& productId) { purchasing_.Purchase(session_, productId); }

void StoreController::ConfirmPendingPurchase(Product& product) { purchasing_.Finish(session_, product); }

// ---- Purchasing ----

Purchasing::Purchasing(World& world) : world_(world) {
    hook_ = world_.AddFrameHook(FramePhase::Poll, [this] { Poll(); });
}

// The hook's lambda holds this, so it must not outlive the object.
Purchasing::~Purchasing() { world_.RemoveFrameHook(hook_); }

void Purchasing::UseStore(std::shared_ptr<AppStore> store) {
    if (!sessions_.empty()) {
        Debug::LogError("Purchasing: the store can only be replaced before the first initialisation.");
        return;
    }
    store_ = std::move(store);
}

AppStore& Purchasing::Store() {
    // Created on first use, so a store given to UseStore beforehand is taken instead and no
    // purchase file is read until one is needed.
    if (!store_) store_ = std::make_shared<DesktopStore>(world_.PersistentDataPath());
    return *store_;
}

StoreListener* Purchasing::Listener(size_t session) {
    Session& s = sessions_.at(session);
    // The listener is a raw pointer with no lifetime check of its own. Its owner stands for it:
    // once the owner is gone this gives null, and callers must drop their answer.
    return s.owner.Get() ? s.listener : nullptr;
}

void Purchasing::Initialize(Component& owner, StoreListener& listener, const ConfigurationBuilder& builder) {
    // Taken before push_back, so it is the index the new session will get: 0 for the first, 1 for
    // the second.
    const size_t session = sessions_.size();
    Session s;
    s.owner = &owner;
    s.listener = &listener;
    s.controller.reset(new StoreController(*this, session));
    for (const ProductDefinition& definition : builder.Products()) {
        Product product;
        product.definition = definition;
        s.controller->products_.push_back(product);
    }
    sessions_.push_back(std::move(s));
    const AppStore::Catalogue catalogue = Store().Open(builder.Products());
    // The catalogue is captured by value because this runs after Initialize has returned.
    Later([this, session, catalogue] {
        StoreListener* target = Listener(session);
        if (!target) return;
        if (!catalogue.ok) {
            target->OnInitializeFailed(catalogue.reason, catalogue.message.empty() ? nullptr : &catalogue.message);
            return;
        }
        Session& s = sessions_.at(session);
        for (Product& product : s.controller->products_) {
            product.availableToPurchase = true;
            if (auto it = catalogue.owned.find(product.definition.id); it != catalogue.owned.end()) {
                product.hasReceipt = true;
                product.receipt = it->second.receipt;
                product.transactionID = it->second.transactionId;
            }
        }
        // Set before the callback, so that a purchase started inside OnInitialized is not refused
        // as uninitialised.
        s.initialized = true;
        target->OnInitialized(*s.controller);
        // Paid before and never granted (the game stopped in between): grant now.
        for (const auto& [id, transaction] : catalogue.unfinished) Deliver(session, id, transaction);
    });
}

void Purchasing::Purchase(size_t session, const std::string& productId) {
    Session& s = sessions_.at(session);
    Product* product = s.controller->WithID(productId);
    if (!product || !s.initialized) {
        // Even this refusal is delayed, so a listener is not called back from within
        // InitiatePurchase. An unknown id is reported through a temporary Product that lives only
        // for the callback; the listener must not keep its address.
        Later([this, session, productId] {
            StoreListener* target = Listener(session);
            if (!target) return;
            Product unknown;
            unknown.definition.id = productId;
            Product* known = sessions_.at(session).controller->WithID(productId);
            target->OnPurchaseFailed(known ? *known : unknown, PurchaseFailureReason::ProductUnavailable);
        });
        return;
    }
    // The store is asked right away and only the answer waits. DesktopStore has thus already
    // recorded the purchase when the listener hears of it.
    const AppStore::PurchaseAnswer answer = Store().Buy(product->definition);
    Later([this, session, productId, answer] {
        StoreListener* target = Listener(session);
        if (!target) return;  // the store keeps the payment unfinished; the next start grants it
        if (!answer.ok) {
            Product* failed = sessions_.at(session).controller->WithID(productId);
            if (answer.message.empty()) {
                target->OnPurchaseFailed(*failed, answer.reason);
            } else {
                target->OnPurchaseFailed(*failed, PurchaseFailureDescription{productId, answer.reason, answer.message});
            }
            return;
        }
        Deliver(session, productId, answer.transaction);
    });
}

void Purchasing::Deliver(size_t session, const std::string& productId, const StoreTransaction& transaction) {
    StoreListener* target = Listener(session);
    Product* product = sessions_.at(session).controller->WithID(productId);
    if (!target || !product) return;
    // Filled in before ProcessPurchase so the listener can read the receipt. Any result but
    // Complete leaves the purchase unfinished in the store until ConfirmPendingPurchase is called.
    product->hasReceipt = true;
    product->receipt = transaction.receipt;
    product->transactionID = transaction.transactionId;
    if (target->ProcessPurchase(*product) == PurchaseProcessingResult::Complete) Finish(session, *product);
}

void Purchasing::Finish(size_t session, Product& product) {
    (void)session;
    // Relies on the transactionID set by Deliver, since the store matches on it. Other product
    // types keep their receipt afterwards.
    Store().Finish(product.definition, product.transactionID);
    if (product.definition.type == ProductType::Consumable) {
        product.hasReceipt = false;  // used up: nothing is owned any more
        product.receipt.clear();
    }
}

void Purchasing::Poll() {
    // Work queued while answering waits for the next frame, like a store's next answer.
    std::deque<std::function<void()>> due;
    // Swapping fixes this frame's work: if one of three entries starts a purchase, its answer
    // lands in queue_ for the next poll. Looping over queue_ itself would break, as adding to a
    // deque invalidates its iterators.
    due.swap(queue_);
    for (auto& work : due) work();
}

}  // namespace platform
