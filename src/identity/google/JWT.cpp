/*
 * Splits a compact token at its dots and decides whether it can be accepted. The header and claims
 * are checked locally first, so a token refused there costs no request. Only then is the
 * provider's key set fetched, and the signature is verified in the handler of that answer. That
 * handler works on copies, as the JWT may be gone when it runs.
 */
#include "identity/google/JWT.h"

#include <ctime>
#include <nlohmann/json.hpp>
#include <vector>

#include "identity/google/Base64UrlEncoder.h"
#include "identity/google/GoogleAuth.h"
#include "platform/core/World.h"
#include "platform/http/Http.h"
#include "platform/online/IdToken.h"

using platform::IdToken::TextField;

// Skips one dot per index and cuts at the next one. In "a.b.c", Part(1) moves start to 2, finds
// the next dot at 3 and returns "b". With too few dots the part is empty.
std::string JWT::Part(size_t index) const {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = Encoded.find('.', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    const size_t end = Encoded.find('.', start);
    return Encoded.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string JWT::Header() const { return Base64UrlEncoder::Decode(Part(0)); }
std::string JWT::Payload() const { return Base64UrlEncoder::Decode(Part(1)); }
// The signature covers the encoded text, so the parts are joined as received; decoding and
// encoding them again could change bytes and make verification fail.
std::string JWT::SignedData() const { return Part(0) + "." + Part(1); }
std::string JWT::Signature() const { return Part(2); }

namespace {
// Header and Payload throw on bad base64url, which becomes null JSON here, while malformed JSON
// becomes a discarded value. This keeps ValidateSignature's promise not to throw on such tokens.
nlohmann::json ParseOrNull(const JWT& token, bool header) {
    try {
        return nlohmann::json::parse(header ? token.Header() : token.Payload(), nullptr, false);
    } catch (const std::exception&) {
        return nlohmann::json();
    }
}
}  // namespace

void JWT::ValidateSignature(ValidationCallback callback) const {
    const nlohmann::json header = ParseOrNull(*this, true);
    if (TextField(header, "typ") != "JWT") return callback(false, "Unexpected header (typ).");
    // The algorithm is fixed here and not taken from the token, because the check below is done
    // with RS256 whatever the header says.
    if (TextField(header, "alg") != "RS256") return callback(false, "Unexpected header (alg).");

    const GoogleAuthSettings& settings = GoogleAuth::Settings();
    const nlohmann::json payload = ParseOrNull(*this, false);
    // An empty setting refuses every token, so an empty claim can never match an unconfigured
    // issuer. The audience check below works the same way.
    if (settings.Issuer.empty() || TextField(payload, "iss") != settings.Issuer) {
        return callback(false, "Unexpected payload (iss).");
    }
    if (settings.ClientIdMobile.empty() || TextField(payload, "aud") != settings.ClientIdMobile) {
        return callback(false, "Unexpected payload (aud).");
    }
    // Whole seconds in 64 bits: a token expiring after 2038 is not expired.
    const auto exp = payload.is_object() ? platform::IdToken::SecondsClaim(payload, "exp") : std::nullopt;
    // No leeway is given: a token with "exp" 1000 still passes at second 1000 and is refused at
    // 1001.
    if (!exp || *exp < static_cast<int64_t>(std::time(nullptr))) return callback(false, "JWT expired.");

    platform::World* world = platform::World::Current();
    if (!world) return callback(false, "The key set can only be requested inside a running World.");
    platform::HttpRequest request;
    request.url = settings.JwksUri;
    // Copied into locals for the lambda to capture by value; capturing this would tie the answer
    // to the token object's lifetime.
    const std::string kid = TextField(header, "kid");
    const std::string signedData = SignedData();
    const std::string signature = Signature();
    world->GetService<platform::Http>().Send(
        std::move(request), [callback, kid, signedData, signature](const platform::HttpResponse& response) {
            if (response.result != platform::HttpResult::Success) {
                callback(false, response.error + ": " + response.body);
                return;
            }
            const auto keySet = nlohmann::json::parse(response.body, nullptr, false);
            // Points into keySet, so it is valid only inside this handler. If a kid occurs twice,
            // the first entry is used.
            const nlohmann::json* key = nullptr;
            if (keySet.is_object() && keySet.contains("keys") && keySet.at("keys").is_array()) {
                for (const auto& entry : keySet.at("keys")) {
                    if (TextField(entry, "kid") == kid && !key) key = &entry;
                }
            }
            if (!key) {
                callback(false, "Public key not found (kid=" + kid + ").");
                return;
            }
            auto decoded = platform::IdToken::Base64UrlDecode(signature);
            // The test of decoded must come first: a signature that is not base64url has no value
            // to dereference, and it ends in the same "Invalid JWT signature." answer.
            const bool valid =
                decoded && platform::IdToken::VerifyRs256(signedData, *decoded, TextField(*key, "n"),
                                                          TextField(*key, "e"));
            if (valid) {
                callback(true, std::nullopt);
            } else {
                callback(false, "Invalid JWT signature.");
            }
        });
}
