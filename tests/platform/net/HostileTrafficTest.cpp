// What hostile or broken peers do to a room: over ENet where the transport matters, else on a client
// fed a script of server messages.
#include <enet/enet.h>

#include <chrono>

#include "NetTestKit.h"
#include "ScriptedLink.h"
#include "platform/net/transport/Enet.h"
#include "support/WorldFixture.h"

using namespace net_test;
using Clock = std::chrono::steady_clock;

namespace {

// A burst of connects from one address that are never completed must not keep a new player out.
TEST(HostileTrafficTest, AFloodOfUnfinishedConnectsDoesNotKeepANewPlayerOut) {
    RoomOfWorlds room(1, RoomOfWorlds::Transport::Enet, RoomOfWorlds::DefaultConfig(TestRegistry()));
    std::string error;
    ASSERT_TRUE(room.Ready(&error)) << error;
    Listener* listener = PrepareDevice(room.World(0));
    ASSERT_TRUE(EnsureEnet(error)) << error;

    // 4,000 connects from another loopback address, sent and then never answered.
    ENetAddress from{};
    enet_address_set_host_ip(&from, "127.0.0.2");
    ENetHost* flood = enet_host_create(&from, 4000, kChannelCount, 0, 0);
    ASSERT_NE(flood, nullptr);
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = room.Process()->Port();
    for (int i = 0; i < 4000; ++i) ASSERT_NE(enet_host_connect(flood, &server, kChannelCount, 0), nullptr);
    enet_host_flush(flood);

    NetworkClient& client = room.Client(0);
    client.Settings().connectTimeoutSeconds = 1.0f;
    ASSERT_TRUE(client.ConnectUsingSettings());
    EXPECT_TRUE(room.StepUntil([&] { return client.IsConnected() || listener->Saw("Disconnected ConnectFailed"); }));
    EXPECT_TRUE(client.IsConnected());
    EXPECT_TRUE(room.StepUntil([&] { return room.Process()->HasLineContaining("connects from 127.0.0.2"); }));
    enet_host_destroy(flood);
}

// A master whose phone dies says no goodbye: the server drops it within seconds and the room goes on
// with the next master, as it does when a master leaves.
TEST(HostileTrafficTest, AMasterThatFallsSilentIsDroppedAndTheNextOneTakesOver) {
    RoomOfWorlds room(3, RoomOfWorlds::Transport::Enet, RoomOfWorlds::DefaultConfig(TestRegistry()));
    std::string error;
    ASSERT_TRUE(room.Ready(&error)) << error;
    std::vector<Listener*> listeners;
    for (int i = 0; i < 3; ++i) listeners.push_back(PrepareDevice(room.World(i)));
    ASSERT_TRUE(room.ConnectAll());
    ASSERT_TRUE(room.Client(0).CreateRoom("silence", RoomOptions{4, true, true}));
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(0).InRoom(); }));
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(room.Client(i).JoinRoom("silence"));
        ASSERT_TRUE(room.StepUntil([&] { return room.Client(i).InRoom(); }));
    }
    GameObject* director = room.Client(0).InstantiateRoomObject("NetCube", glm::vec3(0));
    const int viewId = director->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(1).FindView(viewId) && room.Client(2).FindView(viewId); }));

    room.Freeze(0);
    const auto died = Clock::now();
    ASSERT_TRUE(room.StepUntil([&] { return listeners[2]->Saw("MasterChanged 2"); }, 3.0));
    EXPECT_LT(Clock::now() - died, std::chrono::seconds(3));
    EXPECT_TRUE(room.Client(1).IsMasterClient());
    EXPECT_TRUE(listeners[1]->Saw("PlayerLeft 1"));
    ASSERT_NE(room.Client(1).FindView(viewId), nullptr);  // the room's objects carry on with it
    EXPECT_TRUE(room.Client(1).FindView(viewId)->IsMine());
}

// A client fed a script: the room's copy of an object owned by actor 1.
class ScriptedClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        listener = PrepareDevice(world);
        World::Scope scope(world);
        auto& client = world.GetService<NetworkClient>();
        client.Settings().transportFactory = [this] { return ScriptedLink::Transport(link); };
        ASSERT_TRUE(client.ConnectUsingSettings());
        link->Arrive(msg::Welcome{"user-2"});
        link->Arrive(msg::RoomJoined{false, "room", 4, true, true, 2, 1, {{1, "user-1", {}}, {2, "user-2", {}}}});
        link->Arrive(msg::Instantiated{1, kViewId, "NetCube", glm::vec3(0), glm::quat(1, 0, 0, 0), 1});
        Step();
        ASSERT_NE(client.FindView(kViewId), nullptr);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(1.0f / 64.0f);
    }
    // A pose update for the copy, sent at `sentAt` on the owner's clock.
    static Bytes Pose(double sentAt, glm::vec3 position) {
        Bytes block;
        Writer poseOut(block);
        poseOut(position), poseOut(glm::quat(1, 0, 0, 0));
        Bytes payload;
        Writer out(payload);
        out(sentAt), out(uint8_t{1}), out(block);
        Bytes message = msg::Encode(msg::ServerMessage(msg::Synced{1, kViewId, payload}));
        return message;
    }
    glm::vec3 CopyAt() { return world.GetService<NetworkClient>().FindView(kViewId)->transform().GetPosition(); }

    static constexpr int kViewId = kViewsPerActor + 1;
    World world{test_support::QuietConfig("scripted")};
    Listener* listener = nullptr;
    std::shared_ptr<ScriptedLink> link = std::make_shared<ScriptedLink>();
};

