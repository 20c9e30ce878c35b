#pragma once

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/online/GoogleIdentity.h"
#include "platform/online/IdentityVerifier.h"

class ServerLog;

// Checks Google ID tokens (and Play Games auth codes, exchanged for one) on the server, from any
// worker: the signature against the provider's key set, the issuer, the audience and the expiry, by
// the same check the device uses. The key set is fetched from its address (a setting) and kept for
// an hour; a token it cannot verify sends for the current set again, at most once a minute, since
// the provider rotates its keys.
class ServerIdentity {
public:
    static constexpr std::chrono::seconds kKeySetLifetime{3600};
    static constexpr std::chrono::seconds kRefetchInterval{60};

    ServerIdentity(platform::GoogleIdentityConfig config, ServerLog& log)
        : config_(std::move(config)), log_(log) {}

    std::optional<platform::VerifiedIdentity> VerifyGoogleIdToken(const std::string& idToken,
                                                                  std::string& error);
    std::optional<platform::VerifiedIdentity> VerifyPlayGamesAuthCode(const std::string& authCode,
                                                                      std::string& error);

private:
    using Clock = std::chrono::steady_clock;
    std::optional<platform::VerifiedIdentity> Check(const std::string& idToken,
                                                    const platform::GoogleIdentityConfig& config,
                                                    const std::string& provider, std::string& error);
    // The key set as now known, fetched first when it is stale or `again` allows a new fetch.
    std::optional<nlohmann::json> KeySet(bool again, std::string& error);
    bool Fetch(std::string& error);

    platform::GoogleIdentityConfig config_;
    ServerLog& log_;
    std::mutex mutex_;
    nlohmann::json keySet_;
    std::optional<Clock::time_point> fetchedAt_;
};

// "https://host:port/path" split into the part an HTTP client connects to and the path; false for
// an address that is not http or https.
bool SplitUrl(const std::string& url, std::string& origin, std::string& path);
