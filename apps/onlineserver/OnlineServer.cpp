/*
 * Serves player accounts and their saved values as JSON over HTTP or HTTPS. Start opens the store,
 * builds the HTTP server and binds the port; it must succeed before Run, which blocks in the
 * listening loop until Stop. An account request passes through Route into Serve, which checks the
 * session or sign-in allowance, the body, the limits and any identity before AccountService does
 * the work. Worker threads run these handlers side by side and share the store pool, the rate
 * limiters, the player locks and the time of the next sweep.
 */
#include "OnlineServer.h"

#include <httplib.h>

#include <ctime>
#include <fstream>
#include <functional>

#include "PostgresStore.h"
#include "RequestBody.h"
#include "ServerLog.h"
#include "platform/online/DeviceSecrets.h"
#include "platform/online/OnlineWire.h"
#include "platform/online/store/SqliteStore.h"

using platform::BackendReply;
using platform::BackendRequest;
using platform::OnlineError;
using platform::StoredSession;
using Kind = BackendRequest::Kind;
namespace wire = platform::online_wire;

namespace {

constexpr int64_t kSweepSeconds = 600;
constexpr size_t kSessionTokenBytes = 32;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

bool IsSignIn(Kind kind) {
    return kind == Kind::SignInAnonymously || kind == Kind::SignInWithGoogle ||
           kind == Kind::SignInWithPlayGames;
}

// "Bearer abc" gives "abc". A missing header or another scheme gives an empty string, which
// SessionOf treats as having no session.
std::string BearerToken(const httplib::Request& http) {
    const std::string header = http.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    return header.rfind(scheme, 0) == 0 ? header.substr(scheme.size()) : std::string();
}

platform::GoogleIdentityConfig ReadGoogleSettings(const std::string& file, ServerLog& log) {
    std::ifstream in(file);
    // With exceptions turned off, malformed JSON gives a discarded value, and a file that cannot
    // be opened gives null. Neither is an object, so the one test below catches both, and the
    // server still starts with default identity settings.
    auto json = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (!json.is_object()) {
        log.Warning("The sign-in settings could not be read from " + file +
                    "; Google sign-in will be refused.");
        return {};
    }
    return platform::GoogleIdentityConfig::FromSettings(json);
}

}  // namespace

