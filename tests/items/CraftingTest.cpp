// The crafting station: recipes, batch counts, the timed craft and building upgrades.
#include "ItemTestKit.h"
#include "base/buildings/Building.h"
#include "items/GameItems.h"
#include "items/ToolStats.h"
#include "items/crafting/Crafting.h"
#include "player/interaction/TestCharacterController.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace items_test;
using test_support::HasLogEntry;
using ::testing::ElementsAre;

namespace {

// A station on the canvas of a workbench: its craftable list, its recipe list, its 4-slot inventory,
// slider, bar and blocker. Recipe materials are wood and stone (stack 10, one unit per pickup).
class CraftingTest : public test_support::WorldFixture {
protected:
    CraftingTest() {
        RegisterSlotTemplates(world);
        // Stations find this template by the name stored in inventorySlotGO. The amount text is
        // created per instance, so slots do not share one label.
        world.Templates().Register("RecipeSlot", [](GameObject& root) {
            root.AddComponent<Image>();
            auto* slot = root.AddComponent<InventorySlot1>();
            slot->itemUI = "ItemIcon";
            slot->isCrafting = true;
            slot->itemsAmount =
                root.world().CreateGameObject("Amount", &root.transform())->AddComponent<Text>();
        });
        wood = MakeItem(world, "wood");
        stone = MakeItem(world, "stone");
        catalogue = world.CreateGameObject("GameItems")->AddComponent<GameItems>();
    }

    // Builds the whole station under a hidden canvas, because its components must find the lists,
    // stock, slider and bar already assigned when they start. Showing the canvas and stepping one
    // frame then fills the list from items, so craftables have to be passed in here for itemSlots
    // to hold them.
    Crafting* MakeStation(const std::string& building, std::vector<Item1*> craftables) {
        GameObject* bench = world.CreateGameObject(building);
        GameObject* canvas = world.CreateGameObject("Canvas", &bench->transform());
        canvas->SetActive(false);  // authored first, created when shown
        auto* station = canvas->AddComponent<Crafting>();
        for (Item1* item : craftables) station->items.emplace_back(item);
        station->inventorySlotGO = "RecipeSlot";
        station->itemSlotsParent = &world.CreateGameObject("List", &canvas->transform())->transform();
        station->recipeSlotsParent = &world.CreateGameObject("Recipe", &canvas->transform())->transform();
        station->inventory = MakeInventory(world, &canvas->transform(), 4, "Stock");
        station->slider = world.CreateGameObject("Count", &canvas->transform())->AddComponent<Slider>();
        station->slider->SetWholeNumbers(true);
        station->loadingBarParent = world.CreateGameObject("Bar", &canvas->transform());
        station->loadingBar = station->loadingBarParent->AddComponent<Image>();
        station->blockInput = world.CreateGameObject("Blocker", &canvas->transform());
        canvas->SetActive(true);
        Step();
        return station;
    }
    // A craftable item as the station's list names it, and its template in the catalogue (what every
    // crafted record is made from), with the same stacking.
    Item1* Craftable(const std::string& id, std::vector<std::pair<Item1*, int>> recipe, float seconds = 1.0f,
                     int maxAmountStack = 10) {
        // This record only describes the recipe. It is a different object from the catalogue
        // prototype made below, which lets tests tell by pointer which of the two, if either,
        // ended up in a slot.
        Item1* item = MakeItem(world, id, 1, maxAmountStack);
        for (auto [material, amount] : recipe) item->recipe.push_back({material, amount});
        item->craftingTime = seconds;
        // Id and stack size are captured by value because the template is used long after this
        // call has returned.
        world.Templates().Register(id, [id, maxAmountStack](GameObject& root) {
            auto* made = root.AddComponent<Item1>();
            // The catalogue is searched by id, so this has to equal the id of the recipe record
            // above.
            made->id = id;
            made->maxAmountStack = maxAmountStack;
        });
        catalogue->items.emplace_back(world.Prototype(id));
        return item;
    }
    void Put(Crafting& station, int slot, Item1& material, int units) {
        station.inventory->slots[static_cast<size_t>(slot)]->AddUnits(material, units);
    }
    std::vector<std::string> Ids(const Inventory1& inventory) {
        std::vector<std::string> ids;
        // An empty slot yields an empty string rather than being skipped, so positions in the
        // result match slot numbers.
        for (const auto& slot : inventory.slots) ids.push_back(slot->item ? slot->item->id : "");
        return ids;
    }

