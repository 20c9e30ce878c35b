// The tool-upgrade station: the recipe of the tool in its slot, the material count, the timed upgrade
// and the buildings it makes.
#include "BuildingsTestKit.h"
#include "items/GameItems.h"
#include "items/ToolStats.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace buildings_test;
using items_test::Amounts;
using test_support::HasLogEntry;
using ::testing::ElementsAre;

namespace {

// GoogleTest builds a new fixture object for each test, so the materials and the catalogue below
// start fresh and no test sees another's stock or registered buildings. The cases of one
// table-driven test do share a single world.
class UpgradeStationTest : public test_support::WorldFixture {
protected:
    UpgradeStationTest() {
        items_test::RegisterSlotTemplates(world);
        wood = items_test::MakeItem(world, "wood");
        stone = items_test::MakeItem(world, "stone");
        catalogue = world.CreateGameObject("GameItems")->AddComponent<GameItems>();
    }

    ObjectUpgradeBuilding* MakeForge(const std::string& id = "forge", std::vector<Item1*> upgradables = {}) {
        GameObject* root = world.CreateGameObject("Forge");
        // The root stays inactive while the building is assembled and its upgradables are added,
        // so the station comes up with a complete list. The single frame after activation lets it
        // set itself up; tests read its slots straight after this helper returns.
        root->SetActive(false);
        BuildForge(*root, id, true);
        auto* station = root->GetComponent<ObjectUpgradeBuilding>();
        for (Item1* item : upgradables) station->items.emplace_back(item);
        root->SetActive(true);
        Step();
        return station;
    }

    // A pickaxe with `levels` levels, each with its own icon, upgraded with the given recipe in 1 s.
    Item1* Pickaxe(int levels, std::vector<std::pair<Item1*, int>> recipe, int level = 0) {
        Item1* item = items_test::MakeItem(world, "pickaxe", 1, 1, false);
        auto* tool = item->gameObject().AddComponent<ToolStats>();
        for (int i = 0; i < levels; ++i) {
            // The stat grows with the level, 1.0 for level 0 up to 3.0 for level 2 of three.
            tool->levelStats.push_back({1.0f + static_cast<float>(i)});
            item->upgradeIcon.push_back(Sprite::Create("pickaxe" + std::to_string(i)));
        }
        // With no levels there is no entry that level 0 could point at, so the tool keeps its
        // default level. The case "a tool without levels" relies on this.
        if (levels > 0) tool->SetLevel(level);
        for (auto [material, amount] : recipe) item->upgradeRecipe.push_back({material, amount});
        item->craftingTime = 1.0f;
        return item;
    }

    // What a drag of `item` from the backpack into the upgrade slot does.
    void PutInSlot(ObjectUpgradeBuilding& station, Item1& item) {
        InventorySlot1* backpack = items_test::MakeInventory(world, nullptr, 1, "Backpack")->slots[0].Get();
        backpack->AddUnits(item, 1);
        // CopySlot is called on the receiving slot and takes the source as its argument. It moves
        // the units: the test that takes wood back from the stock finds the source at 0 and the
        // receiver at 5 afterwards.
        station.slot->CopySlot(*backpack);
    }
    // A chest building in the catalogue, made at the station from 2 wood in 1 s.
    Building* ChestInTheCatalogue() {
        // The template has to be registered before Prototype can look it up. Recipe and time are
        // then set on the prototype, which is also what the catalogue holds, so the station reads
        // the same values; the chest it makes is a separate object.
        world.Templates().Register("Chest", [](GameObject& root) { BuildForge(root, "chest", false); });
        catalogue->items.emplace_back(world.Prototype("Chest"));
        auto* chest = world.Prototype("Chest")->GetComponent<Building>();
        chest->upgradeRecipe = {{wood, 2}};
        chest->craftingTime = 1.0f;
        return chest;
    }
    // Fills one given slot directly, so a test decides the exact layout of the stock. The stations
    // built here have four slots, which makes 0 to 3 the valid range.
    void Stock(ObjectUpgradeBuilding& station, int slot, Item1& material, int units) {
        station.inventory->slots[static_cast<size_t>(slot)]->AddUnits(material, units);
    }

