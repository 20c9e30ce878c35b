// A cluster of real processes on 127.0.0.1: a Redis started by the test as the directory, one lobby
// server and two game servers, and devices that play through them.
#include <chrono>
#include <thread>

#include "NetTestKit.h"
#include "support/RedisServer.h"
#include "match/flow/NetworkHandler.h"

using namespace net_test;
using test_support::RoomServerProcess;

namespace {

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Not skipped when Redis is missing: a cluster left untested would pass unseen.
        ASSERT_TRUE(redis.Start(error)) << error;
        const std::string directory = redis.Url();
        const auto config = RoomOfWorlds::DefaultConfig(TestRegistry());
        ASSERT_TRUE(lobby.Start(config, error, {"--directory", directory, "--role", "lobby"})) << error;
        for (auto* game : {&gameA, &gameB}) {
            ASSERT_TRUE(game->Start(config, error, {"--directory", directory, "--role", "game", "--game-hosts", "1"}))
                << error;
        }
        room = std::make_unique<RoomOfWorlds>(12, lobby.Port());
        for (int i = 0; i < room->Count(); ++i) {
            World& world = room->World(i);
            listeners.push_back(PrepareDevice(world));
            // The game's own handler: every disconnect leads to the main menu.
            World::Scope scope(world);
            world.Scenes().Register(NetworkHandler::kMenuScene, [](World&) {});
            GameObject* handler = world.CreateGameObject("NetworkHandler");
            world.DontDestroyOnLoad(handler);
            handler->AddComponent<NetworkHandler>();
        }
        ASSERT_TRUE(room->ConnectAll());
    }
    void TearDown() override {
        room.reset();
        for (auto* server : {&lobby, &gameA, &gameB}) server->Stop();
    }
    NetworkClient& C(int i) { return room->Client(i); }
    bool Until(const std::function<bool()>& done, double seconds = 5.0) { return room->StepUntil(done, seconds); }
    // What the game's Play button does: a random room, else a new one of four.
    void QuickJoin(int i) {
        listeners[i]->failures.clear();
        ASSERT_TRUE(C(i).JoinRandomRoom());
        ASSERT_TRUE(Until([&] { return C(i).InRoom() || !listeners[i]->failures.empty(); }));
        if (C(i).InRoom()) return;
        ASSERT_TRUE(Until([&] { return C(i).IsConnectedAndReady(); }));
        ASSERT_TRUE(C(i).CreateRoom("", RoomOptions{4, true, true}));
        ASSERT_TRUE(Until([&] { return C(i).InRoom(); }));
    }
    static int Created(RoomServerProcess& process) {
        int count = 0;
        for (const auto& line : process.Lines()) count += line.find("' created by") != std::string::npos;
        return count;
    }

    test_support::RedisServer redis;
    RoomServerProcess lobby, gameA, gameB;
    std::unique_ptr<RoomOfWorlds> room;
    std::vector<Listener*> listeners;
};

TEST_F(ClusterTest, RoomsSpreadOverGameServersAndADeadServersRoomsLeaveTheList) {
    // Quick joins fill a room of four, then the next room goes to the other game server.
    for (int i = 0; i < 8; ++i) ASSERT_NO_FATAL_FAILURE(QuickJoin(i)) << "device " << i;
    ASSERT_TRUE(Until([&] { return C(0).CurrentRoom()->PlayerCount() == 4 && C(4).CurrentRoom()->PlayerCount() == 4; }));
    EXPECT_NE(C(0).CurrentRoom()->Name(), C(4).CurrentRoom()->Name());
    EXPECT_EQ(Created(gameA), 1);
    EXPECT_EQ(Created(gameB), 1);

    // A room joined by name is joined where it is held.
    ASSERT_TRUE(C(8).CreateRoom("named", RoomOptions{4, true, true}));
    ASSERT_TRUE(Until([&] { return C(8).InRoom(); }));
    ASSERT_TRUE(C(9).JoinRoom("named"));
    ASSERT_TRUE(Until([&] { return C(9).InRoom() && C(8).CurrentRoom()->PlayerCount() == 2; }));
    EXPECT_EQ(C(9).CurrentRoom()->Name(), "named");

    // A watcher in the lobby sees the rooms; then one game server dies without a word.
    ASSERT_TRUE(C(10).JoinLobby());
    ASSERT_TRUE(Until([&] { return listeners[10]->Latest("named") != nullptr; }));
    RoomServerProcess& dead = gameA.HasLineContaining("joined room 'named'") ? gameA : gameB;
    RoomServerProcess& alive = &dead == &gameA ? gameB : gameA;
    const int deadFirst = dead.HasLineContaining("joined room '" + C(0).CurrentRoom()->Name() + "'") ? 0 : 4;
    const int aliveFirst = 4 - deadFirst;
    const std::string deadRoom = C(deadFirst).CurrentRoom()->Name();
    dead.Kill();
    const auto died = std::chrono::steady_clock::now();

    // The dead server's rooms leave the list within 5 s of its death.
    ASSERT_TRUE(Until([&] {
        const RoomInfo* named = listeners[10]->Latest("named");
        const RoomInfo* quick = listeners[10]->Latest(deadRoom);
        return named && named->removed && (!quick || quick->removed);
    }, 8.0));
    EXPECT_LT(std::chrono::steady_clock::now() - died, std::chrono::seconds(5));

    // The other server's room plays on.
    GameObject* cube = C(aliveFirst).InstantiateRoomObject("NetCube", glm::vec3(0));
    ASSERT_NE(cube, nullptr);
    const int viewId = cube->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Until([&] { return C(aliveFirst + 3).FindView(viewId) != nullptr; }));
    C(aliveFirst + 3).FindView(viewId)->RPC("Note", CallTarget::All, std::string("still playing"));
    ASSERT_TRUE(Until([&] { return !cube->GetComponent<Cube>()->calls.empty(); }));
    EXPECT_TRUE(alive.HasLineContaining("listening on"));

    // The dead server's players are disconnected, as every lost connection is, and go to the main menu.
    ASSERT_TRUE(Until([&] {
        for (int i = deadFirst; i < deadFirst + 4; ++i) {
            if (!listeners[i]->Saw("Disconnected Timeout")) return false;
        }
        return true;
    }, 10.0));
    room->Step(2);
    for (int i = deadFirst; i < deadFirst + 4; ++i) {
        EXPECT_FALSE(C(i).InRoom()) << "device " << i;
        EXPECT_EQ(room->World(i).ActiveSceneName(), NetworkHandler::kMenuScene) << "device " << i;
    }
    EXPECT_TRUE(C(aliveFirst).InRoom());
    EXPECT_NE(room->World(aliveFirst).ActiveSceneName(), NetworkHandler::kMenuScene);
}

}  // namespace
