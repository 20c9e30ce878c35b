/*
 * Carries one caller's request at a time to the online service and, between requests, delivers
 * saves kept on the device. Send stores the request in current_, and Pump then picks the next step
 * from the state: sign in again, flush a kept save, or send the request itself. Each step ends in
 * a callback from Post, which calls Pump again or answers the caller, so the steps form a loop
 * without blocking. inFlight_ keeps these steps from overlapping, and two flags in Current stop
 * the loop from repeating a failed step. With no request open, Poll drives the retries of kept
 * saves, spaced by a growing delay.
 */
#include "platform/online/HttpBackend.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>

#include "platform/http/Http.h"
#include "platform/log/Log.h"
#include "platform/online/IdToken.h"
#include "platform/online/OnlineWire.h"

namespace platform {

namespace {

using Kind = BackendRequest::Kind;

// Monotonic seconds for the retry delay, so that setting the device's clock neither stalls nor
// hurries a retry. StillValid uses wall time instead, because a token's expiry is Unix time.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// These kinds go out without a session token and without first flushing kept saves; the other
// kinds sent to the service need both.
bool IsSignIn(Kind kind) {
    return kind == Kind::SignInAnonymously || kind == Kind::SignInWithGoogle ||
           kind == Kind::SignInWithPlayGames;
}

// An answer of the service itself, as opposed to no answer or a service in trouble (down, busy, its
// database away): only those may drop a kept save.
bool Reached(const HttpResponse& response) {
    // A 400 or 404 counts as reached, so a kept save answered that way is dropped. A 429, a 503 or
    // a status of 0 does not, so the save stays for a later try.
    return response.status > 0 && response.status < 500 && response.status != 429;
}

std::string Unreachable(const HttpResponse& response) {
    if (response.status == 429) return "it is busy (too many requests)";
    if (response.status >= 500) {
        // ReplyOf is used here just for the message in the body. The kind passed has no bearing on
        // which request failed.
        auto reply = online_wire::ReplyOf(Kind::Save, response.status, response.body);
        return reply.message.empty() ? "it answered HTTP " + std::to_string(response.status) : reply.message;
    }
    return response.error.empty() ? std::string("no answer") : response.error;
}

std::string Kept(const std::string& why) {
    return "The online service could not take the save (" + why +
           "); it is kept on this device and will be sent when the service is back.";
}

// Whether a Google ID token can still sign in: its expiry lies more than the margin ahead.
bool StillValid(const std::string& idToken) {
    const auto parts = IdToken::Split(idToken);
    if (!parts) return false;
    const auto expiry = IdToken::SecondsClaim(parts->payload, "exp");
    const auto now = static_cast<int64_t>(std::time(nullptr));
    // With a margin of 10, a token expiring at 1000 still passes at 989 (1000 > 999) but not at
    // 990. A token without a readable expiry counts as expired.
    return expiry && *expiry > now + HttpBackend::kIdTokenMarginSeconds;
}

std::string BodyText(const BackendRequest& request) {
    // The replace handler puts a substitute character in place of invalid UTF-8. With the default
    // handler dump would throw, and a player's text could break the send.
    return online_wire::BodyOf(request).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

HttpBackend::HttpBackend(Http& http, Log& log, std::string serviceUrl, std::filesystem::path pendingFile)
    : http_(http), log_(log), serviceUrl_(std::move(serviceUrl)), pending_(std::move(pendingFile), log) {
    while (!serviceUrl_.empty() && serviceUrl_.back() == '/') serviceUrl_.pop_back();
}

// Unlike players_[id], this never creates an entry. The pointer lasts until SignedOut erases the
// player, which is why callbacks look the player up again instead of capturing it.
HttpBackend::Player* HttpBackend::Find(const std::string& playerId) {
    auto it = players_.find(playerId);
    return it == players_.end() ? nullptr : &it->second;
}

void HttpBackend::Send(BackendRequest request, Reply reply) {
    // Initialize is answered from the address alone, without touching the network, and even while
    // another request is open.
    if (request.kind == Kind::Initialize) {
        const bool http = serviceUrl_.rfind("http://", 0) == 0 || serviceUrl_.rfind("https://", 0) == 0;
        if (!http) {
            reply(BackendReply::Failure(OnlineError::Unavailable,
                                        "The online service's address must start with http:// or https://."));
        } else {
            reply({});
        }
        return;
    }
    // There is a single slot for a caller's request. A second one is refused at once and leaves
    // the open one undisturbed.
    if (current_) {
        reply(BackendReply::Failure(OnlineError::Unavailable,
                                    "A request to the online service is still open."));
        return;
    }
    current_ = Current{std::move(request), std::move(reply)};
    Pump();
}

void HttpBackend::Poll() { Pump(); }

void HttpBackend::Pump() {
    // Callbacks and Poll may call this at any moment; while an answer is awaited it does nothing,
    // and that answer's callback carries on from there.
    if (inFlight_) return;
    if (current_) {
        PumpCurrent();
        return;
    }
    // The delay holds back background work only, since a caller's request was handled above. After
    // an answer nextRetryAt_ is 0, so the next Poll goes straight on to the next kept save.
    if (pending_.Count() == 0 || Now() < nextRetryAt_) return;
    // players_ holds those who signed in during this run, so saves kept for others wait. A player
    // with neither a session nor a way to sign in again is passed over, so that they do not block
    // the next one.
    for (const auto& [playerId, player] : players_) {
        if (!pending_.HasFor(playerId)) continue;
        if (!player.session.empty()) {
            SendKept(playerId, [](bool) {});
            return;
        }
        if (player.road) {
            SignInAgain(playerId, [](bool) {});
            return;
        }
    }
}

void HttpBackend::PumpCurrent() {
    if (IsSignIn(current_->request.kind)) {
        SendCurrent();
        return;
    }
    // A copy, because SignInAgain can run its callback before it returns, and that may answer the
    // request and destroy current_ along with its string.
    const std::string playerId = current_->request.playerId;
    Player* player = Find(playerId);
    if (!player || player->session.empty()) {
        // signedInAgain allows one renewal per request, whether or not it works; without it, a
        // service that is away would be asked for a session over and over.
        if (player && player->road && !current_->signedInAgain) {
            SignInAgain(playerId, [this](bool signedIn) {
                if (current_) {
                    current_->signedInAgain = true;
                    // The flush may have failed just because the session had ended, so a new
                    // session gives it another chance.
                    if (signedIn) current_->flushFailed = false;
                }
                Pump();
            });
            return;
        }
        // The way to sign in is still there, so the service was away: the request can go later.
        if (player && player->road) {
            AnswerOffline(lastUnreachable_);
        } else {
            AnswerSessionEnded();
        }
        return;
    }
    if (pending_.HasFor(playerId)) {
        // Set when a kept save failed to go out for this request. Without this check Pump would
        // send the same save again endlessly. For example, a 503 on the kept save sets the flag,
        // and the next pass answers the caller as offline.
        if (current_->flushFailed) {
            AnswerOffline(lastUnreachable_);
            return;
        }
        // Each pass sends one kept save and comes back through Pump, so two kept saves take two
        // passes before SendCurrent is reached.
        SendKept(playerId, [this](bool sent) {
            if (!sent && current_) current_->flushFailed = true;
            Pump();
        });
        return;
    }
    SendCurrent();
}

// The player must have a road, as it is dereferenced unchecked; both callers test for it. The
// callback can run before this returns, when a Google token has expired.
void HttpBackend::SignInAgain(const std::string& playerId, std::function<void(bool)> then) {
    Player& player = players_[playerId];
    const BackendRequest road = *player.road;
    if (road.kind == Kind::SignInWithGoogle && !StillValid(road.idToken)) {
        // Without a road the player counts as signed out rather than offline, so PumpCurrent
        // answers that the session has ended, and background retries leave the player alone.
        player.road.reset();
        log_.Warning(
            "The session with the online service has ended and the Google sign-in has expired: the player "
            "must sign in again. Saves are kept on this device until then.");
        then(false);
        return;
    }
    Post(
        online_wire::PathOf(road.kind), "", BodyText(road),
        [this, playerId, then](long status, const std::string& answer, bool reached) {
            if (!reached) {
                // The road is left in place, because silence from the service says nothing about
                // the credential.
                then(false);
                return;
            }
            Player* again = Find(playerId);
            if (!again || !again->road) {  // signed out in the meantime
                then(false);
                return;
            }
            const BackendReply reply = online_wire::ReplyOf(again->road->kind, status, answer);
            const std::string token = reply.Ok() ? online_wire::SessionTokenOf(answer) : "";
            // The answer must name the same player. Otherwise this player's kept saves would go
            // out under a session belonging to someone else.
            if (reply.playerId == playerId && !token.empty()) {
                again->session = token;
                NoteSeen(playerId, reply.revision);
                log_.Info("The session with the online service had ended; the player is signed in again.");
                then(true);
                return;
            }
            // A refusal is final for this credential. Dropping it stops further automatic attempts
            // until the player signs in again.
            again->road.reset();
            log_.Warning("The session with the online service has ended, and signing in again was refused (" +
                         (reply.Ok() ? std::string("another player answered") : reply.message) +
                         "): the player must sign in again. Saves are kept on this device until then.");
            then(false);
        },
        /*background=*/!current_);
}

void HttpBackend::Keep(const BackendRequest& request) {
    const Player* player = Find(request.playerId);
    // The revision the player last saw is recorded with each entry, 0 if the player is unknown. If
    // it is 7, the service can tell that a value saved elsewhere at 8 is newer.
    const int64_t seen = player ? player->seen : 0;
    PendingSaves::Save save{request.playerId, {}};
    for (const auto& [key, value] : request.entries)
        save.entries.push_back({key, value.ToText(), seen, request.bestKeys.count(key) > 0});
    pending_.Add(std::move(save));
}

void HttpBackend::AnswerOffline(const std::string& why) {
    // The request is moved out and the slot emptied before the reply runs, so that the caller can
    // issue its next request from inside the reply.
    Current current = std::move(*current_);
    current_.reset();
    // The reason can be empty here, for instance when a flush failed because the session had ended
    // and no request has yet gone unanswered.
    const std::string reason = why.empty() ? "no answer" : why;
    if (current.request.kind == Kind::Save) {
        Keep(current.request);
        current.reply(BackendReply::Failure(OnlineError::Unreachable, Kept(reason)));
        return;
    }
    std::string message = "The online server at " + serviceUrl_ + " cannot be reached (" + reason + ").";
    if (pending_.HasFor(current.request.playerId))
        message += " The saves kept on this device must reach it before anything else.";
    current.reply(BackendReply::Failure(OnlineError::Unreachable, message));
}

void HttpBackend::AnswerSessionEnded() {
    Current current = std::move(*current_);
    current_.reset();
    std::string message = "The session with the online service has ended; sign in again.";
    if (current.request.kind == Kind::Save) {
        Keep(current.request);
        message += " The save is kept on this device and will be sent after the next sign-in.";
    }
    current.reply(BackendReply::Failure(OnlineError::SessionExpired, message));
}

void HttpBackend::SendCurrent() {
    const BackendRequest& request = current_->request;
    const bool signIn = IsSignIn(request.kind);
    Post(online_wire::PathOf(request.kind), signIn ? std::string() : request.playerId, BodyText(request),
         [this](long status, const std::string& answer, bool reached) {
             if (!reached) {
                 AnswerOffline(lastUnreachable_);
                 return;
             }
             // The slot is freed before the answer is handled, for the sake of a caller that sends
             // again from its reply. Answered puts the request back if the session turns out to
             // have ended.
             Current current = std::move(*current_);
             current_.reset();
             Answered(std::move(current), status, answer);
         });
}

void HttpBackend::Answered(Current current, long status, const std::string& answer) {
    const BackendRequest& request = current.request;
    BackendReply reply = online_wire::ReplyOf(request.kind, status, answer);
    if (IsSignIn(request.kind)) {
        const std::string token = reply.Ok() ? online_wire::SessionTokenOf(answer) : "";
        // A success without a token would leave a player who looks signed in but cannot send
        // anything, so it becomes a failure and no player is recorded.
        if (reply.Ok() && token.empty()) {
            reply = BackendReply::Failure(OnlineError::Unavailable,
                                          "The online service's sign-in answer carried no session.");
        } else if (reply.Ok()) {
            Player& player = players_[reply.playerId];
            player.session = token;
            // A Play Games auth code is good for one sign-in only.
            if (request.kind == Kind::SignInWithPlayGames) {
                player.road.reset();
            } else {
                player.road = request;
                // The credential has signed in: signing in again must find its player, never make one.
                player.road->knownDevice = true;
            }
            NoteSeen(reply.playerId, reply.revision);
        }
        current.reply(std::move(reply));
        return;
    }
    // On the first refusal the session is cleared and Pump renews it and sends the request again.
    // On a second one the road goes as well, so Pump answers the caller. A player with no road
    // gets that answer the first time.
    if (reply.error == OnlineError::SessionExpired) {
        if (Player* player = Find(request.playerId)) {
            player->session.clear();
            // A session given anew and refused at once: signing in again would not help.
            if (current.signedInAgain) player->road.reset();
        }
        current_ = std::move(current);
        Pump();  // signs in again and sends it once more, or answers that the session has ended
        return;
    }
    if (reply.Ok()) NoteSeen(request.playerId, reply.revision);
    current.reply(std::move(reply));
}

// The player must have a kept save, since FirstFor's result is used unchecked; the callers ask
// HasFor first.
void HttpBackend::SendKept(const std::string& playerId, std::function<void(bool)> then) {
    const PendingSaves::Save* save = pending_.FirstFor(playerId);
    BackendRequest request;
    request.kind = Kind::Save;
    std::set<std::string> keys;
    for (const auto& entry : save->entries) {
        request.entries.emplace_back(entry.key, CloudValue(entry.text));
        // The recorded base goes along with each value, so that the service can compare it with
        // what was saved elsewhere in the meantime.
        if (entry.base) request.bases[entry.key] = *entry.base;
        if (entry.best) request.bestKeys.insert(entry.key);
        keys.insert(entry.key);
    }
    Post(
        online_wire::kSave, playerId, BodyText(request),
        [this, playerId, then, keys](long status, const std::string& answer, bool reached) mutable {
            if (!reached) {
                then(false);
                return;
            }
            const BackendReply reply = online_wire::ReplyOf(Kind::Save, status, answer);
            if (reply.error == OnlineError::SessionExpired) {
                // The save stays in the queue. With the session cleared, the next Pump signs in
                // again before trying it once more.
                if (Player* player = Find(playerId)) player->session.clear();
                then(false);
                return;
            }
            // Removal waits until the service has given its verdict; the earlier returns leave the
            // save in the queue.
            pending_.RemoveFirstFor(playerId);
            if (!reply.Ok()) {
                log_.Error("The online service refused a kept save, which is dropped: " + reply.message);
                // A refused save counts as gone through. Reporting a failure would make the
                // caller's request fail as offline although the service had answered.
                then(true);
                return;
            }
            NoteSeen(playerId, reply.revision);
            for (const auto& key : reply.superseded) {
                keys.erase(key);
                log_.Warning("The value of \"" + key +
                             "\" saved on this device while the online service was away was superseded by a "
                             "newer one saved elsewhere; the newer one is kept.");
            }
            // Later kept values of the keys just written were made against this save.
            pending_.Rebase(playerId, keys, reply.revision);
            if (!pending_.HasFor(playerId))
                log_.Info("Every save kept on this device has reached the online service.");
            then(true);
        },
        /*background=*/!current_);
}

// The object must be owned by a shared_ptr: otherwise the weak pointer is empty and every answer
// is ignored. Locking it in the callback also keeps the object alive while `done` runs, which is
// what lets the callbacks capture a plain `this`.
void HttpBackend::Post(const std::string& path, const std::string& playerId, const std::string& body,
                       Done done, bool background) {
    HttpRequest request;
    request.method = "POST";
    request.url = serviceUrl_ + path;
    request.headers = {{"Content-Type", "application/json"}};
    if (!playerId.empty())
        request.headers.emplace_back("Authorization", "Bearer " + players_[playerId].session);
    request.body = body;
    request.timeoutSeconds = kRequestTimeoutSeconds;
    inFlight_ = true;
    std::weak_ptr<HttpBackend> alive = weak_from_this();
    http_.Send(std::move(request), [alive, done, background](const HttpResponse& response) {
        auto self = alive.lock();
        if (!self) return;
        // Cleared before `done` runs, because `done` often calls Pump, which would otherwise
        // return at once. The reachability state is updated first too, as callbacks read
        // lastUnreachable_.
        self->inFlight_ = false;
        const bool reached = Reached(response);
        if (reached) {
            self->NoteReached();
        } else {
            self->lastUnreachable_ = Unreachable(response);
            self->NoteUnreachable(background);
        }
        done(response.status, response.body, reached);
    });
}

void HttpBackend::NoteUnreachable(bool log) {
    // A request with a caller reports it there; the log hears of the service going away once.
    if (log && !warnedUnreachable_) {
        log_.Warning("The online service at " + serviceUrl_ + " cannot be reached: " + lastUnreachable_ +
                     ".");
        warnedUnreachable_ = true;
    }
    // The current delay is used and then doubled, so failures in a row wait 1, 2, 4, 8, 16 and
    // then 30 seconds each.
    nextRetryAt_ = Now() + retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2.0, kLongestRetrySeconds);
}

void HttpBackend::NoteReached() {
    if (warnedUnreachable_) log_.Info("The online service at " + serviceUrl_ + " answers again.");
    warnedUnreachable_ = false;
    retryDelay_ = kFirstRetrySeconds;
    nextRetryAt_ = 0.0;
}

void HttpBackend::NoteSeen(const std::string& playerId, int64_t revision) {
    Player& player = players_[playerId];
    // The revision never moves back: after 7, an answer carrying 5 leaves it at 7.
    player.seen = std::max(player.seen, revision);
}

// Kept saves are not touched and wait for the player's next sign-in. The call bypasses Post, so it
// goes out even while another request is in flight and has no effect on the retry delay.
void HttpBackend::SignedOut(const std::string& playerId) {
    auto it = players_.find(playerId);
    if (it == players_.end()) return;
    // Copied because erasing the player destroys the token that the request below still needs.
    const std::string session = it->second.session;
    // Signing out ends the way back in too: nothing signs this player in again by itself.
    players_.erase(it);
    if (session.empty()) return;
    HttpRequest request;
    request.method = "POST";
    request.url = serviceUrl_ + online_wire::kSignOut;
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + session}};
    request.body = "{}";
    request.timeoutSeconds = kRequestTimeoutSeconds;
    // Nothing depends on the answer: a session the service keeps ends at its expiry.
    http_.Send(std::move(request), [](const HttpResponse&) {});
}

}  // namespace platform
