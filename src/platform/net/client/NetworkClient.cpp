#include "platform/net/client/NetworkClient.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/net/transport/Enet.h"
#include "platform/net/transport/InProcessServer.h"

namespace platform::net {

// The text is split at its last colon if a number from 1 to 65535 follows: "host:7000" gives the
// host "host" and port 7000. With "host:70000" the port test fails, so the whole text stays the
// host and the port keeps its default. An unset or empty variable leaves the default settings.
ConnectionSettings ConnectionSettings::FromEnvironment() {
    ConnectionSettings settings;
    const char* configured = std::getenv("GAME_ROOM_SERVER");
    if (!configured || !*configured) return settings;
    std::string text = configured;
    auto colon = text.rfind(':');
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        char* end = nullptr;
        long value = std::strtol(port.c_str(), &end, 10);
        if (end && *end == '\0' && value > 0 && value < 65536) {
            settings.serverPort = static_cast<uint16_t>(value);
            text = text.substr(0, colon);
        }
    }
    settings.serverHost = text;
    return settings;
}

NetworkClient::NetworkClient(World& world) : world_(world), settings_(ConnectionSettings::FromEnvironment()) {
    // This player stands in for the local one outside rooms, and it carries the properties that
    // are sent along when a room is created or joined.
    offlinePlayer_.client_ = this;
    offlinePlayer_.local_ = true;
    dispatchHook_ = world_.AddFrameHook(FramePhase::NetworkDispatch, [this] { Dispatch(); });
    endOfFrameHook_ = world_.AddFrameHook(FramePhase::EndOfFrame, [this] { EndOfFrame(); });
    // The new scene is active, so Dispatch may deliver the messages that LoadLevel held back.
    sceneSubscription_ = world_.ActiveSceneChanged().Add(
        [this](const std::string&, const std::string&) { held_ = false; }, this);
}

NetworkClient::~NetworkClient() {
    // The hooks and the subscription capture this, so they must be gone before the object is.
    world_.RemoveFrameHook(dispatchHook_);
    world_.RemoveFrameHook(endOfFrameHook_);
    world_.ActiveSceneChanged().Remove(sceneSubscription_);
    if (transport_) transport_->Disconnect();
}

// ---------------------------------------------------------------------------------------------
// Connection

bool NetworkClient::ConnectUsingSettings() {
    if (state_ == State::Connected && !room_ && !pendingRoomRequest_) {
        // A menu that connects on its way in may open while the connection is still up (back from
        // the lobby): it is told again that matchmaking is ready, or it would wait for ever.
        world_.GetLog().Info("Already connected to the multiplayer service; ready for matchmaking.");
        announceReady_ = true;
        return true;
    }
    if (state_ != State::Disconnected) {
        world_.GetLog().Warning("Already connected or connecting to the multiplayer service.");
        return false;
    }
    if (settings_.transportFactory || !settings_.serverHost.empty()) {
        transport_ = MakeTransport(settings_.serverHost, settings_.serverPort);
    } else {
        if (!settings_.inProcessServer) {
            ServerConfig config;
            const auto registry = world_.GetResources().Root() / "Network" / "Registry.json";
            LoadRegistry(registry, config.registry, world_.GetLog());
            settings_.inProcessServer = InProcessServer::Create(std::move(config));
        }
        transport_ = settings_.inProcessServer->CreateClientTransport();
    }
    state_ = State::Connecting;
    transport_->Connect();
    return true;
}

std::unique_ptr<ClientTransport> NetworkClient::MakeTransport(const std::string& host, uint16_t port) {
    if (settings_.transportFactory) return settings_.transportFactory();
    const auto timeout =
        std::chrono::milliseconds(static_cast<int>(std::max(0.1f, settings_.connectTimeoutSeconds) * 1000));
    return std::make_unique<EnetClientTransport>(host, port, timeout);
}

void NetworkClient::ForgetMoves() {
    lastRoomRequest_.reset();
    movedFor_.reset();
    askAtHost_.reset();
    lobbyAtHost_.clear();
    moving_ = false;
    atRoomHost_ = false;
    whenBack_ = {};
}

