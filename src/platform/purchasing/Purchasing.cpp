/*
 * Queues every call to a listener as work that Poll runs in a frame's poll step, so a listener is
 * not called from inside its own Initialize or purchase request. Initialize merges products and
 * registers a listener; the Settle it queues opens the store, tells the registrations and replays
 * unfinished payments. Purchase asks the store at once and queues the answer. New and replayed
 * payments meet in Deliver, which goes on to Finish when the listener answers Complete. The flag
 * open_ holds the result of the last opening and decides whether a purchase reaches the store.
 */
#include "platform/purchasing/Purchasing.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace platform {

// ---- StoreController ----

Product* StoreController::WithID(const std::string& id) {
    // The pointer leads into products_, so it holds only until Initialize adds another product.
    // Queued work therefore keeps the id and looks the product up again.
    auto it = std::find_if(products_.begin(), products_.end(), [&](const Product& p) { return p.definition.id == id; });
    return it == products_.end() ? nullptr : &*it;
}

void StoreController::InitiatePurchase(const std::string& productId) { purchasing_.Purchase(productId); }

void StoreController::ConfirmPendingPurchase(const Product& product) { purchasing_.Finish(product); }

// ---- Purchasing ----

Purchasing::Purchasing(World& world) : world_(world), controller_(new StoreController(*this)) {
    hook_ = world_.AddFrameHook(FramePhase::Poll, [this] { Poll(); });
}

// The hook captures this, so it must not outlive the object.
Purchasing::~Purchasing() { world_.RemoveFrameHook(hook_); }

void Purchasing::UseStore(std::shared_ptr<AppStore> store) {
    // Registrations are not removed when their owner goes, so one Initialize call closes this door
    // for good.
    if (!registrations_.empty()) {
        Debug::LogError("Purchasing: the store can only be replaced before the first initialisation.");
        return;
    }
    store_ = std::move(store);
}

AppStore& Purchasing::Store() {
    if (!store_) store_ = std::make_shared<DesktopStore>(world_.PersistentDataPath());
    return *store_;
}

// Picks the first registration with a living owner that was told of a successful opening. With A
// and B both opened, A gets the answers; once A's owner is gone, B does.
StoreListener* Purchasing::DeviceListener() {
    for (Registration& r : registrations_) {
        if (r.owner.Get() && r.told == Told::Opened) return r.listener;
    }
    return nullptr;
}

void Purchasing::Initialize(Component& owner, StoreListener& listener, const ConfigurationBuilder& builder) {
    for (const ProductDefinition& definition : builder.Products()) {
        // The first definition of an id wins; a later one with another type is ignored.
        if (controller_->WithID(definition.id)) continue;
        Product product;
        product.definition = definition;
        controller_->products_.push_back(product);
        reopen_ = true;
    }
    if (!open_) reopen_ = true;  // a failed opening is tried again
    registrations_.push_back(Registration{&owner, &listener});
    // Waiting lets components that initialise in the same frame share one opening. The first
    // Settle opens with the products of all of them and tells them all; the next finds reopen_
    // false and no one left to tell.
    Later([this] { Settle(); });
}

