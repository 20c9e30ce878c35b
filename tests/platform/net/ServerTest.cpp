// The room server core on its own, with a recording output in place of a transport.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/net/server/RoomServer.h"

using namespace platform;
using namespace platform::net;

namespace {

// Decodes what the server sends and files it by connection in the order it was sent, so a test can
// ask for one message type with All. The delivery mode is dropped, so nothing here can be asserted
// about it.
class Recorder : public ServerOutput {
public:
    std::map<ConnectionId, std::vector<msg::ServerMessage>> received;
    // Holds the last cause per connection. Reading it with [] for a connection that was not closed
    // adds a default entry, so use find to test for absence.
    std::map<ConnectionId, DisconnectCause> closed;

    // Decoding here means each message a test looks at has also passed through the real encoding.
    // ASSERT_TRUE returns from this void function, so undecodable bytes fail the test and are not
    // stored.
    void Send(ConnectionId to, const SharedBytes& message, Delivery) override {
        std::string error;
        auto decoded = msg::Decode<msg::ServerMessage>(message->data(), message->size(), error);
        ASSERT_TRUE(decoded) << error;
        received[to].push_back(std::move(*decoded));
    }
    void Close(ConnectionId to, DisconnectCause cause) override { closed[to] = cause; }

    template <class T>
    std::vector<T> All(ConnectionId to) {
        // The result is a copy, in arrival order. received[to] creates an empty list for an
        // unknown connection, so asking about one gives an empty result and not an error.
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
    // Static because the constructor calls it before any member exists. The name limit of 16 is
    // small so that a 17-character name is the shortest one over it.
    static ServerConfig Config() {
        ServerConfig config;
        config.registry.templates = {"Player"};
        config.registry.methods = {"SetSkin"};
        config.limits.maxNameLength = 16;
        return config;
    }
    // Goes through the encoder and Receive, as bytes from a client would. The server acts within
    // the call, so tests check the outcome straight after it without stepping anything.
    void Request(ConnectionId c, msg::ClientMessage m) {
        Bytes bytes = msg::Encode(m);
        server.Receive(c, bytes.data(), bytes.size());
    }
    // The greeting carries the server's own protocol version; a different one gets the connection
    // closed, as the last server test shows.
    ConnectionId Greeted(const std::string& user) {
        ConnectionId c = server.Connect("test");
        Request(c, msg::Hello{kProtocolVersion, user});
        return c;
    }
    // Looks at the newest refusal only. The expected texts in the table below all differ, so a
    // refusal left from an earlier case cannot satisfy a later one.
    std::string LastRefusal(ConnectionId c) {
        auto refusals = out.All<msg::Refused>(c);
        return refusals.empty() ? "" : refusals.back().message;
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, so log and out exist before the server is given them and are still there while it
    // is torn down.
    Log log;
    Recorder out;
    RoomServer server;
};

TEST_F(ServerTest, RequestsBeyondTheLimitsAreRefused) {
    ConnectionId a = Greeted("a");
    ConnectionId b = Greeted("b");
    // The creator becomes actor 1 and the master client; b joins as actor 2, a guest. The expected
    // texts below rely on this order.
    Request(a, msg::CreateRoom{"room", 4, true, true, {}});
    Request(b, msg::JoinRoom{"room", {}});
    ASSERT_EQ(server.RoomCount(), 1u);
    // View ids come in one block per actor. With 100000 ids to a block, the first actor's block
    // gives 1 * 100000 + 1 = 100001, the number quoted in the refusals.
    const int aView = 1 * kViewsPerActor + 1;

    struct Case {
        const char* name;
        ConnectionId from;
        msg::ClientMessage request;
        const char* refusal;
    };
    // Each request is meant to break one rule. The room object from a guest uses 2 * 100000 + 1 =
    // 200001, an id from b's own block, so it is the room-object flag that gets it refused. No
    // case leaves a view behind, so aView is still free to be created after the loop.
    const Case cases[] = {
        {"unregistered template", a, msg::Instantiate{aView, "Bomb", {}, {1, 0, 0, 0}, false},
         "The template 'Bomb' is not registered for network instantiation."},
        {"someone else's view id", b, msg::Instantiate{aView, "Player", {}, {1, 0, 0, 0}, false},
         "The view id 100001 is not actor 2's to allocate."},
        {"room object from a guest", b,
         msg::Instantiate{2 * kViewsPerActor + 1, "Player", {}, {1, 0, 0, 0}, true},
         "Only the master client instantiates room objects."},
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
    }
    // The owner's object may be destroyed by its owner only.
    Request(a, msg::Instantiate{aView, "Player", {}, {1, 0, 0, 0}, false});
    // The view exists now and belongs to a, so the refusal is about ownership and not about an
    // unknown id.
    Request(b, msg::DestroyView{aView});
    EXPECT_EQ(LastRefusal(b), "Only the owner (or the master, for room objects) destroys view 100001.");
    Request(a, msg::DestroyView{aView});
    // Exactly one notice: b's refused attempt produced none, and a's own produced one.
    EXPECT_EQ(out.All<msg::ViewDestroyed>(b).size(), 1u);
    // A room name over the limit fails the create with its notification.
    ConnectionId c = Greeted("c");
    // 17 characters against the limit of 16. Unlike the cases above, this comes back as
    // OperationFailed and not as Refused, so LastRefusal would not see it.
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
    // Four updates follow and one gets through: b does not control the view, {4, 5, 6} is
    // accepted, 600 bytes exceed the limit of 512, and the last is cut short. The three log checks
    // at the end show that each drop had its own reason.
    Request(b, msg::Sync{aView, Bytes{1, 2, 3}});
    Request(a, msg::Sync{aView, Bytes{4, 5, 6}});
    Request(a, msg::Sync{aView, Bytes(600, 1)});
    // Encoded by hand because Request would send the whole message. Losing the last byte leaves a
    // payload shorter than its message announces.
    Bytes cut = msg::Encode(msg::ClientMessage(msg::Sync{aView, Bytes{7, 8, 9}}));
    cut.pop_back();
    server.Receive(a, cut.data(), cut.size());
    auto streams = out.All<msg::Synced>(b);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].payload, (Bytes{4, 5, 6}));
    EXPECT_TRUE(out.All<msg::Synced>(a).empty());  // not echoed to the sender
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "which it does not control"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "larger than 512 bytes"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "a stream update of the wrong length"));
}

