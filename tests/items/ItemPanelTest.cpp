// The HUD's item panel: descriptions, the drop popup, building costs; and charging a building part.
#include "HotbarTestKit.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "items/crafting/BuildingMaterials.h"

using namespace hotbar_test;
using ::testing::ElementsAre;

namespace {

// Drives the HUD's item panel in the two-device room, working on device 0 alone, and charges
// building parts against an inventory. Part builds a part with a cost list, which the panel either
// displays in a cost inventory or UseMaterials takes out of a backpack. The popup tests look at
// which buttons an item's components switch on and at the movement lock, which depends on the call
// that hides the popup.
class ItemPanelTest : public HotbarRoom {
protected:
    // Builds one recipe line per pair, with a new item for each, so costs match held units by id
    // and not by object. An empty list still gives a part with a recipe component, one that costs
    // nothing.
    BuildingMaterials* Part(const std::string& name, std::vector<std::pair<std::string, int>> costs) {
        GameObject* part = W().CreateGameObject(name);
        auto* materials = part->AddComponent<BuildingMaterials>();
        for (const auto& [id, amount] : costs) materials->recipe.push_back({MakeItem(W(), id), amount});
        return materials;
    }
};

// Shows a three-line cost and then a two-line one: the third slot must be emptied, or the wall's
// iron would remain in the floor's cost.
TEST_F(ItemPanelTest, APartsCostFillsTheCostSlotsAndClearsTheRest) {
    Inventory1* costs = MakeInventory(W(), nullptr, 3, "Costs");
    panel->buildingMenuCrafting = costs;
    panel->buildingMenu = W().CreateGameObject("BuildingMenu");
    // Starts hidden, so finding it active later proves that ShowRecipe opened it.
    panel->buildingMenu->SetActive(false);

    BuildingMaterials* wall = Part("Wall", {{"wood", 4}, {"stone", 2}, {"iron", 1}});
    BuildingMaterials* floor = Part("Floor", {{"stone", 6}, {"wood", 3}});
    panel->ShowRecipe("Wall", wall->gameObject());
    EXPECT_THAT(Amounts(*costs), ElementsAre(4, 2, 1));
    panel->ShowRecipe("Floor", floor->gameObject());
    EXPECT_THAT(Amounts(*costs), ElementsAre(6, 3, 0));
    EXPECT_EQ(costs->slots[0]->item->id, "stone");
    EXPECT_TRUE(costs->slots[2]->IsEmpty());
    EXPECT_EQ(panel->buildingName, "Floor");
    EXPECT_TRUE(panel->buildingMenu->activeSelf());

    panel->ShowRecipe("Torch", *W().CreateGameObject("Torch"));  // a part without a cost
    EXPECT_THAT(Amounts(*costs), ElementsAre(0, 0, 0));
}

// The buttons follow the components on the item's object: Consumable1 shows consume, GunID shows
// equip, and a plain item shows neither. Going through all three in turn also proves that a button
// left on by the previous item is switched off.
TEST_F(ItemPanelTest, ThePopupOffersConsumeOnlyForFoodAndEquipOnlyForGuns) {
    panel->mobileConsumeButton = W().CreateGameObject("Consume");
    panel->mobileEquipButton = W().CreateGameObject("Equip");
    Item1* bread = MakeItem(W(), "bread");
    bread->gameObject().AddComponent<Consumable1>();
    Item1* rifle = MakeItem(W(), "rifle");
    rifle->gameObject().AddComponent<GunID>();
    struct Case {
        Item1* item;
        bool consume, equip;
    };
    for (const Case& c :
         {Case{bread, true, false}, Case{rifle, false, true}, Case{MakeItem(W(), "rock"), false, false}}) {
        SCOPED_TRACE(c.item->id);
        panel->ShowMobileDropUI(*c.item);
        EXPECT_TRUE(popup->activeSelf());
        EXPECT_EQ(panel->mobileConsumeButton->activeSelf(), c.consume);
        EXPECT_EQ(panel->mobileEquipButton->activeSelf(), c.equip);
        panel->HideUI();
        EXPECT_FALSE(popup->activeSelf());
    }
}

// Both calls hide the popup, but only HideMobileDropUI gives movement back. Code that closes the
// popup through HideUI leaves canMove false.
TEST_F(ItemPanelTest, ThePopupBlocksItsPlayersMovementUntilItIsHiddenByItsOwnStep) {
    auto* movement = player->AddComponent<ThirdPersonControllerV2>();  // the popup's root is the player
    Item1* rock = MakeItem(W(), "rock");
    panel->ShowMobileDropUI(*rock);
    EXPECT_FALSE(movement->canMove);
    panel->HideUI();  // hides the popup but leaves the movement as it is
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FALSE(movement->canMove);
    panel->ShowMobileDropUI(*rock);
    panel->HideMobileDropUI();
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_TRUE(movement->canMove);
}

TEST_F(ItemPanelTest, ASecondPanelRemovesItself) {
    // A Ref, so that the object's destruction can be seen after the frame; the first panel stays
    // the instance.
    Ref<GameObject> second = W().CreateGameObject("HUD2");
    second->AddComponent<GlobalItemDescription>();
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(GlobalItemDescription::Instance(), panel);
}

// The cost is taken from the slots in order, and only if all of it is there. Five stones from 3
// and 4 empty slot 0 and take 2 from slot 1, leaving 0 and 2. Two lines of 3 against 5 units would
// each pass alone, but together they need 6, so nothing is taken.
TEST_F(ItemPanelTest, ChargingAPartTakesItsCostSlotBySlotOrNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> cost;
        std::vector<int> before;  // stone units per slot
        bool charged;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"five from three and four", {{"stone", 5}}, {3, 4, 0}, true, {0, 2, 0}},
        {"five from two and two", {{"stone", 5}}, {2, 2, 0}, false, {2, 2, 0}},
        {"two lines of one material share the units",
         {{"stone", 3}, {"stone", 3}},
         {3, 2, 0},
         false,
         {3, 2, 0}},
        {"no cost", {}, {1, 0, 0}, true, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inventory1* inventory = MakeInventory(W(), nullptr, 3, "Backpack");
        for (size_t i = 0; i < c.before.size(); ++i) {
            // A 0 leaves the slot truly empty instead of giving it an item with no units.
            if (c.before[i] > 0) inventory->slots[i]->AddUnits(*MakeItem(W(), "stone"), c.before[i]);
        }
        EXPECT_EQ(Part("Wall", c.cost)->UseMaterials(*inventory), c.charged);
        EXPECT_EQ(Amounts(*inventory), c.after);
    }
}

}  // namespace
