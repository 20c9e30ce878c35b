/*
 * Keeps a local record of purchases in a JSON file and answers store calls from it, issuing its
 * own transaction ids and receipts. Construction loads the file into two collections, owned
 * purchases by product id and unfinished ones as product and transaction pairs; these are the
 * state the other methods share. Buy adds an unfinished entry, Open reports it again after a
 * restart, and Finish closes it, turning it into an owned one unless the product is a consumable.
 * Buy and Finish rewrite the whole file when they change something. Entries that cannot be parsed
 * go to a second file, so one bad record does not cost the others.
 */
#include "platform/purchasing/AppStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/core/Guid.h"
#include "platform/data/Files.h"
#include "platform/log/Log.h"

namespace platform {

const char* ToString(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
    }
    // Reached only by a value outside the enumerators listed above, such as one cast from an
    // integer.
    return "PurchasingUnavailable";
}

const char* ToString(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled: return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

// The ordered JSON type keeps insertion order, so the text always runs Store, TransactionID,
// Payload; the default type would sort the keys. Arguments "S", "t1", "gems" give
// {"Store":"S","TransactionID":"t1","Payload":"gems"}.
std::string MakeReceipt(const std::string& store, const std::string& transactionId, const std::string& payload) {
    nlohmann::ordered_json receipt;
    receipt["Store"] = store;
    receipt["TransactionID"] = transactionId;
    receipt["Payload"] = payload;
    return receipt.dump();
}

namespace {

nlohmann::json ToJson(const StoreTransaction& t) { return {{"transactionId", t.transactionId}, {"receipt", t.receipt}}; }

// nullopt for an entry that is not a transaction as this store writes it.
std::optional<StoreTransaction> FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    auto id = j.find("transactionId");
    auto receipt = j.find("receipt");
    // The order matters: the iterators are checked before they are dereferenced, and the types
    // before get, which throws on a mismatch. An empty id is refused, while an empty receipt
    // passes.
    if (id == j.end() || receipt == j.end() || !id->is_string() || !receipt->is_string() ||
        id->get<std::string>().empty()) {
        return std::nullopt;
    }
    return StoreTransaction{id->get<std::string>(), receipt->get<std::string>()};
}

}  // namespace

DesktopStore::DesktopStore(std::filesystem::path folder)
    : file_(folder / kFileName), damagedFile_(folder / kDamagedFileName) {
    Load();
}

// A missing file is a normal first start and leaves both collections empty. A missing "owned" or
// "unfinished" key likewise counts as empty, not as damage.
void DesktopStore::Load() {
    if (!Files::Exists(file_)) return;
    std::error_code error;
    auto text = Files::ReadAllText(file_, &error);
    if (!text) {
        Debug::LogError("The store's purchase file could not be read: " + error.message());
        return;
    }
    // With exceptions off, a syntax error yields a discarded value, which is not an object, so
    // broken text and valid JSON of another kind take the same branch.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        // Nothing in it can be told apart: kept aside whole rather than overwritten.
        std::filesystem::path aside = file_;
        // Appends to the file name itself, so "x.json" becomes "x.json.corrupt" in the same
        // folder.
        aside += ".corrupt";
        std::filesystem::rename(file_, aside, error);
        Debug::LogError("The store's purchase file is not readable and was kept aside.");
        return;
    }
    // One damaged entry is set aside alone: every other purchase stays owned or pending.
    nlohmann::json damaged = nlohmann::json::array();
    if (auto owned = doc.find("owned"); owned != doc.end() && owned->is_object()) {
        for (const auto& [id, t] : owned->items()) {
            if (auto transaction = FromJson(t)) {
                owned_[id] = *transaction;
            } else {
                // The product id is the key, not part of the entry, so it is stored beside it to
                // keep the record traceable.
                damaged.push_back({{"owned", id}, {"entry", t}});
            }
        }
    } else if (owned != doc.end()) {
        damaged.push_back({{"owned", nullptr}, {"entry", *owned}});
    }
    if (auto unfinished = doc.find("unfinished"); unfinished != doc.end() && unfinished->is_array()) {
        for (const auto& entry : *unfinished) {
            // For a non-object entry the iterator is never examined, because FromJson has already
            // returned nullopt and the condition below stops there.
            auto product = entry.is_object() ? entry.find("product") : entry.end();
            auto transaction = FromJson(entry);
            if (transaction && product != entry.end() && product->is_string()) {
                unfinished_.emplace_back(product->get<std::string>(), *transaction);
            } else {
                damaged.push_back({{"unfinished", entry}});
            }
        }
    } else if (unfinished != doc.end()) {
        damaged.push_back({{"unfinished", *unfinished}});
    }
    // Must come after both lists are read: SetAside may call Save, which rewrites the file from
    // memory and would drop whatever was not loaded yet.
    if (!damaged.empty()) SetAside(damaged);
}

