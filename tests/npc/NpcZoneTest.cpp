#include <gtest/gtest.h>

#include "npc/conversation/ChatGPTManagerView.h"
#include "npc/conversation/NpcDialog.h"
#include "npc/conversation/NpcInfo.h"
#include "npc/conversation/WorldInfo.h"
#include "platform/input/Input.h"
#include "platform/input/InputActions.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Physics.h"
#include "support/RoomOfWorlds.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

TEST(NpcPrompts, IdentityAndWorldAreToldLineByLine) {
    World world(test_support::QuietConfig());
    World::Scope scope(world);
    GameObject* npc = world.CreateGameObject("Npc");
    auto* info = npc->AddComponent<NpcInfo>();
    info->npcName = "Ada";
    info->npcOccupation = Occupation::Taxi_Driver;
    info->npcTalents = Talent::Magic;
    info->npcPersonality = Personality::Social;
    // Each entry ends with a line break, the last one too, so prompts can be joined without adding
    // a separator.
    EXPECT_EQ(info->GetPrompt(),
              "NPC Name: Ada\nNPC Occupation: Taxi_Driver\nNPC Talent: Magic\nNPC Personality: Social\n");

    auto* worldInfo = npc->AddComponent<WorldInfo>();
    // The line break inside the story is passed on as it is, so one entry can span several lines
    // of the prompt.
    worldInfo->gameStory = "The sky fell.\nWe rebuilt.";
    worldInfo->gameWold = "Islands";
    EXPECT_EQ(worldInfo->GetPrompt(), "Game Story: The sky fell.\nWe rebuilt.\nGame World: Islands\n");
}

class NpcZoneTest : public test_support::WorldFixture {
protected:
    NpcZoneTest() {
        // With steps of 0.02 seconds, two steps are 0.04 seconds and still fall within the zone's
        // wait, while a further 0.1 seconds goes past it.
        dt = 0.02f;
        camera = world.CreateGameObject("Main Camera");
        view = world.CreateGameObject("ConversationView");
        view->SetActive(false);
        GameObject* point = world.CreateGameObject("StandingPoint");
        point->transform().SetPosition({3, 0, 7});
        point->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));

        GameObject* zone = world.CreateGameObject("NpcZone");
        zone->AddComponent<BoxCollider>(glm::vec3(2.0f))->SetIsTrigger(true);
        dialog = zone->AddComponent<NpcDialog>();
        dialog->mainCamera = camera;
        dialog->toActivate = view;
        dialog->standingPoint = &point->transform();
    }

    // Starts at x = 20, away from the zone, so that the later move to the origin is an entry.
    // Gravity is off, which keeps the body at the height where a test puts it.
    GameObject* Walker(const std::string& tag) {
        GameObject* go = world.CreateGameObject("Walker");
        go->SetTag(tag);
        go->transform().SetPosition({20, 0, 0});
        go->AddComponent<SphereCollider>(0.5f);
        go->AddComponent<Rigidbody>()->SetUseGravity(false);
        go->AddComponent<InputActions>();
        return go;
    }

    Input& input() { return world.GetService<Input>(); }

    GameObject* camera = nullptr;
    GameObject* view = nullptr;
    NpcDialog* dialog = nullptr;
};

TEST_F(NpcZoneTest, APlayerWalkingInIsPutOnTheStandingPointAndSeesTheConversation) {
    GameObject* player = Walker("Player");
    // Hidden and locked is the opposite of what the conversation sets, so both the change on entry
    // and the way back after Recover can be seen.
    input().SetCursorVisible(false);
    input().SetCursorLockState(CursorLockMode::Locked);
    Step();
    player->transform().SetPosition({0, 0, 0});
    Step(2);

    EXPECT_FALSE(player->GetComponent<InputActions>()->enabled()) << "taken out of play at once";
    EXPECT_TRUE(camera->activeSelf()) << "the view switches only after the short wait";

    StepSeconds(0.1);
    EXPECT_EQ(dialog->avatar.Get(), &player->transform());
    EXPECT_NEAR(glm::distance(player->transform().GetPosition(), glm::vec3(3, 0, 7)), 0.0f, 1e-4f);
    EXPECT_FALSE(camera->activeSelf());
    EXPECT_TRUE(view->activeSelf());
    EXPECT_TRUE(input().CursorVisible());
    EXPECT_EQ(input().CursorLockState(), CursorLockMode::None);

    dialog->Recover();
    EXPECT_TRUE(player->GetComponent<InputActions>()->enabled());
    EXPECT_TRUE(camera->activeSelf());
    EXPECT_FALSE(view->activeSelf());
    EXPECT_FALSE(input().CursorVisible());
    EXPECT_EQ(input().CursorLockState(), CursorLockMode::Locked);
}

