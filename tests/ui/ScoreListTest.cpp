/*
 * Checks the score text on three connected devices, each with its own world. Two of them share a
 * room and must come to show the same list, while the third stays outside and shows a single
 * space. Names and scores travel between devices, so the checks step the room until the text
 * matches and do not expect it at once.
 */
#include <gtest/gtest.h>

#include "platform/net/client/NetworkClient.h"
#include "platform/ui/Graphic.h"
#include "support/RoomOfWorlds.h"
#include "ui/score/ScoreUIManager.h"

using namespace platform;
using test_support::RoomOfWorlds;

namespace {

ScoreUIManager* AddScoreList(World& world) {
    // Several worlds exist side by side, so the one being built has to be made current for this
    // function.
    World::Scope scope(world);
    GameObject* go = world.CreateGameObject("Scores");
    auto* list = go->AddComponent<ScoreUIManager>();
    list->playersScoreText = go->AddComponent<Text>();
    return list;
}

TEST(ScoreListTest, EveryDeviceListsTheRoomsPlayersInRoomOrderWithNicknameAndScore) {
    RoomOfWorlds room(3, RoomOfWorlds::Transport::InProcess);
    std::vector<ScoreUIManager*> lists;
    for (int i = 0; i < room.Count(); ++i) lists.push_back(AddScoreList(room.World(i)));
    ASSERT_TRUE(room.ConnectAll());
    room.Step();
    EXPECT_EQ(lists[0]->playersScoreText->text, " ") << "no room, no lines";

    ASSERT_TRUE(room.Client(0).CreateRoom("scores", net::RoomOptions{4, true, true}));
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(0).InRoom(); }));
    ASSERT_TRUE(room.Client(1).JoinRoom("scores"));
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(1).InRoom(); }));
    room.Client(0).LocalPlayer()->SetNickName("Ann");
    room.Client(0).LocalPlayer()->SetScore(300);
    room.Client(1).LocalPlayer()->SetNickName("Bo");
    room.Client(1).LocalPlayer()->SetScore(0);

    // The leading space is the list's starting text and appears once, not on each line; every
    // player then adds a line ending in a newline.
    const std::string expected = " Ann  -  300\nBo  -  0\n";
    ASSERT_TRUE(room.StepUntil([&] {
        return lists[0]->playersScoreText->text == expected && lists[1]->playersScoreText->text == expected;
    })) << "device 0: '" << lists[0]->playersScoreText->text << "', device 1: '" << lists[1]->playersScoreText->text
        << "'";
    EXPECT_EQ(lists[2]->playersScoreText->text, " ") << "a device outside the room";

    room.Client(1).LocalPlayer()->AddScore(100);
    ASSERT_TRUE(room.StepUntil([&] { return lists[0]->playersScoreText->text == " Ann  -  300\nBo  -  100\n"; }));

    {
        World::Scope scope(room.World(0));
        // Writes the bare number over the list. It lasts until the next frame, because the list is
        // rebuilt from the room's players.
        lists[0]->UpdateText(42);
    }
    EXPECT_EQ(lists[0]->playersScoreText->text, "42");
    room.Step();
    EXPECT_EQ(lists[0]->playersScoreText->text, " Ann  -  300\nBo  -  100\n") << "the next frame lists again";
}

}  // namespace