    Item1* wood = nullptr;
    Item1* stone = nullptr;
    GameItems* catalogue = nullptr;
};

TEST_F(CraftingTest, ABatchTakesItsMaterialsAfterTheCraftingTimeAndAddsTheItems) {
    Item1* plank = Craftable("plank", {{wood, 3}, {stone, 1}});
    Crafting* station = MakeStation("Workbench", {plank});
    Put(*station, 0, *wood, 6);
    Put(*station, 1, *wood, 4);
    Put(*station, 2, *stone, 2);

    // A tap on the list shows the recipe.
    PointerEvent tap;
    station->itemSlots[0]->OnPointerClick(tap);
    ASSERT_EQ(station->selectedRecipeItem.Get(), plank);
    ASSERT_EQ(station->recipeSlots.size(), 2u);
    // Ten wood would pay for 10 / 3 = 3 planks but 2 stone only for 2, and the scarcest material
    // sets the limit.
    EXPECT_FLOAT_EQ(station->slider->GetMaxValue(), 2.0f);

    station->slider->SetValue(2.0f);
    station->Craft();
    EXPECT_TRUE(station->blockInput->activeSelf());
    StepSeconds(0.75);
    EXPECT_NEAR(station->loadingBar->GetFillAmount(), 0.75f, 0.02f);
    // Nothing is taken while the bar runs; payment and output both happen when the time is up.
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(6, 4, 2, 0));
    // 1.25 seconds in total is enough for both planks, so craftingTime is the time of the whole
    // batch, not of each unit.
    StepSeconds(0.5);
    EXPECT_FALSE(station->blockInput->activeSelf());
    EXPECT_FALSE(station->loadingBarParent->activeSelf());
    // Two planks cost 6 wood and 2 stone. The 4 wood left end up in slot 0, which frees slot 1 for
    // the planks.
    EXPECT_THAT(Ids(*station->inventory), ElementsAre("wood", "plank", "", ""));
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(4, 2, 0, 0));
    Item1* made = station->inventory->slots[1]->item.Get();
    EXPECT_NE(made, plank) << "a new record";
    EXPECT_EQ(made->gameObject().TemplateName(), "plank");
    EXPECT_FALSE(made->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(station->slider->GetMaxValue(), 0.0f);  // counted again: no stone left
}

TEST_F(CraftingTest, TheBatchLimitFollowsTheMaterialsAndUpgradesMakeOne) {
    GameObject* hutObject = world.CreateGameObject("BigHut");
    hutObject->SetActive(false);
    auto* upgrade = hutObject->AddComponent<Building>();
    upgrade->id = "bighut";
    upgrade->isUpgrade = true;
    upgrade->recipe = {{wood, 2}};
    struct Case {
        const char* what;
        Item1* item;
        int expected;
    };
    // Seven wood at 2 each gives 3, with the odd unit ignored. A line of zero units and an empty
    // recipe both give 0, not a division by zero or an endless batch. The wall has wood for 3 but
    // no stone, so 0. The upgrade could be paid 3 times, yet a building is replaced once, so 1.
    const Case cases[] = {
        {"enough for three", Craftable("stick", {{wood, 2}}), 3},
        {"a line of zero units", Craftable("air", {{wood, 0}}), 0},
        {"no recipe lines", Craftable("nothing", {}), 0},
        {"a missing material", Craftable("wall", {{wood, 2}, {stone, 1}}), 0},
        {"an upgrade", upgrade, 1},
    };
    // The list stays empty because ShowRecipe takes the record itself and does not need it among
    // the station's items.
    Crafting* station = MakeStation("Workbench", {});
    Put(*station, 0, *wood, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station->ShowRecipe(*c.item);
        EXPECT_EQ(station->GetMaxCrafts(), c.expected);
    }
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "not enough materials on the inventory"));
}

