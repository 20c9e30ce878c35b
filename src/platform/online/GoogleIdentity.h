#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/online/IdentityVerifier.h"

namespace platform {

class Resources;

// How the services recognise Google's ID tokens and Play Games codes. Read from the "Settings"
// resource; the Play Games server secret is empty unless configured, and Play Games sign-in is
// refused then.
struct GoogleIdentityConfig {
    std::string clientId;  // the audience an ID token must name
    std::string issuer;
    std::string jwksUri;
    std::string tokenEndpoint;                // where a Play Games code is exchanged
    std::string playGamesServerClientId;      // the server client of that exchange
    std::string playGamesServerClientSecret;  // a secret, never logged
    std::string playGamesRedirectUri;

    static GoogleIdentityConfig FromSettings(const nlohmann::json& settings);
    static GoogleIdentityConfig FromResources(Resources& resources);
};

struct IdTokenCheck {
    bool ok = false;
    std::string error;
    std::string subject;
};

// Checks a compact ID token against the provider's key set (the JSON body served at `jwksUri`):
// RS256 signature by the key its "kid" names, issuer, audience = the client id, not expired at `now`
// (Unix seconds), and a subject.
IdTokenCheck CheckGoogleIdToken(const std::string& idToken, const nlohmann::json& keySet,
                                const GoogleIdentityConfig& config, int64_t now);

}  // namespace platform
