/*
 * Decides whether a Google ID token proves who the user is, given the provider's key set, the
 * configured issuer and client id, and the current time. The token is split, its key is looked up
 * by "kid" and its signature verified before a claim is read. The first check that does not hold
 * ends the run with its reason, and the subject is filled in only on success.
 */
#include "platform/online/GoogleIdentity.h"

#include "platform/data/Resources.h"
#include "platform/online/IdToken.h"

namespace platform {

namespace {

std::string Field(const nlohmann::json& object, const char* name) { return IdToken::TextField(object, name); }

// The provider documents its issuer both with and without the scheme.
bool IssuerMatches(const std::string& claimed, const std::string& expected) {
    // Without this, a token with no "iss", which Field reads as empty, would match an issuer that
    // was never configured.
    if (expected.empty()) return false;
    if (claimed == expected) return true;
    const std::string scheme = "https://";
    return expected.rfind(scheme, 0) == 0 && claimed == expected.substr(scheme.size());
}

bool AudienceMatches(const nlohmann::json& audience, const std::string& clientId) {
    if (clientId.empty()) return false;
    if (audience.is_string()) return audience.get<std::string>() == clientId;
    if (!audience.is_array()) return false;
    // One matching entry is enough; entries that are not text are passed over.
    for (const auto& entry : audience) {
        if (entry.is_string() && entry.get<std::string>() == clientId) return true;
    }
    return false;
}

const nlohmann::json* FindKey(const nlohmann::json& keySet, const std::string& kid) {
    if (!keySet.is_object()) return nullptr;
    auto keys = keySet.find("keys");
    if (keys == keySet.end() || !keys->is_array()) return nullptr;
    for (const auto& key : *keys) {
        // The pointer leads into `keySet`, so it is good only while that object lives unchanged.
        if (key.is_object() && Field(key, "kid") == kid) return &key;
    }
    return nullptr;
}

IdTokenCheck Refuse(std::string error) {
    IdTokenCheck check;
    check.error = std::move(error);
    return check;
}

}  // namespace

GoogleIdentityConfig GoogleIdentityConfig::FromSettings(const nlohmann::json& settings) {
    GoogleIdentityConfig config;
    if (!settings.is_object()) return config;
    config.clientId = Field(settings, "ClientIdMobile");
    config.issuer = Field(settings, "Issuer");
    config.jwksUri = Field(settings, "JwksUri");
    config.tokenEndpoint = Field(settings, "TokenEndpoint");
    config.playGamesServerClientId = Field(settings, "PlayGamesServerClientId");
    config.playGamesServerClientSecret = Field(settings, "PlayGamesServerClientSecret");
    config.playGamesRedirectUri = Field(settings, "PlayGamesRedirectUri");
    return config;
}

GoogleIdentityConfig GoogleIdentityConfig::FromResources(Resources& resources) {
    auto settings = resources.LoadJson("Settings");
    // Missing settings give an empty configuration, with which the issuer and audience checks
    // refuse a token.
    return settings ? FromSettings(*settings) : GoogleIdentityConfig{};
}

IdTokenCheck CheckGoogleIdToken(const std::string& idToken, const nlohmann::json& keySet,
                                const GoogleIdentityConfig& config, int64_t now) {
    std::string error;
    auto parts = IdToken::Split(idToken, &error);
    if (!parts) return Refuse(error);
    // The algorithm is pinned here, so the token's own header cannot choose how it is verified.
    if (Field(parts->header, "alg") != "RS256") return Refuse("The ID token is not signed with RS256.");
    const nlohmann::json* key = FindKey(keySet, Field(parts->header, "kid"));
    if (!key) return Refuse("The ID token's signing key is not in the provider's key set.");
    if (!IdToken::VerifyRs256(parts->signedData, parts->signature, Field(*key, "n"), Field(*key, "e"),
                              &error)) {
        return Refuse("The ID token's signature is not valid.");
    }
    const nlohmann::json& claims = parts->payload;
    if (!IssuerMatches(Field(claims, "iss"), config.issuer)) {
        return Refuse("The ID token comes from another issuer.");
    }
    // Indexing a const JSON object by a missing key is undefined, hence the `contains` test; the
    // null used instead is refused as an audience.
    if (!AudienceMatches(claims.contains("aud") ? claims["aud"] : nlohmann::json(), config.clientId)) {
        return Refuse("The ID token was issued to another client.");
    }
    auto expiry = IdToken::SecondsClaim(claims, "exp");
    // There is no leeway, and the last second still counts: with "exp" 1000 the token passes at
    // 1000 and is refused at 1001.
    if (!expiry || *expiry < now) return Refuse("The ID token has expired.");
    const std::string subject = Field(claims, "sub");
    if (subject.empty()) return Refuse("The ID token names no user.");
    IdTokenCheck check;
    check.ok = true;
    check.subject = subject;
    return check;
}

}  // namespace platform
