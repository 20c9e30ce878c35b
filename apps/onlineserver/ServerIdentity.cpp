/*
 * Proves who a player is from a Google ID token, or from a Play Games auth code that is first
 * exchanged for an ID token. Both ways end in Check, which tests the token against a cached key
 * set and tries once more with a newer set if that fails. The cached set and its time of fetching
 * are shared between calls under mutex_. Failures come back as an empty result with a reason in
 * error.
 */
#include "ServerIdentity.h"

#include <httplib.h>

#include <ctime>

#include "ServerLog.h"
#include "platform/online/IdToken.h"

// Splits after the scheme, so the search for a slash starts at 8 for https and 7 for http. The
// origin keeps the scheme and any port, and a URL without a path gets "/". A bare scheme is
// refused because its origin is no longer than hostStart.
bool SplitUrl(const std::string& url, std::string& origin, std::string& path) {
    const bool https = url.rfind("https://", 0) == 0;
    if (!https && url.rfind("http://", 0) != 0) return false;
    const size_t hostStart = https ? 8 : 7;
    const size_t slash = url.find('/', hostStart);
    origin = url.substr(0, slash);
    path = slash == std::string::npos ? "/" : url.substr(slash);
    return origin.size() > hostStart;
}

namespace {

constexpr time_t kTimeoutSeconds = 10;

// The three limits apply separately, so one request can take longer than kTimeoutSeconds in total.
httplib::Client ClientFor(const std::string& origin) {
    httplib::Client client(origin);
    client.set_connection_timeout(kTimeoutSeconds);
    client.set_read_timeout(kTimeoutSeconds);
    client.set_write_timeout(kTimeoutSeconds);
    return client;
}

}  // namespace

// Called with mutex_ held. keySet_ and fetchedAt_ change only after every check has passed, so a
// failed fetch leaves the previous set in use.
bool ServerIdentity::Fetch(std::string& error) {
    std::string origin, path;
    if (!SplitUrl(config_.jwksUri, origin, path)) {
        error = "No key set address is configured.";
        return false;
    }
    auto client = ClientFor(origin);
    auto response = client.Get(path);
    if (!response) {
        error = "The key set could not be fetched: " + httplib::to_string(response.error());
        return false;
    }
    if (response->status != 200) {
        error = "The key set could not be fetched: HTTP " + std::to_string(response->status);
        return false;
    }
    // Parsing without exceptions gives a discarded value for bad JSON, which is not an object and
    // so is refused by the next test.
    auto parsed = nlohmann::json::parse(response->body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("keys") || !parsed["keys"].is_array()) {
        error = "The key set is not a JSON Web Key Set.";
        return false;
    }
    keySet_ = std::move(parsed);
    fetchedAt_ = Clock::now();
    return true;
}

// Returns a copy, so the token is checked after the lock is released. The lock is held during the
// fetch: other callers wait and then find the new set instead of fetching it again.
std::optional<nlohmann::json> ServerIdentity::KeySet(bool again, std::string& error) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    const bool stale = !fetchedAt_ || now - *fetchedAt_ > kKeySetLifetime;
    const bool mayRefetch = !fetchedAt_ || now - *fetchedAt_ > kRefetchInterval;
    if (stale || (again && mayRefetch)) {
        if (!Fetch(error)) {
            log_.Warning(error);
            // A failed refresh is logged, and an older set still serves. Only when none was ever
            // fetched is there nothing to return.
            if (!fetchedAt_) return std::nullopt;
        }
    } else if (again) {
        return std::nullopt;  // fetched a moment ago: nothing newer to try
    }
    return keySet_;
}

std::optional<platform::VerifiedIdentity> ServerIdentity::Check(const std::string& idToken,
                                                                const platform::GoogleIdentityConfig& config,
                                                                const std::string& provider,
                                                                std::string& error) {
    // The first pass uses the cached set. A token signed with a key published since then fails it,
    // so the second pass asks for a newer set. The refetch interval keeps a run of bad tokens from
    // causing a fetch each time.
    for (bool again : {false, true}) {
        std::string fetchError;
        auto keys = KeySet(again, fetchError);
        if (!keys) {
            if (!again) {
                error = fetchError;
                return std::nullopt;
            }
            // No newer set can be had, so error keeps the reason from the first pass.
            break;
        }
        const auto check =
            platform::CheckGoogleIdToken(idToken, *keys, config, static_cast<int64_t>(std::time(nullptr)));
        if (check.ok) return platform::VerifiedIdentity{provider, check.subject};
        error = check.error;
    }
    return std::nullopt;
}

std::optional<platform::VerifiedIdentity> ServerIdentity::VerifyGoogleIdToken(const std::string& idToken,
                                                                              std::string& error) {
    if (idToken.empty()) {
        error = "No ID token was given.";
        return std::nullopt;
    }
    return Check(idToken, config_, "google", error);
}

std::optional<platform::VerifiedIdentity> ServerIdentity::VerifyPlayGamesAuthCode(const std::string& authCode,
                                                                                  std::string& error) {
    std::string origin, path;
    if (authCode.empty()) {
        error = "No auth code was given.";
        return std::nullopt;
    }
    // Checked before any request is made, so an incomplete configuration is reported as such and
    // not as a refused code.
    if (config_.playGamesServerClientId.empty() || config_.playGamesServerClientSecret.empty() ||
        !SplitUrl(config_.tokenEndpoint, origin, path)) {
        error = "Play Games sign-in is not configured.";
        return std::nullopt;
    }
    auto client = ClientFor(origin);
    httplib::Params form{{"code", authCode},
                         {"client_id", config_.playGamesServerClientId},
                         {"client_secret", config_.playGamesServerClientSecret},
                         {"redirect_uri", config_.playGamesRedirectUri},
                         {"grant_type", "authorization_code"}};
    auto response = client.Post(path, form);
    // No response and a refusal by the server end alike, but the message tells them apart: a
    // connection error or the HTTP status.
    if (!response || response->status != 200) {
        error = "The auth code was not accepted: " + (response ? "HTTP " + std::to_string(response->status)
                                                               : httplib::to_string(response.error()));
        return std::nullopt;
    }
    const std::string idToken =
        platform::IdToken::TextField(nlohmann::json::parse(response->body, nullptr, false), "id_token");
    if (idToken.empty()) {
        error = "The code exchange gave no ID token.";
        return std::nullopt;
    }
    // The token of a server-side exchange is issued to the server client.
    platform::GoogleIdentityConfig config = config_;
    // Only the copy is changed, so VerifyGoogleIdToken goes on checking against the clientId in
    // config_.
    config.clientId = config.playGamesServerClientId;
    return Check(idToken, config, "playgames", error);
}
