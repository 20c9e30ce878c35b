#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/core/Events.h"
#include "platform/online/CloudValue.h"
#include "platform/online/OnlineBackend.h"
#include "platform/online/OnlineErrors.h"

namespace platform {

class World;

struct InitializationOptions {
    std::string environmentName;  // empty: the default environment, "production"
};

// The online-services client of one device (world.GetService<OnlineServices>()): initialisation,
// anonymous sign-in of the device's player, and that player's cloud key-value store.
//
// Every operation is queued and served in the frame's poll step, one at a time in the order issued,
// so a load sees every save issued before it. Answers finish their Task in that step; awaiting
// callers resume in the continuation step of the same frame. Failures reach the awaiting caller as
// AuthenticationException or RequestFailedException; operations before initialisation or sign-in
// fail as failed requests.
class OnlineServices {
public:
    static constexpr const char* kDefaultEnvironment = "production";
    // Files in the persistent-data folder. With an online server, the credential and the saves kept
    // for it take the server's own names (the base name and a short hash of its address).
    static constexpr const char* kDatabaseFile = "online-services.db";
    static constexpr const char* kCredentialFile = "online-device-credential";
    static constexpr const char* kPendingSavesFile = "online-pending-saves";
    // The setting that names an online server (apps/onlineserver) to use instead of the embedded store.
    static constexpr const char* kServiceUrlVariable = "GAME_ONLINE_URL";

    explicit OnlineServices(World& world);
    ~OnlineServices();
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    // The client of the World whose step is running. Throws std::logic_error outside every World.
    static OnlineServices& Current();

    // Puts another backend in place of the embedded store (an in-memory database in tests, a shared
    // one for several devices). Only before the first initialisation; later calls are refused with an
    // error entry. Several Worlds may share one backend.
    void UseBackend(std::shared_ptr<OnlineBackend> backend);
    // The online server to speak to ("http://host:port" or "https://..."); empty for the embedded
    // store in the persistent-data folder. Read from GAME_ONLINE_URL at creation; only before the
    // first initialisation.
    void SetServiceUrl(std::string url);
    const std::string& ServiceUrl() const { return serviceUrl_; }

    // ---- initialisation ----
    // Opens the backend (by default the SQLite database in the persistent-data folder, which checks
    // Google identities against the "Settings" resource; with a service address, the online server)
    // for the environment. Initialising again only changes the environment of later sign-ins. A
    // damaged database fails as StorageDamaged and is left untouched; the anonymous sign-ins that
    // follow fail with the same reason. A database in a folder that cannot be written is opened for
    // reading: progress loads, and saves fail as ReadOnly.
    Task<void> InitializeAsync();
    Task<void> InitializeAsync(const InitializationOptions& options);
    bool IsInitialized() const { return initialized_; }
    const std::string& EnvironmentName() const { return environment_; }

    // ---- authentication ----
    // Signs the device's player in; the first sign-in of a device creates the player and keeps a
    // device credential (mode 0600) in the persistent-data folder, so later runs find the same player.
    // A credential that signed in before but whose player the store does not know (an emptied or
    // missing database) never makes a new player: the sign-in fails as PlayerMissing and the
    // credential is set aside, so that the next sign-in starts a new player knowingly.
    Task<void> SignInAnonymouslyAsync();
    // Signs in the player linked to a Google account (a new player on its first sign-in). The backend
    // checks the ID token (signature, issuer, audience, expiry) and refuses one it cannot verify as an
    // InvalidCredential authentication failure. The token is a secret and is never logged.
    Task<void> SignInWithGoogleAsync(std::string idToken);
    // The same with a Play Games server auth code, which the backend exchanges with the provider.
    Task<void> SignInWithGooglePlayGamesAsync(std::string authCode);
    // Links the signed-in player with a Google account or a Play Games account, so that signing in
    // with it later finds this player. AccountAlreadyLinked when the account belongs to another
    // player or this player has another account of the provider.
    Task<void> LinkWithGoogleAsync(std::string idToken);
    Task<void> LinkWithGooglePlayGamesAsync(std::string authCode);
    // Ends the session at once. With `clearCredentials` the device credential is removed too, and the
    // next anonymous sign-in makes a new player.
    void SignOut(bool clearCredentials = false);
    bool IsSignedIn() const { return signedIn_; }
    // The signed-in player's id, or empty.
    const std::string& PlayerId() const { return playerId_; }