TEST_F(CraftingTest, ASecondPressWhileABatchRunsDoesNothing) {
    Item1* stick = Craftable("stick", {{wood, 2}});
    Crafting* station = MakeStation("Workbench", {stick});
    Put(*station, 0, *wood, 8);
    station->ShowRecipe(*stick);
    station->slider->SetValue(2.0f);
    station->Craft();
    StepSeconds(0.5);
    for (int press = 0; press < 3; ++press) station->Craft();
    // Long enough for a second batch to finish as well: had a press been queued, all 8 wood would
    // be gone and 4 sticks made.
    StepSeconds(2.0);
    EXPECT_THAT(Ids(*station->inventory), ElementsAre("wood", "stick", "", ""));
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(4, 2, 0, 0)) << "8 wood = 4 left + 2 sticks of 2";
    int refusals = 0;
    for (const LogEntry& entry : log().Entries())
        refusals += entry.text.find("is still busy") != std::string::npos;
    // Three presses were refused but only one is logged, so repeated presses do not flood the log.
    EXPECT_EQ(refusals, 1);
}

// Units are conserved in every case: what the stock held = what is left + what the crafted items cost.
TEST_F(CraftingTest, ABatchIsSizedToWhatTheStockPaysForAndCanHold) {
    struct Case {
        const char* what;
        int woodWorth;       // what one pickup of wood brings
        int woodHeld;        // in slot 0
        int cost;            // wood per crafted unit
        int fullOtherSlots;  // slots from 1 on filled with stone
        int outputStack;     // of the crafted item
        // In each case the wood alone would pay for this many, so a smaller made comes from lack
        // of space.
        int requested;
        int made;
        int woodLeft;
    };
    // With 9 wood and 2 tools at 3 each, 3 units return although a pickup brings 4, so the rest
    // cannot be handed back as whole pickups. With two slots of stone and 5 wood left in slot 0,
    // one slot remains for a tool that stacks to 1, so 1 of 3 is made. Two tools at 3 use up all 6
    // wood, and slot 0 itself takes them. In the last case paying 1 still leaves wood in slot 0,
    // so nothing is made and nothing charged.
    const Case cases[] = {
        {"room for all", 1, 10, 3, 0, 10, 3, 3, 1},
        {"the remainder goes back in exact units", 4, 9, 3, 0, 10, 2, 2, 3},
        {"one output slot left after paying", 1, 6, 1, 2, 1, 3, 1, 5},
        {"paying everything frees the slot for the output", 1, 6, 3, 3, 10, 2, 2, 0},
        {"no room at all", 1, 6, 1, 3, 1, 1, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise a warning from an earlier short batch would satisfy the check of a later one.
        log().Clear();
        Item1* logs = MakeItem(world, "wood", c.woodWorth, 10);
        // The case index makes the id unique. Templates and catalogue entries pile up in the
        // shared world, and a repeated id could find the tool of an earlier case with another
        // stack size.
        const std::string id = "tool" + std::to_string(&c - cases);
        Item1* tool = Craftable(id, {{logs, c.cost}}, 1.0f, c.outputStack);
        // Different from the id, so the warning check below proves that the message uses the
        // display name.
        tool->itemName = "Spade";
        Crafting* station = MakeStation("Workbench", {tool});
        Put(*station, 0, *logs, c.woodHeld);
        for (int i = 1; i <= c.fullOtherSlots; ++i) Put(*station, i, *stone, 10);
        station->ShowRecipe(*tool);
        station->slider->SetValue(static_cast<float>(c.requested));
        station->Craft();
        StepSeconds(1.1);
        int woodLeft = 0, made = 0, stones = 0;
        for (const auto& slot : station->inventory->slots) {
            if (!slot->item) continue;
            if (slot->item->id == "wood") woodLeft += slot->amount;
            if (slot->item->id == id) made += slot->amount;
            if (slot->item->id == "stone") stones += slot->amount;
        }
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(woodLeft, c.woodLeft);
        // Guards against both losing and duplicating wood: for the second case 3 + 2 * 3 = 9.
        EXPECT_EQ(woodLeft + made * c.cost, c.woodHeld);
        EXPECT_EQ(stones, 10 * c.fullOtherSlots);
        if (c.made < c.requested) {
            EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Warning, "'Spade'"))
                << "the player is told";
        }
        // Removes the bench above the canvas, and with it the whole station, before the next case
        // builds another of the same name.
        world.DestroyImmediate(&station->transform().GetParent()->gameObject());
    }
}

