// The custom lobby: its room list with one row per room, creating rooms by name (public or private)
// and joining them by name or by their row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "match/flow/FunkyLoaderController.h"
#include "match/lobby/CreateAndJoinRooms2.h"
#include "match/lobby/DisconnectToServer.h"
#include "match/lobby/JoinServer.h"
#include "match/lobby/RoomListCatchingExample.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "support/LogMatchers.h"
#include "support/RoomOfWorlds.h"
#include "support/WorldFixture.h"

using namespace platform;
using net::RoomInfo;
using test_support::HasLogEntry;
using test_support::RoomOfWorlds;
using ::testing::Not;

namespace {

// A row whose first label is a caption and whose second label is the join component's own.
void RegisterRow(World& world) {
    // The order of the children matters: Rows() reads the caption as child 0 and the info text as
    // child 1. The button calls JoinRoom by name on the row's own JoinServer, so pressing a row
    // needs no typed room name.
    world.Templates().Register("Row", [](GameObject& root) {
        World& w = root.world();
        w.CreateGameObject("Caption", &root.transform())->AddComponent<Text>();
        auto* info = w.CreateGameObject("Info", &root.transform())->AddComponent<Text>();
        auto* join = root.AddComponent<JoinServer>();
        join->playersInfoText = info;
        root.AddComponent<Button>()->onClick.AddCall(join, "JoinRoom");
    });
}

// Feeds updates straight into UpdateCachedRoomList, without a server, so a test decides exactly
// which rooms arrive in which order.
class RoomListTest : public test_support::WorldFixture {
protected:
    void SetUp() override {
        RegisterRow(world);
        content = world.CreateGameObject("Content");
        list = world.CreateGameObject("RoomList")->AddComponent<RoomListCatchingExample>();
        list->roomListButton = "Row";
        list->contentGO = content;
    }
    // Joins both labels of each row, so one comparison covers the order, the caption and the info
    // text, for example "abc : 2 / 4 | 2/4: abc". It walks roomListGO and not the children of the
    // content object, because a removed row stays on the screen for a while after it has left the
    // list.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (auto& ref : list->roomListGO) {
            GameObject* row = ref.Get();
            rows.push_back(row->transform().GetChild(0)->gameObject().GetComponent<Text>()->text + " | " +
                           row->transform().GetChild(1)->gameObject().GetComponent<Text>()->text);
        }
        return rows;
    }
    // Counts entries whose whole text matches, each comparison adding 1 or 0. More than one would
    // mean that an update of a known room was taken for a new room.
    size_t NewRoomLines(const std::string& name) {
        size_t n = 0;
        for (const auto& entry : log().Entries()) n += entry.text == "New room: " + name;
        return n;
    }

    GameObject* content = nullptr;
    RoomListCatchingExample* list = nullptr;
};

TEST_F(RoomListTest, OneRowPerRoomInFirstListedOrderWithItsCountsKeptUpToDate) {
    list->UpdateCachedRoomList({RoomInfo{"abc", 1, 4, false}});
    // This update names def before abc, yet abc keeps the first row because it was listed earlier;
    // only its count moves from 1 to 2.
    list->UpdateCachedRoomList({RoomInfo{"def", 3, 4, false}, RoomInfo{"abc", 2, 4, false}});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"abc : 2 / 4 | 2/4: abc", "def : 3 / 4 | 3/4: def"}));
    EXPECT_EQ(NewRoomLines("abc"), 1u);
    EXPECT_EQ(list->cachedRoomList.at("abc").playerCount, 2);
    EXPECT_EQ(content->transform().ChildCount(), 2);
}

TEST_F(RoomListTest, ARemovedRoomLeavesTheListAtOnceAndTheScreenHalfASecondLater) {
    // The room ghi has a maximum of 0, which the labels print as it is: "1 / 0".
    list->UpdateCachedRoomList(
        {RoomInfo{"abc", 1, 4, false}, RoomInfo{"def", 1, 4, false}, RoomInfo{"ghi", 1, 0, false}});
    // Fetched before the removal, since index 0 belongs to def afterwards.
    GameObject* abcRow = list->roomListGO[0].Get();
    // The last field marks the room as removed; the counts of such an entry are zero and never
    // reach a row.
    list->UpdateCachedRoomList({RoomInfo{"abc", 0, 0, true}});
    EXPECT_EQ(list->cachedRoomList.count("abc"), 0u);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"def : 1 / 4 | 1/4: def", "ghi : 1 / 0 | 1/0: ghi"}));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Room removed: abc"));
    // 0.25 s lies within the half second, so the row object still lives; the further 0.5 s makes
    // 0.75 s, by which time it has gone. The pointer must not be used after that second step.
    StepSeconds(0.25);
    EXPECT_TRUE(abcRow->IsAlive());
    StepSeconds(0.5);
    EXPECT_EQ(content->transform().ChildCount(), 2);
    EXPECT_EQ(list->roomListGO[0].Get()->GetComponent<JoinServer>()->text, "def");
}