void Purchasing::Settle() {
    if (reopen_) {
        // Cleared before any listener runs, since a listener may call Initialize and set it again
        // for the next Settle.
        reopen_ = false;
        std::vector<ProductDefinition> definitions;
        for (const Product& product : controller_->products_) definitions.push_back(product.definition);
        catalogue_ = Store().Open(definitions);
        open_ = catalogue_.ok;
        if (open_) {
            for (Product& product : controller_->products_) {
                product.availableToPurchase = true;
                if (auto it = catalogue_.owned.find(product.definition.id); it != catalogue_.owned.end()) {
                    product.hasReceipt = true;
                    product.receipt = it->second.receipt;
                    product.transactionID = it->second.transactionId;
                }
            }
        }
    }
    // By index: a listener may initialise another component while it is told.
    for (size_t i = 0; i < registrations_.size(); ++i) {
        Registration& r = registrations_[i];
        StoreListener* listener = r.owner.Get() ? r.listener : nullptr;
        // A failure is told once per registration, but a later success still reaches those that
        // heard the failure.
        if (!listener || r.told == Told::Opened || (!open_ && r.told == Told::Failure)) continue;
        // Written before the callback: an Initialize made inside it can grow registrations_ and
        // leave r dangling.
        r.told = open_ ? Told::Opened : Told::Failure;
        if (open_) {
            listener->OnInitialized(*controller_);
        } else {
            listener->OnInitializeFailed(catalogue_.reason,
                                         catalogue_.message.empty() ? nullptr : &catalogue_.message);
        }
    }
    if (!open_) return;
    // Paid before and never granted (the game stopped in between, or the grant could not be saved):
    // handed to the device's listener once in this run.
    const auto unfinished = catalogue_.unfinished;
    for (const auto& [id, transaction] : unfinished) Deliver(id, transaction);
}

void Purchasing::Purchase(const std::string& productId) {
    Product* product = controller_->WithID(productId);
    if (!product || !open_) {
        // The refusal is known now but still queued, like any other answer. An id missing from the
        // catalogue is reported through a stand-alone Product that carries only that id.
        Later([this, productId] {
            StoreListener* target = DeviceListener();
            if (!target) return;
            Product unknown;
            unknown.definition.id = productId;
            Product* known = controller_->WithID(productId);
            target->OnPurchaseFailed(known ? *known : unknown, PurchaseFailureReason::ProductUnavailable);
        });
        return;
    }
    const AppStore::PurchaseAnswer answer = Store().Buy(product->definition);
    Later([this, productId, answer] {
        if (!answer.ok) {
            StoreListener* target = DeviceListener();
            Product* failed = controller_->WithID(productId);
            if (!target || !failed) return;
            if (answer.message.empty()) {
                target->OnPurchaseFailed(*failed, answer.reason);
            } else {
                target->OnPurchaseFailed(*failed, PurchaseFailureDescription{productId, answer.reason, answer.message});
            }
            return;
        }
        Deliver(productId, answer.transaction);  // with no listener left, the next start grants it
    });
}

void Purchasing::Deliver(const std::string& productId, const StoreTransaction& transaction) {
    StoreListener* target = DeviceListener();
    Product* product = controller_->WithID(productId);
    // Leaving here without a listener does not mark the transaction, so a later Settle in this run
    // can still deliver it from the catalogue's unfinished list.
    if (!target || !product || handedOver_.count(transaction.transactionId)) return;
    // Marked before the listener decides, so a Pending purchase is not handed over again by the
    // next Settle; ConfirmPendingPurchase can finish it.
    handedOver_.insert(transaction.transactionId);
    product->hasReceipt = true;
    product->receipt = transaction.receipt;
    product->transactionID = transaction.transactionId;
    if (target->ProcessPurchase(*product) == PurchaseProcessingResult::Complete) Finish(*product);
}

void Purchasing::Finish(const Product& product) {
    // The transaction id comes from the caller's Product, which may be an older copy. If t1 was
    // left pending and t2 was bought since, confirming a copy that holds t1 finishes t1 and leaves
    // the receipt of t2 in place.
    Store().Finish(product.definition, product.transactionID);
    Product* known = controller_->WithID(product.definition.id);
    // A consumable is used up: nothing is owned any more (unless a newer purchase came meanwhile).
    if (known && known->definition.type == ProductType::Consumable && known->transactionID == product.transactionID) {
        known->hasReceipt = false;
        known->receipt.clear();
    }
}

void Purchasing::Poll() {
    // Work queued while answering waits for the next frame, like a store's next answer.
    std::deque<std::function<void()>> due;
    // The swap also keeps the loop below valid, because work may push onto queue_ while it runs.
    due.swap(queue_);
    for (auto& work : due) work();
}

}  // namespace platform