void DesktopStore::SetAside(const nlohmann::json& damaged) {
    nlohmann::json kept = nlohmann::json::array();
    if (auto earlier = Files::ReadAllText(damagedFile_)) {
        kept = nlohmann::json::parse(*earlier, nullptr, false);
        if (!kept.is_array()) kept = nlohmann::json::array();
    }
    // Appended after the entries of earlier loads, so those survive.
    for (const auto& entry : damaged) kept.push_back(entry);
    std::error_code error;
    if (!Files::WriteFileAtomic(damagedFile_, kept.dump(), 0600, &error)) {
        // The next save drops them from the purchase file: keep a copy of it whole first.
        std::filesystem::path aside = file_;
        aside += ".corrupt";
        std::error_code copyError;
        std::filesystem::copy_file(file_, aside, std::filesystem::copy_options::overwrite_existing, copyError);
        Debug::LogError("The store's damaged purchase entries could not be set aside (" + error.message() +
                        "); the whole file was copied aside.");
        return;
    }
    Debug::LogError("The store's purchase file had " + std::to_string(damaged.size()) +
                    " damaged entries; they were set aside and every other purchase kept.");
    // Runs only once the damaged entries are on disk elsewhere, so at every moment at least one
    // file holds them.
    Save();
}

// Writes the full state each time, readable by the owner only. The product id goes inside each
// unfinished entry, where Load looks for it.
void DesktopStore::Save() const {
    nlohmann::json doc;
    doc["owned"] = nlohmann::json::object();
    for (const auto& [id, t] : owned_) doc["owned"][id] = ToJson(t);
    doc["unfinished"] = nlohmann::json::array();
    for (const auto& [id, t] : unfinished_) {
        nlohmann::json entry = ToJson(t);
        entry["product"] = id;
        doc["unfinished"].push_back(entry);
    }
    std::error_code error;
    if (!Files::WriteFileAtomic(file_, doc.dump(), 0600, &error)) {
        Debug::LogError("The store's purchase file could not be written: " + error.message());
    }
}

AppStore::Catalogue DesktopStore::Open(const std::vector<ProductDefinition>& products) {
    Catalogue catalogue;
    if (products.empty()) {
        catalogue.ok = false;
        catalogue.reason = InitializationFailureReason::NoProductsAvailable;
        return catalogue;
    }
    // Purchases of products not in the list are left out of the answer but stay in memory and in
    // the file, so they reappear once the product is listed again.
    for (const auto& [id, t] : owned_) {
        const bool known =
            std::any_of(products.begin(), products.end(), [&id = id](const auto& p) { return p.id == id; });
        if (known) catalogue.owned[id] = t;
    }
    for (const auto& entry : unfinished_) {
        const bool known =
            std::any_of(products.begin(), products.end(), [&](const auto& p) { return p.id == entry.first; });
        if (known) catalogue.unfinished.push_back(entry);
    }
    return catalogue;
}

AppStore::PurchaseAnswer DesktopStore::Buy(const ProductDefinition& product) {
    PurchaseAnswer answer;
    const bool pending = std::any_of(unfinished_.begin(), unfinished_.end(),
                                     [&](const auto& entry) { return entry.first == product.id; });
    if (pending) {
        answer.ok = false;
        answer.reason = PurchaseFailureReason::ExistingPurchasePending;
        return answer;
    }
    answer.transaction.transactionId = Guid::NewGuid().ToString();
    answer.transaction.receipt = MakeReceipt(kStoreName, answer.transaction.transactionId, product.id);
    // Recorded and saved before the answer goes out, so a purchase interrupted before Finish is
    // found by the next Open.
    unfinished_.emplace_back(product.id, answer.transaction);
    Save();
    return answer;
}

void DesktopStore::Finish(const ProductDefinition& product, const std::string& transactionId) {
    auto it = std::find_if(unfinished_.begin(), unfinished_.end(), [&](const auto& entry) {
        return entry.first == product.id && entry.second.transactionId == transactionId;
    });
    // An unknown or already finished transaction changes nothing, so a repeated call has no
    // effect.
    if (it == unfinished_.end()) return;
    // Copied before the erase, which invalidates the iterator. One Save then covers both changes,
    // so the file never shows the purchase as neither pending nor owned.
    if (product.type != ProductType::Consumable) owned_[product.id] = it->second;
    unfinished_.erase(it);
    Save();
}

}  // namespace platform
