#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ItemTestKit.h"
#include "items/Consumable1.h"
#include "items/GameItems.h"
#include "items/ToolStats.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/input/Input.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "player/vitals/HungerSystem.h"
#include "support/LogMatchers.h"
#include "support/RoomCacheFill.h"
#include "support/RoomOfWorlds.h"
#include "waves/shops/GunID.h"
#include "waves/turrets/Turret.h"
#include "waves/turrets/TurretTemplate.h"

namespace hotbar_test {

using namespace platform;
using namespace items_test;
using test_support::RoomOfWorlds;

// The item templates of the catalogue, the same on both devices: stones and bottles are dropped as
// local copies, pickaxes and turrets for the whole room. A stone lying in the world is worth 4 units;
// the bottle template carries a network view, as networked scene items do.
inline void RegisterItemTemplates(World& w) {
    w.Templates().Register("Stone", [](GameObject& root) {
        auto* item = root.AddComponent<Item1>();
        item->id = "stone";
        item->amount = 4;
        item->maxAmountStack = 10;
        root.AddComponent<BoxCollider>(glm::vec3(0.2f));
    });
    w.Templates().Register("Bottle", [](GameObject& root) {
        root.AddComponent<net::NetworkView>();
        auto* item = root.AddComponent<Item1>();
        item->id = "bottle";
        item->canBeStacked = false;
        auto* drink = root.AddComponent<Consumable1>();
        drink->type = Consumable1::ConsumableType::drink;
        for (int i = 0; i < 3; ++i) drink->icons.push_back(Sprite::Create("Bottle" + std::to_string(i)));
    });
    w.Templates().Register("Pickaxe", [](GameObject& root) {
        root.AddComponent<net::NetworkView>();
        auto* item = root.AddComponent<Item1>();
        item->id = "pickaxe";
        item->canBeStacked = false;
        for (int i = 0; i < 3; ++i)
            item->upgradeIcon.push_back(Sprite::Create("Pickaxe" + std::to_string(i)));
        auto* tool = root.AddComponent<ToolStats>();
        tool->levelStats = {{1.0f}, {2.0f}, {3.5f}};
        root.AddComponent<BoxCollider>(glm::vec3(0.3f));
    });
    // The turret with a visible body: a mesh on the root and on a child, besides the template's
    // cannon and health bar.
    w.Templates().Register("Turret", [](GameObject& root) {
        BuildTurret(root);
        root.AddComponent<MeshFilter>();
        root.AddComponent<MeshRenderer>()->SetMaterial(Material::Create("Steel"));
        GameObject* body = root.world().CreateGameObject("Body", &root.transform());
        body->AddComponent<MeshFilter>();
        body->AddComponent<MeshRenderer>()->SetMaterials(
            {Material::Create("Steel"), Material::Create("Glass")});
        auto* item = root.AddComponent<Item1>();
        item->id = "turret";
        item->canBeStacked = false;
    });
}

// A room of two devices. Device 0 has the player: standing at the origin on a thin ground, with its
// main camera looking along +z (so drops land at (0, 1, 4)), vitals, a 6-slot hotbar, the catalogue
// and the HUD's item panel with its tints. Calls into device 0 run inside its scope.
class HotbarRoom : public ::testing::Test {
protected:
    // Objects and buffered calls the room keeps; 0: the server's default. Set before SetUp.
    size_t cacheBound = 0;

