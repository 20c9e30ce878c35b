// The room server core on its own, with a recording output in place of a transport.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/net/server/RoomDirectory.h"
#include "platform/net/server/RoomServer.h"

using namespace platform;
using namespace platform::net;

namespace {

// Checks the server's rules one message at a time, with no network: a test encodes a client
// message, hands the bytes to the server and reads the answers from a recorder that decodes what
// the server sends. The answers are there as soon as the call returns, so nothing is awaited. The
// first fixtures drive a server that holds rooms, through refusals, streams, cache limits and bad
// messages. Another drives a server in the lobby role, which sends players on to game hosts found
// in a shared directory. The last test loads the registry of permitted names from files.
class Recorder : public ServerOutput {
public:
    std::map<ConnectionId, std::vector<msg::ServerMessage>> received;
    std::map<ConnectionId, DisconnectCause> closed;

    // Decoding here means that a message which cannot be read back fails the test at the moment it
    // is sent.
    void Send(ConnectionId to, const SharedBytes& message, Delivery) override {
        std::string error;
        auto decoded = msg::Decode<msg::ServerMessage>(message->data(), message->size(), error);
        ASSERT_TRUE(decoded) << error;
        received[to].push_back(std::move(*decoded));
    }
    void Close(ConnectionId to, DisconnectCause cause) override { closed[to] = cause; }

    template <class T>
    std::vector<T> All(ConnectionId to) {
        std::vector<T> found;
        for (auto& m : received[to]) {
            if (auto* t = std::get_if<T>(&m)) found.push_back(*t);
        }
        return found;
    }
};

class ServerTest : public ::testing::Test {
protected:
    ServerTest() : server(Config(), out, log) { log.SetOutputEnabled(false); }
    // One template and one method make any other name unregistered, and the limit of 16 makes 17
    // characters the shortest name refused. Tests that build their own room server start from this
    // too.
    static ServerConfig Config() {
        ServerConfig config;
        config.registry.templates = {"Player"};
        config.registry.methods = {"SetSkin"};
        config.limits.maxNameLength = 16;
        return config;
    }
    // Goes through the real encoding, as a client's message would. The server has answered by the
    // time this returns.
    void Request(ConnectionId c, msg::ClientMessage m) {
        Bytes bytes = msg::Encode(m);
        server.Receive(c, bytes.data(), bytes.size());
    }
    ConnectionId Greeted(const std::string& user) {
        ConnectionId c = server.Connect("test");
        Request(c, msg::Hello{kProtocolVersion, user});
        return c;
    }
    // A stream payload as the client writes it: its clock, no sync blocks, padding up to `size`.
    static Bytes Stream(double sentAt, size_t size = msg::kStreamHeaderBytes) {
        Bytes payload;
        Writer w(payload);
        w(sentAt), w(uint8_t{0});
        // The larger of the two sizes is used so that a small `size` cannot cut the header.
        // Stream(3.0, 600) is the header plus zeros up to 600 bytes.
        payload.resize(std::max(size, payload.size()), 0);
        return payload;
    }
    std::string LastRefusal(ConnectionId c) {
        auto refusals = out.All<msg::Refused>(c);
        return refusals.empty() ? "" : refusals.back().message;
    }

