#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/async/Routine.h"
#include "platform/core/Component.h"
#include "platform/log/Log.h"

// Where the web3 event service lives (resource "Web3/Ovio"); the endpoint's path is fixed.
struct OvioSettings {
    static constexpr const char* kResourceType = "OvioSettings";
    static constexpr const char* kResourcePath = "Web3/Ovio";
    static constexpr const char* kEndpointPath = "/api/gameS2SEvent/customWeb3Event";

    std::string Host;  // scheme and host, e.g. "https://service.example"

    static std::optional<OvioSettings> FromJson(const nlohmann::json& json, platform::Log& log);
};

// The client of the web3 gaming event service: remembers a linked user id and wallet address in the
// device preferences and sends the one custom event, whose answer text goes to a callback.
class OvioHandler : public platform::Component {
public:
    static constexpr const char* kUserIdKey = "ovio_userId";
    static constexpr const char* kWalletKey = "ovio_walletAddress";

    std::string OvioAPIKey;     // the game's key for the service; never logged
    std::string OVIO_ENDPOINT;  // empty: the configured host followed by the fixed path
    bool isOvioLinked = false;
    std::string currentUserID;
    std::string currentOvioAddress;

    void Awake() override;

    void InitializeOvio(const std::string& userId, const std::string& walletAddress);
    void DeleteOvioLink();
    void SendOvioGetEvent(std::function<void(const std::string&)> responseCallback);

private:
    platform::Routine SendEvent(std::function<void(const std::string&)> responseCallback);
    // The text with the key, as it stands or escaped, masked: for every line this logs.
    std::string WithoutKey(std::string text) const;
};