TEST_F(ServerTest, AnOldProtocolIsClosedAndAnEmptyRoomGoes) {
    ConnectionId old = server.Connect("test");
    // One above the server's version, so a higher number is turned away as well; the versions have
    // to be equal.
    Request(old, msg::Hello{kProtocolVersion + 1, "old"});
    EXPECT_EQ(out.closed[old], DisconnectCause::ProtocolMismatch);

    ConnectionId a = Greeted("a");
    ConnectionId watcher = Greeted("w");
    // The watcher enters the lobby before the room is created. Otherwise the first list would
    // already contain the room and the count of three below would not hold.
    Request(watcher, msg::JoinLobby{""});
    Request(a, msg::CreateRoom{"", 0, true, true, {}});
    ASSERT_EQ(server.RoomCount(), 1u);
    // The creator is the only member, so its disconnect empties the room, and the room is gone by
    // the time the call returns.
    server.Disconnect(a);
    EXPECT_EQ(server.RoomCount(), 0u);
    auto lists = out.All<msg::RoomList>(watcher);
    ASSERT_EQ(lists.size(), 3u);  // the full (empty) list, the new room, its removal
    // A removal is announced as a list with one entry flagged removed, and not as a shorter full
    // list.
    ASSERT_EQ(lists[2].rooms.size(), 1u);
    EXPECT_TRUE(lists[2].rooms[0].removed);
    // Compared with the name announced when the room appeared, so the removal has to identify that
    // same room.
    EXPECT_EQ(lists[2].rooms[0].name, lists[1].rooms[0].name);
}

}  // namespace

namespace {

TEST(RegistryTest, LoadsNamesAndRefusesBrokenFiles) {
    // The process id keeps test processes running at the same time out of each other's files.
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
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadRegistry opens it.
        std::ofstream(file) << c.text;
        // A new log for each case, so an error from an earlier file cannot satisfy the check for
        // this one.
        Log log;
        log.SetOutputEnabled(false);
        ServerRegistry registry;
        // A marker that separates the two outcomes: a good file replaces the set, so "Kept"
        // disappears, while a broken one must leave the registry as it was.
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
