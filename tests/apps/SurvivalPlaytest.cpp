// The survival loop played in the window by a scripted player, through the mouse and the keys only:
// from the first screen into the game scene, then mining, crafting, building, smelting, research,
// farming, the robot, the NPCs, a turret and the first wave. Each step is checked in the game's state,
// and the building part, the crafting menu and the conversation on the screen read back too.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "ClientTestKit.h"
#include "PlaytestDriver.h"
#include "base/buildings/Building.h"
#include "base/farm/FarmingBuilding.h"
#include "base/research/ResearchBuilding.h"
#include "base/research/TechTree.h"
#include "base/research/TechTreeButton.h"
#include "base/robot/AICharacters.h"
#include "content/GameContent.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/crafting/Crafting.h"
#include "items/furnace/Furnace.h"
#include "npc/conversation/ChatTest.h"
#include "npc/conversation/NpcDialog.h"
#include "npc/quest/NPCQuest.h"
#include "platform/ai/AiSettings.h"
#include "platform/building/BuildingPlacer.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/speech/SpeechSettings.h"
#include "support/FakeAiServices.h"
#include "support/WorldFixture.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/turrets/Turret.h"

using namespace platform;
using playtest::Driver;

namespace {

class SurvivalPlaytest : public test_support::WorldFixture {
protected:
    // The first building of a kind in the scene, its root object.
    template <class T>
    GameObject& First() {
        T* found = world.FindObjectOfType<T>(true);
        EXPECT_NE(found, nullptr);
        return found->gameObject();
    }

    // Turns the mouse wheel until the hotbar's selection holds this item.
    void SelectInHotbar(Driver& player, const std::string& id) {
        for (int turn = 0;
             turn < 16 && Driver::SlotWith(player.Hotbar(), id) != player.Hotbar().SelectedSlot(); ++turn) {
            world.GetService<Input>().Scroll(-0.1f);
            player.Frames(1);
        }
    }

    // Whether the middle of the object's first shape shows its colour, lit from one of its faces.
    bool ShowsItsColour(Driver& player, DesktopClient& client, GameObject& object) {
        const Renderer* shape = object.GetComponentInChildren<Renderer>();
        const Camera* camera = Camera::Main(world);
        if (!shape || !camera) return false;
        std::vector<Rgb> faces;
        const glm::quat turn = shape->transform().GetRotation();
        for (glm::vec3 normal : {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1),
                                 glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)}) {
            faces.push_back(
                client_test::LitColor(shape->GetMaterial()->color, turn * normal, client.SceneLighting()));
        }
        const RgbImage& frame = player.Frame();
        const glm::vec3 onScreen = camera->WorldToScreenPoint(shape->transform().GetPosition());
        return client_test::ShowsOneOf(frame, glm::vec2(onScreen), faces);
    }
};

