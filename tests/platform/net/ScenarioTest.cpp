// The multiplayer scenarios, run the same way on the in-process server and on apps/roomserver over ENet.
#include <enet/enet.h>

#include "NetTestKit.h"
#include "platform/net/protocol/Messages.h"
#include "platform/net/transport/Enet.h"

using namespace net_test;
using ::testing::ElementsAre;
using Transport = RoomOfWorlds::Transport;

namespace {

// Plays whole multiplayer sessions through connected clients and a server, and checks what the
// players see, from joining rooms to a master leaving. The shared base builds the devices,
// connects them and steps the system until a condition holds. One fixture repeats its tests per
// transport; the other is fixed to ENet so that a hand-made peer can send broken packets. A test
// calls Make first, usually gathers players in a room, then acts on one client and waits for the
// effect on another, because answers arrive during later steps.
class ScenarioBase {
protected:
    virtual ~ScenarioBase() = default;
    virtual Transport Used() const = 0;
    // The assertions end this method and not the test that called it, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE; the same holds for Gather.
    void Make(int devices) {
        room = std::make_unique<RoomOfWorlds>(devices, Used(), RoomOfWorlds::DefaultConfig(TestRegistry()));
        std::string error;
        ASSERT_TRUE(room->Ready(&error)) << error;
        // Listeners go in before ConnectAll, because the tests expect "Connected" and "Ready" as
        // the first recorded events.
        for (int i = 0; i < devices; ++i) listeners.push_back(PrepareDevice(room->World(i)));
        ASSERT_TRUE(room->ConnectAll());
    }
    NetworkClient& C(int i) { return room->Client(i); }
    Listener& L(int i) { return *listeners.at(i); }
    bool Until(const std::function<bool()>& done, double seconds = 5.0) {
        return room->StepUntil(done, seconds);
    }

    // Device 0 creates `name`; devices 1..count-1 join it, one after the other.
    void Gather(const std::string& name, int count, RoomOptions options = {4, true, true}) {
        ASSERT_TRUE(C(0).CreateRoom(name, options));
        ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
        // Waiting for one join before asking for the next fixes the actor numbers: device i
        // becomes actor i + 1, so device 2 is actor 3. The tests compare owners and call stamps on
        // that footing.
        for (int i = 1; i < count; ++i) {
            ASSERT_TRUE(C(i).JoinRoom(name));
            ASSERT_TRUE(Until([&] { return C(i).InRoom(); })) << "device " << i;
        }
        // A device can be in the room before the earlier ones have heard of it, so this waits
        // until each member counts `count` players. Without it a test could act while device 0
        // still sees fewer.
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < count; ++i) {
                if (!C(i).InRoom() || C(i).CurrentRoom()->PlayerCount() != count) return false;
            }
            return true;
        }));
    }

    std::unique_ptr<RoomOfWorlds> room;
    std::vector<Listener*> listeners;
};

// Takes its transport from the test parameter, so the same test body runs once per transport. Used
// is asked when Make runs, by which time the fixture is complete and the override applies.
class Scenario : public ScenarioBase, public ::testing::TestWithParam<Transport> {
protected:
    Transport Used() const override { return GetParam(); }
};

// Fixed to ENet because its test needs the server's own process: a port to connect to and a log to
// search.
class RawPeer : public ScenarioBase, public ::testing::Test {
protected:
    Transport Used() const override { return Transport::Enet; }
};

