#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/log/Log.h"

// The sign-in settings asset (resource "Settings"): the OAuth client and the provider's endpoints.
// Named apart from the game's other settings; it is the `Settings` asset of the sign-in client.
struct GoogleAuthSettings {
    static constexpr const char* kResourceType = "GoogleAuthSettings";
    static constexpr const char* kResourcePath = "Settings";

    std::string ClientIdMobile;
    std::string CustomUriSchemeMobile;
    std::string ClientIdStandalone;
    std::string ClientSecretStandalone;  // a secret, never logged
    std::string ClientIdWebGL;
    std::string ClientSecretWebGL;  // a secret, never logged

    std::string AuthorizationEndpoint;
    std::string TokenEndpoint;
    std::string RevocationEndpoint;
    std::string UserInfoEndpoint;
    std::string JwksUri;
    std::string Issuer;

    // The placeholders shipped until the game has its own registration; compared by Redefined.
    struct Demo {
        std::string ClientIdMobile, ClientIdStandalone, ClientIdWebGL, CustomUriSchemeMobile;
        std::string ClientSecretStandalone, ClientSecretWebGL;
    } demo;

    const std::string& ClientId() const { return ClientIdMobile; }
    const std::string& CustomUriScheme() const { return CustomUriSchemeMobile; }
    // True only when all six client values differ from the demo placeholders.
    bool Redefined() const;
    // Whether the client id the game signs in with is the game's own, not empty or the placeholder.
    bool ClientIdConfigured() const { return !ClientIdMobile.empty() && ClientIdMobile != demo.ClientIdMobile; }

    static std::optional<GoogleAuthSettings> FromJson(const nlohmann::json& json, platform::Log& log);
};

// The provider's token response, field names as it sends them.
struct TokenResponse {
    std::string access_token;
    int64_t expires_in = 0;  // seconds; read but not used
    std::string id_token;
    std::string refresh_token;
    std::string scope;
    std::string token_type;

    // nullopt when the text is not a JSON object or a field has the wrong type.
    static std::optional<TokenResponse> Parse(const std::string& text);
    static std::optional<TokenResponse> FromJson(const nlohmann::json& json);
    nlohmann::ordered_json ToJson() const;
};

// The OpenID Connect standard claims of the user-info answer.
struct UserInfo {
    std::string sub, name, given_name, family_name, picture, email;
    bool email_verified = false;
    std::string locale;

    static std::optional<UserInfo> Parse(const std::string& text);
};

// The stored sign-in: the client it was made for, its token response and when its access token
// stops being used (the ID token's expiry less 10 s; at once for a response without an ID token).
struct SavedAuth {
    std::string ClientId;
    ::TokenResponse TokenResponse;
    int64_t Expiration = 0;  // Unix seconds, 64-bit: tokens outlive 2038

    SavedAuth() = default;
    SavedAuth(std::string clientId, ::TokenResponse tokenResponse);

    // Expiration as UTC time, compared with the current UTC time.
    int64_t ExpirationTime() const { return Expiration; }
    bool IsExpired(int64_t now) const { return !(Expiration > now); }

    std::string ToJsonText() const;
    // nullopt for text that does not parse: it reads as no stored sign-in.
    static std::optional<SavedAuth> Parse(const std::string& text);
};