    // Members are built from the top down and destroyed in reverse, so `log` and `out` exist
    // before the server that writes to them and outlive it. Keep this order.
    Log log;
    Recorder out;
    RoomServer server;
};

TEST_F(ServerTest, RequestsBeyondTheLimitsAreRefused) {
    ConnectionId a = Greeted("a");
    ConnectionId b = Greeted("b");
    Request(a, msg::CreateRoom{"room", 4, true, true, {}});
    Request(b, msg::JoinRoom{"room", {}});
    ASSERT_EQ(server.RoomCount(), 1u);
    // The creator a is actor 1 and b is actor 2. The refusal texts show the arithmetic: 1 * 100000
    // + 1 = 100001 lies in a's range, as 200001 lies in b's.
    const int aView = 1 * kViewsPerActor + 1;

    struct Case {
        const char* name;
        ConnectionId from;
        msg::ClientMessage request;
        const char* refusal;
        int namedView = 0;  // a refused instantiation names its view
    };
    // The requests are built so that the cause is clear. The room object from b has a view id of
    // b's own, 200001, so its role is what fails. The 17-byte lobby name is refused for its length
    // although b is also inside a room, so the length is checked first.
    const Case cases[] = {
        {"unregistered template", a, msg::Instantiate{aView, "Bomb", {}, {1, 0, 0, 0}, false},
         "The template 'Bomb' is not registered for network instantiation.", aView},
        {"someone else's view id", b, msg::Instantiate{aView, "Player", {}, {1, 0, 0, 0}, false},
         "The view id 100001 is not actor 2's to allocate.", aView},
        {"room object from a guest", b,
         msg::Instantiate{2 * kViewsPerActor + 1, "Player", {}, {1, 0, 0, 0}, true},
         "Only the master client instantiates room objects.", 2 * kViewsPerActor + 1},
        {"unregistered method", a, msg::Call{1, "Explode", CallTarget::All, {}},
         "The method 'Explode' is not registered for remote calls."},
        {"too many arguments", a, msg::Call{1, "SetSkin", CallTarget::All, ValueList(17, Value(1))},
         "The call 'SetSkin' has too many arguments."},
        {"unknown view", a, msg::Call{5 * kViewsPerActor + 1, "SetSkin", CallTarget::All, {1}},
         "The call 'SetSkin' names the unknown view 500001."},
        {"flags from a guest", b, msg::SetRoomFlags{false, false},
         "Only the master client changes the room's flags."},
        {"long property text", a, msg::SetProperties{{{"nickname", std::string(300, 'x')}}},
         "The property 'nickname' is longer than 256 bytes."},
        {"lobby name too long", b, msg::JoinLobby{std::string(17, 'l')},
         "The lobby name is longer than 16 bytes."},
        {"lobby from inside a room", b, msg::JoinLobby{"customLobby"},
         "A lobby cannot be joined from inside a room."},
    };
    for (const auto& c : cases) {
        Request(c.from, c.request);
        EXPECT_EQ(LastRefusal(c.from), c.refusal) << c.name;
        EXPECT_EQ(out.All<msg::Refused>(c.from).back().viewId, c.namedView) << c.name;
    }
    // An instantiation the room keeps comes back to its sender too, as its acceptance.
    Request(a, msg::Instantiate{aView, "Player", {}, {1, 0, 0, 0}, false});
    // The same view id was refused with the template 'Bomb' above, so a refusal does not use up
    // the id. One copy per member also shows that the refused ones reached neither of them.
    EXPECT_EQ(out.All<msg::Instantiated>(a).size(), 1u);
    EXPECT_EQ(out.All<msg::Instantiated>(b).size(), 1u);
    // The owner's object may be destroyed by its owner only.
    Request(b, msg::DestroyView{aView});
    EXPECT_EQ(LastRefusal(b), "Only the owner (or the master, for room objects) destroys view 100001.");
    Request(a, msg::DestroyView{aView});
    EXPECT_EQ(out.All<msg::ViewDestroyed>(b).size(), 1u);
    // A room name over the limit fails the create with its notification.
    ConnectionId c = Greeted("c");
    Request(c, msg::CreateRoom{std::string(17, 'r'), 4, true, true, {}});
    ASSERT_EQ(out.All<msg::OperationFailed>(c).size(), 1u);
    EXPECT_EQ(out.All<msg::OperationFailed>(c)[0].code, ErrorCode::InvalidRequest);
    EXPECT_EQ(server.RoomCount(), 1u);
}

TEST_F(ServerTest, AStreamFromSomeoneWhoDoesNotControlTheViewIsDropped) {
    ConnectionId a = Greeted("a");
    ConnectionId b = Greeted("b");
    Request(a, msg::CreateRoom{"room", 0, true, true, {}});
    Request(b, msg::JoinRoom{"room", {}});
    const int aView = kViewsPerActor + 1;
    Request(a, msg::Instantiate{aView, "Player", {}, {1, 0, 0, 0}, false});
    // This view belongs to a, so b's stream is dropped with an error; the next one, with time 2.0,
    // is the one that gets through.
    Request(b, msg::Sync{aView, Stream(1.0)});
    Request(a, msg::Sync{aView, Stream(2.0)});
    // 600 bytes is over the limit of 512. The three after it fail on the time: not a number,
    // negative, and three bytes that cannot hold one.
    Request(a, msg::Sync{aView, Stream(3.0, 600)});
    Request(a, msg::Sync{aView, Stream(std::nan(""))});
    Request(a, msg::Sync{aView, Stream(-1.0)});
    Request(a, msg::Sync{aView, Bytes{4, 5, 6}});  // no room for a time
    Bytes cut = msg::Encode(msg::ClientMessage(msg::Sync{aView, Stream(4.0)}));
    cut.pop_back();
    server.Receive(a, cut.data(), cut.size());
    auto streams = out.All<msg::Synced>(b);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].payload, Stream(2.0));
    EXPECT_TRUE(out.All<msg::Synced>(a).empty());  // not echoed to the sender
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "which it does not control"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "larger than 512 bytes"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "a stream update without a valid time"));
    // Connection 1 has now sent six bad messages. The oversized one and the first without a valid
    // time were logged, which leaves the negative time, the three bytes and this cut message
    // twice: the 4 reported below.
    server.Receive(a, cut.data(), cut.size());
    server.Disconnect(a);  // what was only counted is reported as the connection goes
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Dropped 4 more malformed messages from connection 1"));
}

