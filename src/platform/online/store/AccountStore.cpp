#include "platform/online/store/AccountStore.h"

#include <charconv>

#include "platform/online/DeviceSecrets.h"

namespace platform {

namespace {
// Takes the whole text or nothing: "12a", an empty text and a number past int64_t all give
// nullopt.
std::optional<int64_t> Decimal(const std::string& text) {
    int64_t number = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
    return number;
}
}  // namespace

bool KeptEntryStands(const StoreEntry& entry, const std::string& storedValue, int64_t storedRevision) {
    // With base 5, a stored revision of 5 stands and 7 goes on to the test for bests.
    if (!entry.base || storedRevision <= *entry.base) return true;
    if (!entry.best) return false;
    const auto kept = Decimal(entry.value);
    const auto stored = Decimal(storedValue);
    // Compared as numbers, so 10 beats 9; an equal number gives way.
    return kept && stored && *kept > *stored;
}

}  // namespace platform

namespace platform::store_ids {

std::string NewPlayerId() { return DeviceSecrets::RandomHex(16); }

std::string UnreachableCredentialHash() { return DeviceSecrets::Sha256Hex(DeviceSecrets::RandomHex(32)); }

}  // namespace platform::store_ids