// The creator becomes actor 1 and master; the joiner becomes actor 2 and learns of the earlier
// player from the room's player list, not from an event.
TEST_P(Scenario, CreateAndJoin) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    EXPECT_THAT(L(0).events, ElementsAre("Connected", "Ready"));
    ASSERT_NO_FATAL_FAILURE(Gather("abc", 2));

    EXPECT_THAT(L(0).events,
                ElementsAre("Connected", "Ready", "RoomCreated", "RoomJoined", "PlayerJoined 2"));
    EXPECT_THAT(L(1).events, ElementsAre("Connected", "Ready", "RoomJoined"));
    NetworkRoom* seen = C(1).CurrentRoom();
    EXPECT_EQ(seen->Name(), "abc");
    EXPECT_EQ(seen->MaxPlayers(), 4);
    EXPECT_TRUE(seen->IsOpen());
    EXPECT_TRUE(seen->IsVisible());
    ASSERT_EQ(seen->Players().size(), 2u);
    EXPECT_EQ(seen->Players()[0]->ActorNumber(), 1);
    EXPECT_EQ(seen->Players()[0]->UserId(), "user-device0");
    EXPECT_EQ(seen->Players()[1]->UserId(), "user-device1");
    EXPECT_TRUE(C(0).IsMasterClient());
    EXPECT_FALSE(C(1).IsMasterClient());
    EXPECT_EQ(C(1).LocalPlayer()->ActorNumber(), 2);
    EXPECT_TRUE(C(1).LocalPlayer()->IsLocal());
}

TEST_P(Scenario, AFullRoomRefusesTheFifthPlayer) {
    ASSERT_NO_FATAL_FAILURE(Make(5));
    ASSERT_NO_FATAL_FAILURE(Gather("four", 4));
    // A true result means no more than that the request was accepted for sending; the refusal
    // comes later as JoinFailed.
    ASSERT_TRUE(C(4).JoinRoom("four"));
    ASSERT_TRUE(Until([&] { return L(4).Saw("JoinFailed"); }));
    EXPECT_THAT(L(4).failures, ElementsAre(ErrorCode::RoomFull));
    EXPECT_FALSE(C(4).InRoom());
    EXPECT_TRUE(C(4).IsConnectedAndReady());  // free to try something else
    EXPECT_EQ(C(0).CurrentRoom()->PlayerCount(), 4);
}

TEST_P(Scenario, AHiddenRoomIsNotListedButJoinsByName) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_TRUE(C(1).JoinLobby("customLobby"));
    // The creator enters the same lobby first, so that its room belongs there. Otherwise device 1
    // could miss the room for another reason than its being hidden.
    ASSERT_TRUE(C(0).JoinLobby("customLobby"));
    ASSERT_TRUE(Until([&] { return C(0).InLobby() && C(1).InLobby(); }));
    ASSERT_TRUE(C(0).CreateRoom("secret", RoomOptions{4, false, true}));
    ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
    // Nothing can be awaited when the expected result is that no listing comes, so a few steps
    // give a wrong one time to arrive.
    room->Step(4);
    EXPECT_EQ(L(1).Latest("secret"), nullptr);

    ASSERT_TRUE(C(1).JoinRoom("secret"));
    ASSERT_TRUE(Until([&] { return C(1).InRoom(); }));
    EXPECT_EQ(C(1).CurrentRoom()->Name(), "secret");
    EXPECT_FALSE(C(1).CurrentRoom()->IsVisible());
}

TEST_P(Scenario, JoinRandomNeverPicksHiddenOrClosedRoomsAndCreatesNothing) {
    ASSERT_NO_FATAL_FAILURE(Make(4));
    // Makes one random join and expects exactly one NoMatchFound. Earlier failures are cleared
    // because device 3 goes through here twice, and the wait also ends if the device gets in, so a
    // wrong match shows at once instead of after the timeout.
    auto joinRandomFails = [&](int device) {
        L(device).failures.clear();
        EXPECT_TRUE(C(device).JoinRandomRoom());
        EXPECT_TRUE(Until([&] { return !L(device).failures.empty() || C(device).InRoom(); }));
        EXPECT_FALSE(C(device).InRoom());
        EXPECT_THAT(L(device).failures, ElementsAre(ErrorCode::NoMatchFound));
    };
    joinRandomFails(3);  // no room at all
    // The options are the player limit, visible and open, so each room fails one condition alone:
    // the first is open but hidden, the second visible but closed. With a limit of 0 neither can
    // be passed over for being full.
    ASSERT_TRUE(C(0).CreateRoom("hidden", RoomOptions{0, false, true}));
    ASSERT_TRUE(C(1).CreateRoom("closed", RoomOptions{0, true, false}));
    ASSERT_TRUE(Until([&] { return C(0).InRoom() && C(1).InRoom(); }));
    joinRandomFails(3);

    ASSERT_TRUE(C(2).CreateRoom("", std::nullopt));  // quick join's create: made-up name, no limit
    ASSERT_TRUE(Until([&] { return C(2).InRoom(); }));
    EXPECT_EQ(C(2).CurrentRoom()->MaxPlayers(), 0);
    EXPECT_FALSE(C(2).CurrentRoom()->Name().empty());
    ASSERT_TRUE(C(3).JoinRandomRoom());
    ASSERT_TRUE(Until([&] { return C(3).InRoom(); }));
    EXPECT_EQ(C(3).CurrentRoom()->Name(), C(2).CurrentRoom()->Name());

    // The failed attempts made no room: three were created, by the three creates.
    int created = 0;
    for (const auto& line : room->ServerLog()) created += line.find("' created by") != std::string::npos;
    EXPECT_EQ(created, 3);
}