    Item1* wood = nullptr;
    Item1* stone = nullptr;
    GameItems* catalogue = nullptr;
};

TEST_F(UpgradeStationTest, TheStationListsItsUpgradablesAndATooPutInTheSlotShowsItsRecipe) {
    Item1* pickaxe = Pickaxe(3, {{wood, 4}, {stone, 2}});
    ObjectUpgradeBuilding* station = MakeForge("forge", {pickaxe});
    EXPECT_TRUE(station->slot->isUpgradeSlot);
    // One slot per upgradable, each showing a single unit. The recipe slots further down follow
    // the order of the recipe: wood first, then stone.
    ASSERT_EQ(station->itemSlots.size(), 1u);
    EXPECT_EQ(station->itemSlots[0]->item.Get(), pickaxe);
    EXPECT_EQ(station->itemSlots[0]->amount, 1);

    PutInSlot(*station, *pickaxe);
    EXPECT_EQ(station->selectedRecipeItem.Get(), pickaxe);
    ASSERT_EQ(station->recipeSlots.size(), 2u);
    EXPECT_EQ(station->recipeSlots[0]->item.Get(), wood);
    EXPECT_EQ(station->recipeSlots[0]->amount, 4);
    EXPECT_EQ(station->recipeSlots[1]->item.Get(), stone);
    EXPECT_EQ(station->recipeSlots[1]->amount, 2);
    EXPECT_FALSE(station->recipeSlots[0]->isCrafting);

    // Another tool replaces the recipe lines.
    Item1* axe = Pickaxe(2, {{stone, 1}});
    InventorySlot1* held = station->slot.Get();
    // The pickaxe has to leave the slot before the axe is dragged in.
    held->Clear();
    PutInSlot(*station, *axe);
    // A frame passes before the children are counted, which gives the two old lines time to leave
    // their parent. If they stayed, the parent would have 3 children even though the list holds 1.
    Step();
    ASSERT_EQ(station->recipeSlots.size(), 1u);
    EXPECT_EQ(station->recipeSlotsParent->ChildCount(), 1);
}

TEST_F(UpgradeStationTest, TheLevelAndItsMaterialsGoTogetherWhenTheTimerEnds) {
    Item1* pickaxe = Pickaxe(3, {{wood, 4}});
    ObjectUpgradeBuilding* station = MakeForge();
    // The wood is split on purpose. Neither slot covers the 4 units alone, but 2 + 3 = 5 does, so
    // the count must add up slots, and 5 / 4 rounds down to one upgrade.
    Stock(*station, 1, *wood, 2);
    Stock(*station, 2, *wood, 3);
    PutInSlot(*station, *pickaxe);
    EXPECT_EQ(station->GetMaxCraftsUpgrade(), 1);

    station->UpgradeTool();
    auto* tool = pickaxe->GetComponent<ToolStats>();
    // Pressing the button only starts the timer. Level and stock stay as they were until it ends,
    // while the input blocker and the loading bar are on.
    EXPECT_EQ(tool->currentLevel, 0);
    EXPECT_TRUE(station->blockInput->activeSelf());
    EXPECT_TRUE(station->loadingBarParent->activeSelf());
    StepSeconds(0.5);
    // Half of the 1 s crafting time has passed; the tolerance absorbs the frame steps.
    EXPECT_NEAR(station->loadingBar->GetFillAmount(), 0.5f, 0.03f);
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(0, 2, 3, 0));

    // 0.5 + 0.6 = 1.1 s, just past the end of the timer.
    StepSeconds(0.6);
    EXPECT_FALSE(station->blockInput->activeSelf());
    EXPECT_FALSE(station->loadingBarParent->activeSelf());
    EXPECT_FLOAT_EQ(station->loadingBar->GetFillAmount(), 0.0f);
    // Both slots were emptied; the one unit left went back into the first slot that takes it.
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(1, 0, 0, 0));
    EXPECT_EQ(station->inventory->slots[0]->item->id, "wood");
    EXPECT_EQ(tool->currentLevel, 1);
    // The icon is indexed by the new level, so the slot has to be redrawn after the level changes.
    EXPECT_EQ(station->slot->icon->sprite, pickaxe->upgradeIcon[1]);
}