TEST_F(CraftingTest, MaterialsTakenAwayDuringABatchAreNotPaidAgain) {
    Item1* stick = Craftable("stick", {{wood, 2}});
    Crafting* station = MakeStation("Workbench", {stick});
    Inventory1* backpack = MakeInventory(world, nullptr, 1, "Backpack");
    Put(*station, 0, *wood, 4);
    station->ShowRecipe(*stick);
    station->slider->SetValue(2.0f);
    station->Craft();
    StepSeconds(0.5);
    // Half the wood goes back to the player's backpack while the batch runs.
    station->inventory->slots[0]->amount = 2;
    // The two units now lie in the backpack, so 4 wood still exist in all, but the station can
    // reach only 2.
    backpack->slots[0]->AddUnits(*wood, 2);
    StepSeconds(1.0);
    // The batch is sized again when it finishes: 2 wood pays for one stick, and the emptied slot 0
    // takes it.
    EXPECT_THAT(Ids(*station->inventory), ElementsAre("stick", "", "", ""));
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(1, 0, 0, 0))
        << "one stick, paid by the 2 wood left";
    EXPECT_EQ(backpack->slots[0]->amount, 2);
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Warning, "Made 1 of 2"));
}

TEST_F(CraftingTest, CraftingLeavesTheRecipeRecordAndTheCatalogueAsTheyWere) {
    Item1* stick = Craftable("stick", {{wood, 1}});
    // An unusual value, so that a craft writing its count into the recipe record would show.
    stick->amount = 3;
    Crafting* station = MakeStation("Workbench", {stick});
    Put(*station, 0, *wood, 2);
    station->ShowRecipe(*stick);
    station->slider->SetValue(2.0f);
    station->Craft();
    StepSeconds(1.1);
    // The shared source of later copies; a batch count written here would leak into whatever is
    // crafted next.
    const Item1* prototype = world.Prototype("stick")->GetComponent<Item1>();
    EXPECT_EQ(stick->amount, 3);
    EXPECT_EQ(prototype->amount, 1);
    Item1* made = station->inventory->slots[0]->item.Get();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, stick);
    EXPECT_NE(made, prototype);
    EXPECT_EQ(station->inventory->slots[0]->amount, 2);
}

TEST_F(CraftingTest, ClosingTheStationDuringABatchEndsItAndItWorksWhenReopened) {
    Item1* stick = Craftable("stick", {{wood, 2}});
    Crafting* station = MakeStation("Workbench", {stick});
    Put(*station, 0, *wood, 4);
    station->ShowRecipe(*stick);
    station->Craft();
    StepSeconds(0.5);
    station->gameObject().SetActive(false);
    // Well past the half second that was left, so a batch that merely kept running in the hidden
    // station would have finished.
    StepSeconds(1.0);
    EXPECT_FALSE(station->blockInput->activeSelf());
    EXPECT_FALSE(station->loadingBarParent->activeSelf());
    // The elapsed half second is dropped rather than kept for the next batch.
    EXPECT_FLOAT_EQ(station->recipeTimer, 0.0f);
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(4, 0, 0, 0)) << "nothing made, nothing taken";

    station->gameObject().SetActive(true);
    // Neither ShowRecipe nor the slider is touched again: the selection and the count of 1 survive
    // closing.
    station->Craft();
    StepSeconds(0.5);
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(4, 0, 0, 0)) << "a full batch time again";
    StepSeconds(0.6);
    EXPECT_THAT(Ids(*station->inventory), ElementsAre("wood", "stick", "", ""));
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(2, 1, 0, 0));
}

