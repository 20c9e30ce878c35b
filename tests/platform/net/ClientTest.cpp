// The client's own behaviour on the in-process server: bad traffic, properties, rights, streams.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "NetTestKit.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace net_test;
using test_support::HasLogContaining;
using ::testing::ElementsAre;

namespace {

// Several worlds live in one process, one per device, each with its own client, log and listener.
// Device 0 creates the room and the others join in index order, so device 1 is player 2 in the
// checks below.
class ClientTest : public ::testing::Test {
protected:
    // A failed ASSERT only returns from this method, not from the test that called it. That is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a room that is
    // only half set up.
    void Make(int devices, RoomOfWorlds::Transport transport = RoomOfWorlds::Transport::InProcess) {
        room =
            std::make_unique<RoomOfWorlds>(devices, transport, RoomOfWorlds::DefaultConfig(TestRegistry()));
        std::string error;
        ASSERT_TRUE(room->Ready(&error)) << error;
        // Devices are prepared before they connect, so the listeners are in place for the first
        // connection events.
        for (int i = 0; i < devices; ++i) listeners.push_back(PrepareDevice(room->World(i)));
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(C(0).CreateRoom("room", RoomOptions{4, true, true}));
        ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
        for (int i = 1; i < devices; ++i) {
            ASSERT_TRUE(C(i).JoinRoom("room"));
            // Waiting for each join before starting the next fixes the order in which players
            // enter, and with it their numbers.
            ASSERT_TRUE(Until([&] { return C(i).InRoom(); }));
        }
        room->Step();
    }
    NetworkClient& C(int i) { return room->Client(i); }
    Log& LogOf(int i) { return room->World(i).GetLog(); }
    bool Until(const std::function<bool()>& done, double seconds = 5.0) {
        return room->StepUntil(done, seconds);
    }

    std::unique_ptr<RoomOfWorlds> room;
    // Plain pointers indexed by device, filled by Make() alone. A device added later with
    // AddWorld() has no entry here.
    std::vector<Listener*> listeners;
};

// A view placed in a scene: the same id on every device.
Cube* SceneCube(World& world, int viewId) {
    GameObject* go = world.CreateGameObject("SceneCube");
    auto* view = go->AddComponent<NetworkView>();
    view->SetSceneViewId(viewId);
    return go->AddComponent<Cube>();
}

TEST_F(ClientTest, BadCallsAndInstantiationsAreLoggedAndDropped) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    Cube* mine = SceneCube(room->World(0), 7);
    Cube* theirs = SceneCube(room->World(1), 7);
    SceneCube(room->World(0), 8);  // device 1 has no view 8
    // Registered on device 0 only: the local instantiation succeeds, and the failure shows up on
    // device 1, which has no such template to build from.
    room->World(0).Templates().Register("Ghost", [](GameObject& root) { root.AddComponent<NetworkView>(); });

    NetworkView* view7 = C(0).FindView(7);
    ASSERT_NE(view7, nullptr);
    C(0).FindView(8)->RPC("Note", CallTarget::All, std::string("lost"));
    view7->RPC("Missing", CallTarget::All);
    // Paint takes an int, so the string has to be caught by the check of argument types before the
    // method is entered.
    view7->RPC("Paint", CallTarget::All, std::string("red"));
    ASSERT_NE(C(0).Instantiate("Ghost", glm::vec3(0)), nullptr);
    // A valid call sent last: its arrival shows that the bad messages before it were dropped one
    // by one and did not block the ones that follow.
    view7->RPC("Note", CallTarget::All, std::string("after"));
    room->Step(3);

    EXPECT_THAT(LogOf(1),
                HasLogContaining(LogLevel::Error, "Dropped the remote call 'Note' for the unknown view 8."));
    EXPECT_THAT(LogOf(1),
                HasLogContaining(LogLevel::Error, "'Missing' on 'SceneCube': no component has that method"));
    EXPECT_THAT(LogOf(1), HasLogContaining(LogLevel::Error,
                                           "Method 'Paint' on 'SceneCube' expects (int) but got (string)"));
    EXPECT_THAT(LogOf(1),
                HasLogContaining(LogLevel::Error, "network instantiation of the unknown template 'Ghost'"));
    EXPECT_THAT(theirs->calls, ElementsAre("after@1"));
    // CallTarget::All includes the sender, so this list also shows that neither the missing method
    // nor the mismatched argument reached the cube on device 0.
    EXPECT_THAT(mine->calls, ElementsAre("after@1"));

