#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/online/GoogleIdentity.h"
#include "platform/online/IdentityVerifier.h"

namespace platform {

class Http;

// Verifies Google ID tokens against the provider's published key set (fetched from `jwksUri` over
// HTTP and kept for an hour, fetched again at once for a key it does not know), and Play Games auth
// codes by exchanging them at the token endpoint with the server client and checking the ID token
// that comes back.
class GoogleIdentityVerifier : public IdentityVerifier,
                               public std::enable_shared_from_this<GoogleIdentityVerifier> {
public:
    static constexpr int64_t kKeySetLifetimeSeconds = 3600;

    GoogleIdentityVerifier(Http& http, GoogleIdentityConfig config);

    void VerifyGoogleIdToken(const std::string& idToken, Answer answer) override;
    void VerifyPlayGamesAuthCode(const std::string& authCode, Answer answer) override;

    const GoogleIdentityConfig& Config() const { return config_; }

private:
    void WithKeySet(bool refresh, std::function<void(const nlohmann::json* keySet, std::string error)> use);
    void Check(const std::string& idToken, const GoogleIdentityConfig& config, const std::string& provider,
               Answer answer);

    Http& http_;
    GoogleIdentityConfig config_;
    nlohmann::json keySet_;
    int64_t keySetFetchedAt_ = 0;
    bool fetching_ = false;
    std::vector<std::function<void(const nlohmann::json*, std::string)>> waiting_;
};

}  // namespace platform