    void SetUp() override {
        net::ServerRegistry registry;
        registry.templates = {"Pickaxe", "Turret", test_support::kCacheFiller};
        registry.methods = {"UpdateHealth", "UpdateGO"};
        net::ServerConfig config = RoomOfWorlds::DefaultConfig(registry);
        if (cacheBound > 0) config.limits.maxCachedEventsPerRoom = cacheBound;
        room = std::make_unique<RoomOfWorlds>(2, RoomOfWorlds::Transport::InProcess, config);
        ASSERT_TRUE(room->Ready());
        for (int i = 0; i < 2; ++i) {
            room->World(i).GetLog().SetOutputEnabled(false);
            RegisterItemTemplates(room->World(i));
            test_support::RegisterCacheFiller(room->World(i));
        }
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(room->Client(0).CreateRoom("hotbar", net::RoomOptions{4, true, true}));
        ASSERT_TRUE(room->StepUntil([&] { return room->Client(0).InRoom(); }));
        ASSERT_TRUE(room->Client(1).JoinRoom("hotbar"));
        ASSERT_TRUE(room->StepUntil([&] { return room->Client(1).InRoom(); }));

        scope = std::make_unique<World::Scope>(W());
        World& w = W();
        const Player own = Furnish(0);
        player = own.object;
        carrier = own.carrier;
        hotbar = own.hotbar;
        vitals = player->AddComponent<HungerSystem>();
        vitals->SetEnabled(false);  // no ticking: only what the hotbar feeds changes the values
        vitals->MaxHealth = std::make_shared<Stat<float>>();
        vitals->MaxHealth->SetBaseStat(100.0f);
        vitals->health = vitals->hunger = vitals->thrist = 50.0f;
        GameObject* hud = w.CreateGameObject("HUD");
        panel = hud->AddComponent<GlobalItemDescription>();
        panel->canBuildMaterial = Material::Create("CanBuild");
        panel->cantBuildMaterial = Material::Create("CantBuild");
        popup = w.CreateGameObject("Popup", &player->transform());
        panel->mobileDropConsumeUI = popup;
        Step();
        carrier->refreshes.clear();
    }
    void TearDown() override { scope.reset(); }

    struct Player {
        GameObject* object = nullptr;
        TestCarrier* carrier = nullptr;
        Inventory1* hotbar = nullptr;
    };
    // Device i's scene: the ground, the main camera, the catalogue and a player at the origin with its
    // 6-slot hotbar.
    Player Furnish(int i) {
        World& w = W(i);
        World::Scope inside(w);
        RegisterSlotTemplates(w);
        GameObject* ground = w.CreateGameObject("Ground");
        ground->AddComponent<BoxCollider>(glm::vec3(100.0f, 0.01f, 100.0f), glm::vec3(0.0f, -0.005f, 0.0f));
        GameObject* camera = w.CreateGameObject("MainCamera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        camera->transform().SetPosition(glm::vec3(0.0f, 2.0f, -3.0f));

        auto* catalogue = w.CreateGameObject("GameItems")->AddComponent<GameItems>();
        for (const char* name : {"Stone", "Bottle", "Pickaxe", "Turret"})
            catalogue->items.emplace_back(w.Prototype(name));

        Player made;
        made.object = w.CreateGameObject("Player");
        made.carrier = made.object->AddComponent<TestCarrier>();
        made.hotbar = MakeInventory(w, nullptr, 6, "Hotbar");
        made.hotbar->canUseScroll = true;
        made.hotbar->player = &made.object->transform();
        made.carrier->hotbar = made.hotbar;
        return made;
    }

    World& W(int i = 0) { return room->World(i); }
    Input& input() { return W().GetService<Input>(); }
    void Step(int frames = 1) { room->Step(frames); }
    void Press(KeyCode key) {
        input().PressKey(key);
        Step();
        input().ReleaseKey(key);
        Step();
    }

    // A picked-up object (inactive, as after a pickup) put into hotbar slot `slot` with `units`.
    template <class Setup>
    Item1* Hold(int slot, const std::string& id, int units, Setup setup) {
        Item1* item = MakeItem(W(), id, 1, 10, units > 1);
        setup(item->gameObject());
        item->gameObject().SetActive(false);
        hotbar->slots[static_cast<size_t>(slot)]->AddUnits(*item, units);
        return item;
    }
    Item1* Hold(int slot, const std::string& id, int units) {
        return Hold(slot, id, units, [](GameObject&) {});
    }

    // Objects made from a template on a device, by their template name.
    std::vector<GameObject*> Copies(int device, const std::string& templateName) {
        std::vector<GameObject*> found;
        for (Transform* t : W(device).FindObjectsOfType<Transform>()) {
            if (t->gameObject().TemplateName() == templateName) found.push_back(&t->gameObject());
        }
        return found;
    }

    std::unique_ptr<RoomOfWorlds> room;
    std::unique_ptr<World::Scope> scope;
    GameObject* player = nullptr;
    TestCarrier* carrier = nullptr;
    HungerSystem* vitals = nullptr;
    Inventory1* hotbar = nullptr;
    GlobalItemDescription* panel = nullptr;
    GameObject* popup = nullptr;
};

}  // namespace hotbar_test