TEST_P(Scenario, RoomListChangesInTheCustomLobby) {
    ASSERT_NO_FATAL_FAILURE(Make(4));
    ASSERT_TRUE(C(2).JoinLobby("customLobby"));
    ASSERT_TRUE(C(0).JoinLobby("customLobby"));
    ASSERT_TRUE(Until([&] { return C(0).InLobby() && C(2).InLobby(); }));
    ASSERT_TRUE(C(1).JoinLobby());  // the default lobby hears nothing of customLobby's rooms
    ASSERT_TRUE(Until([&] { return C(1).InLobby(); }));
    ASSERT_FALSE(L(2).roomLists.empty());  // the full list on joining: empty so far
    EXPECT_TRUE(L(2).roomLists.front().empty());

    ASSERT_TRUE(C(0).CreateRoom("abc", RoomOptions{4, true, true}));
    ASSERT_TRUE(Until([&] { return L(2).Latest("abc") != nullptr; }));
    EXPECT_EQ(L(2).Latest("abc")->playerCount, 1);
    EXPECT_EQ(L(2).Latest("abc")->maxPlayers, 4);

    const size_t before = L(2).roomLists.size();
    ASSERT_TRUE(C(1).JoinRoom("abc"));
    ASSERT_TRUE(Until([&] { return L(2).Latest("abc")->playerCount == 2; }));
    EXPECT_EQ(L(2).roomLists.size(), before + 1);  // one change: only that room
    EXPECT_EQ(L(2).roomLists.back().size(), 1u);

    // A newcomer to the lobby gets the whole list at once.
    ASSERT_TRUE(C(3).JoinLobby("customLobby"));
    ASSERT_TRUE(Until([&] { return !L(3).roomLists.empty(); }));
    ASSERT_EQ(L(3).roomLists.front().size(), 1u);
    EXPECT_EQ(L(3).roomLists.front()[0].name, "abc");
    EXPECT_EQ(L(3).roomLists.front()[0].playerCount, 2);
    EXPECT_TRUE(L(3).Saw("LobbyJoined"));

    // Closing takes the room out of the lobby's list although two players are still in it. Latest
    // still finds the entry, now marked as removed, so the wait below can read it.
    C(0).CurrentRoom()->SetIsOpen(false);
    ASSERT_TRUE(Until([&] { return L(2).Latest("abc")->removed; }));
    EXPECT_FALSE(C(0).CurrentRoom()->IsOpen());
    ASSERT_TRUE(Until([&] { return !C(1).CurrentRoom()->IsOpen(); }));
    EXPECT_EQ(L(1).Latest("abc"), nullptr);

    // A member that joins the lobby again gets the whole list: the closed room is not in it.
    ASSERT_TRUE(C(2).JoinLobby("customLobby"));
    const size_t lists = L(2).roomLists.size();
    ASSERT_TRUE(Until([&] { return L(2).roomLists.size() > lists; }));
    EXPECT_TRUE(L(2).roomLists.back().empty());
}

