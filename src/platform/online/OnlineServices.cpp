/*
 * Runs the client side of the online services as a queue of two-part operations: a start function
 * that sends the request and a finish function that settles the caller's task. A hook in the
 * frame's poll phase calls Serve, which starts the head entry; the backend's reply comes back
 * through Answer, which removes the entry and runs its finish. Session state is tested when an
 * entry starts, not when it is queued, so a load may be issued while the initialisation it depends
 * on is still waiting ahead of it.
 */
#include "platform/online/OnlineServices.h"

#include <stdexcept>

#include "platform/core/World.h"
#include "platform/http/Http.h"
#include "platform/online/GoogleIdentityVerifier.h"
#include "platform/online/SqliteBackend.h"

namespace platform {

OnlineServices::OnlineServices(World& world) : world_(world) {
    hookId_ = world_.AddFrameHook(FramePhase::Poll, [this] { Serve(); });
}

// The hook captures this, so it must be gone before the members are. Replies a backend still holds
// are covered by alive_, whose strong reference ends with this object.
OnlineServices::~OnlineServices() { world_.RemoveFrameHook(hookId_); }

OnlineServices& OnlineServices::Current() {
    World* world = World::Current();
    if (!world) throw std::logic_error("The online services need a running World.");
    return world->GetService<OnlineServices>();
}

void OnlineServices::UseBackend(std::shared_ptr<OnlineBackend> backend) {
    // A non-empty queue counts as started, because a waiting entry may be about to open or use a
    // backend. After a failed first initialisation, with the queue empty again, a replacement is
    // still accepted.
    if (initialized_ || !queue_.empty() || !backend) {
        world_.GetLog().Error("The online services' backend can only be replaced before initialisation.");
        return;
    }
    backend_ = std::move(backend);
}

// ---------------------------------------------------------------------------------------------
// Queue

void OnlineServices::Enqueue(Start start, Finish finish) {
    queue_.push_back(Pending{nextId_++, std::move(start), std::move(finish)});
}

void OnlineServices::Serve() {
    if (serving_) return;
    serving_ = true;
    // Polled before the loop, so a late answer clears inFlight_ and the next entry can start in
    // the same step.
    if (backend_) backend_->Poll();
    // A backend that answers inside Send lets the whole queue drain in this step.
    while (!inFlight_ && !queue_.empty()) {
        // Set before start runs: a backend may answer inside Send, and Answer ignores a reply
        // while nothing is in flight.
        inFlight_ = true;
        Pending& head = queue_.front();
        const uint64_t id = head.id;
        // Moved out of the queue because an immediate reply pops the head entry, which would
        // destroy the function while it is still executing. For the same reason head must not be
        // touched once start has been called; the id is copied.
        Start start = std::move(head.start);
        // A backend shared by several Worlds can outlive this client and answer afterwards; the
        // reply tests this pointer before it touches any member.
        std::weak_ptr<char> alive = alive_;
        OnlineBackend::Reply reply = [this, alive, id](BackendReply answer) {
            if (alive.expired()) return;
            Answer(id, std::move(answer));
        };
        // If start throws after it has already replied, the failure sent from the handler carries
        // an id that is no longer at the head, so Answer drops it.
        try {
            start(reply);
        } catch (const std::exception& e) {
            // A request that could not even be sent must still end, or the queue would stall.
            reply(BackendReply::Failure(OnlineError::Unavailable,
                                        std::string("The request failed: ") + e.what()));
        }
    }
    serving_ = false;
}

void OnlineServices::Answer(uint64_t id, BackendReply reply) {
    // Ids are not reused: a second answer for entry 7 finds entry 8 at the head, or an empty
    // queue, and changes nothing.
    if (queue_.empty() || queue_.front().id != id || !inFlight_) return;  // answered twice
    // The entry is removed and inFlight_ cleared before finish runs, so code called from finish
    // meets a consistent queue and may enqueue more work.
    Finish finish = std::move(queue_.front().finish);
    queue_.pop_front();
    inFlight_ = false;
    finish(std::move(reply));
}

// ---------------------------------------------------------------------------------------------
// Initialisation

// Two overloads rather than a defaulted argument: GCC 12 destroys a defaulted argument's temporary
// twice when the call stands in a co_await expression.
Task<void> OnlineServices::InitializeAsync() { return InitializeAsync(InitializationOptions{}); }

Task<void> OnlineServices::InitializeAsync(const InitializationOptions& options) {
    TaskCompletionSource<void> source;
    // Copied here because the lambdas run from Serve, when the temporary options of the overload
    // without arguments no longer exist.
    std::string environment = options.environmentName.empty() ? kDefaultEnvironment : options.environmentName;
    Enqueue(
        [this, environment](const OnlineBackend::Reply& reply) {
            if (!backend_) {
                try {
                    auto embedded = SqliteBackend::Open(world_.PersistentDataPath() / kDatabaseFile);
                    embedded->SetIdentityVerifier(std::make_shared<GoogleIdentityVerifier>(
                        world_.GetService<Http>(), GoogleIdentityConfig::FromResources(world_.GetResources())));
                    // Assigned after opening and configuring have both succeeded, so a throw
                    // leaves backend_ empty and the next initialisation tries again.
                    backend_ = std::move(embedded);
                } catch (const std::exception& e) {
                    reply(BackendReply::Failure(
                        OnlineError::Unavailable,
                        std::string("The online services could not start: ") + e.what()));
                    return;
                }
            }
            BackendRequest request;
            request.kind = BackendRequest::Kind::Initialize;
            request.environment = environment;
            backend_->Send(std::move(request), reply);
        },
        [this, source, environment](BackendReply reply) mutable {
            if (!reply.Ok()) {
                source.SetException(MakeOnlineException(reply.error, reply.message));
                return;
            }
            // A failed repeat initialisation returns above and leaves the earlier environment in
            // force.
            initialized_ = true;
            environment_ = environment;
            source.SetResult();
        });
    return source.GetTask();
}

// ---------------------------------------------------------------------------------------------
// Cloud key-value store

void OnlineServices::SendCloud(BackendRequest request, const OnlineBackend::Reply& reply) {
    // This test also guards backend_: initialized_ becomes true after a backend has answered, so
    // the Send below has one to call.
    if (!initialized_) {
        reply(BackendReply::Failure(OnlineError::NotInitialized, "The online services are not initialised."));
        return;
    }
    if (!signedIn_) {
        reply(BackendReply::Failure(OnlineError::NotSignedIn, "No player is signed in."));
        return;
    }
    request.environment = environment_;
    request.playerId = playerId_;
    backend_->Send(std::move(request), reply);
}

void OnlineServices::NoteExpiry(const BackendReply& reply) {
    // The signedIn_ test keeps Expired from being raised again for a session that has already
    // ended.
    if (reply.error != OnlineError::SessionExpired || !signedIn_) return;
    signedIn_ = false;
    playerId_.clear();
    // Raised after the state is cleared, so handlers find no player signed in. The finish
    // functions call NoteExpiry before they settle their task, so the event comes ahead of the
    // caller's exception.
    expiredEvent_.Raise();
}

Task<std::map<std::string, std::string>> OnlineServices::LoadAsync(std::set<std::string> keys) {
    TaskCompletionSource<std::map<std::string, std::string>> source;
    BackendRequest request;
    request.kind = BackendRequest::Kind::Load;
    // The set has already dropped duplicates, so the backend is asked for each key once.
    request.keys.assign(keys.begin(), keys.end());
    Enqueue([this, request](const OnlineBackend::Reply& reply) { SendCloud(request, reply); },
            [this, source](BackendReply reply) mutable {
                NoteExpiry(reply);
                if (!reply.Ok()) {
                    source.SetException(MakeOnlineException(reply.error, reply.message));
                } else {
                    source.SetResult(std::move(reply.values));
                }
            });
    return source.GetTask();
}

Task<void> OnlineServices::ForceSaveAsync(std::map<std::string, CloudValue> entries) {
    TaskCompletionSource<void> source;
    BackendRequest request;
    request.kind = BackendRequest::Kind::Save;
    request.entries.assign(entries.begin(), entries.end());
    // The request (values up to 5 MiB each) is moved, not copied, on its way to the backend.
    auto shared = std::make_shared<BackendRequest>(std::move(request));
    // Moving out of the shared request works because start runs once per entry. Sharing it also
    // means that a copy of this std::function does not copy the values.
    Enqueue([this, shared](const OnlineBackend::Reply& reply) { SendCloud(std::move(*shared), reply); },
            [this, source](BackendReply reply) mutable {
                NoteExpiry(reply);
                if (!reply.Ok()) {
                    source.SetException(MakeOnlineException(reply.error, reply.message));
                } else {
                    source.SetResult();
                }
            });
    return source.GetTask();
}

Task<std::vector<std::string>> OnlineServices::ListAllKeysAsync() {
    TaskCompletionSource<std::vector<std::string>> source;
    Enqueue(
        [this](const OnlineBackend::Reply& reply) {
            BackendRequest request;
            request.kind = BackendRequest::Kind::ListKeys;
            SendCloud(std::move(request), reply);
        },
        [this, source](BackendReply reply) mutable {
            NoteExpiry(reply);
            if (!reply.Ok()) {
                source.SetException(MakeOnlineException(reply.error, reply.message));
            } else {
                source.SetResult(std::move(reply.keys));
            }
        });
    return source.GetTask();
}

}  // namespace platform
