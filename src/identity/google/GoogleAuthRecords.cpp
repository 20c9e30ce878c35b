/*
 * Turns JSON text into the sign-in's record types and writes the stored sign-in back to text.
 * Missing and null text fields read as empty strings. A text field of another type makes the token
 * response, user information and stored sign-in parse to nullopt, while in the settings it throws.
 * A SavedAuth built from a fresh response works out its expiry from the ID token; one read back
 * from text keeps the stored number unchanged.
 */
#include "identity/google/GoogleAuthRecords.h"

#include <ctime>

#include "platform/online/IdToken.h"

namespace {

// Absent and null both give "", text gives itself, and a number, say 5, throws type_error. Callers
// that promise nullopt must therefore catch it. On JSON that is not an object, find returns end(),
// so the result is "" there too.
std::string Text(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_string())
        throw nlohmann::json::type_error::create(302, std::string(name) + " is not text", nullptr);
    return it->get<std::string>();
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// The "exp" claim of a compact ID token in whole seconds; nullopt when unreadable.
std::optional<int64_t> ExpiryOf(const std::string& idToken) {
    auto parts = platform::IdToken::Split(idToken);
    return parts ? platform::IdToken::SecondsClaim(parts->payload, "exp") : std::nullopt;
}

}  // namespace

// One value still equal to its placeholder is enough for false. An unset value compared with an
// unset placeholder is also equal, so it gives false as well.
bool GoogleAuthSettings::Redefined() const {
    return ClientIdMobile != demo.ClientIdMobile && ClientIdStandalone != demo.ClientIdStandalone &&
           ClientIdWebGL != demo.ClientIdWebGL && CustomUriSchemeMobile != demo.CustomUriSchemeMobile &&
           ClientSecretStandalone != demo.ClientSecretStandalone &&
           ClientSecretWebGL != demo.ClientSecretWebGL;
}

// Never returns nullopt: JSON that is not an object gives settings with empty fields, and a value
// that is not text leaves as a type_error for the caller to handle.
std::optional<GoogleAuthSettings> GoogleAuthSettings::FromJson(const nlohmann::json& json, platform::Log&) {
    GoogleAuthSettings s;
    s.ClientIdMobile = Text(json, "ClientIdMobile");
    s.CustomUriSchemeMobile = Text(json, "CustomUriSchemeMobile");
    s.ClientIdStandalone = Text(json, "ClientIdStandalone");
    s.ClientSecretStandalone = Text(json, "ClientSecretStandalone");
    s.ClientIdWebGL = Text(json, "ClientIdWebGL");
    s.ClientSecretWebGL = Text(json, "ClientSecretWebGL");
    s.AuthorizationEndpoint = Text(json, "AuthorizationEndpoint");
    s.TokenEndpoint = Text(json, "TokenEndpoint");
    s.RevocationEndpoint = Text(json, "RevocationEndpoint");
    s.UserInfoEndpoint = Text(json, "UserInfoEndpoint");
    s.JwksUri = Text(json, "JwksUri");
    s.Issuer = Text(json, "Issuer");
    // Without a "Demo" object the placeholders stay empty, and ClientIdConfigured then accepts
    // every non-empty mobile client id.
    if (auto demo = json.find("Demo"); demo != json.end() && demo->is_object()) {
        s.demo.ClientIdMobile = Text(*demo, "ClientIdMobile");
        s.demo.ClientIdStandalone = Text(*demo, "ClientIdStandalone");
        s.demo.ClientIdWebGL = Text(*demo, "ClientIdWebGL");
        s.demo.CustomUriSchemeMobile = Text(*demo, "CustomUriSchemeMobile");
        s.demo.ClientSecretStandalone = Text(*demo, "ClientSecretStandalone");
        s.demo.ClientSecretWebGL = Text(*demo, "ClientSecretWebGL");
    }
    return s;
}