// Anything without one of these two prefixes is taken as the path of a SQLite file.
bool ServerSettings::UsesPostgres() const {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

// The limiters read settings_, not the parameter, which has been moved from by then; this relies
// on settings_ being declared before them. `log` is kept by reference and must outlive the server.
OnlineServer::OnlineServer(ServerSettings settings, ServerLog& log)
    : settings_(std::move(settings)),
      log_(log),
      playerLimit_(settings_.requestsPerSecond, settings_.burst),
      addressLimit_(settings_.requestsPerSecond, settings_.burst) {}

// Defined here because the header only forward-declares httplib::Server, and unique_ptr needs the
// complete type to destroy it.
OnlineServer::~OnlineServer() = default;

// Meaningful once Start has set port_. Looking at the certificate alone is enough, since Start
// refuses a certificate without a key and a key without a certificate.
std::string OnlineServer::Origin() const {
    const bool https = !settings_.certificateFile.empty();
    return std::string(https ? "https://" : "http://") + settings_.address + ":" + std::to_string(port_);
}

bool OnlineServer::Start(std::string& error) {
    StorePool::Factory factory;
    const std::string database = settings_.database;
    try {
        if (settings_.UsesPostgres()) {
            // One connection migrates the schema before the pool exists, so workers do not race to
            // do it. The factory captures `database` by copy because it outlives this function.
            auto first = std::make_unique<PostgresStore>(database);
            first->Migrate();
            factory = [database] { return std::make_unique<PostgresStore>(database); };
        } else {
            platform::SqliteStore::Open(database, {});  // creates and migrates the file before any worker
            factory = [database] { return platform::SqliteStore::Open(database, {}); };
        }
    } catch (const platform::StoreError& e) {
        error = std::string("The database could not be opened: ") + e.what();
        return false;
    }
    stores_ = std::make_unique<StorePool>(std::move(factory), static_cast<size_t>(settings_.threads));
    identity_ =
        std::make_unique<ServerIdentity>(ReadGoogleSettings(settings_.googleSettingsFile, log_), log_);

    // Either file alone counts as asking for HTTPS, so a half-finished setting stops the start
    // instead of falling back to plain HTTP.
    const bool https = !settings_.certificateFile.empty() || !settings_.keyFile.empty();
    if (https) {
        if (settings_.certificateFile.empty() || settings_.keyFile.empty()) {
            error = "HTTPS needs both a certificate and a key.";
            return false;
        }
        http_ = std::make_unique<httplib::SSLServer>(settings_.certificateFile.c_str(),
                                                     settings_.keyFile.c_str());
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    // A plain Server is valid as built; this catches an SSLServer that could not use its
    // certificate or key.
    if (!http_->is_valid()) {
        error = "The certificate or the key could not be loaded.";
        return false;
    }
    const int threads = settings_.threads;
    // httplib calls this when listening begins, after Start has returned, hence the capture by
    // value. It takes ownership of the pool it gets.
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(settings_.maxBodyBytes);
    http_->set_read_timeout(10);
    http_->set_write_timeout(10);
    // A worker serves one connection at a time, idle keep-alive time included: idle connections are
    // let go soon, so that the workers serve those with requests.
    http_->set_keep_alive_timeout(2);
    http_->set_keep_alive_max_count(1000);
    http_->set_tcp_nodelay(true);
    // Refusals of httplib itself (a body over the limit, an unknown address) get our JSON body too.
    const httplib::Server::HandlerWithResponse refusal = [this](const httplib::Request& request,
                                                                httplib::Response& response) {
        // httplib also calls this for error replies made by the handlers below. Those already have
        // a body, so they go out unchanged.
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        OnlineError error = OnlineError::InvalidRequest;
        std::string message = "The request was refused (HTTP " + std::to_string(response.status) + ").";
        if (response.status == 413) {
            message = "The body is larger than " + std::to_string(settings_.maxBodyBytes) + " bytes.";
        } else if (response.status == 404) {
            message = "There is no operation at " + request.path + ".";
        } else if (response.status >= 500) {
            error = OnlineError::Unavailable;
        }
        log_.Refusal(message);
        response.set_content(wire::ErrorBody(error, message).dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    };
    http_->set_error_handler(refusal);
    // Serve and SignOut catch StoreError themselves; other exceptions end here. The log and the
    // client get a general message, without the exception's text.
    http_->set_exception_handler(
        [this](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            log_.Error("A request failed inside the server.");
            response.status = 500;
            response.set_content(wire::ErrorBody(OnlineError::Unavailable, "The server failed.").dump(),
                                 "application/json");
        });

    Route(wire::kSignInAnonymous, Kind::SignInAnonymously);
    Route(wire::kSignInGoogle, Kind::SignInWithGoogle);
    Route(wire::kSignInPlayGames, Kind::SignInWithPlayGames);
    Route(wire::kLinkGoogle, Kind::LinkWithGoogle);
    Route(wire::kLinkPlayGames, Kind::LinkWithPlayGames);
    Route(wire::kLoad, Kind::Load);
    Route(wire::kSave, Kind::Save);
    Route(wire::kListKeys, Kind::ListKeys);
    // Sign-out has a route of its own, as it needs only the bearer token: it reads no body and has
    // no Kind.
    http_->Post(wire::kSignOut, [this](const httplib::Request& request, httplib::Response& response) {
        Answer answer = SignOut(request);
        response.status = answer.status;
        response.set_content(answer.body.dump(), "application/json");
    });
    http_->Get(wire::kHealth, [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"status":"ok"})", "application/json");
    });

    if (settings_.port == 0) {
        // The system picks the port, so the number is known only from the return value. A failed
        // bind leaves port_ at 0 or below in both branches, which the next check relies on.
        port_ = http_->bind_to_any_port(settings_.address);
    } else if (http_->bind_to_port(settings_.address, settings_.port)) {
        port_ = settings_.port;
    }
    if (port_ <= 0) {
        error = "Could not listen on " + settings_.address + ":" + std::to_string(settings_.port) + ".";
        return false;
    }
    log_.Info("Online server listening on " + Origin() + ", storage " +
              (settings_.UsesPostgres() ? std::string("PostgreSQL") : "SQLite " + settings_.database) + ".");
    return true;
}

// http_ is null until Start has built it, so Run needs a successful Start; Stop tests for null and
// may be called earlier.
void OnlineServer::Run() { http_->listen_after_bind(); }

void OnlineServer::Stop() {
    if (http_) http_->stop();
}

void OnlineServer::Route(const char* path, Kind kind) {
    http_->Post(path, [this, kind](const httplib::Request& request, httplib::Response& response) {
        Answer answer = Serve(kind, request);
        response.status = answer.status;
        // Invalid UTF-8 in a string would make a plain dump() throw; `replace` puts the
        // replacement character there instead. An indent of -1 keeps the JSON on one line.
        response.set_content(answer.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                             "application/json");
    });
}

// The message goes both to the log and to the caller, so it must hold nothing the caller may not
// see. The status follows from the error, and 500 or above is logged as the server's own failure.
OnlineServer::Answer OnlineServer::Refused(OnlineError error, const std::string& message,
                                           const httplib::Request& http) {
    if (wire::StatusFor(error) >= 500) {
        log_.Error(http.path + ": " + message);
    } else {
        log_.Refusal(http.path + ": " + message);
    }
    return Answer{wire::StatusFor(error), wire::ErrorBody(error, message)};
}

// Sets 429 directly, because Refused would take the status from the error code.
OnlineServer::Answer OnlineServer::TooMany(const std::string& message, const httplib::Request& http) {
    log_.Refusal(http.path + ": " + message);
    return Answer{429, wire::ErrorBody(OnlineError::Unavailable, message)};
}

// The same id gives the same mutex each time. Two players may share one of the 64, which costs
// them some waiting but mixes no data. Serve holds one at a time, so the stripes cannot deadlock
// among themselves.
std::mutex& OnlineServer::LockOf(const std::string& playerId) {
    return playerLocks_[std::hash<std::string>{}(playerId) % playerLocks_.size()];
}

std::optional<StoredSession> OnlineServer::SessionOf(const httplib::Request& http, std::string& tokenHash) {
    const std::string token = BearerToken(http);
    if (token.empty()) return std::nullopt;
    // The store is searched by the token's hash, the form in which SignedIn saved it. SignOut uses
    // the hash handed back here to delete the session.
    tokenHash = platform::DeviceSecrets::Sha256Hex(token);
    auto store = stores_->Acquire();
    auto session = store->FindSession(tokenHash);
    const int64_t now = Now();
    if (!session || session->expiresAt < now) return std::nullopt;
    // Renewing only in the second half spares the store a write on the other requests. With 86400
    // seconds, a session with 50000 left is untouched, while one with 40000 left gets the full
    // 86400 again.
    if (session->expiresAt - now < settings_.sessionSeconds / 2) {
        session->expiresAt = now + settings_.sessionSeconds;
        store->ExtendSession(tokenHash, session->expiresAt);
    }
    return session;
}

std::optional<platform::VerifiedIdentity> OnlineServer::Verify(const BackendRequest& request,
                                                               std::string& error) {
    switch (request.kind) {
        case Kind::SignInWithGoogle:
        case Kind::LinkWithGoogle:
            return identity_->VerifyGoogleIdToken(request.idToken, error);
        case Kind::SignInWithPlayGames:
        case Kind::LinkWithPlayGames:
            return identity_->VerifyPlayGamesAuthCode(request.authCode, error);
        // Other kinds carry no credential to check. Serve calls Verify only when NeedsIdentity
        // says the kind has one.
        default:
            return std::nullopt;
    }
}

OnlineServer::Answer OnlineServer::Serve(Kind kind, const httplib::Request& http) {
    try {
        BackendRequest request;
        request.kind = kind;
        std::string tokenHash;
        if (!IsSignIn(kind)) {
            auto session = SessionOf(http, tokenHash);
            if (!session) {
                // Without a session there is no player to charge, so the request counts against
                // its address, in the same allowance as sign-ins.
                if (!addressLimit_.Allow(http.remote_addr))
                    return TooMany("Too many requests from this address.", http);
                return Refused(OnlineError::SessionExpired,
                               "The session is unknown or has expired; sign in again.", http);
            }
            // The player and the environment come from the stored session, so the token decides
            // whose data is used.
            request.playerId = session->playerId;
            request.environment = session->environment;
            if (!playerLimit_.Allow(request.playerId)) {
                return TooMany("Too many requests: at most " +
                                   std::to_string(static_cast<long long>(settings_.requestsPerSecond)) +
                                   " a second per player.",
                               http);
            }
        } else if (!addressLimit_.Allow(http.remote_addr)) {
            return TooMany("Too many sign-ins from this address.", http);
        }

        // A malformed or empty body parses to a discarded value, not an exception, and is refused
        // below like an array or a number. Even a request without fields must therefore send {}.
        const auto body = nlohmann::json::parse(http.body, nullptr, false);
        if (!body.is_object())
            return Refused(OnlineError::InvalidRequest, "The body is not a JSON object.", http);
        if (auto problem = ReadRequestBody(body, request))
            return Refused(OnlineError::InvalidRequest, *problem, http);

        // Checked before anything else is asked of the store or of the identity provider.
        if (auto refused = platform::AccountService::CheckLimits(request, settings_.quota)) {
            return Refused(refused->error, refused->message, http);
        }
        std::optional<platform::VerifiedIdentity> identity;
        if (platform::AccountService::NeedsIdentity(kind)) {
            std::string why;
            // Done before the store and the player's lock are taken for the work below, so a slow
            // check holds up neither.
            identity = Verify(request, why);
            if (!identity)
                return Refused(OnlineError::InvalidCredential, "The identity was refused: " + why, http);
        }

        BackendReply reply;
        {
            auto store = stores_->Acquire();
            platform::AccountService service(*store, settings_.quota);
            // A request without a player id has no player to be ordered against and runs unlocked.
            // The others hold the player's lock for the whole of Handle, so two requests of one
            // player do not interleave. The inner block releases the lock before SignedIn runs.
            if (request.playerId.empty()) {
                reply = service.Handle(request, identity ? &*identity : nullptr);
            } else {
                std::lock_guard order(LockOf(request.playerId));
                reply = service.Handle(request, identity ? &*identity : nullptr);
            }
        }
        if (!reply.Ok()) return Refused(reply.error, reply.message, http);
        if (IsSignIn(kind)) return SignedIn(request, reply);

        Answer answer;
        // Linking adds nothing here and answers with status 200 and an empty object.
        if (kind == Kind::Load || kind == Kind::Save || kind == Kind::ListKeys)
            answer.body["revision"] = reply.revision;
        if (kind == Kind::Load) {
            // Starts as an object because a default json is null; a load that finds nothing then
            // answers {}.
            nlohmann::json values = nlohmann::json::object();
            for (const auto& [key, value] : reply.values) values[key] = wire::EncodeValue(value);
            answer.body["values"] = std::move(values);
        } else if (kind == Kind::ListKeys) {
            answer.body["keys"] = reply.keys;
        } else if (kind == Kind::Save && !reply.superseded.empty()) {
            answer.body["superseded"] = reply.superseded;
        }
        return answer;
    } catch (const platform::StoreError& e) {
        // Covers the whole of Serve, from the session lookup to the new session written by
        // SignedIn.
        return Refused(OnlineError::Unavailable, std::string("The cloud store failed: ") + e.what(), http);
    }
}

// Takes the player id from the reply, where the service puts it. The token itself goes only to the
// client, while the store gets its hash, so a lost token cannot be read back and needs a new
// sign-in.
OnlineServer::Answer OnlineServer::SignedIn(const BackendRequest& request, const BackendReply& reply) {
    const std::string& playerId = reply.playerId;
    const std::string token = platform::DeviceSecrets::RandomHex(kSessionTokenBytes);
    StoredSession session{playerId, request.environment, Now() + settings_.sessionSeconds};
    stores_->Acquire()->CreateSession(platform::DeviceSecrets::Sha256Hex(token), session);
    SweepSessions();
    Answer answer;
    answer.body = {{"playerId", playerId},
                   {"sessionToken", token},
                   {"expiresAt", session.expiresAt},
                   {"revision", reply.revision}};
    return answer;
}

// An unknown or expired session also gets status 200, so a client may repeat a sign-out whose
// answer was lost.
OnlineServer::Answer OnlineServer::SignOut(const httplib::Request& http) {
    try {
        std::string tokenHash;
        if (SessionOf(http, tokenHash)) stores_->Acquire()->DeleteSession(tokenHash);
        return Answer{};
    } catch (const platform::StoreError& e) {
        return Refused(OnlineError::Unavailable, std::string("The cloud store failed: ") + e.what(), http);
    }
}

// Runs on the back of sign-ins, without a timer; nextSweep_ starts at 0, so the first sign-in
// sweeps. Expired rows left in between are still refused by SessionOf.
void OnlineServer::SweepSessions() {
    const int64_t now = Now();
    int64_t due = nextSweep_.load();
    // Of several workers that find the sweep due, one wins the exchange. With `due` at 9500 and
    // `now` at 10000, the winner stores 10600; the others no longer find 9500 and return.
    if (now < due || !nextSweep_.compare_exchange_strong(due, now + kSweepSeconds)) return;
    stores_->Acquire()->DeleteExpiredSessions(now);
}