    EventList<>& SignedIn() { return signedInEvent_; }
    EventList<const OnlineServicesException&>& SignInFailed() { return signInFailedEvent_; }
    EventList<>& SignedOut() { return signedOutEvent_; }
    // The session ended and could not be renewed by itself: the player must sign in again.
    EventList<>& Expired() { return expiredEvent_; }

    // ---- cloud key-value store of the signed-in player ----
    // Key to text for the keys that exist; missing keys are simply absent from the result.
    Task<std::map<std::string, std::string>> LoadAsync(std::set<std::string> keys);
    // Writes every entry unconditionally, all of them or none. After the session ended (Expired), saves
    // of that player fail too, but a backend that keeps saves (the online server's client) keeps them
    // for the player's next sign-in.
    Task<void> ForceSaveAsync(std::map<std::string, CloudValue> entries);
    // Marks a key whose value is a best (a decimal number that only rises, like the best wave): when a
    // save kept on the device while the service was away meets a newer value saved elsewhere, the
    // larger number stays. Any other kept value gives way to the newer one.
    void MarkKeyAsBest(std::string key) { bestKeys_.insert(std::move(key)); }
    // Every key of the player, in the order the keys were first written.
    Task<std::vector<std::string>> ListAllKeysAsync();

private:
    using Start = std::function<void(OnlineBackend::Reply)>;
    using Finish = std::function<void(BackendReply)>;
    struct Pending {
        uint64_t id;
        Start start;
        Finish finish;
    };

    void Enqueue(Start start, Finish finish);
    // A sign-in whose request the backend answers with the player; `prepare` fills it in at send time.
    // `answered`, when given, sees the backend's reply first.
    Task<void> SignInWith(std::function<void(BackendRequest&)> prepare,
                          std::function<void(BackendReply&)> answered = {});
    Task<void> LinkWith(BackendRequest request);
    void Serve();
    void Answer(uint64_t id, BackendReply reply);
    // Sends a cloud request of the signed-in player, or answers at once why it cannot go.
    void SendCloud(BackendRequest request, const OnlineBackend::Reply& reply);
    // A cloud answer that says the session ended: the player is signed out and Expired is raised.
    void NoteExpiry(const BackendReply& reply);
    std::filesystem::path CredentialPath() const;
    // The embedded store in the persistent-data folder, or the online server's client.
    void OpenBackend();
    // A credential whose player the store lost is set aside, and the reply says so.
    void SetCredentialAside(BackendReply& reply);
    std::string ServiceFileName(const char* base, const char* extension) const;

    World& world_;
    int hookId_ = 0;
    std::shared_ptr<OnlineBackend> backend_;
    std::string serviceUrl_;
    // Why the last initialisation failed, when the device's saved data is the cause.
    std::optional<BackendReply> storageFailure_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::deque<Pending> queue_;
    bool inFlight_ = false;
    bool serving_ = false;
    uint64_t nextId_ = 1;

    bool initialized_ = false;
    std::string environment_;
    bool signedIn_ = false;
    std::string playerId_;
    // The player whose session ended, until the next sign-in or sign-out: their saves are still kept.
    std::string expiredPlayerId_;
    std::set<std::string> bestKeys_;

    EventList<> signedInEvent_;
    EventList<const OnlineServicesException&> signInFailedEvent_;
    EventList<> signedOutEvent_;
    EventList<> expiredEvent_;
};

}  // namespace platform
