/*
 * Turns a Google ID token or a Play Games auth code into a verified identity, answered through a
 * callback. A code is first exchanged over HTTP for an ID token; both ways then meet in Check,
 * which gets the key set from WithKeySet and lets CheckGoogleIdToken judge the token. The key set
 * is cached for all checks, and callers that need a fetch queue in waiting_ and share one request.
 * An answer can come before the call returns, or later from the HTTP callback; it is dropped if
 * the verifier is gone by then.
 */
#include "platform/online/GoogleIdentityVerifier.h"

#include <ctime>

#include "platform/http/Http.h"
#include "platform/online/IdToken.h"

namespace platform {

namespace {

// Whether the key set holds the key the token names; a token that names none has nothing to fetch.
bool KnowsKeyOf(const nlohmann::json& keySet, const std::string& idToken) {
    auto parts = IdToken::Split(idToken);
    const std::string kid = parts ? IdToken::TextField(parts->header, "kid") : std::string();
    // A token that cannot be split ends here too, so malformed input never causes a refetch.
    if (kid.empty()) return true;
    auto keys = keySet.is_object() ? keySet.find("keys") : keySet.end();
    if (!keySet.is_object() || keys == keySet.end() || !keys->is_array()) return false;
    for (const auto& key : *keys) {
        if (IdToken::TextField(key, "kid") == kid) return true;
    }
    return false;
}
}  // namespace

GoogleIdentityVerifier::GoogleIdentityVerifier(Http& http, GoogleIdentityConfig config)
    : http_(http), config_(std::move(config)) {}

int64_t GoogleIdentityVerifier::Now() const {
    // Key set age and token expiry both go by this clock, so a clock_ that is set moves them
    // together.
    return clock_ ? clock_() : static_cast<int64_t>(std::time(nullptr));
}

void GoogleIdentityVerifier::WithKeySet(bool refresh,
                                        std::function<void(const nlohmann::json*, std::string)> use) {
    // A fetch time of 0 means that no set was ever fetched.
    const bool fresh = keySetFetchedAt_ != 0 && Now() - keySetFetchedAt_ < kKeySetLifetimeSeconds;
    if (fresh && !refresh) {
        use(&keySet_, {});
        return;
    }
    if (config_.jwksUri.empty()) {
        use(nullptr, "No key set address is configured.");
        return;
    }
    // Queued before the test of fetching_, so that a caller who finds a fetch under way is
    // answered by it, even one asking for a refresh.
    waiting_.push_back(std::move(use));
    if (fetching_) return;
    fetching_ = true;
    HttpRequest request;
    request.url = config_.jwksUri;
    request.timeoutSeconds = 20.0;
    // A weak reference, so that a pending request does not keep the verifier alive. The verifier
    // must be owned by a shared_ptr: without one, lock() gives null and no answer is ever passed
    // on.
    std::weak_ptr<GoogleIdentityVerifier> alive = weak_from_this();
    http_.Send(std::move(request), [alive](const HttpResponse& response) {
        auto self = alive.lock();
        if (!self) return;
        self->fetching_ = false;
        std::string error;
        if (response.result != HttpResult::Success) {
            error = "The key set could not be fetched: " + response.error;
        } else {
            auto parsed = nlohmann::json::parse(response.body, nullptr, false);
            if (!parsed.is_object() || !parsed.contains("keys") || !parsed.at("keys").is_array()) {
                error = "The key set is not a JSON Web Key Set.";
            } else {
                self->keySet_ = std::move(parsed);
                // Set only with a good key set. After a failed fetch the old set and its time
                // stay, though the callers waiting on that fetch get the error.
                self->keySetFetchedAt_ = self->Now();
            }
        }
        // The list is moved out before the calls because a callback may call WithKeySet again,
        // which appends to waiting_ and, with fetching_ already false, can start a new fetch.
        auto waiting = std::move(self->waiting_);
        self->waiting_.clear();
        for (auto& use : waiting) use(error.empty() ? &self->keySet_ : nullptr, error);
    });
}

void GoogleIdentityVerifier::Check(const std::string& idToken, const GoogleIdentityConfig& config,
                                   const std::string& provider, Answer answer) {
    // Only ever called while this verifier lives: WithKeySet drops its answers once it is gone.
    auto decide = [this, idToken, config, provider, answer](const nlohmann::json* keySet, std::string error) {
        if (!keySet) {
            answer(std::nullopt, error);
            return;
        }
        IdTokenCheck check = CheckGoogleIdToken(idToken, *keySet, config, Now());
        if (!check.ok) {
            answer(std::nullopt, check.error);
            return;
        }
        answer(VerifiedIdentity{provider, check.subject}, {});
    };
    std::weak_ptr<GoogleIdentityVerifier> alive = weak_from_this();
    WithKeySet(false, [alive, idToken, decide](const nlohmann::json* keySet, std::string error) {
        auto self = alive.lock();
        // The provider rotates its keys: a key we do not know yet sends us for the current set once,
        // unless the set we hold is less than a minute old.
        if (self && keySet && !KnowsKeyOf(*keySet, idToken) &&
            self->Now() - self->keySetFetchedAt_ >= kUnknownKeyRefetchSeconds) {
            // Passes decide itself, not this lambda, so a key still unknown after the refetch goes
            // to the token check and cannot cause an endless round of fetches.
            self->WithKeySet(true, decide);
            return;
        }
        decide(keySet, std::move(error));
    });
}

void GoogleIdentityVerifier::VerifyGoogleIdToken(const std::string& idToken, Answer answer) {
    Check(idToken, config_, "google", std::move(answer));
}

void GoogleIdentityVerifier::VerifyPlayGamesAuthCode(const std::string& authCode, Answer answer) {
    if (config_.playGamesServerClientId.empty() || config_.playGamesServerClientSecret.empty() ||
        config_.tokenEndpoint.empty()) {
        answer(std::nullopt, "Play Games sign-in is not configured.");
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = config_.tokenEndpoint;
    request.form = {{"code", authCode},
                    {"client_id", config_.playGamesServerClientId},
                    {"client_secret", config_.playGamesServerClientSecret},
                    {"redirect_uri", config_.playGamesRedirectUri},
                    {"grant_type", "authorization_code"}};
    request.timeoutSeconds = 20.0;
    std::weak_ptr<GoogleIdentityVerifier> alive = weak_from_this();
    http_.Send(std::move(request), [alive, answer](const HttpResponse& response) {
        auto self = alive.lock();
        if (!self) return;
        if (response.result != HttpResult::Success) {
            answer(std::nullopt, "The auth code was not accepted: " + response.error);
            return;
        }
        auto body = nlohmann::json::parse(response.body, nullptr, false);
        const std::string idToken = IdToken::TextField(body, "id_token");
        if (idToken.empty()) {
            answer(std::nullopt, "The code exchange gave no ID token.");
            return;
        }
        // The token of a server-side exchange is issued to the server client.
        GoogleIdentityConfig config = self->config_;
        // Changed on a copy, so that config_ keeps the client id against which VerifyGoogleIdToken
        // checks its tokens.
        config.clientId = config.playGamesServerClientId;
        self->Check(idToken, config, "playgames", answer);
    });
}

}  // namespace platform
