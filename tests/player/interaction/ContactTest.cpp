// Touching things: pickups and what is never picked up, the gun shop areas, water; and dropped items
// pulled toward the player.
#include "InteractionTestKit.h"
#include "items/Water.h"

using namespace interaction_test;
using ::testing::ElementsAre;

namespace {

// Places things where the player stands, or some way off, and checks what follows from the contact
// or the pull. Touching supplies a trigger box at the player's position, either on an object of
// its own or as a child, so that the component looked for may sit above the collider that is hit.
// Contacts are found by the physics step, so everything must be set up before the world steps and
// the results read after it.
class ContactTest : public InteractionFixture {
protected:
    // A trigger box around the component, on an object of its own or on a child of `parent`.
    GameObject* Touching(const std::string& name, Transform* parent = nullptr) {
        GameObject* go = world.CreateGameObject(name, parent);
        go->transform().SetPosition(glm::vec3(0, 2, 0));
        go->AddComponent<BoxCollider>(glm::vec3(1.0f))->SetIsTrigger(true);
        return go;
    }
};

TEST_F(ContactTest, TouchedItemsArePickedUpButNotStationsResourcesBuildingsEnemiesOrTurrets) {
    struct Case {
        const char* name;
        // Receives both the item's root and the touched child, because the turret case marks the
        // child while the other marked cases mark the root.
        void (*mark)(GameObject& root, GameObject& touched);
        bool picked;
    };
    const Case cases[] = {
        {"dropped item", [](GameObject&, GameObject&) {}, true},
        {"crafting station",
         [](GameObject& r, GameObject&) { r.AddComponent<Marker<InteractionKind::CraftingStation>>(); },
         false},
        {"resource", [](GameObject& r, GameObject&) { r.AddComponent<Marker<InteractionKind::Resource>>(); },
         false},
        {"furnace", [](GameObject& r, GameObject&) { r.AddComponent<Marker<InteractionKind::Furnace>>(); },
         false},
        {"building", [](GameObject& r, GameObject&) { r.AddComponent<Marker<InteractionKind::Building>>(); },
         false},
        {"enemy", [](GameObject& r, GameObject&) { r.AddComponent<Marker<InteractionKind::Enemy>>(); },
         false},
        {"turret part", [](GameObject&, GameObject& t) { t.AddComponent<Marker<InteractionKind::Turret>>(); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item is the root; the collider touched sits on its child.
        Item1* item = items_test::MakeItem(world, c.name);
        item->transform().SetPosition(glm::vec3(0, 2, 0));
        GameObject* part = Touching("Part", &item->transform());
        // The marker has to be on before the world steps; a contact without it would pick the item
        // up.
        c.mark(item->gameObject(), *part);
        Step(2);
        EXPECT_EQ(!item->gameObject().activeSelf(), c.picked);
        // An item left lying would still touch the player in the next case. A picked one must live
        // on, since the hotbar holds it.
        if (item->gameObject().activeSelf()) world.DestroyImmediate(&item->gameObject());
        Step();
    }
    EXPECT_EQ(hotbar->slots[0]->item->id, "dropped item");
    // Of all the cases only the first may have added a unit.
    EXPECT_THAT(items_test::Amounts(*hotbar), ElementsAre(1, 0, 0));
}

TEST_F(ContactTest, GunShopAreasHearTheirPlayerEnterAndLeave) {
    GameObject* rack = Touching("Rack");
    auto* area = rack->AddComponent<ShopArea>();
    Step(2);
    // Ten units away ends the contact. The two steps spent inside gave one "in" and no repeats.
    rack->transform().SetPosition(glm::vec3(0, 2, 10));
    Step(2);
    EXPECT_THAT(area->calls, ElementsAre("in:Interaction", "out:Interaction"));
}

TEST_F(ContactTest, StandingInWaterRefillsEveryDrinkOfTheHotbarEachPhysicsStep) {
    Consumable1* bottle = MakeConsumable(world, "bottle", Consumable1::ConsumableType::drink);
    Consumable1* flask = MakeConsumable(world, "flask", Consumable1::ConsumableType::drink);
    Consumable1* bread = MakeConsumable(world, "bread", Consumable1::ConsumableType::food);
    for (Consumable1* c : {bottle, flask, bread}) ASSERT_TRUE(hotbar->AddMaterial(*c->GetComponent<Item1>()));
    Step();
    for (Consumable1* c : {bottle, flask, bread}) {
        // The level counts what has been drunk and also picks the icon: 0 is full, and 2 goes with
        // icons[2].
        c->currentConsumedLevel = 2;
        c->GetComponent<Item1>()->icon = c->icons[2];
    }
    // Makes the slot show the emptied bottle first, so that the later icon check can only pass if
    // the water refreshes the slot.
    hotbar->slots[0]->UpdateUI();

    GameObject* lake = world.CreateGameObject("Lake");
    // The water component sits on the parent while the collider touched is on the child.
    lake->AddComponent<Water>();
    Touching("Shallows", &lake->transform());
    dt = 0.02f;  // one physics step per frame
    Step(2);     // the contact begins, then continues
    EXPECT_EQ(bottle->currentConsumedLevel, 0);
    EXPECT_EQ(flask->currentConsumedLevel, 0);
    EXPECT_EQ(bread->currentConsumedLevel, 2);
    EXPECT_EQ(hotbar->slots[0]->icon->sprite, bottle->icons[0]);  // the slot shows the full bottle

    // The player has not left the water, so this refill must come from the continuing contact and
    // not from entering.
    bottle->ConsumeDrink();
    Step();
    EXPECT_EQ(bottle->currentConsumedLevel, 0);
}

TEST_F(ContactTest, DroppedItemsFlyByAShareOfTheirWayThatALongFrameCannotOvershoot) {
    struct Case {
        float frame;
        float covered;
    };
    // The share covered is four times the frame time, but at most 1: 0.1 s gives 0.4, while 0.5 s
    // would give 2 and is held at 1, which ends exactly at the player.
    for (const Case c : {Case{1.0f / 64.0f, 4.0f / 64.0f}, Case{0.1f, 0.4f}, Case{0.5f, 1.0f}}) {
        SCOPED_TRACE(c.frame);
        GameObject* drop = world.CreateGameObject("Drop");
        const glm::vec3 start(10, 2, 0);
        drop->transform().SetPosition(start);
        controller->flyToMeItems.emplace_back(&drop->transform());
        world.Step(c.frame);
        const glm::vec3 here = controller->transform().GetPosition();
        // The share is taken of the way from the start to the player, so 0.4 of a 10-unit way
        // would be 4 units.
        const glm::vec3 expected = start + (here - start) * c.covered;
        EXPECT_NEAR(glm::distance(drop->transform().GetPosition(), expected), 0.0f, 1e-4f);
        world.DestroyImmediate(drop);
    }
}

TEST_F(ContactTest, ItemsThatWentAwayLeaveTheListBeforeAnythingMoves) {
    std::vector<GameObject*> drops;
    for (int i = 0; i < 4; ++i) {
        drops.push_back(world.CreateGameObject("Drop" + std::to_string(i)));
        drops.back()->transform().SetPosition(glm::vec3(5, 2, static_cast<float>(i)));
        controller->flyToMeItems.emplace_back(&drops.back()->transform());
    }
    // Three neighbours go in the same frame: a loop that removes an entry and then moves on by one
    // would skip the next.
    for (int i = 0; i < 3; ++i) drops[static_cast<size_t>(i)]->SetActive(false);
    Step();
    ASSERT_EQ(controller->flyToMeItems.size(), 1u);
    EXPECT_EQ(controller->flyToMeItems[0].Get(), &drops[3]->transform());
    // A destroyed object must leave the list just like one that was switched off.
    world.DestroyImmediate(drops[3]);
    Step();
    EXPECT_TRUE(controller->flyToMeItems.empty());
}

}  // namespace