void NetworkClient::MoveTo(const std::string& host, uint16_t port) {
    if (transport_) transport_->Disconnect();
    transport_ = MakeTransport(host, port);
    moving_ = true;
    inLobby_ = false;
    transport_->Connect();
}

void NetworkClient::ReturnToLobby(std::function<void()> whenBack) {
    movedFor_.reset();
    askAtHost_.reset();
    atRoomHost_ = false;
    whenBack_ = std::move(whenBack);
    MoveTo(settings_.serverHost, settings_.serverPort);
}

void NetworkClient::Disconnect() {
    if (state_ == State::Disconnected) return;
    ForgetMoves();
    if (transport_) transport_->Disconnect();
    transport_.reset();
    queue_.clear();
    state_ = State::Disconnected;
    ForgetRoom();
    inLobby_ = false;
    pendingRoomRequest_ = false;
    queue_.push_back(ClientTransport::Event{
        ClientTransport::Event::Kind::Disconnected, {}, DisconnectCause::ClientRequest, true});
}

void NetworkClient::Lost(DisconnectCause cause) {
    ForgetMoves();
    if (transport_) transport_->Disconnect();
    transport_.reset();
    state_ = State::Disconnected;
    ForgetRoom();
    inLobby_ = false;
    pendingRoomRequest_ = false;
    world_.GetLog().Info(std::string("Disconnected from the multiplayer service: ") +
                         DisconnectCauseName(cause) + ".");
    Notify([cause](NetworkedComponent& c) { c.OnDisconnected(cause); });
}

void NetworkClient::Send(const msg::ClientMessage& message, Delivery delivery) {
    if (transport_) transport_->Send(msg::Encode(message), delivery);
}