TEST_F(NpcZoneTest, SomethingNotTaggedPlayerChangesNothing) {
    // Carries the same components as the player in the test above; the tag is the one difference.
    GameObject* crate = Walker("Untagged");
    Step();
    crate->transform().SetPosition({0, 0, 0});
    // Longer than the wait that was enough for the player, so a delayed reaction would show up as
    // well.
    StepSeconds(0.2);

    EXPECT_FALSE(dialog->avatar);
    EXPECT_TRUE(crate->GetComponent<InputActions>()->enabled());
    EXPECT_TRUE(camera->activeSelf());
    EXPECT_FALSE(view->activeSelf());
}

TEST_F(NpcZoneTest, APanelToggleShowsItsFirstChildUntilEscape) {
    GameObject* toggle = world.CreateGameObject("ChatToggle");
    GameObject* panel = world.CreateGameObject("Panel", &toggle->transform());
    auto* manager = toggle->AddComponent<ChatGPTManagerView>();
    // The panel is created active, and this first step is what hides it.
    Step();
    EXPECT_FALSE(panel->activeSelf());

    ASSERT_TRUE(manager->CallMethod("OpenChatGPT"));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(manager->openChatGPT);

    input().PressKey(KeyCode::Escape);
    Step();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(manager->openChatGPT);
}

// Two phones in a room; each has its character, and a copy of the other's. The NPC stands on phone 0.
TEST(NpcZoneInRoomTest, OnlyThisPhonesOwnCharacterStartsAConversationAndNoCopyChangesWhoIsBlocked) {
    using test_support::RoomOfWorlds;
    net::ServerRegistry registry;
    registry.templates = {"Walker"};
    RoomOfWorlds room(2, RoomOfWorlds::Transport::InProcess, RoomOfWorlds::DefaultConfig(registry));
    for (int i = 0; i < 2; ++i) {
        room.World(i).GetLog().SetOutputEnabled(false);
        room.World(i).Templates().Register("Walker", [](GameObject& root) {
            root.SetTag("Player");
            root.AddComponent<net::NetworkView>();
            root.AddComponent<SphereCollider>(0.5f);
            root.AddComponent<InputActions>();
        });
    }
    ASSERT_TRUE(room.ConnectAll());
    ASSERT_TRUE(room.Client(0).CreateRoom("village", net::RoomOptions{4, true, true}));
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(0).InRoom(); }));
    ASSERT_TRUE(room.Client(1).JoinRoom("village"));
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(1).InRoom(); }));

    World& phone = room.World(0);
    GameObject* own = nullptr;
    {
        World::Scope scope(phone);
        own = room.Client(0).Instantiate("Walker", glm::vec3(20, 0, 0), glm::quat(1, 0, 0, 0));
    }
    {
        World::Scope scope(room.World(1));
        room.Client(1).Instantiate("Walker", glm::vec3(30, 0, 0), glm::quat(1, 0, 0, 0));
    }
    ASSERT_TRUE(room.StepUntil([&] { return phone.FindObjectsOfType<InputActions>().size() == 2; }));
    GameObject* copy = nullptr;
    for (InputActions* actions : phone.FindObjectsOfType<InputActions>()) {
        if (&actions->gameObject() != own) copy = &actions->gameObject();
    }
    ASSERT_NE(copy, nullptr);
    ASSERT_FALSE(copy->GetComponent<net::NetworkView>()->IsMine());

    World::Scope scope(phone);
    GameObject* camera = phone.CreateGameObject("Main Camera");
    GameObject* view = phone.CreateGameObject("ConversationView");
    view->SetActive(false);
    auto* dialog = phone.CreateGameObject("NpcZone")->AddComponent<NpcDialog>();
    dialog->mainCamera = camera;
    dialog->toActivate = view;
    auto enter = [&](GameObject* character) {
        dialog->OnTriggerEnter(*character->GetComponent<Collider>());
        room.StepUntil([] { return false; }, 0.1);
    };

    enter(copy);
    EXPECT_FALSE(dialog->InConversation()) << "another player's copy starts nothing here";
    EXPECT_TRUE(copy->GetComponent<InputActions>()->enabled());
    EXPECT_TRUE(camera->activeSelf());

    enter(own);
    ASSERT_TRUE(dialog->InConversation());
    EXPECT_FALSE(own->GetComponent<InputActions>()->enabled());
    enter(copy);
    EXPECT_EQ(dialog->avatar.Get(), &own->transform()) << "the conversation keeps blocking this player";
    EXPECT_TRUE(copy->GetComponent<InputActions>()->enabled());

    dialog->Recover();
    EXPECT_TRUE(own->GetComponent<InputActions>()->enabled());
    EXPECT_TRUE(camera->activeSelf());
}

}  // namespace