TEST_F(ScriptedClientTest, ABadStreamTimeNeverStopsTheCopyForGood) {
    link->Arrive(Pose(10.0, glm::vec3(1, 0, 0)));
    Step(2);
    EXPECT_EQ(CopyAt(), glm::vec3(1, 0, 0));

    // Not a number (the server refuses these; the client does too), then a time far in the future.
    Bytes nan = Pose(0, glm::vec3(9, 9, 9));
    const double notANumber = std::nan("");
    std::memcpy(nan.data() + 1 + 4 + 4 + 2, &notANumber, sizeof notANumber);
    link->Arrive(nan);
    link->Arrive(Pose(1e12, glm::vec3(30, 0, 0)));
    Step(2);
    // The owner's honest updates go on, and the copy follows them again.
    for (int i = 1; i <= 8; ++i) {
        link->Arrive(Pose(10.0 + i * 0.05, glm::vec3(1 + i * 0.1f, 0, 0)));
        Step(4);
    }
    Step(30);
    EXPECT_NEAR(CopyAt().x, 1.8f, 1e-4f);
    EXPECT_TRUE(std::isfinite(CopyAt().y));
    EXPECT_TRUE(world.GetLog().ContainsSubstring(LogLevel::Error, "a number that is not finite"));
}

// A refusal may name only a view this client allocated: another player's copy stays.
TEST_F(ScriptedClientTest, ARefusalThatNamesAnotherPlayersViewTakesNothingBack) {
    link->Arrive(msg::Refused{ErrorCode::LimitReached, "full", kViewId});
    Step(2);
    EXPECT_NE(world.GetService<NetworkClient>().FindView(kViewId), nullptr);
    EXPECT_TRUE(
        world.GetLog().ContainsSubstring(LogLevel::Error, "Ignored a refusal that names view 100001"));
    EXPECT_TRUE(listener->Saw("Refused LimitReached"));
    EXPECT_FALSE(listener->Saw("InstantiationRefused 100001"));
}

// A client whose lobby sends it to the game host of its room, over scripted links.
TEST(RoomHostMoveTest, TheClientFollowsAUsableAnswerAndAnUnusableOneFailsTheRequest) {
    World world{test_support::QuietConfig("moving")};
    Listener* listener = PrepareDevice(world);
    World::Scope scope(world);
    auto& client = world.GetService<NetworkClient>();
    auto link = std::make_shared<ScriptedLink>();
    int links = 0;
    client.Settings().transportFactory = [&] {
        ++links;
        return ScriptedLink::Transport(link);
    };
    // Two frames: a new link reports its connection at the poll after it was made.
    const auto step = [&] {
        world.Step(1.0f / 64.0f);
        world.Step(1.0f / 64.0f);
    };
    const auto lastSent = [&] {
        std::string error;
        return msg::Decode<msg::ClientMessage>(link->sent.back().data(), link->sent.back().size(), error);
    };
    ASSERT_TRUE(client.ConnectUsingSettings());
    link->Arrive(msg::Welcome{"user-7"});
    step();
    ASSERT_TRUE(client.IsConnectedAndReady());

    // No port to go to: the game hears its join failed, and the client stays where it is.
    ASSERT_TRUE(client.JoinRoom("arena"));
    link->Arrive(msg::RoomHost{msg::Operation::CreateRoom, "arena", "", 0, ""});
    step();
    EXPECT_EQ(listener->failures, std::vector<ErrorCode>{ErrorCode::InvalidRequest});
    EXPECT_TRUE(listener->Saw("JoinFailed"));
    EXPECT_EQ(links, 1);
    EXPECT_TRUE(client.IsConnectedAndReady());

    // A usable answer: a new link, greeted with the user id the lobby gave, asks for the room there.
    ASSERT_TRUE(client.JoinRoom("arena"));
    link->Arrive(msg::RoomHost{msg::Operation::JoinRoom, "arena", "", 7402, ""});
    step();
    EXPECT_EQ(links, 2);
    auto hello = lastSent();
    ASSERT_TRUE(hello && std::holds_alternative<msg::Hello>(*hello));
    EXPECT_EQ(std::get<msg::Hello>(*hello).userId, "user-7");
    EXPECT_FALSE(client.IsConnectedAndReady());
    link->Arrive(msg::Welcome{"user-7"});
    step();
    auto join = lastSent();
    ASSERT_TRUE(join && std::holds_alternative<msg::JoinRoom>(*join));
    EXPECT_EQ(std::get<msg::JoinRoom>(*join).name, "arena");

    // Refused there (the room filled meanwhile): back to the lobby, and then the game hears of it.
    link->Arrive(msg::OperationFailed{msg::Operation::JoinRoom, ErrorCode::RoomFull, "The room 'arena' is full."});
    step();
    EXPECT_EQ(links, 3);
    EXPECT_EQ(listener->failures.size(), 1u);
    link->Arrive(msg::Welcome{"user-7"});
    step();
    EXPECT_EQ(listener->failures.back(), ErrorCode::RoomFull);
    EXPECT_TRUE(client.IsConnectedAndReady());
    EXPECT_FALSE(client.InRoom());
}

}  // namespace
