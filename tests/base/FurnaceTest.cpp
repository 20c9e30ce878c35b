// The furnace: burn cycles, when it burns and stops, the alloy, the button and upgrades.
#include "base/buildings/Building.h"
#include "items/ItemTestKit.h"
#include "items/crafting/Crafting.h"
#include "items/furnace/Furnace.h"
#include "platform/render/ParticleSystem.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace items_test;
using test_support::HasLogEntry;

namespace {

// Smelting: wood burns to charcoal, ore smelts to an ingot, coal burns without a by-product, tin and
// copper make steel together.
class FurnaceTest : public test_support::WorldFixture {
protected:
    FurnaceTest() {
        // The fixture is constructed anew for each test, so templates and items never carry over
        // from one test to the next.
        RegisterSlotTemplates(world);
        // A furnace slot: the amount at child 0, the progress bar at child 1, the icon made at child 2.
        world.Templates().Register("FurnaceSlot", [](GameObject& root) {
            root.AddComponent<Image>();
            auto* slot = root.AddComponent<InventorySlot1>();
            slot->itemUI = "ItemIcon";
            slot->isFurnace = true;
            // Creation order decides the child index. With the bar made first, Bar() would look
            // for an Image on the amount label.
            slot->itemsAmount =
                root.world().CreateGameObject("Amount", &root.transform())->AddComponent<Text>();
            root.world()
                .CreateGameObject("Bar", &root.transform())
                ->AddComponent<Image>()
                ->SetFillAmount(0.0f);
        });
        // Products come before the items that smelt into them, because Smeltable stores the
        // pointer it is given. Were wood made first, charcoal would still be null and wood would
        // have no by-product.
        charcoal = MakeItem(world, "charcoal");
        ingot = MakeItem(world, "ingot");
        steel = MakeItem(world, "steel");
        wood = Smeltable("wood", charcoal);
        ore = Smeltable("ore", ingot);
        gold = Smeltable("gold", MakeItem(world, "goldbar"));
        coal = Smeltable("coal", nullptr);
        tin = Smeltable("tin", nullptr);
        copper = Smeltable("copper", nullptr);
    }

    // A null product means the item yields nothing by itself. Tin and copper are such items and
    // give steel only through the alloy fields set in MakeFurnace.
    Item1* Smeltable(const std::string& id, Item1* product) {
        Item1* item = MakeItem(world, id);
        item->byProduct = product;
        return item;
    }
    // Builds a complete furnace with its building, canvas, three inventories, caption and fire.
    // The slots can be used as soon as it returns, with no step in between, and the tests rely on
    // that.
    Furnace* MakeFurnace(const std::string& name = "Furnace", int inputSlots = 2) {
        GameObject* root = world.CreateGameObject(name);
        // The root stays inactive until every field is set. Activated earlier, the furnace could
        // start up without its inventories or with the wrong number of input slots.
        root->SetActive(false);
        auto* building = root->AddComponent<Building>();
        GameObject* canvas = world.CreateGameObject("FurnaceCanvas", &root->transform());
        auto* furnace = root->AddComponent<Furnace>();
        furnace->ninputSlots = inputSlots;
        // The inventory finds its slot template by name, so this string must match the one
        // registered in the constructor.
        auto inventory = [&](const char* what) {
            auto* inv = world.CreateGameObject(what, &canvas->transform())->AddComponent<Inventory1>();
            inv->inventorySlotGO = "FurnaceSlot";
            return inv;
        };
        furnace->inventoryFuel = inventory("Fuel");
        furnace->inventoryInput = inventory("Input");
        furnace->inventoryOutput = inventory("Output");
        furnace->fuelSlotsParent = &furnace->inventoryFuel->transform();
        furnace->inputSlotsParent = &furnace->inventoryInput->transform();
        furnace->outputSlotsParent = &furnace->inventoryOutput->transform();
        furnace->turnOnOffText =
            world.CreateGameObject("Caption", &canvas->transform())->AddComponent<Text>();
        furnace->fireVFX = world.CreateGameObject("Fire", &root->transform())->AddComponent<ParticleSystem>();
        // The two ingredients and their result: tin and copper together give steel.
        furnace->exceptionAlloy1 = tin;
        furnace->exceptionAlloy2 = copper;
        furnace->steelAlloy = steel;
        furnace->furnaceCanvas = canvas;
        furnace->upgradeCanvas = world.CreateGameObject("UpgradeCanvas", &root->transform());
        building->inventoryCanvas = canvas;
        root->SetActive(true);
        return furnace;
    }
    static void Put(const Ref<InventorySlot1>& slot, Item1& item, int units) { slot->AddUnits(item, units); }
    // Writes each slot as id and amount, with an empty string for an empty slot. Positions are
    // kept, so a comparison such as {"", "ore 4"} also checks which slot holds the item.
    static std::vector<std::string> Contents(const std::vector<Ref<InventorySlot1>>& slots) {
        std::vector<std::string> out;
        for (const auto& slot : slots)
            out.push_back(slot->item ? slot->item->id + " " + std::to_string(slot->amount) : "");
        return out;
    }
    // The fill runs from 0 to 1 and shows how much of the burn duration has passed.
    static float Bar(const Ref<InventorySlot1>& slot) {
        return slot->transform()
            .GetChild(Furnace::kBarChild)
            ->gameObject()
            .GetComponent<Image>()
            ->GetFillAmount();
    }
    // 10 s of frames is exactly the burn duration; the cycle completes on the frame after it.
    void BurnCycle() { Step(641); }