TEST_F(ServerTest, AnOldProtocolIsClosedAndAnEmptyRoomGoes) {
    ConnectionId old = server.Connect("test");
    Request(old, msg::Hello{kProtocolVersion + 1, "old"});
    EXPECT_EQ(out.closed[old], DisconnectCause::ProtocolMismatch);

    ConnectionId a = Greeted("a");
    ConnectionId watcher = Greeted("w");
    Request(watcher, msg::JoinLobby{""});
    Request(a, msg::CreateRoom{"", 0, true, true, {}});
    ASSERT_EQ(server.RoomCount(), 1u);
    server.Disconnect(a);
    EXPECT_EQ(server.RoomCount(), 0u);
    auto lists = out.All<msg::RoomList>(watcher);
    ASSERT_EQ(lists.size(), 3u);  // the full (empty) list, the new room, its removal
    ASSERT_EQ(lists[2].rooms.size(), 1u);
    EXPECT_TRUE(lists[2].rooms[0].removed);
    EXPECT_EQ(lists[2].rooms[0].name, lists[1].rooms[0].name);
}

TEST_F(ServerTest, AClaimedUserIdIsMadeUniqueInTheRoom) {
    // Two connections may greet with the same id; the clash is settled when they meet in a room.
    // The first holder keeps "ann" and the newcomer is renamed.
    ConnectionId a = Greeted("ann");
    ConnectionId b = Greeted("ann");  // poses as ann
    Request(a, msg::CreateRoom{"room", 4, true, true, {}});
    Request(b, msg::JoinRoom{"room", {}});
    auto joined = out.All<msg::RoomJoined>(b);
    ASSERT_EQ(joined.size(), 1u);
    ASSERT_EQ(joined[0].players.size(), 2u);
    EXPECT_EQ(joined[0].players[0].userId, "ann");
    EXPECT_EQ(joined[0].players[1].userId, "ann#2");
    EXPECT_EQ(out.All<msg::PlayerJoined>(a).at(0).player.userId, "ann#2");
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "claims a user id that another player of room 'room' holds"));
}

