// Items on their own: pickup into a hotbar, drinks, tool levels, the catalogue.
#include "ItemTestKit.h"
#include "items/Consumable1.h"
#include "items/GameItems.h"
#include "items/PellindorMaterial.h"
#include "items/ToolStats.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace items_test;
using test_support::HasLogContaining;
using test_support::HasLogEntry;
using ::testing::ElementsAre;

namespace {

// A character: its interaction component on a child, carrying a hotbar of three slots.
class PickupTest : public test_support::WorldFixture {
protected:
    // The carrier component sits on a child while the hotbar's player is the character itself, so
    // pickups are tested with the interacting object and the player being different objects. The
    // closing frame lets the start steps run before a test begins.
    PickupTest() {
        RegisterSlotTemplates(world);
        character = world.CreateGameObject("Player");
        GameObject* interaction = world.CreateGameObject("Interaction", &character->transform());
        carrier = interaction->AddComponent<TestCarrier>();
        hotbar = MakeInventory(world, nullptr, 3, "Hotbar");
        hotbar->player = &character->transform();
        carrier->hotbar = hotbar;
        Step();
    }
    GameObject* character = nullptr;
    TestCarrier* carrier = nullptr;
    Inventory1* hotbar = nullptr;
};

// Two stones with a limit of 10 stack in slot 0, and each successful pickup refreshes the carrier
// once.
TEST_F(PickupTest, APickupGoesIntoTheHotbarAndHidesTheItemHere) {
    Item1* first = MakeItem(world, "stone", 1, 10);
    Item1* second = MakeItem(world, "stone", 1, 10);
    Step();
    // The start step gave it a switched-off outline.
    ASSERT_TRUE(first->outlineEffect);
    EXPECT_EQ(first->outlineEffect->outlineMode, OutlineMode::VisibleOnly);
    EXPECT_FLOAT_EQ(first->outlineEffect->outlineWidth, 3.2f);
    EXPECT_FALSE(first->outlineEffect->enabled());

    first->Interact(carrier->gameObject());
    second->Interact(carrier->gameObject());
    EXPECT_THAT(Amounts(*hotbar), ElementsAre(2, 0, 0));
    EXPECT_EQ(hotbar->slots[0]->item.Get(), second);  // the object picked up last
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_FALSE(second->gameObject().activeSelf());
    // The slot now refers to the second stone, yet the first is only deactivated, not destroyed.
    EXPECT_TRUE(first->IsAlive());
    EXPECT_THAT(carrier->refreshes, ElementsAre(true, true));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Interacing ITEM"));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "No view, normal hiding item"));

    // Used again in the same moment, a picked-up item is not added twice.
    second->Interact(carrier->gameObject());
    EXPECT_THAT(Amounts(*hotbar), ElementsAre(2, 0, 0));
}

// Slot 0 has room for one stone and the other two hold wood, so a pile of 4 cannot be placed
// whole. It stays active and the hotbar keeps its amounts.
TEST_F(PickupTest, AnItemThatDoesNotFitStaysInTheWorld) {
    hotbar->slots[0]->AddUnits(*MakeItem(world, "stone", 1, 10), 9);
    for (int i = 1; i < 3; ++i) hotbar->slots[i]->AddUnits(*MakeItem(world, "wood"), 1);
    Item1* pile = MakeItem(world, "stone", 4, 10);
    Step();
    pile->Interact(carrier->gameObject());
    EXPECT_TRUE(pile->gameObject().activeSelf());
    EXPECT_THAT(Amounts(*hotbar), ElementsAre(9, 1, 1));
    // This line is logged on a successful pickup, so its absence shows that the refusal came
    // first.
    EXPECT_FALSE(log().Contains(LogLevel::Info, "Interacing ITEM"));

    // Something that carries no inventory cannot pick anything up.
    GameObject* rock = world.CreateGameObject("Rock");
    // The rock carries no inventory, so the call ends with an error and the pile stays where it
    // was.
    pile->Interact(*rock);
    EXPECT_TRUE(pile->gameObject().activeSelf());
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "'Rock' has no inventory to pick 'stone' up into."));
}