    Item1 *charcoal = nullptr, *ingot = nullptr, *steel = nullptr, *wood = nullptr, *ore = nullptr,
          *gold = nullptr, *coal = nullptr, *tin = nullptr, *copper = nullptr;
};

TEST_F(FurnaceTest, ACycleSmeltsOneUnitOfEachInputAndBurnsOneFuelThenStopsWithoutFuel) {
    Furnace* furnace = MakeFurnace();
    EXPECT_EQ(furnace->turnOnOffText->text, "Turn ON");
    // One fuel slot and three output slots are what the furnace makes itself; only the number of
    // inputs comes from MakeFurnace. The furnace with four inputs further down has three outputs
    // as well.
    ASSERT_EQ(furnace->fuelSlots.size(), 1u);
    ASSERT_EQ(furnace->inputSlots.size(), 2u);
    ASSERT_EQ(furnace->outputSlots.size(), 3u);
    Put(furnace->fuelSlots[0], *wood, 1);
    Put(furnace->inputSlots[0], *ore, 2);

    // 640 frames make 10 s, so a frame is 1/64 s and 320 frames are 5 s, half of the burn. 1/64 is
    // exact in binary, so the sums carry no rounding error and the boundary can be tested to the
    // frame.
    Step(320);
    EXPECT_TRUE(furnace->isRunning);
    EXPECT_FLOAT_EQ(Bar(furnace->fuelSlots[0]), 0.5f);
    EXPECT_FLOAT_EQ(Bar(furnace->inputSlots[0]), 0.5f);
    EXPECT_FLOAT_EQ(Bar(furnace->inputSlots[1]), 0.0f) << "an empty slot shows no progress";
    Step(320);
    EXPECT_TRUE(furnace->outputSlots[0]->IsEmpty()) << "exactly 10 s is not yet past the burn duration";
    Step();
    // The charcoal from the fuel takes the first output slot, ahead of the ingot.
    EXPECT_EQ(Contents(furnace->outputSlots), (std::vector<std::string>{"charcoal 1", "ingot 1", ""}));
    EXPECT_EQ(Contents(furnace->inputSlots), (std::vector<std::string>{"ore 1", ""}));
    EXPECT_TRUE(furnace->fuelSlots[0]->IsEmpty());
    EXPECT_FALSE(furnace->isRunning) << "out of fuel";
    // The bar goes back to zero although one ore is still in the slot.
    EXPECT_FLOAT_EQ(Bar(furnace->inputSlots[0]), 0.0f);
}

TEST_F(FurnaceTest, FuelWithoutAByProductBurnsForeverAndIdlesWhenTheInputIsUsedUp) {
    Furnace* furnace = MakeFurnace();
    Put(furnace->fuelSlots[0], *coal, 1);
    Put(furnace->inputSlots[0], *ore, 3);
    // Each cycle turns one ore into an ingot, so three cycles use up the ore, while the single
    // coal stays in its slot.
    for (int cycle = 1; cycle <= 3; ++cycle) BurnCycle();
    EXPECT_EQ(Contents(furnace->outputSlots), (std::vector<std::string>{"ingot 3", "", ""}));
    EXPECT_EQ(Contents(furnace->fuelSlots), (std::vector<std::string>{"coal 1"}));
    // A fourth cycle with nothing left to smelt: neither the empty input nor the elapsed burn
    // stops the furnace.
    BurnCycle();
    EXPECT_TRUE(furnace->isRunning) << "burns idly until turned off";
    furnace->TurnOnOff();
    EXPECT_FALSE(furnace->isRunning);
    EXPECT_EQ(furnace->turnOnOffText->text, "Turn ON");
}

// The furnace counts the different products of its fuel and inputs, and that count must be below
// the number of output slots. The products must also find room in the slots.
TEST_F(FurnaceTest, ItBurnsOnlyWithFewerProductsThanOutputRoom) {
    struct Case {
        const char* what;
        Item1* first;
        Item1* second;
        bool fillOutput;
        bool burns;
    };
    // Wood counts with its charcoal. Ore and gold add an ingot and a goldbar, and 3 is not below
    // 3; ore in both slots adds only the ingot, and 2 is below 3.
    const Case cases[] = {
        {"two kinds of ore and a burning fuel: 3 products for 3 slots", ore, gold, false, false},
        {"the same ore twice counts once", ore, ore, false, true},
        {"an output full of other items", ore, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Furnace* furnace = MakeFurnace();
        Put(furnace->fuelSlots[0], *wood, 2);
        // Two units of ore and of wood leave one of each after a cycle, so a furnace that burns is
        // still running when it is checked.
        Put(furnace->inputSlots[0], *c.first, 2);
        if (c.second) Put(furnace->inputSlots[1], *c.second, 2);
        if (c.fillOutput) {
            for (const auto& slot : furnace->outputSlots) Put(slot, *tin, 10);
        }
        // 700 frames are enough for one cycle of 641 but not for two, so a burning furnace has
        // used exactly one of its two wood.
        Step(700);
        EXPECT_EQ(furnace->isRunning, c.burns);
        EXPECT_EQ(furnace->fuelSlots[0]->amount, c.burns ? 1 : 2) << "a stopped furnace consumes nothing";
        // Removed at once, so the next case starts with its own furnace alone in the world.
        world.DestroyImmediate(&furnace->gameObject());
    }
}

// Coal leaves nothing, so there are two products for three slots and the count allows burning.
// Only one slot is free, though: the ingot from the first input takes it, and the gold is not
// consumed because its bar no longer fits.
TEST_F(FurnaceTest, TwoProductsCompetingForTheLastFreeSlotLoseNothing) {
    Furnace* furnace = MakeFurnace();
    Put(furnace->fuelSlots[0], *coal, 1);
    Put(furnace->inputSlots[0], *ore, 1);
    Put(furnace->inputSlots[1], *gold, 1);
    Put(furnace->outputSlots[0], *tin, 10);
    Put(furnace->outputSlots[1], *copper, 10);
    BurnCycle();  // each product fits on its own, so the cycle runs
    EXPECT_EQ(Contents(furnace->outputSlots), (std::vector<std::string>{"tin 10", "copper 10", "ingot 1"}));
    EXPECT_EQ(Contents(furnace->inputSlots), (std::vector<std::string>{"", "gold 1"})) << "the gold stays";
}

// With both ingredients present the cycle makes the alloy instead of smelting, so the ore stays at
// 3. The tin is taken from the first slot that holds it, and the tin in the last slot is
// untouched.
TEST_F(FurnaceTest, BothAlloyIngredientsMakeSteelFromOneUnitOfEach) {
    Furnace* furnace = MakeFurnace("Furnace", 4);
    Put(furnace->fuelSlots[0], *coal, 1);
    Put(furnace->inputSlots[0], *tin, 2);
    Put(furnace->inputSlots[1], *ore, 3);
    Put(furnace->inputSlots[2], *copper, 1);
    Put(furnace->inputSlots[3], *tin, 1);
    BurnCycle();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Making alloy!!"));
    EXPECT_EQ(Contents(furnace->outputSlots), (std::vector<std::string>{"steel 1", "", ""}));
    EXPECT_EQ(Contents(furnace->inputSlots), (std::vector<std::string>{"tin 1", "ore 3", "", "tin 1"}))
        << "only one tin and one copper are used";
}

TEST_F(FurnaceTest, TheOutputsRoomIsToldOnceWhenItStopsTheFurnaceNotEveryFrame) {
    Furnace* furnace = MakeFurnace();
    Put(furnace->fuelSlots[0], *wood, 2);
    Put(furnace->inputSlots[0], *ore, 3);
    Put(furnace->outputSlots[0], *tin, 10);  // ingots and charcoal find room further on
    // Both stretches of 100 frames together stay far below a cycle, so nothing is smelted and only
    // the check for room can change the furnace's state.
    Step(100);
    auto told = [&] {
        int n = 0;
        for (const LogEntry& entry : log().Entries()) n += entry.text == "Cant add material";
        // The comparison adds 1 for a matching entry and 0 for any other.
        return n;
    };
    EXPECT_TRUE(furnace->isRunning);
    EXPECT_EQ(told(), 0);
    // The two slots that were still free now hold other items, so neither charcoal nor ingots fit
    // anywhere.
    Put(furnace->outputSlots[1], *copper, 10);
    Put(furnace->outputSlots[2], *gold, 10);
    Step(100);
    EXPECT_FALSE(furnace->isRunning);
    EXPECT_EQ(told(), 1);
}

TEST_F(FurnaceTest, TheButtonStartsOnlyWithFuelAndAlwaysStops) {
    Furnace* furnace = MakeFurnace();
    Step();
    EXPECT_FALSE(furnace->isRunning) << "created running, stopped on its first step without fuel";
    EXPECT_FALSE(furnace->fireVFX->IsEmitting());
    // Without fuel the button leaves the furnace off.
    furnace->TurnOnOff();
    EXPECT_FALSE(furnace->isRunning);

    Put(furnace->fuelSlots[0], *coal, 1);
    Step();
    EXPECT_FALSE(furnace->isRunning) << "fuel alone does not start it";
    furnace->TurnOnOff();
    EXPECT_TRUE(furnace->isRunning);
    EXPECT_EQ(furnace->turnOnOffText->text, "Turn OFF");
    EXPECT_TRUE(furnace->fireVFX->IsEmitting());
    // Ten frames put about 0.16 s on the burn timer, so the zero expected below shows a reset and
    // not a timer that never ran.
    Step(10);
    furnace->TurnOnOff();
    EXPECT_FALSE(furnace->isRunning);
    EXPECT_FALSE(furnace->fireVFX->IsEmitting());
    Step();
    EXPECT_FLOAT_EQ(furnace->burnTimer, 0.0f);
}

TEST_F(FurnaceTest, UpgradingTheBuildingMovesEverySlotIntoTheNewFurnace) {
    Furnace* old = MakeFurnace("Furnace");
    Furnace* other = MakeFurnace("OtherFurnace");
    // A different slot index in each group shows that items keep their place when they move.
    // Nothing is stepped before the upgrade, so no furnace has burned any of this.
    Put(old->fuelSlots[0], *wood, 3);
    Put(old->inputSlots[1], *ore, 4);
    Put(old->outputSlots[2], *ingot, 5);
    Put(other->fuelSlots[0], *coal, 1);
    Furnace* next = MakeFurnace("Furnace2");

    // Raised before the first step on purpose: a new furnace starts out running but stops on its
    // first step if it has no fuel, and fuel that arrives later does not start it again.
    Crafting::buildingUpgradeEvent.Raise(&old->gameObject(), &next->gameObject());
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Upgrading building: Furnace"));
    EXPECT_EQ(Contents(next->fuelSlots), (std::vector<std::string>{"wood 3"}));
    EXPECT_EQ(Contents(next->inputSlots), (std::vector<std::string>{"", "ore 4"}));
    EXPECT_EQ(Contents(next->outputSlots), (std::vector<std::string>{"", "", "ingot 5"}));
    EXPECT_TRUE(old->fuelSlots[0]->IsEmpty());
    EXPECT_EQ(Contents(other->fuelSlots), (std::vector<std::string>{"coal 1"}))
        << "other furnaces keep theirs";
    Step();
    EXPECT_TRUE(next->isRunning) << "the new one burns what it received";
}

}  // namespace