    // Outside a room nothing is sent; the refusal is logged where it was asked.
    C(1).Disconnect();
    room->Step();
    // The null result means that no local copy is made either when the client is outside a room.
    EXPECT_EQ(C(1).Instantiate("NetCube", glm::vec3(0)), nullptr);
    EXPECT_THAT(LogOf(1),
                HasLogContaining(LogLevel::Error, "Network instantiation of 'NetCube' needs a room."));
    EXPECT_FALSE(C(1).JoinRoom("room"));
    EXPECT_THAT(LogOf(1), HasLogContaining(LogLevel::Error, "not connected to the multiplayer service"));
}

TEST_F(ClientTest, ScoreAndNicknameReachEveryoneAndLaterJoiners) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    Player* me = C(1).LocalPlayer();
    me->SetScore(0);
    me->SetNickName("Player2");
    me->AddScore(100);
    // Read without stepping a frame: the sum 0 + 100 is visible locally at once, before the other
    // device has heard of it.
    EXPECT_EQ(me->Score(), 100);
    ASSERT_TRUE(Until([&] { return C(0).CurrentRoom()->GetPlayer(2)->Score() == 100; }));
    // Needs no wait of its own. The name was set before the score was raised, so a device that has
    // the score of 100 is expected to have the name too.
    EXPECT_EQ(C(0).CurrentRoom()->GetPlayer(2)->NickName(), "Player2");

    // Nobody writes another player's properties.
    C(0).CurrentRoom()->GetPlayer(2)->SetScore(5);
    EXPECT_THAT(LogOf(0), HasLogContaining(LogLevel::Error, "Only the local player's properties can be set"));
    // The refused write must not change even the local view of that player, so the score is still
    // 100 and not 5.
    EXPECT_EQ(C(0).CurrentRoom()->GetPlayer(2)->Score(), 100);

    const int late = room->AddWorld();
    PrepareDevice(room->World(late));
    ASSERT_TRUE(room->ConnectAll());
    C(late).LocalPlayer()->SetNickName("Late");  // set before joining: carried in with the join
    ASSERT_TRUE(C(late).JoinRoom("room"));
    // Both sides are awaited, because the newcomer being in the room does not yet mean that device
    // 0 has counted it.
    ASSERT_TRUE(Until([&] { return C(late).InRoom() && C(0).CurrentRoom()->PlayerCount() == 3; }));
    // The score was set before this device joined, so it can come only from the room's stored
    // state and not from a change sent while it was there.
    EXPECT_EQ(C(late).CurrentRoom()->GetPlayer(2)->Score(), 100);
    EXPECT_EQ(C(0).CurrentRoom()->GetPlayer(3)->NickName(), "Late");
}

TEST_F(ClientTest, OnlyTheOwnerDestroysANetworkObject) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    GameObject* cube = C(0).Instantiate("NetCube", glm::vec3(0));
    const int viewId = cube->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Until([&] { return C(1).FindView(viewId) != nullptr; }));
    EXPECT_FALSE(C(1).Destroy(&C(1).FindView(viewId)->gameObject()));
    EXPECT_THAT(LogOf(1),
                HasLogContaining(LogLevel::Error, "Only the owner (or the master, for room objects)"));
    // Gives a destroy message, had one been sent in spite of the refusal, time to arrive before
    // the view is looked up again.
    room->Step(2);
    ASSERT_NE(C(1).FindView(viewId), nullptr);

    EXPECT_TRUE(C(0).Destroy(cube));
    ASSERT_TRUE(Until([&] { return C(1).FindView(viewId) == nullptr; }));
    // A missing view alone does not show that the object has left the world, so one more frame
    // runs before the cubes are counted.
    room->Step();
    EXPECT_TRUE(CubesIn(room->World(0)).empty());
    EXPECT_TRUE(CubesIn(room->World(1)).empty());
}