class CacheLimitTest : public ServerTest {
protected:
    void SetUp() override {
        a = Greeted("a");
        b = Greeted("b");
        Request(a, msg::CreateRoom{"room", 4, true, true, {}});
        Request(b, msg::JoinRoom{"room", {}});
    }
    // Buffered calls of `method` on a scene view until the first refusal; how many were kept.
    int FillWith(ConnectionId from, const std::string& method, CallTarget target, size_t textBytes) {
        // `out` keeps old refusals, so a new one is seen by the count growing. The upper bound
        // ends the loop if no limit is ever hit, and the -1 then fails the caller's check for more
        // than 100.
        for (int kept = 0; kept < 100000; ++kept) {
            const size_t before = out.All<msg::Refused>(from).size();
            Request(from, msg::Call{1, method, target, {std::string(textBytes, 'x')}});
            if (out.All<msg::Refused>(from).size() > before) return kept;
        }
        return -1;
    }
    ConnectionId a = 0, b = 0;
};

TEST_F(CacheLimitTest, BufferedEventsAreBoundedByCountBytesShareAndTotal) {
    // `limit` is a pointer to a member, so a case changes one limit and leaves the others as
    // Config set them. The text in `why` then confirms that this limit was the one reached.
    struct Case {
        const char* name;
        size_t ServerLimits::*limit;
        size_t value;
        const char* why;
    };
    const Case cases[] = {
        {"count", &ServerLimits::maxCachedEventsPerRoom, 5, "a room keeps at most 5 events"},
        {"room bytes", &ServerLimits::maxCachedBytesPerRoom, 1000, "a room keeps at most 1000 bytes of them"},
        {"player's share", &ServerLimits::maxCachedBytesPerPlayer, 600, "a player's share of them is 600 bytes"},
        {"server total", &ServerLimits::maxCachedBytesTotal, 800, "the server keeps no more of them for any room"},
    };
    for (const auto& c : cases) {
        ServerConfig config = Config();
        config.limits.*c.limit = c.value;
        Recorder record;
        Log quiet;
        quiet.SetOutputEnabled(false);
        RoomServer bounded(config, record, quiet);
        auto send = [&](ConnectionId from, msg::ClientMessage m) {
            Bytes bytes = msg::Encode(m);
            bounded.Receive(from, bytes.data(), bytes.size());
        };
        const ConnectionId x = bounded.Connect("test"), y = bounded.Connect("test");
        send(x, msg::Hello{kProtocolVersion, "x"});
        send(y, msg::Hello{kProtocolVersion, "y"});
        send(x, msg::CreateRoom{"room", 4, true, true, {}});
        send(y, msg::JoinRoom{"room", {}});
        int kept = 0;
        // `kept` also counts the call that is refused. With a limit of 5 events, five calls are
        // kept, the sixth is refused and the loop ends with 6, so y must have received 6 - 1 = 5.
        // The bound of 1000 ends the loop if no refusal comes, and the assertion after it reports
        // that.
        for (; kept < 1000 && record.All<msg::Refused>(x).empty(); ++kept) {
            send(x, msg::Call{1, "SetSkin", CallTarget::AllBuffered, {std::string(90, 'x')}});
        }
        auto refused = record.All<msg::Refused>(x);
        ASSERT_FALSE(refused.empty()) << c.name;
        EXPECT_EQ(refused[0].code, ErrorCode::LimitReached) << c.name;
        EXPECT_THAT(refused[0].message, ::testing::HasSubstr(c.why)) << c.name;
        // The count case is left out because its value is a number of events, not bytes.
        if (c.limit != &ServerLimits::maxCachedEventsPerRoom) {
            EXPECT_LE(bounded.CachedBytes(), c.value) << c.name;
        }
        // A refused call reached nobody, and a later joiner gets only what was kept.
        EXPECT_EQ(record.All<msg::Called>(y).size(), static_cast<size_t>(kept - 1)) << c.name;
        // The room logs its limit once, however often it is hit (small calls fill what is left).
        for (int i = 0; i < 100; ++i) send(x, msg::Call{1, "SetSkin", CallTarget::AllBuffered, {i}});
        // An instantiation is cached as a buffered call is, so with the cache full it is refused
        // as well.
        send(x, msg::Instantiate{kViewsPerActor + 1, "Player", {}, {1, 0, 0, 0}, false});
        int logged = 0;
        for (const auto& entry : quiet.Entries()) logged += entry.text.find("reached a limit") != std::string::npos;
        EXPECT_EQ(logged, 1) << c.name;
        // The refusal names the instantiated view, for its sender to take back; nobody else hears of it.
        EXPECT_EQ(record.All<msg::Refused>(x).back().viewId, kViewsPerActor + 1) << c.name;
        EXPECT_EQ(refused[0].viewId, 0) << c.name << ": a refused call names no view";
        EXPECT_TRUE(record.All<msg::Instantiated>(y).empty()) << c.name;
        EXPECT_TRUE(record.All<msg::Instantiated>(x).empty()) << c.name;
    }
}

