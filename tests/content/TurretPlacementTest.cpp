// A turret in the game's own scene, with all of the game's content: bought at the turret rack, placed
// from the hotbar through the ghost by a player who is not the master, shooting an enemy and worn
// down by its touch on both devices.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ShippedRegistry.h"
#include "content/GameContent.h"
#include "content/GameScene.h"
#include "content/Turrets.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "match/profile/TheGameManager.h"
#include "platform/input/Input.h"
#include "platform/net/client/NetworkView.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "support/RoomOfWorlds.h"
#include "waves/director/WaveSpawner.h"
#include "waves/director/WavesInstance.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/shops/WallGuns.h"
#include "waves/turrets/Turret.h"

namespace {

using namespace platform;
using test_support::RoomOfWorlds;

class TurretPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        room = std::make_unique<RoomOfWorlds>(2, RoomOfWorlds::Transport::InProcess,
                                              RoomOfWorlds::DefaultConfig(content_test::ShippedRegistry()));
        for (int i = 0; i < 2; ++i) {
            World::Scope scope(W(i));
            content::RegisterGameContent(W(i));
            W(i).Scenes().Register("TestLobby", [](World& lobby) {
                lobby.CreateGameObject("WavesInstance")->AddComponent<WavesInstance>();
                lobby.CreateGameObject("Profile")->AddComponent<TheGameManager>();
            });
            W(i).LoadScene("TestLobby");
        }
        ASSERT_TRUE(room->ConnectAll());
        On(0, [&] { room->Client(0).CreateRoom("arena", net::RoomOptions{4, true, true}); });
        ASSERT_TRUE(Until([&] { return room->Client(0).InRoom(); }));
        On(1, [&] { room->Client(1).JoinRoom("arena"); });
        ASSERT_TRUE(Until([&] { return room->Client(1).InRoom(); }));
        for (int i = 0; i < 2; ++i) On(i, [&] { room->Client(i).LoadLevel(content::kGameScene); });
        ASSERT_TRUE(Until([&] {
            return Mine(0) && Mine(1) && Mine(0)->testCharController->HasGun() &&
                   Mine(1)->testCharController->HasGun();
        }));
        room->Step(10);
    }

    ThirdPersonControllerV2* Mine(int i) {
        for (auto* c : W(i).FindObjectsOfType<ThirdPersonControllerV2>()) {
            if (c->view && c->view->IsMine()) return c;
        }
        return nullptr;
    }
    Inventory1& Hotbar(int i) { return *Mine(i)->testCharController->inventory; }
    Turret* TurretOn(int i, int viewId) {
        net::NetworkView* view = room->Client(i).FindView(viewId);
        return view ? view->GetComponent<Turret>() : nullptr;
    }
    template <class T>
    T* CopyOn(int i, int viewId) {
        net::NetworkView* view = room->Client(i).FindView(viewId);
        return view ? view->GetComponent<T>() : nullptr;
    }
    void Teleport(int i, glm::vec3 at) {
        On(i, [&] { Mine(i)->transform().SetPosition(at); });
        room->Step(3);
    }
    void PressKey(int i, KeyCode key) {
        Input& input = W(i).GetService<Input>();
        input.PressKey(key);
        room->Step();
        input.ReleaseKey(key);
        room->Step();
    }
    int Score(int i) { return room->Client(i).LocalPlayer()->Score(); }
    void On(int i, const std::function<void()>& call) {
        World::Scope scope(W(i));
        call();
    }
    bool Until(const std::function<bool()>& done, double seconds = 5.0) {
        return room->StepUntil(done, seconds);
    }
    World& W(int i) { return room->World(i); }

    std::unique_ptr<RoomOfWorlds> room;
};