TEST_F(RoomListTest, JoiningTheLobbyAgainEmptiesTheCacheButKeepsTheRows) {
    list->UpdateCachedRoomList({RoomInfo{"abc", 1, 4, false}});
    // Only the cache is emptied here. The row has to stay known to the list, or the next update
    // would add a second one for the same room.
    list->OnLobbyJoined();
    EXPECT_TRUE(list->cachedRoomList.empty());
    EXPECT_EQ(list->roomListGO.size(), 1u);
    // The room listed again finds its old row.
    list->UpdateCachedRoomList({RoomInfo{"abc", 2, 4, false}});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"abc : 2 / 4 | 2/4: abc"}));
}

// Three devices on the in-process server, each with the room screen of the custom lobby.
class CustomRoomsTest : public ::testing::Test {
protected:
    // Plain pointers to components that the device's World owns.
    struct Screen {
        CreateAndJoinRooms2* rooms;
        RoomListCatchingExample* list;
        FunkyLoaderController* overlay;
    };

    // The screens are built first, but the lists join their lobby only once the devices are
    // connected. Waiting until each client is in "customLobby" means that a room created by a test
    // reaches lists that are already listening.
    void SetUp() override {
        for (int i = 0; i < room.Count(); ++i) screens.push_back(Prepare(room.World(i)));
        ASSERT_TRUE(room.ConnectAll());
        for (int i = 0; i < room.Count(); ++i) {
            // Three Worlds share this process, so a call on a component is made with its own
            // device's World as the current one.
            World::Scope scope(room.World(i));
            screens[static_cast<size_t>(i)].list->CallMethod("JoinLobby");
        }
        ASSERT_TRUE(room.StepUntil([&] {
            for (int i = 0; i < room.Count(); ++i)
                if (room.Client(i).CurrentLobby() != "customLobby") return false;
            return true;
        }));
    }
    Screen Prepare(World& w) {
        World::Scope scope(w);
        RegisterRow(w);
        w.Scenes().Register("Game", [](World& g) { g.CreateGameObject("GameFloor"); });
        GameObject* kept = w.CreateGameObject("Screen");
        // Keeps the screen and everything parented to it through the load of "Game", so that the
        // room and list pointers in Screen stay valid.
        w.DontDestroyOnLoad(kept);
        auto* overlay = w.CreateGameObject("Overlay")->AddComponent<FunkyLoaderController>();
        // Hidden from the start, so an overlay seen later is the effect of creating a room.
        overlay->SetFunkyLoaderVisibility(false);
        auto* rooms = kept->AddComponent<CreateAndJoinRooms2>();
        rooms->createInput =
            w.CreateGameObject("CreateField", &kept->transform())->AddComponent<InputField>();
        rooms->joinInput = w.CreateGameObject("JoinField", &kept->transform())->AddComponent<InputField>();
        rooms->btn = w.CreateGameObject("CreateButton", &kept->transform())->AddComponent<Button>();
        rooms->toggle = w.CreateGameObject("Private", &kept->transform())->AddComponent<Toggle>();
        rooms->sceneName = "Game";
        auto* list =
            w.CreateGameObject("RoomList", &kept->transform())->AddComponent<RoomListCatchingExample>();
        list->roomListButton = "Row";
        list->contentGO = w.CreateGameObject("Content", &kept->transform());
        return Screen{rooms, list, overlay};
    }
    // Fills in the name and the private toggle, then runs RoomCreate by name. This only starts the
    // request; the caller has to step the room until the wanted outcome shows.
    void Create(int i, const std::string& name, bool hidden) {
        World::Scope scope(room.World(i));
        Screen& s = screens[static_cast<size_t>(i)];
        s.rooms->createInput.Get()->SetText(name);
        s.rooms->toggle.Get()->SetIsOn(hidden);
        s.rooms->CallMethod("RoomCreate");
    }
    // Asks the cache of room data and not the rows, so no labels have to be parsed.
    bool Listed(int i, const std::string& name) {
        const auto& cached = screens[static_cast<size_t>(i)].list->cachedRoomList;
        return cached.count(name) != 0;
    }
    // Both halves are checked, so a wait ends only when the room is joined and the scene is
    // loaded, whichever comes later.
    bool InGame(int i) { return room.Client(i).InRoom() && room.World(i).ActiveSceneName() == "Game"; }

    RoomOfWorlds room{3, RoomOfWorlds::Transport::InProcess};
    std::vector<Screen> screens;
};