// Checks types, not completeness: "{}" yields a response with empty tokens and expires_in 0, so
// callers have to test the tokens they need.
std::optional<TokenResponse> TokenResponse::FromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    try {
        TokenResponse r;
        r.access_token = Text(json, "access_token");
        if (auto it = json.find("expires_in"); it != json.end() && !it->is_null()) {
            // 3599 is taken; 3599.5 or "3599" in quotes rejects the whole response, not just this
            // field.
            if (!it->is_number_integer()) return std::nullopt;
            r.expires_in = it->get<int64_t>();
        }
        r.id_token = Text(json, "id_token");
        r.refresh_token = Text(json, "refresh_token");
        r.scope = Text(json, "scope");
        r.token_type = Text(json, "token_type");
        return r;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<TokenResponse> TokenResponse::Parse(const std::string& text) {
    // The false argument turns parse exceptions off. Malformed text becomes a discarded value,
    // which is not an object, so FromJson answers nullopt.
    return FromJson(nlohmann::json::parse(text, nullptr, false));
}

// The names must stay the ones FromJson reads, because a stored sign-in is restored through it.
// Empty fields are written as "" and come back the same.
nlohmann::ordered_json TokenResponse::ToJson() const {
    nlohmann::ordered_json json;
    json["access_token"] = access_token;
    json["expires_in"] = expires_in;
    json["id_token"] = id_token;
    json["refresh_token"] = refresh_token;
    json["scope"] = scope;
    json["token_type"] = token_type;
    return json;
}

std::optional<UserInfo> UserInfo::Parse(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    try {
        UserInfo u;
        u.sub = Text(json, "sub");
        u.name = Text(json, "name");
        u.given_name = Text(json, "given_name");
        u.family_name = Text(json, "family_name");
        u.picture = Text(json, "picture");
        u.email = Text(json, "email");
        // Looser than the text fields: a value that is not a boolean, such as "true" in quotes, is
        // passed over and leaves the address counted as unverified.
        if (auto it = json.find("email_verified"); it != json.end() && it->is_boolean())
            u.email_verified = it->get<bool>();
        u.locale = Text(json, "locale");
        return u;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The parameter has been moved from by the time the body runs, so the body must read the member
// TokenResponse, not tokenResponse.
SavedAuth::SavedAuth(std::string clientId, ::TokenResponse tokenResponse)
    : ClientId(std::move(clientId)), TokenResponse(std::move(tokenResponse)) {
    // An ID token that cannot be read counts like none: expired at once, so it is refreshed.
    const auto expiry = TokenResponse.id_token.empty() ? std::nullopt : ExpiryOf(TokenResponse.id_token);
    // An "exp" of 1700000000 is stored as 1699999990. With no readable expiry the result is ten
    // seconds in the past, so IsExpired is true from the start.
    Expiration = (expiry ? *expiry : Now()) - 10;
}

std::string SavedAuth::ToJsonText() const {
    nlohmann::ordered_json json;
    json["ClientId"] = ClientId;
    json["TokenResponse"] = TokenResponse.ToJson();
    json["Expiration"] = Expiration;
    return json.dump();
}

// "TokenResponse" and an integer "Expiration" are required; a missing "ClientId" is accepted and
// reads as empty.
std::optional<SavedAuth> SavedAuth::Parse(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    auto response = json.find("TokenResponse");
    auto expiration = json.find("Expiration");
    if (response == json.end() || expiration == json.end() || !expiration->is_number_integer())
        return std::nullopt;
    // Before "::" only types and namespaces are looked up, so this names the struct even though
    // SavedAuth has a member of the same name.
    auto token = TokenResponse::FromJson(*response);
    if (!token) return std::nullopt;
    SavedAuth saved;
    // Only this read needs a guard, since FromJson above catches its own type errors.
    try {
        saved.ClientId = Text(json, "ClientId");
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    saved.TokenResponse = std::move(*token);
    saved.Expiration = expiration->get<int64_t>();
    return saved;
}