// Only the room's answer tells an instantiation's fate: kept, or refused and its local copy taken back
// (a template the room does not allow, here; a full cache of objects is answered the same way).
TEST_F(ClientTest, TheRoomAnswersEachInstantiationAndARefusedCopyIsTakenBack) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    // Device 0 knows the template, so its copy is built at once. The refusal comes later, from the
    // room.
    room->World(0).Templates().Register("Bomb", [](GameObject& root) { root.AddComponent<NetworkView>(); });
    GameObject* kept = C(0).Instantiate("NetCube", glm::vec3(0));
    // Held by Ref because the object is destroyed during the steps below; the Ref then tests
    // false, where a plain pointer would be left dangling.
    Ref<GameObject> bomb = C(0).Instantiate("Bomb", glm::vec3(0));
    ASSERT_TRUE(kept && bomb);
    // Both ids are read now, since the refused object will no longer be there to ask once the
    // answer has come.
    const int keptId = kept->GetComponent<NetworkView>()->ViewId();
    const int bombId = bomb->GetComponent<NetworkView>()->ViewId();
    room->Step(2);
    auto answers = [&](int i) {
        std::vector<std::string> found;
        for (const std::string& e : listeners[static_cast<size_t>(i)]->events) {
            // The second test looks anywhere in the text, so it catches both events of one
            // refusal: the general "Refused" with its reason and the "InstantiationRefused" that
            // names the view.
            if (e.starts_with("Accepted") || e.find("Refused") != std::string::npos) found.push_back(e);
        }
        return found;
    };
    EXPECT_THAT(answers(0), ElementsAre("Accepted " + std::to_string(keptId), "Refused NotAllowed",
                                        "InstantiationRefused " + std::to_string(bombId)));
    EXPECT_FALSE(bomb) << "no copy of a refused object is left behind";
    EXPECT_EQ(C(0).FindView(bombId), nullptr);
    EXPECT_NE(C(0).FindView(keptId), nullptr);
    EXPECT_TRUE(answers(1).empty()) << "the other device hears only of the kept object";
    EXPECT_NE(C(1).FindView(keptId), nullptr);
}

TEST_F(ClientTest, TheOwnerStreamsPoseAndParametersAndTheOthersInterpolate) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    for (int i = 0; i < 2; ++i) C(i).Settings().streamRate = 16.0f;  // every 4th frame at 1/64 s
    float speed = 0.0f;
    // Starts at a value the owner never sends, so a later 1.0 can have come only from the stream.
    float seenSpeed = -1.0f;
    // Registers NetCube again with the streaming components. Each device builds its copy from its
    // own templates, so both need this before the cube is instantiated. The float is held by
    // pointer, which gives each device its own variable although they share one process.
    auto track = [](World& world, float* value, bool owner) {
        world.Templates().Register("NetCube", [value, owner](GameObject& root) {
            root.AddComponent<NetworkView>();
            root.AddComponent<Cube>();
            root.AddComponent<NetworkTransformSync>();
            auto* params = root.AddComponent<NetworkParameterSync>();
            params->Track(
                "Speed", [value] { return Value(*value); },
                [value, owner](const Value& v) {
                    // The owner's value is the source and must not be overwritten by the stream.
                    // std::get throws unless the Value holds a float, which is what the getter
                    // above puts in.
                    if (!owner) *value = std::get<float>(v);
                });
        });
    };
    track(room->World(0), &speed, true);
    track(room->World(1), &seenSpeed, false);

    GameObject* cube = C(0).Instantiate("NetCube", glm::vec3(0));
    const int viewId = cube->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Until([&] { return C(1).FindView(viewId) != nullptr; }));
    Transform& copy = C(1).FindView(viewId)->transform();

    // The owner walks 1 unit per second along x.
    std::vector<float> seen;
    for (int frame = 0; frame < 64; ++frame) {
        // Frame 63 ends the walk at 63/64, about 0.984, so the owner's last position lies below 1.
        cube->transform().SetPosition(glm::vec3(frame / 64.0f, 0, 0));
        speed = 1.0f;
        room->Step();
        seen.push_back(copy.GetPosition().x);
    }
    EXPECT_FLOAT_EQ(seenSpeed, 1.0f);
    // The copy follows about one update behind, moving a little every frame rather than in steps.
    EXPECT_GT(seen.back(), 0.8f);
    // One update spans 4 frames, or 0.0625 units, so a copy one update behind stands near 0.92,
    // between the two bounds.
    EXPECT_LT(seen.back(), cube->transform().GetPosition().x);
    int still = 0;
    // Counting starts at frame 40, well after the first updates have come in. Exact equality marks
    // a frame in which the copy stood still; a copy that only jumped with each update would do so
    // in about three frames out of four.
    for (size_t i = 40; i < seen.size(); ++i) still += seen[i] == seen[i - 1];
    EXPECT_EQ(still, 0);

    // A long jump (a respawn) is taken at once.
    cube->transform().SetPosition(glm::vec3(50, 0, 0));
    // Six frames cover a whole send interval of four. The exact comparison below leaves no room
    // for a glide over the roughly 49 units between.
    room->Step(6);
    EXPECT_EQ(copy.GetPosition(), glm::vec3(50, 0, 0));
}