TEST_F(CacheLimitTest, AReplacingCallStaysWithinTheLimitAndALeaverFreesItsShare) {
    // Replacing calls never grow the cache, however many are sent.
    for (int i = 0; i < 30000; ++i) Request(a, msg::Call{1, "SetSkin", CallTarget::AllBufferedReplace, {i}});
    EXPECT_TRUE(out.All<msg::Refused>(a).empty());
    // The 30000 calls replaced one another and left one entry, whose size is the baseline for the
    // checks below.
    const size_t one = server.CachedBytes();
    EXPECT_LT(one, 64u);
    // More than 100 calls of 900 bytes are kept before the refusal, so b's entries take over 90000
    // bytes. A result of -1 would fail here too.
    EXPECT_GT(FillWith(b, "SetSkin", CallTarget::AllBuffered, 900), 100);
    EXPECT_GT(server.CachedBytes(), 900u * 100);
    server.Disconnect(b);
    // Back to the exact baseline: b's entries are gone and a's single one is untouched.
    EXPECT_EQ(server.CachedBytes(), one);
    server.Disconnect(a);
    EXPECT_EQ(server.CachedBytes(), 0u);
}

TEST_F(ServerTest, BadMessagesAreCountedPerKindAndAConnectionThatKeepsSendingThemIsClosed) {
    double now = 0;
    ServerConfig config = Config();
    // The clock reads `now` by reference, so the test moves time by assigning to it. `now` is
    // declared before the server so that it outlives the clock's user.
    config.clock = [&now] { return now; };
    config.limits.maxBadMessages = 5;
    Recorder record;
    Log quiet;
    quiet.SetOutputEnabled(false);
    RoomServer counted(config, record, quiet);
    const Bytes garbage{0x7f, 1, 2};
    const ConnectionId c = counted.Connect("test");
    auto lines = [&](const std::string& part) {
        int found = 0;
        for (const auto& entry : quiet.Entries()) found += entry.text.find(part) != std::string::npos;
        return found;
    };
    // Five in one interval: one line in full, the rest counted when the next interval starts.
    for (int i = 0; i < 5; ++i) counted.Receive(c, garbage.data(), garbage.size());
    EXPECT_EQ(lines("an unknown message type 127"), 1);
    now = 11;
    // This message comes at 11 s, past the 10 s interval. It brings out the report of the 4 that
    // were only counted, then opens a new interval and gets a full line itself, the second with
    // this text.
    counted.Receive(c, garbage.data(), garbage.size());
    EXPECT_EQ(lines("Dropped 4 more malformed messages from connection 1 in 11.0 s."), 1);
    EXPECT_EQ(lines("an unknown message type 127"), 2);
    // Six bad messages have come in total, but the count began again with the new interval and
    // stands at 1. This is checked before closed[c] is used below, since that lookup adds an
    // entry.
    EXPECT_TRUE(record.closed.empty());
    // Six in one interval close the connection, with its cause; nothing it sends counts after that.
    for (int i = 0; i < 5; ++i) counted.Receive(c, garbage.data(), garbage.size());
    EXPECT_EQ(record.closed[c], DisconnectCause::BadMessages);
    EXPECT_EQ(lines("Closing connection 1: it sent 6 malformed, oversized or early messages within 10 s."), 1);
    counted.Receive(c, garbage.data(), garbage.size());
    counted.Disconnect(c);
    // Of the six in the second interval one was logged and 5 were counted. The message sent after
    // the closing is not among them, or this would say 6.
    EXPECT_EQ(lines("Dropped 5 more malformed messages"), 1);
}

}  // namespace