TEST_F(UpgradeStationTest, TheUpgradeButtonDoesNothingUnlessEverythingHolds) {
    struct Case {
        const char* what;
        int levels;
        int level;
        std::vector<std::pair<Item1*, int>> recipe;
        bool toolStats;
        bool inSlot;
        // The result GetMaxCraftsUpgrade should give with 5 wood in stock; a negative value means
        // it is not checked.
        int expectedMax;
    };
    // Each row breaks one condition. A maximum of 5 next to a refused upgrade shows that enough
    // material alone is no permission: the tool also needs stats, levels and a level left to
    // reach. An empty recipe or a line of zero units counts as 0 crafts, not as an unlimited
    // number.
    const Case cases[] = {
        {"an empty slot", 3, 0, {{wood, 1}}, true, false, -1},
        {"no tool stats", 0, 0, {{wood, 1}}, false, true, 5},
        {"a tool without levels", 0, 0, {{wood, 1}}, true, true, 5},
        {"an empty upgrade recipe", 3, 0, {}, true, true, 0},
        {"a line of zero units", 3, 0, {{wood, 0}}, true, true, 0},
        {"too little wood", 3, 0, {{wood, 6}}, true, true, 0},
        {"a missing material", 3, 0, {{wood, 1}, {stone, 1}}, true, true, 0},
        {"the last level", 3, 2, {{wood, 1}}, true, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forges from earlier rows remain in the world, so the checks go through this pointer and
        // not through a search by type.
        ObjectUpgradeBuilding* station = MakeForge();
        Stock(*station, 0, *wood, 5);
        // The rock has no ToolStats and ignores the row's recipe, so its recipe is set by hand on
        // the next line.
        Item1* item =
            c.toolStats ? Pickaxe(c.levels, c.recipe, c.level) : items_test::MakeItem(world, "rock");
        if (!c.toolStats) item->upgradeRecipe = {{wood, 1}};
        if (c.inSlot) PutInSlot(*station, *item);
        if (c.expectedMax >= 0) {
            EXPECT_EQ(station->GetMaxCraftsUpgrade(), c.expectedMax);
        }
        station->UpgradeTool();
        if (auto* tool = item->GetComponent<ToolStats>()) {
            EXPECT_EQ(tool->currentLevel, c.level);
        }
        EXPECT_FALSE(station->blockInput->activeSelf());
        // Longer than the 1 s crafting time, so an upgrade started by mistake would have finished
        // and taken wood by now.
        StepSeconds(1.2);
        EXPECT_THAT(Amounts(*station->inventory), ElementsAre(5, 0, 0, 0));
    }
    // The log is shared by all rows, so this proves that at least one of them wrote the message,
    // not which one.
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "not enough materials on the inventory"));
}

TEST_F(UpgradeStationTest, ATwoLevelsBelowTheTopToolIsUpgradedOnceAndThenReportsTheMaximum) {
    // Level 1 of 0 to 2 leaves exactly one step. The second press must neither raise the level nor
    // cost anything: 5 - 1 = 4 wood remain.
    Item1* pickaxe = Pickaxe(3, {{wood, 1}}, 1);
    ObjectUpgradeBuilding* station = MakeForge();
    Stock(*station, 0, *wood, 5);
    PutInSlot(*station, *pickaxe);
    station->UpgradeTool();
    StepSeconds(1.1);
    auto* tool = pickaxe->GetComponent<ToolStats>();
    EXPECT_EQ(tool->currentLevel, 2);
    EXPECT_TRUE(tool->IsMaxLevel());
    station->UpgradeTool();
    StepSeconds(1.1);
    EXPECT_EQ(tool->currentLevel, 2);
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(4, 0, 0, 0));
}

TEST_F(UpgradeStationTest, ASecondPressWhileAnUpgradeRunsIsIgnored) {
    Item1* pickaxe = Pickaxe(3, {{wood, 2}});
    ObjectUpgradeBuilding* station = MakeForge();
    Stock(*station, 0, *wood, 6);
    PutInSlot(*station, *pickaxe);
    station->UpgradeTool();
    StepSeconds(0.5);
    station->UpgradeTool();
    // CraftUpgrade is also called directly, because a guard in UpgradeTool alone would not stop
    // this second way in.
    station->CraftUpgrade();
    // The first timer ends at 1.0 s; this runs to 1.5 s, when a second one started at 0.5 s would
    // be ending too. Paying twice would leave 2 wood instead of 4.
    StepSeconds(1.0);
    EXPECT_EQ(pickaxe->GetComponent<ToolStats>()->currentLevel, 1);
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(4, 0, 0, 0)) << "one level, paid once";
}

