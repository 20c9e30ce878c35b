// Building parts through the HUD: the part menu shows a part's cost, the cost menu's build button
// selects it, and the validate button charges the cost before the part is placed.
#include <functional>

#include "ItemTestKit.h"
#include "base/buildings/BuildingHooks.h"
#include "items/crafting/BuildingMaterials.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/building/BuildingPartRegistry.h"
#include "platform/building/BuildingPlacer.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace platform::building;
using namespace items_test;
using test_support::HasLogEntry;
using ::testing::ElementsAre;

namespace {

// Drives a wall or post from the part menu to a paid place in the world, all in one scene built by
// the constructor. The part menu, the cost panel and the HUD buttons are wired to one placer, and
// the buttons charge the backpack. A test picks a part through menu and panel, lets a frame pass,
// then presses validate and compares the number of placed parts with the wood left in slot 0.
// Camera and ground are set so that the default aim meets the ground at the origin.
class BuildingCostTest : public test_support::WorldFixture {
protected:
    BuildingCostTest() {
        RegisterSlotTemplates(world);
        // One unit high and centred at -0.5, the box has its top face at y = 0, where the camera's
        // line of sight to the origin meets it.
        world.CreateGameObject("Ground")->AddComponent<BoxCollider>(glm::vec3(100, 1, 100),
                                                                    glm::vec3(0, -0.5f, 0));
        GameObject* cameraObject = world.CreateGameObject("MainCamera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<Camera>();
        cameraObject->transform().SetPosition(glm::vec3(0, 4, -4));
        cameraObject->transform().LookAt(glm::vec3(0));

        wood = MakeItem(world, "wood");
        // The lambda reads wood through this when it runs, so wood has to be assigned before the
        // template is built.
        world.Templates().Register("WallTemplate", [this](GameObject& root) {
            root.AddComponent<BoxCollider>(glm::vec3(1, 2, 1), glm::vec3(0, 1, 0));
            root.AddComponent<BuildingMaterials>()->recipe = {{wood, 3}};
        });
        // Carries no BuildingMaterials, which makes the post the part that costs nothing.
        world.Templates().Register("PostTemplate", [](GameObject& root) {
            root.AddComponent<BoxCollider>(glm::vec3(0.2f, 2, 0.2f), glm::vec3(0, 1, 0));
        });
        auto& registry = world.GetService<BuildingPartRegistry>();
        registry.Register("Wall", "WallTemplate");
        registry.Register("Post", "PostTemplate");

        GameObject* tools = world.CreateGameObject("Building");
        placer = tools->AddComponent<BuildingPlacer>();
        menu = tools->AddComponent<BuildingCostPartMenu>();
        menu->placer = placer;
        menu->menu = world.CreateGameObject("PartMenu");
        buttons = tools->AddComponent<ChargedBuildButtons>();
        buttons->placer = placer;
        backpack = MakeInventory(world, nullptr, 2, "Backpack");
        buttons->playerInventory = backpack;

        panel = world.CreateGameObject("HUD")->AddComponent<GlobalItemDescription>();
        panel->buildingMenu = world.CreateGameObject("CostMenu");
        panel->buildingMenu->SetActive(false);
        panel->buildingMenuCrafting = MakeInventory(world, nullptr, 2, "Costs");
        panel->circularMenu = menu;
        Step();
    }
    // Both calls are needed: the first only shows the cost, the second hands the part to the
    // placer. The frame after them runs the placer in its new mode before a test presses validate.
    void ChooseForPlacing(const std::string& part) {
        menu->SelectBuildingPart(part);
        panel->SelectBuildingPart();
        Step();
    }
    size_t Placed() { return world.FindObjectsOfType<PlacedPart>().size(); }

    Item1* wood = nullptr;
    BuildingPlacer* placer = nullptr;
    BuildingCostPartMenu* menu = nullptr;
    ChargedBuildButtons* buttons = nullptr;
    Inventory1* backpack = nullptr;
    GlobalItemDescription* panel = nullptr;
};

TEST_F(BuildingCostTest, TappingAPartShowsItsCostAndOnlyTheBuildButtonSelectsIt) {
    menu->Open();
    menu->SelectBuildingPart("Wall");
    EXPECT_TRUE(panel->buildingMenu->activeSelf());
    EXPECT_THAT(Amounts(*panel->buildingMenuCrafting), ElementsAre(3, 0));
    EXPECT_EQ(placer->Mode(), BuildMode::None);
    EXPECT_TRUE(menu->IsOpen());

    panel->SelectBuildingPart();
    EXPECT_FALSE(panel->buildingMenu->activeSelf());
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(placer->SelectedPart(), "Wall");
    EXPECT_EQ(placer->Mode(), BuildMode::Placement);
}

TEST_F(BuildingCostTest, TheValidateButtonChargesTheCostBeforePlacing) {
    struct Case {
        const char* what;
        const char* part;
        int woodHeld;
        const char* log;
        size_t placed;
        int woodLeft;
    };
    const Case cases[] = {
        {"enough wood", "Wall", 5, "WE HAVE MATERIALS TO BUILD!", 1, 2},
        {"too little wood", "Wall", 2, "We don't have materials", 0, 2},
        {"a part without a cost", "Post", 1, "WE CAN BUILD, NO MATERIALS NEEDED!", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one world and one aim, so a wall left by an earlier case would block the
        // next one and spoil its count.
        for (PlacedPart* part : world.FindObjectsOfType<PlacedPart>())
            world.DestroyImmediate(&part->gameObject());
        // AddUnits adds to what is there: without the clear, the 2 wood left by the first case
        // plus the 2 of the second would pay for a wall.
        backpack->slots[0]->Clear();
        backpack->slots[0]->AddUnits(*wood, c.woodHeld);
        ChooseForPlacing(c.part);
        buttons->VirtualValidateBuildingAction();
        EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, c.log));
        EXPECT_EQ(Placed(), c.placed);
        EXPECT_EQ(backpack->slots[0]->amount, c.woodLeft);
    }
}

TEST_F(BuildingCostTest, NothingIsTakenForAPartThatCannotStandWhereItIsAimed) {
    // Six wood pays for two walls, so the second press can be refused only because of the spot,
    // and 6 - 3 = 3 must remain.
    backpack->slots[0]->AddUnits(*wood, 6);
    ChooseForPlacing("Wall");
    buttons->VirtualValidateBuildingAction();
    ASSERT_EQ(Placed(), 1u);
    Step();
    buttons->VirtualValidateBuildingAction();  // the first wall stands there now
    EXPECT_EQ(Placed(), 1u);
    EXPECT_EQ(backpack->slots[0]->amount, 3);
}

TEST_F(BuildingCostTest, TheCostIsPaidOncePerPartPlacedAndNeverForAnythingElse) {
    backpack->slots[0]->AddUnits(*wood, 10);
    ChooseForPlacing("Wall");
    struct Step_ {
        const char* what;
        std::function<void()> act;
        size_t placed;
        int woodLeft;
    };
    Camera* camera = Camera::Main(world);
    // One continuous story, not independent cases: each step starts from the mode, aim, walls and
    // wood the previous one left. The wood goes 10, 7, 7, 7, 7, 4, 4, so the order cannot be
    // changed without new numbers.
    const Step_ steps[] = {
        {"two presses in one frame place one wall",
         [&] {
             buttons->VirtualValidateBuildingAction();
             // No frame passes between the presses; charging twice would leave 4 instead of 7.
             buttons->VirtualValidateBuildingAction();
         },
         1, 7},
        {"removing it costs nothing",
         [&] {
             buttons->DestructionMode();
             Step();
             buttons->VirtualValidateBuildingAction();
         },
         0, 7},
        {"after Cancel nothing is placed or paid",
         [&] {
             buttons->CancelMode();
             Step();
             buttons->VirtualValidateBuildingAction();
         },
         0, 7},
        {"with nothing aimed nothing is placed or paid",
         [&] {
             // The wall is not chosen again after Cancel; the later step that places one shows
             // that the selection outlives the mode.
             buttons->PlacementMode();
             Step();
             // From (0, 4, -4) this looks upward, away from the ground. The press follows without
             // a frame, so an aim remembered from the last frame would wrongly place a wall.
             camera->transform().LookAt(glm::vec3(0, 10, 0));
             buttons->VirtualValidateBuildingAction();
         },
         0, 7},
        {"aimed again, a wall is placed and paid",
         [&] {
             camera->transform().LookAt(glm::vec3(0));
             Step();
             buttons->VirtualValidateBuildingAction();
         },
         1, 4},
        {"picking it up to move it and putting it down again is paid once, when it was placed",
         [&] {
             buttons->EditionMode();
             Step();
             // In this mode the first press lifts the wall and the second, a frame later, sets it
             // down; a charge on either would leave 1 wood.
             buttons->VirtualValidateBuildingAction();
             Step();
             buttons->VirtualValidateBuildingAction();
         },
         1, 4},
    };
    for (const Step_& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        Step();
        EXPECT_EQ(Placed(), s.placed);
        EXPECT_EQ(backpack->slots[0]->amount, s.woodLeft);
    }
}

}  // namespace