namespace {

// A lobby host matching players with game hosts through a directory in memory; the game hosts are
// stood for by their records there.
class LobbyHostTest : public ::testing::Test {
protected:
    LobbyHostTest() : lobby(LobbyConfig(directory, now), out, log) { log.SetOutputEnabled(false); }
    // `now` comes in by reference and the clock holds that reference, so the lobby sees each
    // change of the fixture's member.
    static ServerConfig LobbyConfig(const std::shared_ptr<RoomDirectory>& directory, double& now) {
        ServerConfig config;
        config.role = ServerRole::Lobby;
        config.directory = directory;
        config.clock = [&now] { return now; };
        return config;
    }
    ConnectionId Greeted(const std::string& user) {
        ConnectionId c = lobby.Connect("test");
        Request(c, msg::Hello{kProtocolVersion, user});
        return c;
    }
    void Request(ConnectionId c, msg::ClientMessage m) {
        Bytes bytes = msg::Encode(m);
        lobby.Receive(c, bytes.data(), bytes.size());
    }
    // The lobby's answer to the connection's last request: where to go, or why not.
    std::string Answer(ConnectionId c) {
        // Looks at the newest message alone, so it must be called before anything else is sent to
        // the connection.
        const auto& all = out.received[c];
        if (all.empty()) return "nothing";
        if (auto* host = std::get_if<msg::RoomHost>(&all.back())) {
            return host->room + " at " + host->address + ":" + std::to_string(host->port);
        }
        if (auto* failed = std::get_if<msg::OperationFailed>(&all.back())) return ErrorCodeName(failed->code);
        return "another message";
    }
    // Time passes: the lobby reads the directory again.
    void Later() {
        now += 1.0;
        lobby.Tick();
    }
    RoomListing Listing(const std::string& name, int players, int max, bool open = true) {
        return RoomListing{name, "", players, max, open, true, ++order};
    }

    std::shared_ptr<InMemoryRoomDirectory> directory = std::make_shared<InMemoryRoomDirectory>();
    double now = 100.0;
    uint64_t order = 0;
    Log log;
    Recorder out;
    RoomServer lobby;
};

TEST_F(LobbyHostTest, NewRoomsGoToTheLeastLoadedGameHostWithSpace) {
    // The last three numbers are players, rooms and the most players the host takes: game-1 has 2
    // of 2 and is passed over, although its 2 are the fewest.
    directory->Announce(HostRecord{"game-1", "10.0.0.1", 7401, 2, 1, 2});  // the least loaded, but full
    directory->Announce(HostRecord{"game-2", "10.0.0.2", 7402, 3, 1, 8});
    directory->Announce(HostRecord{"game-3", "10.0.0.3", 7403, 4, 1, 8});
    const ConnectionId a = Greeted("a"), b = Greeted("b"), c = Greeted("c");
    Request(a, msg::CreateRoom{"first", 4, true, true, {}});
    EXPECT_EQ(Answer(a), "first at 10.0.0.2:7402");
    // The lobby counts the player it sent until the host's next heartbeat: game-2 now holds four
    // players in two rooms, game-3 four in one.
    Request(b, msg::CreateRoom{"", 4, true, true, {}});
    // With 4 players on both, the smaller number of rooms decides. The ending alone is compared,
    // as this check is about the host and not the room's name.
    EXPECT_THAT(Answer(b), ::testing::EndsWith(" at 10.0.0.3:7403"));
    // A name another request claimed is taken, wherever its room is to be.
    Request(c, msg::CreateRoom{"first", 4, true, true, {}});
    // No host has published "first" yet; the lobby's own record of the claim is enough to refuse
    // it.
    EXPECT_EQ(Answer(c), "RoomNameTaken");

    // Both hosts now report 8 of 8 players, and game-1 was full from the start, so no host is left
    // to choose.
    for (const char* id : {"game-2", "game-3"}) directory->Announce(HostRecord{id, "10.0.0.9", 7409, 8, 2, 8});
    Later();
    Request(c, msg::CreateRoom{"", 4, true, true, {}});
    EXPECT_EQ(Answer(c), "InvalidRequest");
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Info, "No game host is available or has space"));
}

