#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/net/client/NetworkRoom.h"
#include "platform/net/client/Player.h"
#include "platform/net/protocol/Messages.h"
#include "platform/net/transport/ClientTransport.h"

namespace platform {
class World;
class GameObject;
}  // namespace platform

namespace platform::net {

class InProcessServer;
class NetworkView;
class NetworkedComponent;

constexpr uint16_t kDefaultRoomServerPort = 7350;

// How this device reaches the multiplayer service. With no server host the client plays on an
// in-process server (solo play needs no room server): the one given, or one made on first connect.
struct ConnectionSettings {
    std::string serverHost;
    uint16_t serverPort = kDefaultRoomServerPort;
    std::shared_ptr<InProcessServer> inProcessServer;
    std::string userId;                  // empty: the server makes one up
    float streamRate = 20.0f;            // stream updates per second of each controlled object
    float connectTimeoutSeconds = 5.0f;  // a room server silent this long counts as unreachable
    // When set, makes the link in place of ENet or the in-process server (tests and fuzzing).
    std::function<std::unique_ptr<ClientTransport>()> transportFactory;

    // A room server named by the environment variable GAME_ROOM_SERVER ("host" or "host:port"),
    // else the in-process server.
    static ConnectionSettings FromEnvironment();
};

struct RoomOptions {
    int maxPlayers = 0;  // 0: no limit
    bool visible = true;
    bool open = true;
};

// The multiplayer service's client of one World (one device): connection, lobbies, rooms, players,
// network views, remote calls, network instantiation and scene loads that hold the network.
// Everything runs on the main thread; incoming traffic is handled in FramePhase::NetworkDispatch.
class NetworkClient {
public:
    explicit NetworkClient(World& world);
    ~NetworkClient();
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

    // The stored settings: read from the environment when the client is made (see FromEnvironment).
    ConnectionSettings& Settings() { return settings_; }

    // ---- connection ----
    // Starts connecting. Already connected and free for matchmaking, it connects nothing and the
    // ready-for-matchmaking notification comes again at the next network dispatch.
    bool ConnectUsingSettings();
    // Connected to the server and greeted by it (also while moving between a lobby and a room's host).
    bool IsConnected() const { return state_ == State::Connected; }
    bool IsConnecting() const { return state_ == State::Connecting; }
    // Connected, in no room and with no room request or move under way.
    bool IsConnectedAndReady() const { return IsConnected() && !room_ && !pendingRoomRequest_ && !moving_; }
    // Ends the connection; OnDisconnected(ClientRequest) follows at the next network dispatch.
    void Disconnect();

    // ---- lobbies and rooms (each returns false, after logging why, when it cannot be sent) ----
    bool JoinLobby(const std::string& lobby = "");
    bool LeaveLobby();
    bool InLobby() const { return inLobby_; }
    const std::string& CurrentLobby() const { return lobby_; }
    bool CreateRoom(const std::string& name = "", std::optional<RoomOptions> options = std::nullopt);
    bool JoinRoom(const std::string& name);
    bool JoinRandomRoom();
    bool LeaveRoom();
    bool InRoom() const { return room_ != nullptr; }
    NetworkRoom* CurrentRoom() { return room_.get(); }
    Player* LocalPlayer();
    bool IsMasterClient() const { return room_ && room_->master_ == localActor_; }
    int LocalActorNumber() const { return room_ ? localActor_ : 0; }