TEST_F(TurretPlacementTest, APlayerBuysAndPlacesATurretThatShootsAnEnemyAndIsWornDownByItsTouch) {
    // Device 1 is not the master. It buys a turret at the rack on the south wall with key E.
    WallGuns* rack = W(1).Find("TurretRack")->GetComponent<WallGuns>();
    On(1, [&] { room->Client(1).LocalPlayer()->SetScore(1000); });
    Teleport(1,
             rack->transform().GetPosition() + rack->transform().Forward() * 1.3f + glm::vec3(0, 0.05f, 0));
    ASSERT_TRUE(Until([&] { return rack->playerInsideArea; }));
    PressKey(1, KeyCode::E);
    ASSERT_TRUE(Until([&] { return Score(1) == 1000 - content::kTurretPrice; }));
    ASSERT_NE(Hotbar(1).slots[1]->item.Get(), nullptr);
    EXPECT_EQ(Hotbar(1).slots[1]->item->id, content::kTurretItemId);

    // Out in the open, the wheel selects it and G shows the ghost, then places the turret there.
    Teleport(0, glm::vec3(12, 0.05f, 12));
    Teleport(1, glm::vec3(-8, 0.05f, -12));
    On(1, [&] { W(1).GetService<Input>().Scroll(-1.0f); });
    room->Step(30);  // the camera settles behind the player: the ghost stands where it then points
    ASSERT_EQ(Hotbar(1).selectedSlot, 1);
    PressKey(1, KeyCode::G);
    GameObject* ghost = Hotbar(1).ghostObj.Get();
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(Hotbar(1).canDrop) << "free ground";
    const glm::vec3 spot = ghost->transform().GetPosition();
    EXPECT_NEAR(spot.y, 0.0f, 1e-3f) << "standing on the ground";
    PressKey(1, KeyCode::G);
    ASSERT_EQ(Hotbar(1).ghostObj.Get(), nullptr);
    EXPECT_TRUE(Hotbar(1).slots[1]->IsEmpty());
    std::vector<Turret*> placed = W(1).FindObjectsOfType<Turret>();
    ASSERT_EQ(placed.size(), 1u);
    const int turret = placed[0]->view->ViewId();
    EXPECT_EQ(placed[0]->view->OwnerActor(), room->Client(1).LocalActorNumber());
    ASSERT_TRUE(Until([&] { return TurretOn(0, turret) != nullptr; }));
    const glm::vec3 at = placed[0]->transform().GetPosition();
    EXPECT_LT(glm::distance(at, spot), 1e-3f);

    // The waves start. The master holds every enemy still: one six units ahead of the cannon, the
    // others in the far corner.
    On(0, [&] { Mine(0)->StartGameWaves(); });
    ASSERT_TRUE(Until([&] { return W(1).FindObjectsOfType<EnemyAI>().size() == 5u; }));
    const std::vector<Ref<EnemyAI>> wave = W(0).FindObjectOfType<WaveSpawner>()->enemies;
    EnemyAI* enemy = wave[0].Get();
    const int enemyView = enemy->view->ViewId();
    On(0, [&] {
        for (const Ref<EnemyAI>& e : wave) {
            e->minMoveDistance = 0.0f;
            e->agent->Warp(e == enemy ? at + glm::vec3(0, 0, 6) : glm::vec3(14, 0, 8));
        }
    });
    ASSERT_TRUE(Until([&] { return CopyOn<EnemyAI>(1, enemyView)->health < 100; }, 3.0));
    ASSERT_TRUE(Until([&] { return CopyOn<EnemyAI>(0, enemyView)->health < 100; }, 1.0));
    EXPECT_FLOAT_EQ(TurretOn(1, turret)->currentHealth, 100.0f);

    // Let go, it goes for the nearest target, the turret, and wears it down on both devices.
    On(0, [&] { enemy->minMoveDistance = 8.0f; });
    ASSERT_TRUE(Until([&] {
        Turret* mine = TurretOn(1, turret);
        Turret* copy = TurretOn(0, turret);
        return mine && copy && mine->currentHealth < 100.0f && copy->currentHealth < 100.0f;
    }));
    // Worn to nothing, it is gone from both.
    ASSERT_TRUE(Until([&] { return !TurretOn(0, turret) && !TurretOn(1, turret); }));
}

}  // namespace