TEST_F(UpgradeStationTest, AnUpgradeTheStockNoLongerPaysForDoesNotComplete) {
    Item1* pickaxe = Pickaxe(3, {{wood, 4}});
    ObjectUpgradeBuilding* station = MakeForge();
    InventorySlot1* backpack = items_test::MakeInventory(world, nullptr, 1, "Backpack")->slots[0].Get();
    Stock(*station, 0, *wood, 5);
    PutInSlot(*station, *pickaxe);
    station->UpgradeTool();
    StepSeconds(0.5);
    backpack->CopySlot(*station->inventory->slots[0]);  // the wood is taken back meanwhile
    // Some wood is present again, but 2 is less than the 4 needed. The stock is therefore checked
    // again when the timer ends, and a partial amount must not be taken.
    station->inventory->slots[1]->AddUnits(*wood, 2);
    StepSeconds(0.6);
    EXPECT_EQ(pickaxe->GetComponent<ToolStats>()->currentLevel, 0) << "no level for free";
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(0, 2, 0, 0)) << "nothing taken";
    EXPECT_EQ(backpack->amount, 5);
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Warning, "nothing was upgraded"));
}

TEST_F(UpgradeStationTest, MaterialsAddedWhileTheTimerRunsAreKept) {
    Item1* pickaxe = Pickaxe(3, {{wood, 4}});
    ObjectUpgradeBuilding* station = MakeForge();
    Stock(*station, 0, *wood, 4);
    PutInSlot(*station, *pickaxe);
    station->UpgradeTool();
    StepSeconds(0.5);
    Stock(*station, 1, *wood, 3);
    StepSeconds(0.6);
    // 4 + 3 - 4 = 3. The payment is worked out from the stock at the end of the timer; the rest is
    // put back into the first slot, as in the test with split wood.
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(3, 0, 0, 0));
}

TEST_F(UpgradeStationTest, AnUpgradedBuildingReplacesTheForgeAndReopensForItsPlayer) {
    world.Templates().Register("BigForge",
                               [](GameObject& root) { BuildForge(root, "bigforge", true, true); });
    catalogue->items.emplace_back(world.Prototype("BigForge"));
    auto* upgrade = world.Prototype("BigForge")->GetComponent<Building>();
    upgrade->upgradeRecipe = {{wood, 3}};
    upgrade->craftingTime = 1.0f;

    Character player = MakeCharacter(world);
    ObjectUpgradeBuilding* station = MakeForge();
    // A position away from the origin, so the check below shows that the new building takes over
    // the old one's place.
    station->transform().SetPosition(glm::vec3(4.0f, 0.0f, 1.0f));
    Stock(*station, 0, *wood, 5);
    Stock(*station, 2, *stone, 2);
    station->ShowRecipe(*upgrade);
    EXPECT_EQ(station->GetMaxCraftsUpgrade(), 1);
    // A Ref turns false once its object is destroyed, so it can be tested after the forge is gone;
    // a raw pointer could not.
    Ref<Building> forge = station->GetComponent<Building>();
    // The player must be interacting before the upgrade runs, since that is the state the new
    // building takes over.
    forge->Interact(player.interaction->gameObject());
    station->CraftUpgrade();
    StepSeconds(1.1);

    EXPECT_FALSE(forge);
    auto buildings = world.FindObjectsOfType<Building>();
    ASSERT_EQ(buildings.size(), 1u);
    Building* bigForge = buildings[0];
    EXPECT_EQ(bigForge->id, "bigforge");
    EXPECT_EQ(bigForge->transform().GetPosition(), glm::vec3(4.0f, 0.0f, 1.0f));
    EXPECT_TRUE(bigForge->interacting);
    EXPECT_EQ(bigForge->interactingPlayer.Get(), &player.interaction->transform());
    auto* newStation = bigForge->GetComponent<ObjectUpgradeBuilding>();
    // 5 - 3 = 2 wood in slot 0, and the stone still in slot 2: contents keep their slot index
    // instead of closing up.
    EXPECT_THAT(Amounts(*newStation->inventory), ElementsAre(2, 0, 2, 0));
}

TEST_F(UpgradeStationTest, AnotherBuildingIsMadeIntoTheStock) {
    Building* chest = ChestInTheCatalogue();
    ObjectUpgradeBuilding* station = MakeForge();
    // Exactly the price, so paying empties slot 0 and the chest can go there.
    Stock(*station, 0, *wood, 2);
    station->ShowRecipe(*chest);
    station->CraftUpgrade();
    StepSeconds(1.1);
    Item1* made = station->inventory->slots[0]->item.Get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->id, "chest");
    // The stock receives a new instance, kept inactive while it is carried, and not the
    // catalogue's prototype.
    EXPECT_NE(made, chest);
    EXPECT_FALSE(made->gameObject().activeSelf());
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(1, 0, 0, 0));
}