TEST_F(ClientTest, ACopyThatMissedTheLastUpdateCatchesUpWhileTheOwnerRests) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    for (int i = 0; i < 2; ++i) {
        room->World(i).Templates().Register("NetCube", [](GameObject& root) {
            root.AddComponent<NetworkView>();
            root.AddComponent<Cube>();
            root.AddComponent<NetworkTransformSync>();
        });
    }
    GameObject* cube = C(0).Instantiate("NetCube", glm::vec3(0));
    const int viewId = cube->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Until([&] { return C(1).FindView(viewId) != nullptr; }));
    Transform& copy = C(1).FindView(viewId)->transform();
    const glm::vec3 rest(3, 0, 0);
    cube->transform().SetPosition(rest);
    ASSERT_TRUE(Until([&] { return glm::distance(copy.GetPosition(), rest) < 1e-3f; }));

    // The update that brought it here is lost: the copy still stands where the owner was before.
    copy.SetPosition(glm::vec3(0));
    room->Step(8);
    // This also shows that the copy is not pulled back toward the last pose it received, so only a
    // new message can move it.
    EXPECT_EQ(copy.GetPosition(), glm::vec3(0)) << "nothing changed on the owner, nothing is sent at once";
    // The limit is 2 instead of the default 5, which bounds how long a resting owner may take to
    // repeat its pose.
    EXPECT_TRUE(Until([&] { return glm::distance(copy.GetPosition(), rest) < 1e-3f; }, 2.0))
        << "the resting owner sends its pose again";
}

TEST_F(ClientTest, ALoadOfAnUnknownSceneHoldsNothing) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    Cube* theirs = SceneCube(room->World(1), 9);
    SceneCube(room->World(0), 9);
    C(1).LoadLevel("Nowhere");
    EXPECT_FALSE(C(1).IsMessageQueueHeld());
    // Checks the hold by its effect as well: were messages still held back on device 1, this call
    // would not reach its cube.
    C(0).FindView(9)->RPC("Paint", CallTarget::All, 4);
    room->Step(2);
    EXPECT_THAT(theirs->calls, ElementsAre("Paint 4"));
}

TEST_F(ClientTest, ARoomServerStopTellsItsClients) {
    // The ENet transport is used here because the test stops the server process itself, through
    // Process().
    ASSERT_NO_FATAL_FAILURE(Make(2, RoomOfWorlds::Transport::Enet));
    EXPECT_EQ(room->Process()->Stop(), 0);
    // The reason matters as much as the event: the clients must be told of the shutdown and not
    // merely notice a lost connection.
    ASSERT_TRUE(Until([&] { return listeners[0]->Saw("Disconnected ServerShutdown"); }));
    ASSERT_TRUE(Until([&] { return listeners[1]->Saw("Disconnected ServerShutdown"); }));
    EXPECT_FALSE(C(0).InRoom());
    EXPECT_TRUE(room->Process()->HasLineContaining("Room server stopped."));
}

}  // namespace

