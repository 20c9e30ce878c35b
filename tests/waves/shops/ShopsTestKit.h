#pragma once

#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "player/PlayerTestKit.h"
#include "player/interaction/InteractionTestKit.h"
#include "support/LogMatchers.h"
#include "support/RoomCacheFill.h"
#include "waves/turrets/TurretItem.h"
#include "waves/turrets/TurretTemplate.h"

namespace shops_test {

using namespace interaction_test;
using player_test::PlayerRoom;
using platform::net::NetworkClient;
using test_support::RoomOfWorlds;
using test_support::HasLogEntry;

inline const char* kRifle = "Rifle";
inline const char* kShotgun = "Shotgun";
inline const char* kTurret = "Turret";

// A gun template: an item of `id` with gun data `gunId` (7 and 3 have models in the hand).
inline void BuildGun(GameObject& root, const std::string& id, int gunId) {
    root.AddComponent<net::NetworkView>();
    auto* item = root.AddComponent<Item1>();
    item->id = id;
    item->maxAmountStack = 1;
    root.AddComponent<ToolStats>()->tooltype = ToolStats::ToolType::gun;
    root.AddComponent<GunID>()->ID = gunId;
}

// A room of characters whose devices know three guns: the starter pistol (3), the rifle (7) and the
// shotgun (3). Device 0's character gets a hotbar and a hand slot and starts with the pistol.
class ShopRoom : public PlayerRoom {
protected:
    void MakeShops(int devices) {
        net::ServerRegistry registry = player_test::CharacterRegistry();
        registry.templates.insert(kRifle);
        registry.templates.insert(kShotgun);
        registry.templates.insert("RandomGunBox");
        registry.templates.insert(kTurret);
        registry.templates.insert(test_support::kCacheFiller);
        registry.methods.insert("PlayBoxAnimation");
        registry.methods.insert("SetInteractingPlayer");
        room = std::make_unique<RoomOfWorlds>(devices, RoomOfWorlds::Transport::InProcess, RoomConfig(registry));
        for (int i = 0; i < devices; ++i) {
            Prepare(i);
            items_test::RegisterSlotTemplates(W(i));
            W(i).Templates().Register(player_test::kStarterGun, [](GameObject& r) { BuildGun(r, "pistol", 3); });
            W(i).Templates().Register(kRifle, [](GameObject& r) { BuildGun(r, "rifle", 7); });
            W(i).Templates().Register(kShotgun, [](GameObject& r) { BuildGun(r, "shotgun", 3); });
            test_support::RegisterCacheFiller(W(i));
            W(i).Templates().Register(kTurret, [](GameObject& r) {
                BuildTurret(r);
                auto* item = r.AddComponent<TurretItem>();
                item->id = "turret";
                item->itemName = "Turret";
                item->canBeStacked = false;
            });
        }
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(C(0).CreateRoom("room", net::RoomOptions{4, true, true}));
        ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
        for (int i = 1; i < devices; ++i) ASSERT_NO_FATAL_FAILURE(Join(i));
    }

    // Device i's character with hotbar and hand slot, once it holds the starter pistol.
    ThirdPersonControllerV2* SpawnBuyer(int i) {
        ThirdPersonControllerV2* character = Spawn(i);
        EXPECT_NE(character, nullptr);
        if (!character) return nullptr;
        World::Scope scope(W(i));
        TestCharacterController* eq = character->testCharController.Get();
        eq->animator->SetController(EquipmentAnimator());
        Inventory1* hotbar = items_test::MakeInventory(W(i), nullptr, 3, "Hotbar");
        hotbar->player = &character->transform();
        eq->inventory = hotbar;
        eq->otherInventory = items_test::MakeInventory(W(i), nullptr, 1, "HandSlot");
        eq->handle = character->transform().Find("Hand");
        EXPECT_TRUE(Until([&] { return HeldIds(*eq) == std::vector<std::string>{"pistol"}; }));
        return character;
    }

    // The ids of the items in the hotbar's filled slots, in slot order.
    static std::vector<std::string> HeldIds(const TestCharacterController& eq) {
        std::vector<std::string> ids;
        for (const auto& slot : eq.inventory->slots) {
            if (slot->item && slot->amount > 0) ids.push_back(slot->item->id);
        }
        return ids;
    }
    static int Score(NetworkClient& client) { return client.LocalPlayer()->Score(); }
    void SetScore(int i, int score) {
        World::Scope scope(W(i));
        C(i).LocalPlayer()->SetScore(score);
    }
    // Device i's copies of a template, made by network instantiation.
    std::vector<GameObject*> Copies(int i, const std::string& id) {
        std::vector<GameObject*> found;
        for (auto* item : W(i).FindObjectsOfType<Item1>(true)) {
            if (item->id == id && item->gameObject().GetComponent<net::NetworkView>()) found.push_back(&item->gameObject());
        }
        return found;
    }
    std::vector<Ref<GameObject>> FillTheRoom(int i) { return test_support::FillRoomCache(*room, i); }
    void MakeRoom(int i, std::vector<Ref<GameObject>>& fillers) {
        test_support::FreeRoomCache(*room, i, fillers);
        Step();
    }
    // No slot of the hotbar keeps an amount, an icon or a gone item without an item to show.
    static bool NoDanglingSlot(const Inventory1& hotbar) {
        for (const auto& slot : hotbar.slots) {
            if (slot->ShowsLostItem()) return false;
        }
        return true;
    }
    // Runs `f` as device i's frame code would.
    void On(int i, const std::function<void()>& f) {
        World::Scope scope(W(i));
        f();
    }
};

}  // namespace shops_test