// Unlike Item1, this component never reaches the hotbar: interacting deactivates its object and
// leaves all slots empty.
TEST_F(PickupTest, AMaterialPickupOnlyHidesItself) {
    auto* material = world.CreateGameObject("Scrap")->AddComponent<PellindorMaterial>();
    material->Interact(carrier->gameObject());
    EXPECT_FALSE(material->gameObject().activeSelf());
    EXPECT_THAT(Amounts(*hotbar), ElementsAre(0, 0, 0));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Interact2"));
}

class ItemTest : public test_support::WorldFixture {};

// With three icons the levels run from 0 to 2. The first two calls move to 1 and 2; the third
// stays at 2 and clears canConsume; the fourth changes nothing.
TEST_F(ItemTest, ADrinkStepsThroughItsIconsAndRefills) {
    Item1* bottle = MakeItem(world, "bottle", 1, 1, false);
    auto* drink = bottle->gameObject().AddComponent<Consumable1>();
    drink->type = Consumable1::ConsumableType::drink;
    for (const char* name : {"full", "half", "empty"}) drink->icons.push_back(Sprite::Create(name));
    Step();

    // From here to the end of the test, Step names this struct and hides the fixture's Step(), so
    // a frame can no longer be run with a plain call below this point.
    struct Step {
        int level;
        bool canConsume;
    };
    const Step expected[] = {{1, true}, {2, true}, {2, false}, {2, false}};
    for (const Step& e : expected) {
        drink->ConsumeDrink();
        EXPECT_EQ(drink->currentConsumedLevel, e.level);
        EXPECT_EQ(drink->canConsume, e.canConsume);
        // The level doubles as the icon index, which is why it must stop at the last icon.
        EXPECT_EQ(bottle->icon, drink->icons[e.level]);
    }
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "here1233"));

    // Refilling undoes all three effects: the level, the flag and the icon.
    drink->Refill();
    EXPECT_EQ(drink->currentConsumedLevel, 0);
    EXPECT_TRUE(drink->canConsume);
    EXPECT_EQ(bottle->icon, drink->icons[0]);

    // The farm plot empties a container at once.
    drink->currentConsumedLevel = 3;
    // Level 3 is one past the last icon. The call has to cope with that by showing icon 2, the
    // last one, and marking the drink as used up.
    drink->ConsumeDrink();
    EXPECT_FALSE(drink->canConsume);
    EXPECT_EQ(bottle->icon, drink->icons[2]);
}

