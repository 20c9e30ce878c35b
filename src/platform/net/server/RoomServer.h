#pragma once

#include <array>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/log/Log.h"
#include "platform/net/protocol/Messages.h"
#include "platform/net/server/LobbyDirectory.h"
#include "platform/net/server/Room.h"
#include "platform/net/server/RoomDirectory.h"
#include "platform/net/server/ServerConfig.h"
#include "platform/net/server/ServerOutput.h"

namespace platform::net {

// The room server's core: connections, lobbies, rooms and the relay of views, calls and streams.
// It knows nothing of the transport: a transport reports connections and messages, and the core
// answers through ServerOutput. Single-threaded; one instance serves any number of rooms.
class RoomServer {
public:
    RoomServer(ServerConfig config, ServerOutput& output, Log& log);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // A transport accepted a connection; `address` is only for the log.
    ConnectionId Connect(const std::string& address);
    // One whole message from a connection. Malformed or oversized messages are logged and dropped.
    void Receive(ConnectionId connection, const uint8_t* data, size_t size);
    // The connection is gone (closed by either side or timed out).
    void Disconnect(ConnectionId connection);
    // Called by the transport whenever it wakes: a lobby host brings its room lists up to date from
    // the directory, a game host keeps its record there alive (each at its own pace).
    void Tick();
    // Where clients reach this host, once the transport is bound; a game host tells the directory.
    void SetAddress(const std::string& address, uint16_t port);

    const ServerConfig& Config() const { return config_; }
    size_t RoomCount() const { return rooms_.size(); }
    size_t ConnectionCount() const { return connections_.size(); }
    // Bytes of instantiations and buffered calls kept for later joiners, over every room.
    size_t CachedBytes() const { return cachedBytesTotal_; }
    Log& GetLog() { return log_; }

private:
    // Kinds of bad traffic, each logged once per interval with a count. Only the first three are
    // faults that close a connection that keeps sending them; refused requests can come of races.
    enum class BadKind { Malformed, Oversized, BeforeGreeting, Refused };
    static constexpr size_t kBadKinds = 4;
    struct BadCount {
        double since = -1;  // start of the interval; -1 none yet
        int unlogged = 0;   // seen in this interval after the one logged
    };
    struct Connection {
        ConnectionId id = 0;
        std::string address;
        bool welcomed = false;
        bool closing = false;  // closed for bad traffic: the rest it sends is ignored
        std::string userId;
        std::string lobby;  // the lobby last joined ("" the default); rooms are created in it
        Room* room = nullptr;
        int actor = 0;
        std::array<BadCount, kBadKinds> bad;
        double faultsSince = -1;
        int faults = 0;
    };

    void Handle(Connection& c, msg::Hello& m);
    void Handle(Connection& c, msg::JoinLobby& m);
    void Handle(Connection& c, msg::LeaveLobby& m);
    void Handle(Connection& c, msg::CreateRoom& m);
    void Handle(Connection& c, msg::JoinRoom& m);
    void Handle(Connection& c, msg::JoinRandom& m);
    void Handle(Connection& c, msg::LeaveRoom& m);
    void Handle(Connection& c, msg::SetRoomFlags& m);
    void Handle(Connection& c, msg::SetProperties& m);
    void Handle(Connection& c, msg::Instantiate& m);
    void Handle(Connection& c, msg::DestroyView& m);
    void Handle(Connection& c, msg::Call& m);
    void Handle(Connection& c, msg::Sync& m);

    // Streams are the bulk of the traffic: relayed from the raw bytes, without decoding the payload.
    void RelayStream(Connection& c, const uint8_t* data, size_t size);

    // Lobby hosts: each room request is answered with the game host to ask there.
    void MatchInLobby(Connection& c, msg::Operation operation, const std::string& room);
    const HostRecord* PickHost();
    void SyncFromDirectory();
    void Announce();

    void EnterRoom(Connection& c, Room& room, msg::Properties& properties, bool created);
    void LeaveRoom(Connection& c);
    void CloseRoomIfEmpty(Room& room);
    void Publish(const Room& room);

    // Logs bad traffic (in full once per kind and interval, else counted) and closes a connection
    // that keeps sending malformed messages.
    void NoteBad(Connection& c, BadKind kind, LogLevel level, const std::string& text);
    void ReportUnlogged(Connection& c, BadKind kind);
    // The room's cache can take `bytes` more from the connection's actor (in place of `replaced`);
    // else the room logs it once and the sender is refused with the reason (naming
    // `instantiatedView` when the request is that view's instantiation).
    bool CacheHasRoom(Connection& c, const Room& room, size_t bytes, const Room::CachedEvent* replaced,
                      int instantiatedView = 0);
    std::string UniqueUserId(const Room& room, const std::string& userId, int actor) const;
    double Now() const;

    // Validation helpers: each logs and refuses on failure.
    bool CheckName(Connection& c, const std::string& what, const std::string& name, bool allowEmpty);
    bool CheckProperties(Connection& c, const msg::Properties& properties, size_t totalAfter);
    bool InRoom(Connection& c, const char* request);
    // A refused instantiation names its view, so that the sender takes its copy back.
    void Refuse(Connection& c, ErrorCode code, const std::string& message, int instantiatedView = 0);
    void Fail(Connection& c, msg::Operation operation, ErrorCode code, const std::string& message);

    void Send(ConnectionId to, msg::ServerMessage message, Delivery delivery = Delivery::Reliable);
    void SendShared(ConnectionId to, const SharedBytes& bytes, Delivery delivery = Delivery::Reliable) {
        output_.Send(to, bytes, delivery);
    }
    // To every actor of the room, or all but one.
    void Broadcast(const Room& room, const SharedBytes& bytes, int exceptActor = -1,
                   Delivery delivery = Delivery::Reliable);
    static SharedBytes Share(msg::ServerMessage message) {
        return std::make_shared<const Bytes>(msg::Encode(message));
    }
    std::string MakeRoomName();
    std::string Describe(const Connection& c) const;

    ServerConfig config_;
    ServerOutput& output_;
    Log& log_;
    std::unordered_map<ConnectionId, Connection> connections_;
    ConnectionId nextConnection_ = 1;
    size_t cachedBytesTotal_ = 0;  // before the rooms, which count it down as they go
    std::map<std::string, std::unique_ptr<Room>> rooms_;
    uint64_t nextRoomOrder_ = 1;
    LobbyDirectory directory_;
    std::mt19937 random_;

    std::string address_;
    uint16_t port_ = 0;
    double nextTick_ = 0;
    std::set<std::string> syncedRooms_;               // lobby: the rooms of the last sync
    std::map<std::string, std::string> roomHosts_;    // lobby: room name to host id, as last synced
    std::map<std::string, HostRecord> hosts_;         // lobby: game hosts, as last synced
};

}  // namespace platform::net
