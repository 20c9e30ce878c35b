/*
 * Runs an HTTP server on its own thread inside the test process, so code under test talks to it
 * over a real local socket. The constructor returns only once the server is listening. Each
 * handled request is first recorded and then answered, either from a script the test filled
 * earlier or, for the key set, from the live key. Test threads and server threads meet in the
 * scripts, the records and the minted tokens, which one mutex guards. Tokens and the published key
 * set come from the same RSA key, so a client can verify the first with the second.
 */
#pragma once

#include <httplib.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/online/GoogleIdentity.h"
#include "platform/online/IdToken.h"

namespace test_support {

// A stand-in for Google's OAuth 2.0 and OpenID Connect endpoints on 127.0.0.1: a key set of its own
// RSA key, the token, revocation and user-info endpoints with scripted answers, and a record of what
// reached it. It mints ID tokens signed with its key.
class FakeGoogle {
public:
    struct Received {
        std::string method;
        std::string path;
        // One value per name: when an address repeats a name, the later value replaces the earlier
        // one. The form below is a list instead, so repeated body fields stay visible.
        std::map<std::string, std::string> query;
        std::vector<std::pair<std::string, std::string>> form;  // body fields in order
        // Empty when the request had no such header.
        std::string authorization;
    };
    struct Answer {
        int status = 200;
        std::string body;
    };

    // With characters that would break an address written unescaped.
    std::string clientId = "test-client&state=forged.example";
    std::string issuer = "https://accounts.example";
    // Read anew for each token and each key set. Changing it after minting leaves the earlier
    // tokens naming a key that the set no longer lists.
    std::string kid = "key-1";