namespace {

TEST(ConnectionSettingsTest, TheEnvironmentNamesTheRoomServer) {
    struct Case {
        const char* value;
        const char* host;
        uint16_t port;
    };
    // Text after the colon counts as a port only if it is a number that fits 16 bits; otherwise
    // the whole string stays the host and the default port is used. 70000 is above 65535, and
    // plain narrowing would have turned it into 4464.
    const Case cases[] = {
        {"", "", kDefaultRoomServerPort},
        {"rooms.example", "rooms.example", kDefaultRoomServerPort},
        {"127.0.0.1:9000", "127.0.0.1", 9000},
        {"host:notaport", "host:notaport", kDefaultRoomServerPort},
        {"host:70000", "host:70000", kDefaultRoomServerPort},
    };
    const char* before = std::getenv("GAME_ROOM_SERVER");
    // Copied at once, because the setenv() calls below may invalidate the pointer from getenv().
    // Afterwards the pointer serves only to tell whether the variable was set.
    const std::string saved = before ? before : "";
    for (const auto& c : cases) {
        ::setenv("GAME_ROOM_SERVER", c.value, 1);
        ConnectionSettings settings = ConnectionSettings::FromEnvironment();
        EXPECT_EQ(settings.serverHost, c.host) << c.value;
        EXPECT_EQ(settings.serverPort, c.port) << c.value;
    }
    // A variable that was unset is removed again and not left empty, so later tests in this
    // process find the environment as it was.
    if (before) {
        ::setenv("GAME_ROOM_SERVER", saved.c_str(), 1);
    } else {
        ::unsetenv("GAME_ROOM_SERVER");
    }
}

TEST(ConnectionTest, NoServerThereEndsInConnectFailed) {
    World world(test_support::QuietConfig("lonely"));
    Listener* listener = PrepareDevice(world);
    auto& client = world.GetService<NetworkClient>();
    client.Settings().serverHost = "127.0.0.1";
    client.Settings().serverPort = 9;  // discard: nothing answers ENet there
    client.Settings().connectTimeoutSeconds = 0.5f;
    // True only means that an attempt has begun; the failure is reported later, through the
    // listener, while frames are stepped.
    ASSERT_TRUE(client.ConnectUsingSettings());
    // Measured in real time and far longer than the connect timeout, so a slow machine does not
    // fail the test, while a missing event still ends the loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!listener->Saw("Disconnected ConnectFailed") && std::chrono::steady_clock::now() < deadline) {
        world.Step(1.0f / 64.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(listener->Saw("Disconnected ConnectFailed"));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(listener->Saw("Connected"));
}

// A menu that connects on its way in may open on a connection that is still up: it must hear that
// matchmaking is ready, once, instead of waiting for a greeting that never comes. In a room, nothing.
TEST(ConnectionTest, ConnectingAgainOnALiveConnectionAnnouncesMatchmakingOnceMore) {
    RoomOfWorlds room(1, RoomOfWorlds::Transport::InProcess, RoomOfWorlds::DefaultConfig(TestRegistry()));
    Listener* listener = PrepareDevice(room.World(0));
    NetworkClient& client = room.Client(0);
    ASSERT_TRUE(room.ConnectAll());
    ASSERT_TRUE(client.JoinLobby("customLobby"));
    ASSERT_TRUE(room.StepUntil([&] { return client.InLobby(); }));
    const auto readies = [&] {
        // Compares whole entries, so other events that merely contain the word are not counted.
        return std::count(listener->events.begin(), listener->events.end(), "Ready");
    };
    // Entering the lobby must not announce readiness a second time; this is the baseline for the
    // count of 2 below.
    ASSERT_EQ(readies(), 1);

    EXPECT_TRUE(client.ConnectUsingSettings());
    room.Step(3);
    EXPECT_EQ(readies(), 2);
    EXPECT_TRUE(client.IsConnected());
    // Shows that the second announcement came over the live connection and not from closing it and
    // connecting anew.
    EXPECT_FALSE(listener->Saw("Disconnected ClientRequest"));

    ASSERT_TRUE(client.CreateRoom("kept"));
    EXPECT_FALSE(client.ConnectUsingSettings());  // a room request is under way
    ASSERT_TRUE(room.StepUntil([&] { return client.InRoom(); }));
    EXPECT_FALSE(client.ConnectUsingSettings());
    room.Step(3);
    EXPECT_EQ(readies(), 2);
    // The two refused calls left the pending request and the joined room untouched.
    EXPECT_EQ(client.CurrentRoom()->Name(), "kept");
}

}  // namespace