TEST_F(CustomRoomsTest, APrivateRoomIsNeverListedButJoinsByItsExactName) {
    Create(0, "Hidden", true);
    // The public room is the control: once device 1 lists "Shown", room updates have demonstrably
    // reached it, and the absence of "Hidden" means something.
    Create(2, "Shown", false);
    // Checked before any step: the overlay and the locked button answer the press at once, without
    // waiting for the server.
    EXPECT_TRUE(screens[0].overlay->gameObject().activeSelf());
    EXPECT_FALSE(screens[0].rooms->btn.Get()->interactable);
    ASSERT_TRUE(room.StepUntil([&] { return InGame(0) && InGame(2) && Listed(1, "Shown"); }));
    // A few extra steps give a late listing of the private room the chance to turn up.
    room.Step(5);
    EXPECT_FALSE(Listed(1, "Hidden"));
    EXPECT_EQ(room.Client(0).CurrentRoom()->MaxPlayers(), 4);
    EXPECT_FALSE(room.Client(0).CurrentRoom()->IsVisible());
    {
        // The player count is read in the scope of the device under test: 1 for the creator alone,
        // and 2 further down once device 1 has joined.
        World::Scope scope(room.World(0));
        EXPECT_EQ(*DisconnectToServer::nbrjoueur, 1);
        EXPECT_EQ(*DisconnectToServer::deleteNameRoom, "Hidden");
        EXPECT_THAT(room.World(0).GetLog(), HasLogEntry(LogLevel::Info, "Insert Rooms on BDD"));
        EXPECT_THAT(room.World(0).GetLog(), HasLogEntry(LogLevel::Info, "Update Rooms on BDD Joined Room"));
    }

    World::Scope scope(room.World(1));
    screens[1].rooms->joinInput.Get()->SetText("Hidden");
    screens[1].rooms->CallMethod("JoinRoom");
    ASSERT_TRUE(room.StepUntil([&] { return InGame(1); }));
    EXPECT_EQ(room.Client(1).CurrentRoom()->Name(), "Hidden");
    EXPECT_EQ(*DisconnectToServer::nbrjoueur, 2);
}

TEST_F(CustomRoomsTest, ARowJoinsItsRoom) {
    Create(0, "Fortress", false);
    ASSERT_TRUE(room.StepUntil([&] { return Listed(1, "Fortress"); }));
    World::Scope scope(room.World(1));
    ASSERT_EQ(screens[1].list->roomListGO.size(), 1u);
    // Goes through the onClick call that RegisterRow wired up, so the row itself must know its
    // room's name.
    screens[1].list->roomListGO[0].Get()->GetComponent<Button>()->Press();
    ASSERT_TRUE(room.StepUntil([&] { return InGame(1); }));
    EXPECT_EQ(room.Client(1).CurrentRoom()->Name(), "Fortress");
}

TEST_F(CustomRoomsTest, ARefusedCreateGivesTheScreenBack) {
    Create(0, "Taken", false);
    // The first room must exist before the second create, or there would be no name to collide
    // with.
    ASSERT_TRUE(room.StepUntil([&] { return InGame(0); }));
    Create(1, "Taken", false);
    ASSERT_TRUE(screens[1].overlay->gameObject().activeSelf());
    // The overlay was up a moment ago, so the button becoming usable again is the sign that the
    // refusal has been handled.
    ASSERT_TRUE(room.StepUntil([&] { return screens[1].rooms->btn.Get()->interactable; }));
    EXPECT_FALSE(screens[1].overlay->gameObject().activeSelf());
    EXPECT_FALSE(room.Client(1).InRoom());
    EXPECT_EQ(room.World(1).ActiveSceneName(), "");
}

TEST_F(CustomRoomsTest, WithoutANameOrWithTheButtonOffNothingIsCreated) {
    struct Case {
        std::string name;
        bool buttonOn;
    };
    // Each case breaks just one of the two conditions, so a missing check on either would show.
    for (const Case& c : {Case{"", true}, Case{"Ready", false}}) {
        World::Scope scope(room.World(0));
        // Without clearing, the "Not Use" line of the first case would also satisfy the second.
        room.World(0).GetLog().Clear();
        screens[0].rooms->btn.Get()->interactable = c.buttonOn;
        screens[0].rooms->createInput.Get()->SetText(c.name);
        screens[0].rooms->CallMethod("RoomCreate");
        // Gives a request, had one been sent, time to take effect before the checks below.
        room.Step(3);
        EXPECT_THAT(room.World(0).GetLog(), HasLogEntry(LogLevel::Info, "Not Use")) << c.name;
        EXPECT_THAT(room.World(0).GetLog(), Not(HasLogEntry(LogLevel::Info, "Insert Rooms on BDD")));
        EXPECT_FALSE(room.Client(0).InRoom());
        EXPECT_FALSE(screens[0].overlay->gameObject().activeSelf());
    }
}

}  // namespace