TEST_P(Scenario, FourClientsSeeTheSameCallsInTheSameOrder) {
    ASSERT_NO_FATAL_FAILURE(Make(4));
    ASSERT_NO_FATAL_FAILURE(Gather("order", 4));
    GameObject* shared = C(0).InstantiateRoomObject("NetCube", glm::vec3(0));
    ASSERT_NE(shared, nullptr);
    const int viewId = shared->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Until([&] {
        for (int i = 0; i < 4; ++i) {
            if (!C(i).FindView(viewId)) return false;
        }
        return true;
    }));
    for (int round = 0; round < 5; ++round) {
        // Devices send in falling order, 3 to 0, so the calls are not made in the order of the
        // actor numbers. One step per round mixes sending with delivery.
        for (int i = 3; i >= 0; --i) {
            C(i).FindView(viewId)->RPC("Note", CallTarget::All,
                                       "r" + std::to_string(round) + "d" + std::to_string(i));
        }
        room->Step();
    }
    auto calls = [&](int i) { return C(i).FindView(viewId)->GetComponent<Cube>()->calls; };
    // Five rounds of four devices make 20 calls. The wait also accepts more than 20, and the exact
    // size is checked after it, so that a call delivered twice can be caught.
    ASSERT_TRUE(Until([&] {
        for (int i = 0; i < 4; ++i) {
            if (calls(i).size() < 20) return false;
        }
        return true;
    }));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(calls(i), calls(0)) << "device " << i;
    ASSERT_EQ(calls(0).size(), 20u);
    // Each device's own calls reached it too, stamped with its actor number.
    for (int i = 0; i < 4; ++i) {
        const std::string own = "r4d" + std::to_string(i) + "@" + std::to_string(i + 1);
        EXPECT_NE(std::find(calls(i).begin(), calls(i).end(), own), calls(i).end()) << own;
    }
}

TEST_P(Scenario, ALaterJoinerGetsTheCacheAndBufferedCallsInSendOrder) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(Gather("late", 1));
    GameObject* cube = C(0).Instantiate("NetCube", glm::vec3(1, 2, 3));
    ASSERT_NE(cube, nullptr);
    auto* view = cube->GetComponent<NetworkView>();
    EXPECT_TRUE(cube->GetComponent<Cube>()->mineAtCreation);  // the copy knew it was ours in Awake
    view->RPC("Note", CallTarget::AllBuffered, std::string("a1"));
    view->RPC("Paint", CallTarget::AllBufferedReplace, 1);
    view->RPC("Note", CallTarget::All, std::string("live"));
    view->RPC("Paint", CallTarget::AllBufferedReplace, 2);
    view->RPC("Note", CallTarget::AllBuffered, std::string("a2"));
    // Five calls were sent. Waiting for the sender's own copies makes sure they have been through
    // the room before device 1 joins.
    ASSERT_TRUE(Until([&] { return cube->GetComponent<Cube>()->calls.size() == 5; }));

    ASSERT_TRUE(C(1).JoinRoom("late"));
    ASSERT_TRUE(Until([&] { return C(1).FindView(view->ViewId()) != nullptr; }));
    room->Step(2);
    NetworkView* copy = C(1).FindView(view->ViewId());
    EXPECT_EQ(copy->gameObject().transform().GetPosition(), glm::vec3(1, 2, 3));
    EXPECT_FALSE(copy->IsMine());
    EXPECT_EQ(copy->OwnerActor(), 1);
    EXPECT_FALSE(copy->GetComponent<Cube>()->mineAtCreation);
    // Of five calls three are left: "live" was not buffered, and Paint 1 gave way to Paint 2. The
    // @1 is the sender's actor number, kept although the calls are replayed to someone else.
    EXPECT_THAT(copy->GetComponent<Cube>()->calls, ElementsAre("a1@1", "Paint 2", "a2@1"));
}