TEST_F(CraftingTest, AnItemMissingFromTheCatalogueTakesNoMaterials) {
    // Made with MakeItem alone, so it has a recipe but no template and no catalogue entry.
    Item1* relic = MakeItem(world, "relic");
    relic->recipe = {{wood, 1}};
    relic->craftingTime = 1.0f;
    Crafting* station = MakeStation("Workbench", {relic});
    Put(*station, 0, *wood, 3);
    station->ShowRecipe(*relic);
    station->Craft();
    // The lookup fails before the batch starts, which is why no material can be lost; the wait
    // below confirms that nothing follows later.
    EXPECT_FALSE(station->BatchRunning());
    StepSeconds(1.1);
    EXPECT_THAT(Ids(*station->inventory), ElementsAre("wood", "", "", ""));
    EXPECT_THAT(Amounts(*station->inventory), ElementsAre(3, 0, 0, 0));
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "No item with id 'relic'"));
}

TEST_F(CraftingTest, ACraftedToolIsItsOwnCopyOfTheCatalogueTemplate) {
    world.Templates().Register("Axe", [](GameObject& root) {
        auto* item = root.AddComponent<Item1>();
        item->id = "axe";
        // Forces the two axes into two slots, so that they can be compared as separate objects.
        item->canBeStacked = false;
        root.AddComponent<ToolStats>()->tooltype = ToolStats::ToolType::axe;
    });
    // Has to come before Craftable, which adds a second entry with the id axe from its own plain
    // template. The TemplateName check below expects the earlier entry to win.
    catalogue->items.emplace_back(world.Prototype("Axe"));
    Item1* axeRecipe = Craftable("axe", {{wood, 1}});
    axeRecipe->gameObject().AddComponent<ToolStats>();
    Crafting* station = MakeStation("Workbench", {axeRecipe});
    Put(*station, 0, *wood, 2);
    station->ShowRecipe(*axeRecipe);
    station->slider->SetValue(2.0f);
    station->Craft();
    StepSeconds(1.1);
    // Two axes cost both wood, so slot 0 is free again and they fill slots 0 and 1.
    Item1* first = station->inventory->slots[0]->item.Get();
    Item1* second = station->inventory->slots[1]->item.Get();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, axeRecipe);
    EXPECT_EQ(first->gameObject().TemplateName(), "Axe");
    EXPECT_FALSE(first->gameObject().activeSelf());
}

TEST_F(CraftingTest, MovingAMaterialIntoAnEmptySlotRecountsAtOnceButAMergeDoesNot) {
    Item1* stick = Craftable("stick", {{wood, 2}});
    Crafting* station = MakeStation("Workbench", {stick});
    Inventory1* backpack = MakeInventory(world, nullptr, 2, "Backpack");
    backpack->slots[0]->AddUnits(*wood, 4);
    backpack->slots[1]->AddUnits(*wood, 2);
    station->ShowRecipe(*stick);
    EXPECT_FLOAT_EQ(station->slider->GetMaxValue(), 0.0f);

    station->inventory->slots[0]->CopySlot(*backpack->slots[0]);  // what a drop into an empty slot does
    // Copying into the slot triggers the recount by itself: 4 wood at 2 each gives 2.
    EXPECT_FLOAT_EQ(station->slider->GetMaxValue(), 2.0f);
    station->inventory->slots[0]->AddUnits(*wood, 2);  // a merge raises nothing
    // The slot now holds 6 wood, enough for 3, but the limit stays at the last count because
    // AddUnits does not announce the change.
    EXPECT_FLOAT_EQ(station->slider->GetMaxValue(), 2.0f);
}