TEST_F(SurvivalPlaytest, TheSurvivalLoopIsPlayedThroughTheWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the GL driver keeps allocations until the process ends
#endif
    // The NPC's services are the fakes on this machine.
    test_support::FakeAiServices ai;
    world.GetService<AiSettings>().apiKey = "test-key";
    world.GetService<AiSettings>().baseUrl = ai.ChatBaseUrl();
    auto& speech = world.GetService<speech::SpeechSettings>();
    speech.credentials = {"AKIAABCDEFGHIJKLMNOP", "abcdefghijklmnopqrstuvwxyz0123456789+/AB"};
    speech.endpoint = ai.BaseUrl();
    ai.AnswerSpeech(200, test_support::SilentMp3());

    content::RegisterGameContent(world);
    world.LoadScene(content::kFirstScene);
    DesktopClient client(world);
    ASSERT_TRUE(client.Open(DesktopOptions{"playtest", 1280, 720, false}));
    // Every third frame is drawn: a software renderer draws slowly, and only the checks need the screen.
    Driver player(
        world, [&](float dt) { client.RunFrame(dt); }, [&](float dt) { world.Step(dt); }, 3);
    ASSERT_TRUE(test_support::PlayThroughMenus(
        world, [&] { player.Frames(1); }, 60 * 40));
    player.Frames(45);  // the starter gun arrives

    // Through the gate to the axe lying in the base: walking over it picks it up.
    ASSERT_TRUE(player.WalkTo({-4, 0, -3}));  // round the barrier, to the gate
    ASSERT_TRUE(player.WalkTo({-4, 0, -12}));
    ASSERT_TRUE(player.WalkTo({0, 0, -16}));
    GameObject* axe = world.Find("Axe(Clone)");
    ASSERT_NE(axe, nullptr);
    ASSERT_TRUE(player.WalkTo(axe->transform().GetPosition(), 0.3f));
    ASSERT_TRUE(player.Until([&] { return Driver::Count(player.Hotbar(), "axe") == 1; }, 2.0));

    // Wood with the axe in hand; stone by hand.
    player.HoldTool("axe");
    ASSERT_EQ(player.Hand().slots.front()->item->id, "axe");
    ASSERT_TRUE(player.WalkTo({-12, 0, -22}));
    ASSERT_TRUE(player.MineUntil("tree", "wood", 15)) << Driver::Count(player.Hotbar(), "wood") << " wood";
    ASSERT_TRUE(player.WalkTo({-8, 0, -44}));
    ASSERT_TRUE(player.MineUntil("rock", "stone", 4)) << Driver::Count(player.Hotbar(), "stone") << " stone";

    // A pickaxe at the workbench: the materials dragged in, the pickaxe tapped, CRAFT.
    GameObject& bench = First<Crafting>().transform().Root()->gameObject();
    ASSERT_TRUE(player.WalkTo({-4, 0, -21}));
    ASSERT_TRUE(player.Approach(bench, 2.5f));
    player.Press(KeyCode::E);
    Crafting& station = *bench.GetComponentInChildren<Crafting>(true);
    ASSERT_TRUE(station.gameObject().activeInHierarchy()) << "the workbench opened";
    const int woodBefore = Driver::Count(player.Hotbar(), "wood");
    player.Give(*station.inventory, {"wood", "stone"});
    InventorySlot1* pickaxe = nullptr;
    for (const auto& slot : station.itemSlots) {
        if (slot->item->id == "pickaxe") pickaxe = slot.Get();
    }
    ASSERT_NE(pickaxe, nullptr);
    player.Click(pickaxe->gameObject());
    EXPECT_EQ(station.selectedRecipeItem->id, "pickaxe");
    const auto [menuShown, menuChecked] = player.ShownOnScreen(station.gameObject());
    EXPECT_GT(menuChecked, 5);
    EXPECT_EQ(menuShown, menuChecked) << "the crafting menu is on the screen";
    player.ClickButton("ActionButton");
    ASSERT_TRUE(player.Until([&] { return Driver::Count(*station.inventory, "pickaxe") == 1; }, 6.0));
    player.TakeAll(*station.inventory);
    EXPECT_EQ(Driver::Count(player.Hotbar(), "pickaxe"), 1);
    EXPECT_EQ(Driver::Count(player.Hotbar(), "wood"), woodBefore - 2);
    player.Press(KeyCode::Escape);
    EXPECT_FALSE(station.gameObject().activeInHierarchy()) << "Escape closed the workbench";

    // A wood wall from the building menu, paid from the hotbar, on open ground ahead.
    ASSERT_TRUE(player.WalkTo({0, 0, -28}));
    ASSERT_TRUE(player.Face({0, 0, -40}));
    player.Press(KeyCode::B);
    player.ClickButton("Wood wall");
    player.ClickButton("BuildPartButton");
    player.Frames(5);
    auto* placer = world.FindObjectOfType<building::BuildingPlacer>();
    ASSERT_NE(placer, nullptr);
    ASSERT_TRUE(player.Until([&] { return placer->Preview() && placer->CanPlace(); }, 2.0));
    player.ClickButton("ValidateButton");
    auto* placed = world.FindObjectOfType<building::PlacedPart>();
    ASSERT_NE(placed, nullptr) << "the wall stands";
    GameObject* wall = &placed->gameObject();
    EXPECT_EQ(placed->partName, "Wood wall");
    EXPECT_EQ(Driver::Count(player.Hotbar(), "wood"), woodBefore - 6);
    player.Press(KeyCode::B);
    player.Frames(10);
    EXPECT_TRUE(ShowsItsColour(player, client, *wall)) << "the wall is on the screen";

    // Iron ore with the pickaxe in hand, two of it smelted in the furnace with wood for fuel; the
    // charcoal is left in it.
    player.HoldTool("pickaxe");
    ASSERT_TRUE(player.WalkTo({14, 0, -47}));
    ASSERT_TRUE(player.MineUntil("iron_vein", "iron_ore", 3))
        << Driver::Count(player.Hotbar(), "iron_ore") << " ore";
    GameObject& furnaceBuilding = First<Furnace>();
    Furnace& furnace = *furnaceBuilding.GetComponent<Furnace>();
    ASSERT_TRUE(player.WalkTo({4, 0, -30}));
    ASSERT_TRUE(player.Approach(furnaceBuilding, 2.5f));
    player.Press(KeyCode::E);
    ASSERT_TRUE(furnace.furnaceCanvas->activeInHierarchy()) << "the furnace opened";
    player.DragSlot(*Driver::SlotWith(player.Hotbar(), "wood"), *furnace.fuelSlots[0]);
    player.DragSlot(*Driver::SlotWith(player.Hotbar(), "iron_ore"), *furnace.inputSlots[0]);
    player.ClickButton("TurnOnOffButton");
    ASSERT_TRUE(
        player.Until([&] { return Driver::Count(*furnace.inventoryOutput, "iron_ingot") == 2; }, 24.0));
    player.ClickButton("TurnOnOffButton");
    EXPECT_FALSE(furnace.isRunning);
    EXPECT_EQ(Driver::Count(*furnace.inventoryOutput, "charcoal"), 2);
    player.DragSlot(*Driver::SlotWith(*furnace.inventoryOutput, "iron_ingot"),
                    *Driver::EmptySlot(player.Hotbar()));
    player.TakeAll(*furnace.inventoryInput);
    player.TakeAll(*furnace.inventoryFuel);
    EXPECT_EQ(Driver::Count(player.Hotbar(), "iron_ingot"), 2);
    EXPECT_EQ(Driver::Count(player.Hotbar(), "iron_ore"), 1);
    player.Press(KeyCode::Escape);

    // Research: the water bucket's node queued at the research centre, researched while it stays open;
    // the bucket then shows in the personal crafting menu, which makes it from the hotbar.
    GameObject& centre = First<ResearchBuilding>();
    ASSERT_TRUE(player.Approach(centre, 3.0f));
    player.Press(KeyCode::E);
    TechTree& tree = *TechTree::Instance();
    TechTreeButton* bucketNode = nullptr;
    for (const auto& node : tree.techTreeBranches) {
        if (node->techID == "water_bucket") bucketNode = node.Get();
    }
    ASSERT_NE(bucketNode, nullptr);
    player.Click(bucketNode->gameObject());
    ASSERT_EQ(tree.queueToUnlock.size(), 1u);
    ASSERT_TRUE(player.Until([&] { return bucketNode->isResearched; }, 8.0));
    player.Press(KeyCode::Escape);
    player.Press(KeyCode::P);
    GameObject* crafting = world.Find("PersonalCrafting");
    ASSERT_TRUE(crafting && crafting->activeInHierarchy());
    Crafting& personal = *crafting->GetComponent<Crafting>();
    InventorySlot1* bucket = nullptr;
    for (const auto& slot : personal.itemSlots) {
        if (slot->item->id == "water_bucket") bucket = slot.Get();
    }
    ASSERT_NE(bucket, nullptr);
    EXPECT_TRUE(bucket->gameObject().activeSelf()) << "the researched recipe is offered";
    player.Click(bucket->gameObject());
    player.ClickButton("ActionButton");
    ASSERT_TRUE(player.Until([&] { return Driver::Count(player.Hotbar(), "water_bucket") == 1; }, 5.0));
    player.Press(KeyCode::Escape);

    // Farming: seeds from the wild carrots, planted and watered with the bucket, harvested by picking
    // the grown carrot up.
    ASSERT_TRUE(player.MineUntil("carrot_bush", "carrot_seed", 1));
    auto* plots = world.FindObjectsOfType<FarmingBuilding>().front();
    ASSERT_TRUE(player.Approach(plots->gameObject(), 2.5f));
    player.Press(KeyCode::E);
    player.DragSlot(*Driver::SlotWith(player.Hotbar(), "carrot_seed"), *plots->seedSlots[0]);
    player.DragSlot(*Driver::SlotWith(player.Hotbar(), "water_bucket"), *plots->waterSlot);
    ASSERT_TRUE(player.Until([&] { return plots->isGrown[0]; }, 14.0)) << "the carrot grew";
    player.Press(KeyCode::Escape);
    GameObject* carrot = plots->plantsGrown[0].Get();
    ASSERT_NE(carrot, nullptr);
    ASSERT_TRUE(player.Approach(*carrot, 2.2f));
    player.Press(KeyCode::E);
    ASSERT_TRUE(player.Until([&] { return Driver::Count(player.Hotbar(), "carrot") == 1; }, 2.0))
        << "harvested";
    EXPECT_FALSE(plots->isGrown[0]);

    // The robot: the trees chosen (unlocked once the player mined one), then GATHER. It fills its
    // stack and unloads it into the storage box.
    AICharacters& robot = *world.FindObjectOfType<AICharacters>();
    ASSERT_TRUE(player.WalkTo({-8, 0, -28}));
    ASSERT_TRUE(player.Approach(robot.gameObject(), 2.5f));
    player.Press(KeyCode::E);
    ASSERT_TRUE(robot.isInteracting);
    player.ClickButton("ResourcesButton");
    InventorySlot1* trees = nullptr;
    for (const auto& slot : robot.resourcesSlots) {
        if (slot->item && slot->item->id == "tree") trees = slot.Get();
    }
    ASSERT_NE(trees, nullptr);
    EXPECT_FALSE(trees->transform().GetChild(2)->gameObject().activeSelf()) << "the trees are unlocked";
    player.Click(trees->gameObject());
    player.ClickButton("CloseButton");  // back to the robot's menu
    player.ClickButton("GatherButton");
    ASSERT_EQ(robot.robotAction, AICharacters::RobotAction::gather);
    player.ClickButton("CloseButton");
    std::vector<Building*> storages;
    for (Building* b : world.FindObjectsOfType<Building>()) {
        if (b->buildingType == Building::BuildingType::storage) storages.push_back(b);
    }
    auto stored = [&] {
        int units = 0;
        for (Building* b : storages) units += Driver::Count(*b->inventory, "wood");
        return units;
    };
    ASSERT_TRUE(player.Until([&] { return stored() > 0; }, 60.0))
        << "the robot unloads its wood into a storage box";

    // The talking NPC, answered by the chat server.
    ai.ScriptChat(test_support::FakeAiServices::Events({"Welcome, ", "settler."}));
    NpcDialog& mira = *world.FindObjectOfType<NpcDialog>();
    GameObject& view = *mira.toActivate;
    ASSERT_TRUE(player.WalkTo({15, 0, -25}));
    player.WalkTo(mira.transform().GetPosition(), 0.5f, 10.0, [&] { return view.activeSelf(); });
    ASSERT_TRUE(player.Until([&] { return view.activeSelf(); }, 2.0)) << "the conversation view opens";
    player.ClickButton("TalkButton");
    ChatTest& chat = *view.GetComponentInChildren<ChatTest>();
    player.Click(chat.inputField->gameObject());
    player.Type("Hello, who are you?");
    player.ClickButton("SendButton");
    ASSERT_TRUE(player.Until([&] { return chat.messages.size() == 3 && chat.isDone; }, 10.0));
    EXPECT_EQ(chat.messages.back().Content, "Welcome, settler.");
    player.Frames(2);
    // The reply's bubble is on the screen: its colour beside the text, at the bubble's right end.
    ASSERT_TRUE(chat.messageRect);
    Image& reply = *chat.messageRect->transform().GetChild(0)->gameObject().GetComponent<Image>();
    const Rect bubble = reply.rectTransform().ScreenRect();
    const glm::vec2 besideText(bubble.x + bubble.width - 12.0f, bubble.y + bubble.height * 0.5f);
    EXPECT_TRUE(client_test::ShowsOneOf(player.Frame(), besideText, {client_test::Channels(reply.color)}))
        << "the reply is on the screen";
    EXPECT_EQ(ai.Requests("/v1/chat/completions").size(), 1u);
    player.ClickButton("LeaveButton");
    EXPECT_FALSE(view.activeSelf());

    // A turret from the workbench, for the wave.
    ASSERT_TRUE(player.WalkTo({10.5f, 0, -27}));
    ASSERT_TRUE(player.WalkTo({-4, 0, -21}));
    ASSERT_TRUE(player.Approach(bench, 2.5f));
    player.Press(KeyCode::E);
    player.Give(*station.inventory, {"wood", "iron_ingot"});
    for (const auto& slot : station.itemSlots) {
        if (slot->item->id == "turret") player.Click(slot->gameObject());
    }
    ASSERT_EQ(station.selectedRecipeItem->id, "turret");
    player.ClickButton("ActionButton");
    ASSERT_TRUE(player.Until([&] { return Driver::Count(*station.inventory, "turret") == 1; }, 6.0));
    player.TakeAll(*station.inventory);
    EXPECT_EQ(Driver::Count(player.Hotbar(), "turret"), 1);
    player.Press(KeyCode::Escape);

    // The quest giver asks for wood, stone and iron ore mined here; the way there keeps clear of the
    // talking NPC.
    ASSERT_TRUE(player.WalkTo({10.5f, 0, -27}));
    ASSERT_TRUE(player.WalkTo({10.5f, 0, -40}));
    GameObject& ada = First<NPCQuest>();
    NPCQuest& quest = *ada.GetComponent<NPCQuest>();
    ASSERT_TRUE(player.Approach(ada, 2.2f));
    player.Press(KeyCode::E);
    ASSERT_TRUE(quest.isInteracting);
    player.ClickButton("HandOverButton");
    player.Give(*quest.inventoryItemsReceived, {"wood", "stone", "iron_ore"});
    player.ClickButton("CheckButton");
    EXPECT_TRUE(log().Contains(LogLevel::Info, "All objects in list1 exist in list2"));
    player.Press(KeyCode::Escape);
    EXPECT_FALSE(quest.isInteracting);

    // Back in the arena, the turret placed through its tinted ghost: G shows it, G again places it.
    ASSERT_TRUE(player.WalkTo({0, 0, -15}));
    ASSERT_TRUE(player.WalkTo({5, 0, -9}));  // round the barrier
    ASSERT_TRUE(player.WalkTo({4, 0, 1}));
    ASSERT_TRUE(player.Face({4, 0, 12}));
    SelectInHotbar(player, "turret");
    player.Press(KeyCode::G);
    ASSERT_NE(player.Hotbar().ghostObj.Get(), nullptr) << "the ghost shows";
    ASSERT_TRUE(player.Until([&] { return player.Hotbar().canDrop; }, 2.0));
    player.Press(KeyCode::G);
    Turret* turret = world.FindObjectOfType<Turret>();
    ASSERT_NE(turret, nullptr) << "the turret stands";
    EXPECT_TRUE(turret->view && turret->view->IsMine());
    EXPECT_EQ(Driver::Count(player.Hotbar(), "turret"), 0);

    // START WAVE, then the starter gun at an enemy until it falls.
    player.ClickButton("StartWaveButton");
    WaveSpawner& director = *world.FindObjectOfType<WaveSpawner>();
    ASSERT_TRUE(player.Until([&] { return director.gameStarted && !director.enemies.empty(); }, 5.0));
    SelectInHotbar(player, "pistol");
    auto anyDead = [&] {
        for (EnemyAI* enemy : world.FindObjectsOfType<EnemyAI>()) {
            if (enemy->isDead) return true;
        }
        return false;
    };
    for (int attempt = 0; attempt < 4 && !anyDead(); ++attempt) {
        EnemyAI* nearest = director.enemies.front().Get();
        for (const auto& enemy : director.enemies) {
            if (enemy &&
                glm::distance(enemy->transform().GetPosition(), player.Player().transform().GetPosition()) <
                    glm::distance(nearest->transform().GetPosition(),
                                  player.Player().transform().GetPosition())) {
                nearest = enemy.Get();
            }
        }
        player.WalkTo(nearest->transform().GetPosition(), 7.0f);
        player.ShootAt(nearest->gameObject(), glm::vec3(0, 1, 0), anyDead, 8.0);
    }
    EXPECT_TRUE(anyDead()) << "an enemy was shot dead";
}

}  // namespace