    // ---- objects ----
    // Makes a copy of the template here at once and on every other client of the room; the local
    // copy is returned. nullptr (after logging) outside a room or for an unknown template. The room
    // answers later: OnInstantiationAccepted, or OnInstantiationRefused once the copy is taken back
    // (the room's cache of objects may be full).
    GameObject* Instantiate(const std::string& templateName, const glm::vec3& position,
                            const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    // The same for a room object, which the master client controls; master client only.
    GameObject* InstantiateRoomObject(const std::string& templateName, const glm::vec3& position,
                                      const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    // Destroys a network object everywhere; only its owner (or the master, for room objects) may.
    bool Destroy(GameObject* object);
    NetworkView* FindView(int viewId) const;

    // The sender of the remote call (or instantiation) being dispatched, else 0 / nullptr.
    int CurrentCallSender() const { return currentSender_; }
    const Player* CurrentCallSenderPlayer();

    // ---- scenes ----
    // Loads a scene and holds incoming network messages from now until the new scene is active.
    void LoadLevel(const std::string& sceneName);
    bool IsMessageQueueHeld() const { return held_; }

    // ---- used by Player, NetworkRoom and NetworkView ----
    void SetLocalProperty(const std::string& key, Value value);
    void SetRoomFlags(bool open, bool visible);
    void SendCall(NetworkView& view, const std::string& method, CallTarget target, ValueList args);
    void RegisterSceneView(NetworkView& view, int viewId);
    void Unregister(NetworkView& view);
    bool BindPending(NetworkView& view) const;
    World& GetWorld() { return world_; }

private:
    enum class State { Disconnected, Connecting, Connected };
    struct PendingBind {
        std::string templateName;
        int viewId;
        int owner;
        int creator;
    };

    void Dispatch();
    void EndOfFrame();
    void Handle(ClientTransport::Event& event);
    void Handle(msg::ServerMessage& message);
    void On(msg::Welcome& m);
    void On(msg::Refused& m);
    void On(msg::LobbyJoined& m);
    void On(msg::LobbyLeft& m);
    void On(msg::RoomList& m);
    void On(msg::RoomJoined& m);
    void On(msg::OperationFailed& m);
    void On(msg::RoomLeft& m);
    void On(msg::PlayerJoined& m);
    void On(msg::PlayerLeft& m);
    void On(msg::MasterChanged& m);
    void On(msg::RoomFlags& m);
    void On(msg::PropertiesChanged& m);
    void On(msg::Instantiated& m);
    void On(msg::ViewDestroyed& m);
    void On(msg::Called& m);
    void On(msg::Synced& m);
    void On(msg::RoomHost& m);

    // Spread over hosts, the lobby answers a room request with the game host that holds the room: the
    // client moves its connection there, asks again for the room by name, and goes back to the lobby
    // when it leaves the room or the request fails there. The game sees one connection throughout.
    void MoveTo(const std::string& host, uint16_t port);
    void ReturnToLobby(std::function<void()> whenBack);
    void ForgetMoves();
    std::unique_ptr<ClientTransport> MakeTransport(const std::string& host, uint16_t port);
    bool Ready(const char* request);
    void Send(const msg::ClientMessage& message, Delivery delivery = Delivery::Reliable);
    GameObject* MakeCopy(const std::string& templateName, int viewId, int owner, int creator,
                         const glm::vec3& position, const glm::quat& rotation);
    // The server refused our instantiation of `viewId`: the local copy goes. False (logged) for a view
    // this client never allocated.
    bool TakeBackRefused(int viewId);
    // This client's copy of the view goes (at the end of the frame); nothing when it is gone already.
    void DestroyLocalCopy(int viewId);
    GameObject* InstantiateAs(const std::string& templateName, const glm::vec3& position,
                              const glm::quat& rotation, bool roomObject);
    void ForgetRoom();
    void Lost(DisconnectCause cause);
    void SendStreams();
    void Notify(const std::function<void(NetworkedComponent&)>& call);

    World& world_;
    ConnectionSettings settings_;
    std::unique_ptr<ClientTransport> transport_;
    State state_ = State::Disconnected;
    std::deque<ClientTransport::Event> queue_;
    std::vector<ClientTransport::Event> polled_;
    bool held_ = false;
    bool inLobby_ = false;
    std::string lobby_;
    bool pendingRoomRequest_ = false;
    bool announceReady_ = false;  // a connect request found the connection up and ready
    std::optional<msg::ClientMessage> lastRoomRequest_;  // as sent to the lobby
    std::optional<msg::Operation> movedFor_;             // the game's request that took us to a room's host
    std::optional<msg::ClientMessage> askAtHost_;        // sent there once greeted
    std::string lobbyAtHost_;                            // the lobby a room created there is listed in
    bool moving_ = false;     // a new link is being greeted
    bool atRoomHost_ = false;  // connected to a room's host rather than the lobby
    std::function<void()> whenBack_;  // what the game hears once back at the lobby

    Player offlinePlayer_;  // the local player outside rooms
    std::unique_ptr<NetworkRoom> room_;
    int localActor_ = 0;
    int nextViewSerial_ = 1;
    std::unordered_map<int, Ref<NetworkView>> views_;
    std::vector<PendingBind> pendingBinds_;
    std::set<int> streamWarned_;
    int currentSender_ = 0;

    int dispatchHook_ = 0;
    int endOfFrameHook_ = 0;
    int sceneSubscription_ = 0;
};

}  // namespace platform::net
