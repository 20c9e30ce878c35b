#include "platform/online/store/AccountStore.h"

#include "platform/online/DeviceSecrets.h"

namespace platform::store_ids {

std::string NewPlayerId() { return DeviceSecrets::RandomHex(16); }

std::string UnreachableCredentialHash() { return DeviceSecrets::Sha256Hex(DeviceSecrets::RandomHex(32)); }

}  // namespace platform::store_ids