TEST_P(Scenario, WhenTheMasterLeavesTheLowestActorTakesOverTheRoomObjects) {
    ASSERT_NO_FATAL_FAILURE(Make(3));
    ASSERT_NO_FATAL_FAILURE(Gather("heirs", 3));
    GameObject* director = C(0).InstantiateRoomObject("NetCube", glm::vec3(0));
    ASSERT_NE(director, nullptr);
    const int viewId = director->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Until([&] { return C(1).FindView(viewId) && C(2).FindView(viewId); }));
    EXPECT_TRUE(director->GetComponent<NetworkView>()->IsMine());
    EXPECT_FALSE(C(1).FindView(viewId)->IsMine());
    // A room object is refused to anyone but the master.
    EXPECT_EQ(C(1).InstantiateRoomObject("NetCube", glm::vec3(0)), nullptr);

    C(0).Disconnect();
    // Device 1 is actor 2, the lowest left after actor 1 goes. Devices 1 and 2 hear of the change
    // separately, hence two waits.
    ASSERT_TRUE(Until([&] { return C(1).IsMasterClient(); }));
    ASSERT_TRUE(Until([&] { return L(2).Saw("MasterChanged 2"); }));
    EXPECT_TRUE(L(1).Saw("PlayerLeft 1"));
    EXPECT_TRUE(L(1).Saw("MasterChanged 2"));
    EXPECT_TRUE(L(0).Saw("Disconnected ClientRequest"));
    ASSERT_NE(C(1).FindView(viewId), nullptr);  // room objects stay with the room
    EXPECT_TRUE(C(1).FindView(viewId)->IsMine());
    EXPECT_FALSE(C(2).FindView(viewId)->IsMine());
    EXPECT_EQ(C(2).FindView(viewId)->Owner()->ActorNumber(), 2);
}

TEST_P(Scenario, ALeavingPlayersObjectsDisappearEverywhere) {
    ASSERT_NO_FATAL_FAILURE(Make(4));
    ASSERT_NO_FATAL_FAILURE(Gather("leavers", 3));
    GameObject* own = C(1).Instantiate("NetCube", glm::vec3(0));
    ASSERT_NE(own, nullptr);
    const int viewId = own->GetComponent<NetworkView>()->ViewId();
    own->GetComponent<NetworkView>()->RPC("Paint", CallTarget::AllBuffered, 7);
    GameObject* stays = C(0).Instantiate("NetCube", glm::vec3(0));
    ASSERT_TRUE(Until([&] { return C(0).FindView(viewId) && C(2).FindView(viewId); }));

    C(1).Disconnect();
    ASSERT_TRUE(Until([&] { return !C(0).FindView(viewId) && !C(2).FindView(viewId); }));
    // The wait above concerns views; the counts below concern objects in the worlds, which get one
    // more step to go.
    room->Step();
    EXPECT_EQ(CubesIn(room->World(0)).size(), 1u);
    EXPECT_EQ(CubesIn(room->World(2)).size(), 1u);
    EXPECT_EQ(CubesIn(room->World(1)).size(), 0u);  // the leaver's own view of the room went too

    // A later joiner gets only what is left.
    ASSERT_TRUE(C(3).JoinRoom("leavers"));
    const int kept = stays->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Until([&] { return C(3).FindView(kept) != nullptr; }));
    room->Step(2);
    EXPECT_EQ(C(3).FindView(viewId), nullptr);
    EXPECT_EQ(CubesIn(room->World(3)).size(), 1u);
}

TEST_P(Scenario, MessagesDuringASceneLoadWaitForTheNewScene) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(Gather("scenes", 1));
    GameObject* cube = C(0).Instantiate("NetCube", glm::vec3(0));
    cube->GetComponent<NetworkView>()->RPC("Paint", CallTarget::AllBuffered, 3);
    room->Step();

    // Set before the join, since the listener starts the load in answer to it. The instantiation
    // and Paint 3 then reach a client that is changing scenes.
    L(1).loadOnJoin = "Arena";
    ASSERT_TRUE(C(1).JoinRoom("scenes"));
    // Joined, the scene load holds the replay that came in the same batch.
    ASSERT_TRUE(Until([&] { return C(1).InRoom(); }));
    const int viewId = cube->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Until([&] { return C(1).FindView(viewId) != nullptr; }));
    NetworkView* copy = C(1).FindView(viewId);
    // Had the replay run at once, the cube would have been created in the old scene and not in
    // "Arena".
    EXPECT_EQ(copy->GetComponent<Cube>()->sceneAtCreation, "Arena");
    EXPECT_EQ(copy->gameObject().SceneName(), "Arena");
    room->Step(2);
    ASSERT_NE(C(1).FindView(viewId), nullptr);  // not taken by the load
    EXPECT_THAT(C(1).FindView(viewId)->GetComponent<Cube>()->calls, ElementsAre("Paint 3"));
    EXPECT_FALSE(C(1).IsMessageQueueHeld());
}