// Levels count from 0, so three entries in levelStats allow levels 0 to 2. Each level selects both
// the stats and the item's upgrade icon.
TEST_F(ItemTest, ToolLevels) {
    Item1* pickaxe = MakeItem(world, "pickaxe", 1, 1, false);
    for (const char* name : {"wood", "iron", "gold"}) pickaxe->upgradeIcon.push_back(Sprite::Create(name));
    auto* tool = pickaxe->gameObject().AddComponent<ToolStats>();
    tool->levelStats = {{1.0f}, {2.0f}, {4.0f}};
    Step();
    // After the first frame the current stats are those of level 0, without any call to SetLevel.
    EXPECT_FLOAT_EQ(tool->currentStats.miningSpeed, 1.0f);

    EXPECT_FALSE(tool->IsMaxLevel());
    tool->IncreaseLevel();
    EXPECT_EQ(tool->currentLevel, 1);
    EXPECT_FALSE(tool->IsMaxLevel());
    tool->IncreaseLevel();
    EXPECT_EQ(tool->currentLevel, 2);
    EXPECT_FLOAT_EQ(tool->currentStats.miningSpeed, 4.0f);
    EXPECT_EQ(pickaxe->icon, pickaxe->upgradeIcon[2]);
    EXPECT_TRUE(tool->IsMaxLevel());
    // At the last level a further increase is ignored, which keeps the index inside levelStats.
    tool->IncreaseLevel();
    EXPECT_EQ(tool->currentLevel, 2);

    // SetLevel can also go down, and it changes the icon along with the level.
    tool->SetLevel(1);
    EXPECT_EQ(tool->currentLevel, 1);
    EXPECT_EQ(pickaxe->icon, pickaxe->upgradeIcon[1]);
    // The values just outside 0 to 2 are rejected with an error, and level 1 with its speed of 2.0
    // stays in force.
    for (int bad : {-1, 3}) {
        tool->SetLevel(bad);
        EXPECT_EQ(tool->currentLevel, 1);
        EXPECT_FLOAT_EQ(tool->currentStats.miningSpeed, 2.0f);
        EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "has no level " + std::to_string(bad)));
    }

    // A level without an icon keeps the old icon, with an error.
    pickaxe->upgradeIcon.resize(2);
    // levelStats still has three entries, so the step from 1 to 2 is valid although only icons 0
    // and 1 remain. The level rises and the item keeps icon 1.
    tool->IncreaseLevel();
    EXPECT_EQ(tool->currentLevel, 2);
    EXPECT_EQ(pickaxe->icon, pickaxe->upgradeIcon[1]);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "has no icon for level 2"));

    // A tool with a single level is always at its last level.
    auto* single = world.CreateGameObject("Axe")->AddComponent<ToolStats>();
    // The starting level 0 is already the last index, and this holds without a frame having run.
    single->levelStats = {{1.0f}};
    EXPECT_TRUE(single->IsMaxLevel());
}

// Two templates share the id "stone", so the order of the catalogue decides which one is found.
TEST_F(ItemTest, TheCatalogueFindsTheFirstTemplateOfAnId) {
    auto registerItem = [&](const std::string& name, const std::string& id) {
        // The id is captured by value because the lambda is kept and runs later, when the helper's
        // parameter no longer exists.
        world.Templates().Register(name, [id](GameObject& root) { root.AddComponent<Item1>()->id = id; });
    };
    registerItem("StoneA", "stone");
    registerItem("StoneB", "stone");
    registerItem("Wood", "wood");
    world.Templates().Register("Rock", [](GameObject&) {});

    auto* catalogue = world.CreateGameObject("GameItems")->AddComponent<GameItems>();
    // A null entry and a template without an item stand in front, so the search for "stone" has to
    // pass over both before it reaches StoneA.
    catalogue->items = {nullptr, world.Prototype("Rock"), world.Prototype("StoneA"),
                        world.Prototype("StoneB"), world.Prototype("Wood")};
    // No frame has run yet: adding the component is enough to set the instance and to move its
    // object to the DontDestroyOnLoad scene.
    EXPECT_EQ(GameItems::Instance(), catalogue);
    EXPECT_EQ(catalogue->gameObject().SceneName(), "DontDestroyOnLoad");

    EXPECT_EQ(catalogue->GetItemByID("stone"), world.Prototype("StoneA"));
    EXPECT_EQ(catalogue->GetItemByID("wood"), world.Prototype("Wood"));
    // The entries passed over are each reported with their index, while the search goes on to the
    // match behind them.
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "Item catalogue entry 0 is empty"));
    EXPECT_THAT(log(),
                HasLogContaining(LogLevel::Warning, "Item catalogue entry 1 is empty or holds no item"));
    // An unknown id gives null as well as an error, so callers have to check the result before
    // making a copy.
    EXPECT_EQ(catalogue->GetItemByID("gold"), nullptr);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error, "No item with id 'gold' in the item catalogue."));

    // A copy made from the found template is a fresh item of that kind.
    GameObject* copy =
        world.Instantiate(*catalogue->GetItemByID("wood"), glm::vec3(0), glm::quat(1, 0, 0, 0));
    // Stops the test here on null, since the next line dereferences the copy.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Item1>()->id, "wood");
}

}  // namespace
