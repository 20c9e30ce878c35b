/*
 * Runs a queue of online operations from a frame hook and hands their answers back through Tasks.
 * A public call stores a start step, which checks state and sends a request, and a finish step,
 * which updates the session and settles the Task. Serve starts the head of the queue and Answer
 * finishes it, so one request is in flight at a time and state checked in a start step reflects
 * every operation finished before it. The backend is opened by the first initialisation to be
 * served, unless one was supplied.
 */
#include "platform/online/OnlineServices.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "platform/core/World.h"
#include "platform/data/Files.h"
#include "platform/http/Http.h"
#include "platform/online/DeviceSecrets.h"
#include "platform/online/GoogleIdentityVerifier.h"
#include "platform/online/HttpBackend.h"
#include "platform/online/SqliteBackend.h"

namespace platform {

OnlineServices::OnlineServices(World& world) : world_(world) {
    hookId_ = world_.AddFrameHook(FramePhase::Poll, [this] { Serve(); });
    // An empty variable counts as unset and leaves the embedded store selected.
    if (const char* url = std::getenv(kServiceUrlVariable); url && *url) serviceUrl_ = url;
}

// The hook captures `this`, so it must not outlive the client.
OnlineServices::~OnlineServices() { world_.RemoveFrameHook(hookId_); }

OnlineServices& OnlineServices::Current() {
    World* world = World::Current();
    if (!world) throw std::logic_error("The online services need a running World.");
    return world->GetService<OnlineServices>();
}

void OnlineServices::UseBackend(std::shared_ptr<OnlineBackend> backend) {
    // A waiting operation blocks the change as well, because it was issued with the present
    // backend in view. A null backend is refused with the same log entry.
    if (initialized_ || !queue_.empty() || !backend) {
        world_.GetLog().Error("The online services' backend can only be replaced before initialisation.");
        return;
    }
    backend_ = std::move(backend);
}

void OnlineServices::SetServiceUrl(std::string url) {
    // Stricter than UseBackend: OpenBackend reads the address only while there is no backend, and
    // the credential's file name depends on it, so a later change would split the two.
    if (initialized_ || !queue_.empty() || backend_) {
        world_.GetLog().Error("The online service's address can only be set before initialisation.");
        return;
    }
    serviceUrl_ = std::move(url);
}

// With no address the credential file is "online-device-credential"; with one, a dash and the
// first 12 hex digits of the address's hash follow. The exact text is hashed, so another spelling
// of the same address gives other files.
std::string OnlineServices::ServiceFileName(const char* base, const char* extension) const {
    std::string name = base;
    // Each server has its own: a device's guest on one is a stranger to another.
    if (!serviceUrl_.empty()) name += "-" + DeviceSecrets::Sha256Hex(serviceUrl_).substr(0, 12);
    return name + extension;
}

std::filesystem::path OnlineServices::CredentialPath() const {
    return world_.PersistentDataPath() / ServiceFileName(kCredentialFile, "");
}

void OnlineServices::OpenBackend() {
    if (!serviceUrl_.empty()) {
        backend_ = std::make_shared<HttpBackend>(
            world_.GetService<Http>(), world_.GetLog(), serviceUrl_,
            world_.PersistentDataPath() / ServiceFileName(kPendingSavesFile, ".json"));
        world_.GetLog().Info("The online services use the online server at " + serviceUrl_ + ".");
        return;
    }
    const auto file = world_.PersistentDataPath() / kDatabaseFile;
    // The error_code overloads keep a failed file check from throwing. The credential must exist
    // too: without one there is no earlier player to protect, and the empty file is simply opened.
    std::error_code error;
    // An empty file where the device's player should be is kept aside, not filled with a new store.
    if (std::filesystem::exists(file, error) && std::filesystem::file_size(file, error) == 0 && !error &&
        Files::Exists(CredentialPath())) {
        auto aside = file;
        aside += ".empty-" + std::to_string(static_cast<long long>(std::time(nullptr)));
        std::filesystem::rename(file, aside, error);
        world_.GetLog().Warning("The saved progress file was empty; it was kept aside as " +
                                aside.filename().string() + ".");
    }
    auto embedded = SqliteBackend::Open(file);
    embedded->SetIdentityVerifier(std::make_shared<GoogleIdentityVerifier>(
        world_.GetService<Http>(), GoogleIdentityConfig::FromResources(world_.GetResources())));
    if (embedded->IsReadOnly()) {
        world_.GetLog().Warning(
            "The data folder cannot be written: progress can be loaded, but saves will be refused.");
    }
    // Assigned last, so when Open throws, `backend_` stays null and the next InitializeAsync tries
    // to open the store again.
    backend_ = std::move(embedded);
}

// ---------------------------------------------------------------------------------------------
// Queue

void OnlineServices::Enqueue(Start start, Finish finish) {
    queue_.push_back(Pending{nextId_++, std::move(start), std::move(finish)});
}

// `serving_` stops a nested call from starting a second pass while a callback is still running.
void OnlineServices::Serve() {
    if (serving_) return;
    serving_ = true;
    // Polling first lets a late answer free the in-flight slot, so the next queued request can
    // start in this same frame.
    if (backend_) backend_->Poll();
    // A backend that answers inside Send lets the whole queue drain in this step.
    while (!inFlight_ && !queue_.empty()) {
        // Set before the start step runs, because Answer drops a reply that comes while nothing is
        // in flight, and a backend may answer inside Send.
        inFlight_ = true;
        Pending& head = queue_.front();
        const uint64_t id = head.id;
        // Moved out of the entry because an immediate answer pops it from the queue, which would
        // destroy the function while it is still running.
        Start start = std::move(head.start);
        std::weak_ptr<char> alive = alive_;
        OnlineBackend::Reply reply = [this, alive, id](BackendReply answer) {
            // A shared backend can outlive this client and answer later; `alive_` dies with the
            // client, so the expired pointer keeps the reply from touching a destroyed object.
            if (alive.expired()) return;
            Answer(id, std::move(answer));
        };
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

// Accepts an answer only for the request at the head. If request 7 is answered twice, the second
// answer finds 8 at the head, or an empty queue, and is ignored.
void OnlineServices::Answer(uint64_t id, BackendReply reply) {
    if (queue_.empty() || queue_.front().id != id || !inFlight_) return;  // answered twice
    Finish finish = std::move(queue_.front().finish);
    // The entry is removed and the slot freed before `finish` runs, so a callback that issues a
    // new operation finds the queue in order.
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
    // Copied now because `options` may be gone by the time the request is served.
    std::string environment = options.environmentName.empty() ? kDefaultEnvironment : options.environmentName;
    Enqueue(
        [this, environment](const OnlineBackend::Reply& reply) {
            // Opening waits until the request is served, so failures reach the Task instead of
            // being thrown at the caller. A later initialisation reuses the open backend.
            if (!backend_) {
                try {
                    OpenBackend();
                } catch (const StoreError& e) {
                    const auto file = world_.PersistentDataPath() / kDatabaseFile;
                    if (e.GetKind() == StoreError::Kind::Damaged) {
                        reply(BackendReply::Failure(
                            OnlineError::StorageDamaged,
                            "The saved progress on this device is damaged (" + file.filename().string() +
                                "); it was left untouched for recovery: " + e.what()));
                    } else {
                        reply(BackendReply::Failure(
                            e.GetKind() == StoreError::Kind::ReadOnly ? OnlineError::ReadOnly
                                                                      : OnlineError::Unavailable,
                            std::string("The online services could not start: ") + e.what()));
                    }
                    return;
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
                // Remembered for the sign-ins that follow. Other failures do not replace it; a
                // successful initialisation clears it.
                if (reply.error == OnlineError::StorageDamaged) storageFailure_ = reply;
                source.SetException(MakeOnlineException(reply.error, reply.message));
                return;
            }
            storageFailure_.reset();
            initialized_ = true;
            // Changed only on success, so a failed repeat keeps the earlier environment in use.
            environment_ = environment;
            source.SetResult();
        });
    return source.GetTask();
}

// ---------------------------------------------------------------------------------------------
// Cloud key-value store

void OnlineServices::SendCloud(BackendRequest request, const OnlineBackend::Reply& reply) {
    if (!initialized_) {
        reply(BackendReply::Failure(OnlineError::NotInitialized, "The online services are not initialised."));
        return;
    }
    // An expired player may still save, so that the backend can keep the values. After "p1"
    // expires, a Save goes out with player id "p1", while a Load, ListKeys or link is answered
    // NotSignedIn.
    const bool keptForExpired =
        !signedIn_ && request.kind == BackendRequest::Kind::Save && !expiredPlayerId_.empty();
    if (!signedIn_ && !keptForExpired) {
        reply(BackendReply::Failure(OnlineError::NotSignedIn, "No player is signed in."));
        return;
    }
    // Filled in at send time, so the request follows the session as it stands now, not as it was
    // when issued.
    request.environment = environment_;
    request.playerId = signedIn_ ? playerId_ : expiredPlayerId_;
    backend_->Send(std::move(request), reply);
}

void OnlineServices::NoteExpiry(const BackendReply& reply) {
    // The `signedIn_` test matters for saves sent after expiry: their SessionExpired answers would
    // otherwise overwrite the remembered player with an empty id and raise the event again.
    if (reply.error != OnlineError::SessionExpired || !signedIn_) return;
    signedIn_ = false;
    expiredPlayerId_ = std::move(playerId_);
    // A moved-from string has no promised content, and PlayerId() must be empty once the session
    // is over.
    playerId_.clear();
    expiredEvent_.Raise();
}

Task<std::map<std::string, std::string>> OnlineServices::LoadAsync(std::set<std::string> keys) {
    TaskCompletionSource<std::map<std::string, std::string>> source;
    BackendRequest request;
    request.kind = BackendRequest::Kind::Load;
    request.keys.assign(keys.begin(), keys.end());
    Enqueue([this, request](const OnlineBackend::Reply& reply) { SendCloud(request, reply); },
            [this, source](BackendReply reply) mutable {
                // Called before the Task settles, so an awaiting caller that sees the failure also
                // finds IsSignedIn() false.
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
    // Best keys are matched when the save is issued; marking a key afterwards does not affect
    // saves already queued. Only marked keys present in this save are sent.
    for (const auto& [key, value] : entries) {
        if (bestKeys_.count(key)) request.bestKeys.insert(key);
    }
    // The request (values up to 5 MiB each) is moved, not copied, on its way to the backend.
    auto shared = std::make_shared<BackendRequest>(std::move(request));
    // std::function needs a copyable callable, and the shared pointer lets it be copied without
    // the values. Moving the request out is allowed because Serve runs each start step once.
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
                // The vector is passed on as received, which keeps the backend's first-written
                // order.
                source.SetResult(std::move(reply.keys));
            }
        });
    return source.GetTask();
}

}  // namespace platform