    // The handlers capture `this` and are registered before the thread starts, so no request can
    // arrive while a route is still missing.
    FakeGoogle() : key_(EVP_RSA_gen(2048)) {
        if (!key_) throw std::runtime_error("RSA key generation failed");
        server_.Get("/oauth2/v3/certs", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            // Taken only after Record has returned, because Record locks the same mutex and a
            // std::mutex cannot be locked twice by one thread.
            std::lock_guard lock(mutex_);
            res.status = certsStatus_;
            res.set_content(certsStatus_ == 200 ? KeySetLocked().dump() : "certs down", "application/json");
        });
        // The script is passed by reference, so answers added later by the test are seen by the
        // next request.
        server_.Post("/token", [this](const httplib::Request& req, httplib::Response& res) {
            Serve(req, res, tokenAnswers_);
        });
        server_.Post("/revoke", [this](const httplib::Request& req, httplib::Response& res) {
            Serve(req, res, revokeAnswers_);
        });
        server_.Get("/v1/userinfo", [this](const httplib::Request& req, httplib::Response& res) {
            Serve(req, res, userInfoAnswers_);
        });
        // One request per connection, so stopping never waits for an idle keep-alive connection.
        server_.set_keep_alive_max_count(1);
        // Binding happens here and not on the thread, so the port the system chose is known before
        // anyone can ask for BaseUrl.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop that comes before the server listens would be missed, and the join would wait forever.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters: stopping makes the listening call return, the join waits for it, and only
    // then is the key freed, since the key set handler reads it.
    ~FakeGoogle() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
        EVP_PKEY_free(key_);
    }
    // The handlers and the thread hold this object's address, so it must stay where it was built.
    FakeGoogle(const FakeGoogle&) = delete;
    FakeGoogle& operator=(const FakeGoogle&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The sign-in settings of the game pointing at this server.
    nlohmann::json Settings() const {
        // The client id goes in unescaped, leaving the escaping to the code that builds an address
        // from it. The authorization path has no handler here, so a request to it gets a 404 and
        // is not recorded.
        return {{"type", "GoogleAuthSettings"},
                {"ClientIdMobile", clientId},
                {"CustomUriSchemeMobile", "com.example.game"},
                {"AuthorizationEndpoint", BaseUrl() + "/o/oauth2/v2/auth"},
                {"TokenEndpoint", BaseUrl() + "/token"},
                {"RevocationEndpoint", BaseUrl() + "/revoke"},
                {"UserInfoEndpoint", BaseUrl() + "/v1/userinfo"},
                {"JwksUri", BaseUrl() + "/oauth2/v3/certs"},
                {"Issuer", issuer}};
    }
    platform::GoogleIdentityConfig Config() const {
        return platform::GoogleIdentityConfig::FromSettings(Settings());
    }

    // An ID token signed with this server's key: the usual claims, expiring `expiresIn` seconds from
    // now, with `overrides` replacing or adding claims.
    std::string MakeIdToken(const std::string& subject, int64_t expiresIn = 3600,
                            const nlohmann::json& overrides = nlohmann::json::object(),
                            const nlohmann::json& headerOverrides = nlohmann::json::object()) const {
        // The lifetime is added to the current time and may be negative: with now at 1000 and
        // `expiresIn` at -60, `exp` is 940 and the token has already expired.
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        nlohmann::json header = {{"alg", "RS256"}, {"kid", kid}, {"typ", "JWT"}};
        // Overrides replace whole top-level members. They change only what the header says: the
        // signature is still made by Sign, whatever `alg` or `kid` is given.
        header.update(headerOverrides);
        nlohmann::json claims = {{"iss", issuer},          {"aud", clientId},
                                 {"sub", subject},         {"iat", now},
                                 {"exp", now + expiresIn}, {"email", subject + "@example.com"}};
        claims.update(overrides);
        // The signature covers this exact text, both encoded parts and the dot, so the token must
        // reuse the string and not serialise the JSON again.
        const std::string signedData = platform::IdToken::Base64UrlEncode(header.dump()) + "." +
                                       platform::IdToken::Base64UrlEncode(claims.dump());
        std::string token = signedData + "." + platform::IdToken::Base64UrlEncode(Sign(signedData));
        std::lock_guard lock(mutex_);
        minted_.push_back(token);
        return token;
    }
    // Every ID token minted so far: secrets that no log line may hold.
    std::vector<std::string> MintedTokens() const {
        std::lock_guard lock(mutex_);
        return minted_;
    }

    // Scripted answers, used in order; the last one keeps answering until another is scripted.
    void AnswerToken(int status, std::string body) { Push(tokenAnswers_, status, std::move(body)); }
    void AnswerUserInfo(int status, std::string body) { Push(userInfoAnswers_, status, std::move(body)); }
    void AnswerRevoke(int status, std::string body) { Push(revokeAnswers_, status, std::move(body)); }
    // Not a queue like the scripted answers: the status holds until it is set again, and any value
    // but 200 also replaces the key set with a plain text body.
    void SetCertsStatus(int status) {
        std::lock_guard lock(mutex_);
        certsStatus_ = status;
    }

    // Returns copies in the order they were recorded, so the caller can read them without the
    // lock. The path must match exactly and carries no query, as in "/token".
    std::vector<Received> RequestsTo(const std::string& path) const {
        std::lock_guard lock(mutex_);
        std::vector<Received> found;
        for (const auto& r : received_) {
            if (r.path == path) found.push_back(r);
        }
        return found;
    }

    nlohmann::json KeySet() const {
        std::lock_guard lock(mutex_);
        return KeySetLocked();
    }

private:
    std::string Sign(const std::string& data) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t size = 0;
        // Without further settings OpenSSL signs with PKCS#1 v1.5 padding for an RSA key, which is
        // what RS256 calls for.
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key_);
        // A null buffer only asks for the largest signature size, 256 bytes for a 2048-bit key.
        // The second call writes the signature and sets the real size.
        EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        std::string signature(size, '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(ctx);
        signature.resize(size);
        return signature;
    }
    // Gives the number as big-endian bytes without leading zeros, the form a JSON Web Key encodes.
    // The exponent 65537 becomes the three bytes 01 00 01, "AQAB" once encoded.
    static std::string BignumBytes(EVP_PKEY* key, const char* name) {
        // It must start as null: OpenSSL then allocates the number, and this method has to free
        // it.
        BIGNUM* bn = nullptr;
        EVP_PKEY_get_bn_param(key, name, &bn);
        std::string bytes(BN_num_bytes(bn), '\0');
        BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_free(bn);
        return bytes;
    }
    // Takes no lock itself, so that the key set handler and KeySet can call it while holding the
    // mutex. The extra braces make `keys` an array with one object.
    nlohmann::json KeySetLocked() const {
        return {{"keys",
                 {{{"kty", "RSA"},
                   {"alg", "RS256"},
                   {"use", "sig"},
                   {"kid", kid},
                   {"n", platform::IdToken::Base64UrlEncode(BignumBytes(key_, OSSL_PKEY_PARAM_RSA_N))},
                   {"e", platform::IdToken::Base64UrlEncode(BignumBytes(key_, OSSL_PKEY_PARAM_RSA_E))}}}}};
    }
    // Must be called without the mutex held. All parsing works on a local value, and the lock
    // covers only the final append.
    void Record(const httplib::Request& req) {
        Received r;
        r.method = req.method;
        r.path = req.path;
        // From the address only: the server's own parameters also hold a form body's fields.
        if (const size_t mark = req.target.find('?'); mark != std::string::npos) {
            httplib::Params query;
            httplib::detail::parse_query_text(req.target.substr(mark + 1), query);
            for (const auto& [k, v] : query) r.query[k] = v;
        }
        r.authorization = req.get_header_value("Authorization");
        if (!req.body.empty()) {
            httplib::Params fields;
            size_t start = 0;
            // Splits the raw body by hand to keep order and repeats: "a=1&b=x+y" gives (a, 1) and
            // (b, x y). Pieces without "=" are dropped, including the empty one after a trailing
            // "&".
            while (start <= req.body.size()) {
                size_t end = req.body.find('&', start);
                if (end == std::string::npos) end = req.body.size();
                const std::string pair = req.body.substr(start, end - start);
                // Only the first "=" separates, so a value may contain more of them. Decoding
                // comes after the split, so an escaped "&" or "=" stays part of its field.
                const size_t eq = pair.find('=');
                if (eq != std::string::npos) {
                    r.form.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                                        httplib::detail::decode_url(pair.substr(eq + 1), true));
                }
                start = end + 1;
            }
        }
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(r));
    }
    // Answers in order; the last one given keeps answering until another is scripted.
    struct Script {
        std::deque<Answer> answers;
        // Tells whether the front answer has been given at least once. Without it, an answer
        // scripted ahead of another could be dropped before any request saw it.
        bool frontUsed = false;
    };
    void Push(Script& script, int status, std::string body) {
        std::lock_guard lock(mutex_);
        script.answers.push_back({status, std::move(body)});
    }
    void Serve(const httplib::Request& req, httplib::Response& res, Script& script) {
        Record(req);
        std::lock_guard lock(mutex_);
        Answer answer{404, "no answer scripted"};
        // A used answer goes only when another waits behind it. With A and B scripted, three
        // requests get A, B, B; after C is added, the next gets C.
        if (script.frontUsed && script.answers.size() > 1) script.answers.pop_front();
        if (!script.answers.empty()) {
            answer = script.answers.front();
            script.frontUsed = true;
        }
        res.status = answer.status;
        res.set_content(answer.body, "application/json");
    }

    EVP_PKEY* key_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Guards the certs status, the scripts, the received requests and the minted tokens. It is
    // mutable so that const readers can lock it.
    mutable std::mutex mutex_;
    int certsStatus_ = 200;
    Script tokenAnswers_, userInfoAnswers_, revokeAnswers_;
    std::vector<Received> received_;
    mutable std::vector<std::string> minted_;
};

}  // namespace test_support