// A raw ENet peer sends garbage, an oversized packet and a request before greeting; the server drops
// each with a log line and goes on serving the room.
TEST_F(RawPeer, MalformedMessagesAreDroppedAndTheServerServesTheOthers) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(Gather("sturdy", 2));

    std::string error;
    ASSERT_TRUE(EnsureEnet(error)) << error;
    ENetHost* host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    ASSERT_NE(host, nullptr);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = room->Process()->Port();
    ENetPeer* peer = enet_host_connect(host, &address, kChannelCount, 0);
    ENetEvent event;
    bool connected = false;
    // ENet completes the connection while the host is serviced. 200 tries of up to 10 ms bound the
    // wait to about two seconds.
    for (int i = 0; i < 200 && !connected; ++i) {
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            connected = true;
    }
    ASSERT_TRUE(connected);
    // ENet copies the bytes into the packet, so the temporaries passed in may go afterwards. The
    // flush sends without waiting for a service call, and reliable packets on one channel keep
    // their order, which matters here: the join has to arrive before the greeting.
    auto send = [&](const Bytes& bytes) {
        enet_peer_send(peer, kReliableChannel,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    };
    send(msg::Encode(msg::ClientMessage(msg::JoinRoom{"sturdy", {}})));  // before any greeting
    send(Bytes{0x7f, 1, 2, 3});                                          // an unknown message type
    // With the greeting done, what follows is judged by its content and no longer as coming too
    // early.
    send(msg::Encode(msg::ClientMessage(msg::Hello{kProtocolVersion, "raw"})));
    Bytes cut = msg::Encode(msg::ClientMessage(msg::CreateRoom{"a-long-room-name", 4, true, true, {}}));
    cut.resize(cut.size() - 6);
    send(cut);                            // cut short
    send(Bytes(10000, 0x09));             // over the message limit
    send(Bytes{11, 1, 0, 0, 0, 200, 0});  // a call whose method name runs past the end

    auto* cube = C(0).Instantiate("NetCube", glm::vec3(0));
    const int viewId = cube->GetComponent<NetworkView>()->ViewId();
    ASSERT_TRUE(Until([&] { return C(1).FindView(viewId) != nullptr; }));
    C(1).FindView(viewId)->RPC("Note", CallTarget::All, std::string("still here"));
    ASSERT_TRUE(Until([&] { return cube->GetComponent<Cube>()->calls.size() == 1; }));
    // Servicing the host keeps the raw connection going. A received packet belongs to the
    // receiver, so it is destroyed here.
    for (int i = 0; i < 10; ++i) {
        if (enet_host_service(host, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
    }

    auto* process = room->Process();
    EXPECT_TRUE(process->HasLineContaining("before its greeting"));
    EXPECT_TRUE(process->HasLineContaining("an unknown message type 127"));
    EXPECT_TRUE(process->HasLineContaining("Dropped a message of 10000 bytes"));
    // The other two malformed ones of the same interval are counted, and told when the peer goes.
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(host);
    // Five bad messages were sent and three got a line of their own: one early, one of unknown
    // type, one oversized. The cut create and the call with the overlong name are the 2 left over.
    EXPECT_TRUE(Until([&] { return process->HasLineContaining("Dropped 2 more malformed messages from connection"); }));
    room.reset();
}

// Registers each Scenario test twice. The lambda gives a readable suffix, as in
// Transports/Scenario.CreateAndJoin/Enet.
INSTANTIATE_TEST_SUITE_P(Transports, Scenario, ::testing::Values(Transport::InProcess, Transport::Enet),
                         [](const auto& info) {
                             return info.param == Transport::InProcess ? "InProcess" : "Enet";
                         });

}  // namespace
