#include "platform/online/HttpBackend.h"

#include <algorithm>
#include <chrono>

#include "platform/http/Http.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineWire.h"

namespace platform {

namespace {

using Kind = BackendRequest::Kind;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An answer of the service itself, as opposed to no answer or a service in trouble (down, busy, its
// database away): only those may drop a kept save.
bool Reached(const HttpResponse& response) {
    return response.status > 0 && response.status < 500 && response.status != 429;
}

std::string Unreachable(const HttpResponse& response) {
    if (response.status == 429) return "it is busy (too many requests)";
    if (response.status >= 500) {
        auto reply = online_wire::ReplyOf(Kind::Save, response.status, response.body);
        return reply.message.empty() ? "it answered HTTP " + std::to_string(response.status) : reply.message;
    }
    return response.error.empty() ? std::string("no answer") : response.error;
}

std::string Kept(const std::string& why) {
    return "The online service could not take the save (" + why +
           "); it is kept on this device and will be sent when the service is back.";
}

}  // namespace

HttpBackend::HttpBackend(Http& http, Log& log, std::string serviceUrl, std::filesystem::path pendingFile)
    : http_(http), log_(log), serviceUrl_(std::move(serviceUrl)), pending_(std::move(pendingFile), log) {
    while (!serviceUrl_.empty() && serviceUrl_.back() == '/') serviceUrl_.pop_back();
}

void HttpBackend::Send(BackendRequest request, Reply reply) {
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
    if (inFlight_) return;
    if (current_) {
        const std::string playerId = current_->request.playerId;
        if (!playerId.empty() && pending_.HasFor(playerId) && sessions_.count(playerId)) {
            if (current_->flushFailed) {
                AnswerOffline(lastUnreachable_);
                return;
            }
            SendKept(playerId, [this](bool sent) {
                if (!sent && current_) current_->flushFailed = true;
                Pump();
            });
            return;
        }
        SendCurrent();
        return;
    }
    if (pending_.Count() == 0 || Now() < nextRetryAt_) return;
    for (const auto& [playerId, token] : sessions_) {
        if (!pending_.HasFor(playerId)) continue;
        SendKept(playerId, [](bool) {});
        return;
    }
}

void HttpBackend::AnswerOffline(const std::string& why) {
    Current current = std::move(*current_);
    current_.reset();
    if (current.request.kind == Kind::Save) {
        PendingSaves::Save save{current.request.playerId, {}};
        for (const auto& [key, value] : current.request.entries)
            save.entries.emplace_back(key, value.ToText());
        pending_.Add(std::move(save));
        current.reply(BackendReply::Failure(OnlineError::Unavailable, Kept(why)));
        return;
    }
    current.reply(
        BackendReply::Failure(OnlineError::Unavailable,
                              "The online service could not be reached (" + why +
                                  "); the saves kept on this device must reach it before anything else."));
}

void HttpBackend::SendCurrent() {
    const BackendRequest& request = current_->request;
    const bool signIn = request.kind == Kind::SignInAnonymously || request.kind == Kind::SignInWithGoogle ||
                        request.kind == Kind::SignInWithPlayGames;
    if (!signIn && !sessions_.count(request.playerId)) {
        // Nothing of the player's is lost for want of a session: a save waits for the next sign-in.
        if (request.kind == Kind::Save) {
            AnswerOffline("the player has no session; sign in again");
            return;
        }
        Current current = std::move(*current_);
        current_.reset();
        current.reply(BackendReply::Failure(OnlineError::SessionExpired,
                                            "The session with the online service has ended; sign in again."));
        return;
    }
    const std::string body =
        online_wire::BodyOf(request).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Post(online_wire::PathOf(request.kind), signIn ? std::string() : request.playerId, body,
         [this, signIn](long status, const std::string& answer, bool reached) {
             if (!reached) {
                 AnswerOffline(lastUnreachable_);
                 return;
             }
             Current current = std::move(*current_);
             current_.reset();
             BackendReply reply = online_wire::ReplyOf(current.request.kind, status, answer);
             if (reply.Ok() && signIn) {
                 const std::string token = online_wire::SessionTokenOf(answer);
                 if (token.empty()) {
                     reply = BackendReply::Failure(OnlineError::Unavailable,
                                                   "The online service's sign-in answer carried no session.");
                 } else {
                     sessions_[reply.playerId] = token;
                 }
             }
             if (reply.error == OnlineError::SessionExpired) {
                 sessions_.erase(current.request.playerId);
                 if (current.request.kind == Kind::Save) {
                     current_ = std::move(current);
                     AnswerOffline("the session has ended; sign in again");
                     return;
                 }
             }
             current.reply(std::move(reply));
         });
}

void HttpBackend::SendKept(const std::string& playerId, std::function<void(bool)> then) {
    const PendingSaves::Save* save = pending_.FirstFor(playerId);
    BackendRequest request;
    request.kind = Kind::Save;
    for (const auto& [key, text] : save->entries) request.entries.emplace_back(key, CloudValue(text));
    const std::string body =
        online_wire::BodyOf(request).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Post(online_wire::kSave, playerId, body,
         [this, playerId, then](long status, const std::string& answer, bool reached) {
             if (!reached) {
                 then(false);
                 return;
             }
             const BackendReply reply = online_wire::ReplyOf(Kind::Save, status, answer);
             if (reply.error == OnlineError::SessionExpired) {
                 sessions_.erase(playerId);
                 then(false);
                 return;
             }
             pending_.RemoveFirstFor(playerId);
             if (!reply.Ok()) {
                 log_.Error("The online service refused a kept save, which is dropped: " + reply.message);
             } else if (!pending_.HasFor(playerId)) {
                 log_.Info("Every save kept on this device has reached the online service.");
             }
             then(true);
         });
}

void HttpBackend::Post(const std::string& path, const std::string& playerId, const std::string& body,
                       std::function<void(long, const std::string&, bool)> done) {
    HttpRequest request;
    request.method = "POST";
    request.url = serviceUrl_ + path;
    request.headers = {{"Content-Type", "application/json"}};
    if (!playerId.empty()) request.headers.emplace_back("Authorization", "Bearer " + sessions_[playerId]);
    request.body = body;
    request.timeoutSeconds = kRequestTimeoutSeconds;
    inFlight_ = true;
    std::weak_ptr<HttpBackend> alive = weak_from_this();
    http_.Send(std::move(request), [alive, done](const HttpResponse& response) {
        auto self = alive.lock();
        if (!self) return;
        self->inFlight_ = false;
        const bool reached = Reached(response);
        if (reached) {
            self->NoteReached();
        } else {
            self->lastUnreachable_ = Unreachable(response);
            self->NoteUnreachable();
        }
        done(response.status, response.body, reached);
    });
}

void HttpBackend::NoteUnreachable() {
    if (retryDelay_ == kFirstRetrySeconds) {
        log_.Warning("The online service at " + serviceUrl_ + " cannot be reached: " + lastUnreachable_ +
                     ".");
    }
    nextRetryAt_ = Now() + retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2.0, kLongestRetrySeconds);
}

void HttpBackend::NoteReached() {
    if (retryDelay_ != kFirstRetrySeconds)
        log_.Info("The online service at " + serviceUrl_ + " answers again.");
    retryDelay_ = kFirstRetrySeconds;
    nextRetryAt_ = 0.0;
}

void HttpBackend::SignedOut(const std::string& playerId) {
    auto it = sessions_.find(playerId);
    if (it == sessions_.end()) return;
    HttpRequest request;
    request.method = "POST";
    request.url = serviceUrl_ + online_wire::kSignOut;
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + it->second}};
    request.body = "{}";
    request.timeoutSeconds = kRequestTimeoutSeconds;
    sessions_.erase(it);
    // Nothing depends on the answer: a session the service keeps ends at its expiry.
    http_.Send(std::move(request), [](const HttpResponse&) {});
}

}  // namespace platform