TEST_F(CraftingTest, AnUpgradedBuildingReplacesTheOneThatHoldsTheStation) {
    // Used for both the standing hut and the template of its successor, so each has a canvas, a
    // station and a stock of 4 slots for the contents to move between. The canvas is hidden before
    // the station is added. Slider, lists, bar and blocker are left unset, so the upgrade has to
    // run without them.
    auto buildHut = [this](GameObject& root, const std::string& id, bool isUpgrade) {
        World& w = root.world();
        GameObject* canvas = w.CreateGameObject("Canvas", &root.transform());
        canvas->SetActive(false);
        auto* building = root.AddComponent<Building>();
        building->id = id;
        building->isUpgrade = isUpgrade;
        building->inventoryCanvas = canvas;
        if (isUpgrade) building->recipe = {{wood, 3}};
        auto* station = canvas->AddComponent<Crafting>();
        station->inventorySlotGO = "RecipeSlot";
        station->inventory = MakeInventory(w, &canvas->transform(), 4, "Stock");
    };
    world.Templates().Register("BigHut", [&](GameObject& root) { buildHut(root, "bighut", true); });
    catalogue->items.emplace_back(world.Prototype("BigHut"));
    Item1* upgrade = world.Prototype("BigHut")->GetComponent<Building>();

    GameObject* camp = world.CreateGameObject("Camp");
    // A parent and a position off the origin, because the new building must take over both.
    GameObject* hut = world.CreateGameObject("Hut", &camp->transform());
    hut->transform().SetPosition(glm::vec3(5.0f, 0.0f, 2.0f));
    buildHut(*hut, "hut", false);
    Building* oldBuilding = hut->GetComponent<Building>();
    oldBuilding->inventoryCanvas->SetActive(true);
    Crafting* station = hut->GetComponentInChildren<Crafting>();
    // Slot 1 is left empty on purpose: a transfer that packed the contents together would move the
    // stone out of slot 2.
    Put(*station, 0, *wood, 5);
    Put(*station, 2, *stone, 1);
    GameObject* player = world.CreateGameObject("PlayerInteraction");
    player->AddComponent<TestCharacterController>()->isAI = true;
    Step();
    // Makes the player the current user of the old hut, the state that must pass to the new one.
    oldBuilding->Interact(*player);

    std::vector<std::pair<std::string, std::string>> upgrades;
    // The event belongs to the class, not to one station. The handler copies the names at once,
    // since the old hut no longer exists when they are checked.
    Crafting::buildingUpgradeEvent.Add(
        [&](GameObject* from, GameObject* to) { upgrades.emplace_back(from->GetName(), to->GetName()); });
    station->ShowRecipe(*upgrade);
    station->Craft();
    // buildHut sets no craftingTime, so the wait has to outlast the default.
    StepSeconds(10.5);

    EXPECT_THAT(upgrades, ElementsAre(std::make_pair(std::string("Hut"), std::string("BigHut(Clone)"))));
    EXPECT_EQ(world.Find("Hut"), nullptr);
    GameObject* bigHut = world.Find("Camp/BigHut(Clone)");
    ASSERT_NE(bigHut, nullptr);
    EXPECT_EQ(bigHut->transform().GetPosition(), glm::vec3(5.0f, 0.0f, 2.0f));
    Crafting* newStation = bigHut->GetComponentInChildren<Crafting>(true);
    // Five wood minus the 3 of the recipe leaves 2, and the stone keeps its slot.
    EXPECT_THAT(Amounts(*newStation->inventory), ElementsAre(2, 0, 1, 0));  // what the upgrade left
    auto* upgraded = bigHut->GetComponent<Building>();
    EXPECT_TRUE(upgraded->interacting);  // the same player goes on using it
    EXPECT_EQ(upgraded->interactingPlayer.Get(), &player->transform());
}

}  // namespace