TEST_F(UpgradeStationTest, ABuildingWithoutRoomInTheStockTakesNothing) {
    Building* chest = ChestInTheCatalogue();
    ObjectUpgradeBuilding* station = MakeForge();
    // Paying 2 of 3 wood would still leave 1 in slot 0, and the other three slots hold stone, so
    // no slot comes free for the chest. The check for room has to come before anything is taken.
    Stock(*station, 0, *wood, 3);
    for (int i = 1; i < 4; ++i) Stock(*station, i, *stone, 10);
    station->ShowRecipe(*chest);
    station->CraftUpgrade();
    StepSeconds(1.1);
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(3, 10, 10, 10));
    EXPECT_EQ(station->inventory->slots[0]->item.Get(), wood);
    // Inactive objects are included because a chest made into the stock would be inactive. The one
    // building found is the forge; the prototype is not counted.
    EXPECT_EQ(world.FindObjectsOfType<Building>(true).size(), 1u) << "no chest made";
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Warning, "No room for"));
}

// Units are counted where they went: the new station, the player's hotbar and the drops by the building.
TEST_F(UpgradeStationTest, UpgradingIntoASmallerStationKeepsEveryUnit) {
    world.Templates().Register("Iron", [](GameObject& root) {
        auto* iron = root.AddComponent<Item1>();
        iron->id = "iron";
        iron->maxAmountStack = 10;
    });
    catalogue->items.emplace_back(world.Prototype("Iron"));
    Item1* iron = world.Instantiate("Iron")->GetComponent<Item1>();
    // Inactive like any carried item. The search for drops at the end counts active iron only, so
    // this instance is not mistaken for one.
    iron->gameObject().SetActive(false);
    Item1* gold = items_test::MakeItem(world, "gold");
    world.Templates().Register("SmallForge", [](GameObject& root) {
        BuildForge(root, "smallforge", true, true);
        // Set in the template, so each station made from it comes up with two slots, half of what
        // the old one has.
        root.GetComponent<ObjectUpgradeBuilding>()->inventory->slotsAmount = 2;
    });
    catalogue->items.emplace_back(world.Prototype("SmallForge"));
    auto* upgrade = world.Prototype("SmallForge")->GetComponent<Building>();
    upgrade->upgradeRecipe = {{wood, 3}};
    upgrade->craftingTime = 1.0f;

    Character player = MakeCharacter(world);
    player.interaction->inventory = items_test::MakeInventory(world, nullptr, 1, "Hotbar");
    ObjectUpgradeBuilding* station = MakeForge();
    station->transform().SetPosition(glm::vec3(4.0f, 0.0f, 1.0f));
    // Four stacks meet two slots: wood (5 - 3 = 2) and gold fit, the stone goes to the one-slot
    // hotbar, and the iron is left for the ground.
    Stock(*station, 0, *wood, 5);
    Stock(*station, 1, *gold, 3);
    Stock(*station, 2, *stone, 2);
    Stock(*station, 3, *iron, 4);
    Item1* pickaxe = Pickaxe(3, {});
    PutInSlot(*station, *pickaxe);
    station->GetComponent<Building>()->Interact(player.interaction->gameObject());
    // This must follow PutInSlot, because putting a tool in the slot selects that tool's recipe
    // and would replace the building's.
    station->ShowRecipe(*upgrade);
    station->CraftUpgrade();
    StepSeconds(1.1);

    auto* next = world.FindObjectOfType<ObjectUpgradeBuilding>();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, station);
    EXPECT_THAT(Amounts(*next->inventory), ElementsAre(2, 3)) << "wood 5 - 3 and the gold, slot for slot";
    EXPECT_EQ(next->slot->item.Get(), pickaxe) << "the tool in the upgrade slot moves too";
    EXPECT_EQ(next->selectedRecipeItem.Get(), pickaxe);
    EXPECT_EQ(player.interaction->inventory->slots[0]->item.Get(), stone);
    EXPECT_EQ(player.interaction->inventory->slots[0]->amount, 2);
    std::vector<Item1*> dropped;
    for (Item1* item : world.FindObjectsOfType<Item1>()) {
        if (item->id == "iron" && item->gameObject().activeSelf()) dropped.push_back(item);
    }
    ASSERT_EQ(dropped.size(), 1u) << "the iron finds no room and lies by the building";
    EXPECT_EQ(dropped[0]->amount, 4);
    // The drop appears one unit above the building's position, (4, 0, 1).
    EXPECT_EQ(dropped[0]->transform().GetPosition(), glm::vec3(4.0f, 1.0f, 1.0f));
}

}  // namespace
