#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "items/Consumable1.h"
#include "items/IInteractable.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/ItemTestKit.h"
#include "items/ToolStats.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "player/interaction/GunShopAreas.h"
#include "player/interaction/InteractionKinds.h"
#include "player/interaction/ItemDescriptionPanel.h"
#include "player/interaction/TestCharacterController.h"
#include "support/WorldFixture.h"

namespace interaction_test {

using namespace platform;

constexpr int kPlayerLayer = 9;

// Gives its object a kind, as the game's robots, NPCs, stations, enemies and turrets have.
template <InteractionKind K>
class Marker : public Component, public InteractionKindOf<K> {};

// Something that can be used; remembers who used it.
class UseCounter : public Component, public IInteractable {
public:
    std::vector<std::string> users;
    void Interact(GameObject& go) override { users.push_back(go.GetName()); }
};

// A gun rack or box: records the areas entered and left and the interacting-player requests.
class ShopArea : public Component, public IGunShopArea, public IGunBoxInteraction {
public:
    std::vector<std::string> calls;
    void ActivateWallGun(TestCharacterController& player) override { calls.push_back("in:" + player.name()); }
    void DeactivateWallGun(TestCharacterController& player) override {
        calls.push_back("out:" + player.name());
    }
    void RequestInteractingPlayer(int myViewID) override {
        calls.push_back("player:" + std::to_string(myViewID));
    }
};

class DescriptionPanel : public Component, public IItemDescriptionPanel {
public:
    bool building = false;
    int hides = 0;
    bool IsBuilding() const override { return building; }
    void HideUI() override { ++hides; }
};

inline std::shared_ptr<const AnimatorController> EquipmentAnimator() {
    static auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Equipment");
        c->AddInt("moveX").AddInt("moveY");
        c->AddBool("RiffleRun").AddBool("RiffleIdle").AddBool("Grounded").AddBool("Jump");
        c->AddBool("hasGun").AddBool("isMele").AddBool("isShooting");
        c->AddFloat("Speed").AddFloat("MotionSpeed");
        c->AddState("Idle Walk Run Blend", 1.0f, true);
        c->AddState("RifleIdle", 1.0f, true);
        c->AddState("RobotMine", 1.0f, false);
        return c;
    }();
    return controller;
}

inline std::string StateOf(const Animator& animator) { return animator.GetCurrentAnimatorStateInfo(0).name; }

// A tool item (a gun when `gunId` >= 0, with that GunID) standing in the scene.
inline Item1* MakeTool(World& world, const std::string& id, ToolStats::ToolType type, int gunId = -1) {
    Item1* item = items_test::MakeItem(world, id, 1, 1, false);
    item->gameObject().AddComponent<ToolStats>()->tooltype = type;
    if (gunId >= 0) item->gameObject().AddComponent<GunID>()->ID = gunId;
    return item;
}

inline Consumable1* MakeConsumable(World& world, const std::string& id, Consumable1::ConsumableType type) {
    Item1* item = items_test::MakeItem(world, id, 1, 1, false);
    auto* consumable = item->gameObject().AddComponent<Consumable1>();
    consumable->type = type;
    for (int i = 0; i < 3; ++i) consumable->icons.push_back(Sprite::Create(id + std::to_string(i)));
    return consumable;
}

// A player without the networked character: its interaction component sits at (0, 2, 0) on a
// child of a floating body, looking along +z through the main camera, which stands just behind it
// so that the aim ray starts at the component. The child is on the player layer, which the rays skip.
class InteractionFixture : public test_support::WorldFixture {
protected:
    InteractionFixture() {
        items_test::RegisterSlotTemplates(world);
        world.GetLayers().SetName(kPlayerLayer, "Player");
        GameObject* camera = world.CreateGameObject("MainCamera");
        camera->SetTag("MainCamera");
        cam = camera->AddComponent<Camera>();
        camera->transform().SetPosition(glm::vec3(0, 2, -cam->nearClipPlane));

        player = world.CreateGameObject("Player");
        player->SetTag("Player");
        player->transform().SetPosition(glm::vec3(0, 2.145f, 0));
        player->AddComponent<Rigidbody>()->SetUseGravity(false);
        animator = player->AddComponent<Animator>(EquipmentAnimator());
        GameObject* child = world.CreateGameObject("Interaction", &player->transform());
        child->SetLayer(kPlayerLayer);
        child->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true);
        hotbar = items_test::MakeInventory(world, nullptr, 3, "Hotbar");
        hotbar->player = &player->transform();
        hand = items_test::MakeInventory(world, nullptr, 1, "HandSlot");
        ui = world.CreateGameObject("BuildingUI");
        controller = child->AddComponent<TestCharacterController>();
        controller->inventory = hotbar;
        controller->otherInventory = hand;
        controller->animator = animator;
        controller->IgnoreMe = 1u << kPlayerLayer;
        controller->buildingUI = ui;
        Step();
    }

    // An item `distance` units ahead of the component, with a small solid box; started.
    Item1* Ahead(const std::string& id, float distance, float x = 0.0f) {
        Item1* item = items_test::MakeItem(world, id);
        Solid(item->gameObject(), glm::vec3(x, 2, distance));
        Step();
        return item;
    }
    static void Solid(GameObject& go, glm::vec3 at) {
        go.transform().SetPosition(at);
        go.AddComponent<BoxCollider>(glm::vec3(0.2f));
    }
    void PressKey(KeyCode key) {
        input().PressKey(key);
        Step();
        input().ReleaseKey(key);
        Step();
    }
    Input& input() { return world.GetService<Input>(); }
    bool Outlined(const Item1& item) const { return item.outlineEffect && item.outlineEffect->enabled(); }

    Camera* cam = nullptr;
    GameObject* player = nullptr;
    GameObject* ui = nullptr;
    Animator* animator = nullptr;
    Inventory1* hotbar = nullptr;
    Inventory1* hand = nullptr;
    TestCharacterController* controller = nullptr;
};

}  // namespace interaction_test