bool NetworkClient::Ready(const char* request) {
    if (state_ != State::Connected) {
        world_.GetLog().Error(std::string("Cannot ") + request +
                              ": not connected to the multiplayer service.");
        return false;
    }
    if (moving_) {
        world_.GetLog().Error(std::string("Cannot ") + request + ": the connection is moving to another host.");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Frame

void NetworkClient::Dispatch() {
    // Polling goes on while events are held; new ones line up behind those already waiting, so
    // their order is kept.
    if (transport_) {
        polled_.clear();
        transport_->Poll(polled_);
        for (auto& event : polled_) queue_.push_back(std::move(event));
    }
    // held_ is tested again for each event, because a handler may call LoadLevel; what follows
    // then waits for the new scene.
    while (!queue_.empty() && !held_) {
        // The event leaves the queue before it is handled, since a handler may call Disconnect,
        // which clears the queue.
        ClientTransport::Event event = std::move(queue_.front());
        queue_.pop_front();
        Handle(event);
    }
    // The repeated announcement waits until older events are done. One of them may have ended the
    // connection or begun a room, hence the second check.
    if (announceReady_ && queue_.empty() && !held_) {
        announceReady_ = false;
        if (IsConnectedAndReady()) Notify([](NetworkedComponent& c) { c.OnReadyForMatchmaking(); });
    }
}

void NetworkClient::EndOfFrame() {
    if (!transport_) return;
    // Streams are sent ahead of Flush, so the same flush covers them.
    if (room_) SendStreams();
    transport_->Flush();
}

void NetworkClient::Handle(ClientTransport::Event& event) {
    using Kind = ClientTransport::Event::Kind;
    switch (event.kind) {
        case Kind::Connected:
            // A moved connection keeps the user id the first host gave it.
            if (moving_) {
                Send(msg::Hello{kProtocolVersion, offlinePlayer_.userId_});
            } else if (state_ == State::Connecting) {
                Send(msg::Hello{kProtocolVersion, settings_.userId});
            }
            break;
        case Kind::Disconnected:
            if (event.local) {
                const DisconnectCause cause = event.cause;
                world_.GetLog().Info(std::string("Disconnected from the multiplayer service: ") +
                                     DisconnectCauseName(cause) + ".");
                Notify([cause](NetworkedComponent& c) { c.OnDisconnected(cause); });
            } else {
                Lost(event.cause);
            }
            break;
        case Kind::Message: {
            std::string error;
            auto message = msg::Decode<msg::ServerMessage>(event.data.data(), event.data.size(), error);
            if (!message) {
                world_.GetLog().Error("Dropped a malformed message from the multiplayer service: " + error +
                                      ".");
                return;
            }
            Handle(*message);
            break;
        }
    }
}

void NetworkClient::Handle(msg::ServerMessage& message) {
    // The visitor picks the On overload by the type the message holds, so each server message type
    // needs one.
    std::visit([this](auto& m) { On(m); }, message);
}

// Callbacks may create, destroy or disable components, so the listeners are gathered first as Refs
// and each is checked just before its turn. One destroyed or disabled by an earlier callback is
// skipped, and one created during the round is not called.
void NetworkClient::Notify(const std::function<void(NetworkedComponent&)>& call) {
    std::vector<Ref<NetworkedComponent>> listeners;
    for (NetworkedComponent* c : world_.FindObjectsOfType<NetworkedComponent>()) listeners.emplace_back(c);
    for (auto& ref : listeners) {
        NetworkedComponent* c = ref.Get();
        if (c && c->isActiveAndEnabled()) world_.RunAs(c, [&] { call(*c); });
    }
}

// ---------------------------------------------------------------------------------------------
// Lobbies and rooms

bool NetworkClient::JoinLobby(const std::string& lobby) {
    // As with the other requests, true means only that the message was sent; inLobby_ changes when
    // the LobbyJoined reply arrives.
    if (!Ready("join a lobby")) return false;
    if (room_) {
        world_.GetLog().Error("Cannot join a lobby while in a room.");
        return false;
    }
    Send(msg::JoinLobby{lobby});
    return true;
}

bool NetworkClient::LeaveLobby() {
    if (!Ready("leave the lobby")) return false;
    if (!inLobby_) {
        world_.GetLog().Error("Cannot leave the lobby: not in a lobby.");
        return false;
    }
    Send(msg::LeaveLobby{});
    return true;
}

bool NetworkClient::CreateRoom(const std::string& name, std::optional<RoomOptions> options) {
    if (!Ready("create a room")) return false;
    if (room_ || pendingRoomRequest_) {
        world_.GetLog().Error("Cannot create a room while in a room or joining one.");
        return false;
    }
    const RoomOptions o = options.value_or(RoomOptions{});
    pendingRoomRequest_ = true;
    lastRoomRequest_ = msg::CreateRoom{name, o.maxPlayers, o.visible, o.open, offlinePlayer_.properties_};
    Send(*lastRoomRequest_);
    return true;
}

bool NetworkClient::JoinRoom(const std::string& name) {
    if (!Ready("join a room")) return false;
    if (room_ || pendingRoomRequest_) {
        world_.GetLog().Error("Cannot join a room while in a room or joining one.");
        return false;
    }
    pendingRoomRequest_ = true;
    lastRoomRequest_ = msg::JoinRoom{name, offlinePlayer_.properties_};
    Send(*lastRoomRequest_);
    return true;
}

bool NetworkClient::JoinRandomRoom() {
    if (!Ready("join a random room")) return false;
    if (room_ || pendingRoomRequest_) {
        world_.GetLog().Error("Cannot join a room while in a room or joining one.");
        return false;
    }
    pendingRoomRequest_ = true;
    lastRoomRequest_ = msg::JoinRandom{offlinePlayer_.properties_};
    Send(*lastRoomRequest_);
    return true;
}

bool NetworkClient::LeaveRoom() {
    if (!Ready("leave the room")) return false;
    if (!room_) {
        world_.GetLog().Error("Cannot leave the room: not in a room.");
        return false;
    }
    Send(msg::LeaveRoom{});
    return true;
}

// Never returns null: outside a room, or if the room has no entry for the local actor, it is the
// offline player.
Player* NetworkClient::LocalPlayer() {
    if (room_) {
        if (Player* p = room_->GetPlayer(localActor_)) return p;
    }
    return &offlinePlayer_;
}

// Null outside a room and while currentSender_ is 0, which means that no player's call is being
// handled.
const Player* NetworkClient::CurrentCallSenderPlayer() {
    return room_ && currentSender_ ? room_->GetPlayer(currentSender_) : nullptr;
}

// The offline copy takes the change first, so it holds outside rooms too and goes along with the
// next room request. In a room the local entry changes at once, without waiting for the server.
void NetworkClient::SetLocalProperty(const std::string& key, Value value) {
    msg::Properties change{msg::Property{key, value}};
    offlinePlayer_.Apply(change);
    if (!room_) return;
    if (Player* self = room_->GetPlayer(localActor_)) self->Apply(change);
    Send(msg::SetProperties{std::move(change)});
}

// The master's own view of the flags changes at once, and the message then informs the server.
void NetworkClient::SetRoomFlags(bool open, bool visible) {
    if (!room_) return;
    if (!IsMasterClient()) {
        world_.GetLog().Error("Only the master client changes the room's open and visible flags.");
        return;
    }
    room_->open_ = open;
    room_->visible_ = visible;
    Send(msg::SetRoomFlags{open, visible});
}

// Does nothing without a room, so each way out of a session can call it.
void NetworkClient::ForgetRoom() {
    if (!room_) return;
    // The room's network objects go with it; views placed in scenes stay.
    for (auto& [id, ref] : views_) {
        NetworkView* view = ref.Get();
        if (view && id >= kViewsPerActor) world_.Destroy(&view->gameObject());
    }
    std::erase_if(views_, [](const auto& entry) { return entry.first >= kViewsPerActor; });
    // Changes made in the room live in its player entry, so they are copied back before room_ is
    // reset; otherwise the next join would send outdated properties.
    if (Player* self = room_->GetPlayer(localActor_)) offlinePlayer_.properties_ = self->properties_;
    offlinePlayer_.actor_ = 0;
    room_.reset();
    localActor_ = 0;
    streamWarned_.clear();
}

// Holding the queue keeps messages that follow the load from reaching the objects of the outgoing
// scene. The ActiveSceneChanged subscription lets them go again.
void NetworkClient::LoadLevel(const std::string& sceneName) {
    world_.LoadScene(sceneName);
    // An unknown scene was refused (and logged) by the World: then nothing is held.
    if (world_.SceneLoadPending()) held_ = true;
}

// ---------------------------------------------------------------------------------------------
// Server messages: connection, lobbies, rooms

void NetworkClient::On(msg::Welcome& m) {
    if (moving_) {
        moving_ = false;
        if (askAtHost_) {
            atRoomHost_ = true;
            // A room created there is listed in the lobby the client was in.
            if (!lobbyAtHost_.empty()) Send(msg::JoinLobby{std::exchange(lobbyAtHost_, {})});
            Send(*askAtHost_);
            askAtHost_.reset();
        } else if (auto whenBack = std::exchange(whenBack_, {})) {
            whenBack();
        }
        return;
    }
    if (state_ != State::Connecting) return;
    state_ = State::Connected;
    offlinePlayer_.userId_ = m.userId;
    Notify([](NetworkedComponent& c) { c.OnConnected(); });
    Notify([](NetworkedComponent& c) { c.OnReadyForMatchmaking(); });
}

void NetworkClient::On(msg::Refused& m) {
    world_.GetLog().Error(std::string("The multiplayer service refused a request (") + ErrorCodeName(m.code) +
                          "): " + m.message);
    const bool instantiation = m.viewId != 0 && TakeBackRefused(m.viewId);
    Notify([&m](NetworkedComponent& c) { c.OnRequestRefused(m.code, m.message); });
    if (instantiation) {
        Notify([&m](NetworkedComponent& c) { c.OnInstantiationRefused(m.viewId, m.code, m.message); });
    }
}

void NetworkClient::On(msg::LobbyJoined& m) {
    inLobby_ = true;
    lobby_ = m.lobby;
    Notify([](NetworkedComponent& c) { c.OnLobbyJoined(); });
}

void NetworkClient::On(msg::LobbyLeft&) {
    inLobby_ = false;
    Notify([](NetworkedComponent& c) { c.OnLobbyLeft(); });
}

void NetworkClient::On(msg::RoomList& m) {
    std::vector<RoomInfo> rooms;
    rooms.reserve(m.rooms.size());
    // The removed mark is passed on, so listeners can take vanished rooms off their lists.
    for (const auto& r : m.rooms) rooms.push_back(RoomInfo{r.name, r.playerCount, r.maxPlayers, r.removed});
    Notify([&rooms](NetworkedComponent& c) { c.OnRoomListChanged(rooms); });
}

namespace {
bool PossibleActor(int actor) { return actor > 0 && actor <= kMaxActorNumber; }
}  // namespace

void NetworkClient::On(msg::RoomJoined& m) {
    const bool possible = PossibleActor(m.actor) && PossibleActor(m.master) &&
                          std::all_of(m.players.begin(), m.players.end(),
                                      [](const msg::PlayerRecord& p) { return PossibleActor(p.actor); });
    if (!possible) {
        world_.GetLog().Error("Dropped a room answer from the multiplayer service with an impossible actor number.");
        return;
    }
    pendingRoomRequest_ = false;
    inLobby_ = false;
    room_ = std::make_unique<NetworkRoom>();
    room_->client_ = this;
    room_->name_ = m.name;
    room_->maxPlayers_ = m.maxPlayers;
    room_->open_ = m.open;
    room_->visible_ = m.visible;
    room_->master_ = m.master;
    localActor_ = m.actor;
    nextViewSerial_ = 1;
    for (auto& record : m.players) {
        Player& p = room_->players_[record.actor];
        p.client_ = this;
        p.actor_ = record.actor;
        p.userId_ = record.userId;
        p.local_ = record.actor == m.actor;
        p.properties_ = record.properties;
    }
    offlinePlayer_.actor_ = m.actor;
    if (m.created) Notify([](NetworkedComponent& c) { c.OnRoomCreated(); });
    Notify([](NetworkedComponent& c) { c.OnRoomJoined(); });
}

void NetworkClient::On(msg::OperationFailed& m) {
    if (!pendingRoomRequest_) return;
    world_.GetLog().Info(std::string("The multiplayer service refused the room request (") +
                         ErrorCodeName(m.code) + "): " + m.message);
    if (atRoomHost_) {
        // Refused at the room's host: the game hears of it as the request it made, once back.
        msg::OperationFailed failed{movedFor_.value_or(m.operation), m.code, m.message};
        ReturnToLobby([this, failed]() mutable { On(failed); });
        atRoomHost_ = false;
        return;
    }
    pendingRoomRequest_ = false;
    const ErrorCode code = m.code;
    const std::string& text = m.message;
    switch (m.operation) {
        case msg::Operation::CreateRoom:
            Notify([&](NetworkedComponent& c) { c.OnCreateRoomFailed(code, text); });
            break;
        case msg::Operation::JoinRoom:
            Notify([&](NetworkedComponent& c) { c.OnJoinRoomFailed(code, text); });
            break;
        case msg::Operation::JoinRandom:
            Notify([&](NetworkedComponent& c) { c.OnJoinRandomFailed(code, text); });
            break;
    }
}

void NetworkClient::On(msg::RoomLeft&) {
    ForgetRoom();
    Notify([](NetworkedComponent& c) { c.OnRoomLeft(); });
    const auto ready = [this] {
        if (IsConnected()) Notify([](NetworkedComponent& c) { c.OnReadyForMatchmaking(); });
    };
    if (atRoomHost_) return ReturnToLobby(ready);
    ready();
}

void NetworkClient::On(msg::RoomHost& m) {
    if (!pendingRoomRequest_ || !lastRoomRequest_ || atRoomHost_ || moving_) {
        world_.GetLog().Error("Dropped a room host answer that answers no request.");
        return;
    }
    // The game's own request, whatever the answer claims it answers.
    const msg::Operation asked = std::holds_alternative<msg::CreateRoom>(*lastRoomRequest_) ? msg::Operation::CreateRoom
                                 : std::holds_alternative<msg::JoinRoom>(*lastRoomRequest_) ? msg::Operation::JoinRoom
                                                                                            : msg::Operation::JoinRandom;
    // An answer the client cannot follow ends the request as refused, so the game does not wait on it.
    const auto unusable = [this, asked](const std::string& why) {
        world_.GetLog().Error("Dropped a room host answer: " + why + ".");
        msg::OperationFailed failed{asked, ErrorCode::InvalidRequest, "The service sent no usable room host."};
        On(failed);
    };
    if (!settings_.transportFactory && settings_.serverHost.empty()) {
        return unusable("the in-process server holds every room itself");
    }
    if (m.port <= 0 || m.port > 65535) return unusable("it names no port to go to");
    // No address: the room's host is on the lobby's machine.
    const std::string address = m.address.empty() ? settings_.serverHost : m.address;
    movedFor_ = asked;
    if (auto* create = std::get_if<msg::CreateRoom>(&*lastRoomRequest_)) {
        askAtHost_ = msg::CreateRoom{m.room, create->maxPlayers, create->visible, create->open, create->properties};
        lobbyAtHost_ = m.lobby;
    } else {
        askAtHost_ = msg::JoinRoom{m.room, offlinePlayer_.properties_};
    }
    world_.GetLog().Info("The room '" + m.room + "' is held by " + address + ":" + std::to_string(m.port) +
                         "; moving there.");
    MoveTo(address, static_cast<uint16_t>(m.port));
}

void NetworkClient::On(msg::PlayerJoined& m) {
    if (!room_) return;
    if (!PossibleActor(m.player.actor)) {
        world_.GetLog().Error("Dropped a player from the multiplayer service with an impossible actor number.");
        return;
    }
    Player& p = room_->players_[m.player.actor];
    p.client_ = this;
    p.actor_ = m.player.actor;
    p.userId_ = m.player.userId;
    p.properties_ = m.player.properties;
    const Player copy = p;
    Notify([&copy](NetworkedComponent& c) { c.OnPlayerJoined(copy); });
}

void NetworkClient::On(msg::PlayerLeft& m) {
    if (!room_) return;
    auto it = room_->players_.find(m.actor);
    if (it == room_->players_.end()) return;
    // Copied before the entry is erased, so OnPlayerLeft can still tell who it was.
    const Player copy = it->second;
    room_->players_.erase(it);
    // Its objects disappear here as on every other client.
    for (auto& [id, ref] : views_) {
        NetworkView* view = ref.Get();
        if (view && id >= kViewsPerActor && view->owner_ == m.actor) world_.Destroy(&view->gameObject());
    }
    // Erasing inside the loop above would invalidate its iterator, so the entries go in a second
    // pass. Those whose view no longer exists are dropped as well, whoever owned them.
    std::erase_if(views_, [&](const auto& entry) {
        NetworkView* view = entry.second.Get();
        return !view || (entry.first >= kViewsPerActor && view->owner_ == m.actor);
    });
    Notify([&copy](NetworkedComponent& c) { c.OnPlayerLeft(copy); });
}

void NetworkClient::On(msg::MasterChanged& m) {
    if (!room_) return;
    // The new master is recorded even if that player is not in the list; only the callback is
    // skipped then.
    room_->master_ = m.actor;
    Player* master = room_->GetPlayer(m.actor);
    if (!master) return;
    const Player copy = *master;
    Notify([&copy](NetworkedComponent& c) { c.OnMasterChanged(copy); });
}

void NetworkClient::On(msg::RoomFlags& m) {
    if (!room_) return;
    room_->open_ = m.open;
    room_->visible_ = m.visible;
}

void NetworkClient::On(msg::PropertiesChanged& m) {
    if (!room_) return;
    Player* p = room_->GetPlayer(m.actor);
    if (!p) return;
    // Applied before the callback, so listeners see the player with the new values.
    p->Apply(m.properties);
    const Player copy = *p;
    Notify([&copy](NetworkedComponent& c) { c.OnPlayerPropertiesChanged(copy); });
}

}  // namespace platform::net
