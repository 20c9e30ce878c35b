/*
 * Builds the characters and buildings that tests of the base share, filling the components' fields
 * directly in code. A character is split over two objects, with the interaction component on the
 * child pointing back to the movement on the root. A building with a station takes its upgrade
 * slot from the "InventorySlot" template, so that template must be registered before BuildForge is
 * called. The root is to be activated by the caller once everything is filled.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/buildings/Building.h"
#include "base/buildings/ObjectUpgradeBuilding.h"
#include "items/ItemTestKit.h"
#include "platform/core/World.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"

namespace buildings_test {

// A character as buildings see it: its movement on the root, its interaction component on a child.
struct Character {
    // Plain pointers to objects that live in the world; they are good only as long as the world
    // keeps those objects.
    platform::GameObject* root = nullptr;
    ThirdPersonControllerV2* movement = nullptr;
    TestCharacterController* interaction = nullptr;
};

inline Character MakeCharacter(platform::World& world, const std::string& name = "Character") {
    Character c;
    c.root = world.CreateGameObject(name);
    c.root->SetTag("Player");
    c.movement = c.root->AddComponent<ThirdPersonControllerV2>();
    platform::GameObject* hands = world.CreateGameObject("Interaction", &c.root->transform());
    c.interaction = hands->AddComponent<TestCharacterController>();
    c.interaction->mainController = c.movement;
    return c;
}

// Fills `root` (still inactive) as a building whose canvas holds a main menu, an upgrade menu and,
// with a station, the upgrade slot, the upgradable list, the recipe list and a 4-slot stock.
inline void BuildForge(platform::GameObject& root, const std::string& id, bool withStation,
                       bool isUpgrade = false) {
    using namespace platform;
    World& world = root.world();
    GameObject* canvas = world.CreateGameObject("Canvas", &root.transform());
    // Starts hidden, since it is the building's use that brings it up.
    canvas->SetActive(false);
    auto* building = root.AddComponent<Building>();
    building->id = id;
    building->isUpgrade = isUpgrade;
    building->inventoryCanvas = canvas;
    building->nonUpgradeMenus.emplace_back(world.CreateGameObject("MainMenu", &canvas->transform()));
    building->upgradeMenu = world.CreateGameObject("UpgradeMenu", &canvas->transform());
    // A plain building ends here and needs no slot template.
    if (!withStation) return;
    auto* station = root.AddComponent<ObjectUpgradeBuilding>();
    station->inventorySlotGO = "InventorySlot";
    // A real slot from the template, placed with the identity rotation (w comes first), because
    // the station needs its InventorySlot1 component. The two lists below are just empty parents.
    station->slot =
        world.Instantiate("InventorySlot", glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &canvas->transform())
            ->GetComponent<InventorySlot1>();
    station->itemSlotsParent = &world.CreateGameObject("Upgradables", &canvas->transform())->transform();
    station->recipeSlotsParent = &world.CreateGameObject("Recipe", &canvas->transform())->transform();
    GameObject* stock = world.CreateGameObject("Stock", &canvas->transform());
    auto* inventory = stock->AddComponent<Inventory1>();
    inventory->inventorySlotGO = "InventorySlot";
    // Only the template's name and the count are given here; this function makes none of the four
    // slots itself.
    inventory->slotsAmount = 4;
    station->inventory = inventory;
    station->loadingBarParent = world.CreateGameObject("Bar", &canvas->transform());
    // The bar's image sits on the bar's parent object itself, so hiding that object below hides
    // the image too.
    station->loadingBar = station->loadingBarParent->AddComponent<Image>();
    station->blockInput = world.CreateGameObject("Blocker", &canvas->transform());
    station->loadingBarParent->SetActive(false);
    station->blockInput->SetActive(false);
}

}  // namespace buildings_test
