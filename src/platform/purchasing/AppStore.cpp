#include "platform/purchasing/AppStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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

std::string MakeReceipt(const std::string& store, const std::string& transactionId, const std::string& payload) {
    nlohmann::ordered_json receipt;
    receipt["Store"] = store;
    receipt["TransactionID"] = transactionId;
    receipt["Payload"] = payload;
    return receipt.dump();
}

namespace {

nlohmann::json ToJson(const StoreTransaction& t) { return {{"transactionId", t.transactionId}, {"receipt", t.receipt}}; }

StoreTransaction FromJson(const nlohmann::json& j) {
    return {j.at("transactionId").get<std::string>(), j.at("receipt").get<std::string>()};
}

}  // namespace

DesktopStore::DesktopStore(std::filesystem::path folder) : file_(std::move(folder) / kFileName) { Load(); }

void DesktopStore::Load() {
    if (!Files::Exists(file_)) return;
    std::error_code error;
    auto text = Files::ReadAllText(file_, &error);
    if (!text) {
        Debug::LogError("The store's purchase file could not be read: " + error.message());
        return;
    }
    try {
        const nlohmann::json doc = nlohmann::json::parse(*text);
        for (const auto& [id, t] : doc.at("owned").items()) owned_[id] = FromJson(t);
        for (const auto& entry : doc.at("unfinished")) {
            unfinished_.emplace_back(entry.at("product").get<std::string>(), FromJson(entry));
        }
    } catch (const std::exception& e) {
        // Kept aside rather than overwritten: it may hold purchases a player paid for.
        owned_.clear();
        unfinished_.clear();
        std::filesystem::path aside = file_;
        aside += ".corrupt";
        std::filesystem::rename(file_, aside, error);
        Debug::LogError(std::string("The store's purchase file is damaged and was kept aside: ").append(e.what()));
    }
}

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
    unfinished_.emplace_back(product.id, answer.transaction);
    Save();
    return answer;
}

void DesktopStore::Finish(const ProductDefinition& product, const std::string& transactionId) {
    auto it = std::find_if(unfinished_.begin(), unfinished_.end(), [&](const auto& entry) {
        return entry.first == product.id && entry.second.transactionId == transactionId;
    });
    if (it == unfinished_.end()) return;
    if (product.type != ProductType::Consumable) owned_[product.id] = it->second;
    unfinished_.erase(it);
    Save();
}

}  // namespace platform