TEST_F(LobbyHostTest, ARoomIsJoinedAtTheHostThatHoldsIt) {
    directory->Announce(HostRecord{"game-1", "10.0.0.1", 7401, 3, 2, 100});
    directory->Announce(HostRecord{"game-2", "10.0.0.2", 7402, 3, 1, 100});
    directory->Publish("game-2", Listing("open", 1, 4));
    directory->Publish("game-1", Listing("full", 4, 4));
    directory->Publish("game-1", Listing("closed", 1, 4, false));
    Later();
    struct Case {
        const char* room;
        const char* answer;
    };
    const Case cases[] = {
        {"open", "open at 10.0.0.2:7402"},
        {"full", "RoomFull"},
        {"closed", "RoomClosed"},
        {"nowhere", "RoomNotFound"},
    };
    for (const auto& c : cases) {
        const ConnectionId player = Greeted(c.room);
        Request(player, msg::JoinRoom{c.room, {}});
        EXPECT_EQ(Answer(player), c.answer) << c.room;
    }
    // Join random picks from the listed rooms only, and a dead host's rooms leave with it.
    const ConnectionId quick = Greeted("quick");
    Request(quick, msg::JoinRandom{});
    EXPECT_EQ(Answer(quick), "open at 10.0.0.2:7402");
    // The clock does not move between the withdrawal and the request: the rooms of a host that is
    // gone are out of reach at once.
    directory->Withdraw("game-2");
    Request(quick, msg::JoinRandom{});
    EXPECT_EQ(Answer(quick), "NoMatchFound");
}

TEST(RegistryTest, LoadsNamesAndRefusesBrokenFiles) {
    const auto dir = std::filesystem::temp_directory_path() / ("registry-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {"good", R"({"templates": ["Player"], "methods": ["SetSkin", "StartGame"]})", true, ""},
        {"not json", "{templates", false, "is not a JSON object"},
        {"not a list", R"({"methods": "SetSkin"})", false, "\"methods\" is not a list"},
        {"not a name", R"({"templates": [3]})", false, "holds a value that is not a name"},
    };
    for (const auto& c : cases) {
        const auto file = dir / (std::string(c.name) + ".json");
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before LoadRegistry reads it.
        std::ofstream(file) << c.text;
        Log log;
        log.SetOutputEnabled(false);
        ServerRegistry registry;
        // A name set beforehand tells the outcomes apart: a good file replaces it, a broken one
        // must leave it as it was.
        registry.methods = {"Kept"};
        EXPECT_EQ(LoadRegistry(file, registry, log), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(registry.templates, (std::set<std::string>{"Player"}));
            EXPECT_EQ(registry.methods, (std::set<std::string>{"SetSkin", "StartGame"}));
        } else {
            EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, c.error)) << c.name;
            EXPECT_EQ(registry.methods, (std::set<std::string>{"Kept"})) << c.name;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
