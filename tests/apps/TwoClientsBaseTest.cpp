// Two devices in a room of the room server, each with its own base: what one mines and builds stays on
// that device, both fight the same waves, and a turret placed by either one shoots.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ClientTestKit.h"
#include "PlaytestDriver.h"
#include "content/GameContent.h"
#include "content/Turrets.h"
#include "items/Inventory1.h"
#include "items/mining/Resource.h"
#include "platform/building/BuildingPlacer.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/input/Input.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/server/ServerConfig.h"
#include "platform/render/Screen.h"
#include "support/GameJourney.h"
#include "support/RoomOfWorlds.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/turrets/Turret.h"
#include "waves/turrets/TurretItem.h"

using namespace platform;
using playtest::Driver;
using test_support::RoomOfWorlds;

namespace {

// The standing resource with this id at the same place on the other device.
Resource* SameResource(World& world, const Resource& like) {
    for (Resource* r : world.FindObjectsOfType<Resource>()) {
        if (r->id == like.id &&
            glm::distance(r->transform().GetPosition(), like.transform().GetPosition()) < 0.01f) {
            return r;
        }
    }
    return nullptr;
}

class TwoClientsBaseTest : public ::testing::Test {
protected:
    TwoClientsBaseTest() : room(2, RoomOfWorlds::Transport::Enet, client_test::GameServerConfig()) {}

    // Both devices step together: while one player plays, the other one's device runs on.
    void Step() {
        room.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    World& W(int i) { return room.World(i); }

    // Mines a tree with the axe from the base and builds a wood wall from the building menu.
    void MineAndBuild(Driver& player) {
        World::Scope scope(player.world());
        ASSERT_TRUE(player.WalkTo({-4, 0, -3}));  // round the barrier, to the gate
        ASSERT_TRUE(player.WalkTo({-4, 0, -12}));
        ASSERT_TRUE(player.WalkTo({0, 0, -16}));
        GameObject* axe = player.world().Find("Axe(Clone)");
        ASSERT_NE(axe, nullptr);
        ASSERT_TRUE(player.WalkTo(axe->transform().GetPosition(), 0.3f));
        ASSERT_TRUE(player.Until([&] { return Driver::Count(player.Hotbar(), "axe") == 1; }, 2.0));
        player.HoldTool("axe");
        ASSERT_TRUE(player.WalkTo({-12, 0, -22}));
        ASSERT_TRUE(player.MineUntil("tree", "wood", 4));
        ASSERT_TRUE(player.WalkTo({0, 0, -28}));
        ASSERT_TRUE(player.Face({0, 0, -40}));
        player.Press(KeyCode::B);
        player.ClickButton("Wood wall");
        player.ClickButton("BuildPartButton");
        auto* placer = player.world().FindObjectOfType<building::BuildingPlacer>();
        ASSERT_TRUE(player.Until([&] { return placer->Preview() && placer->CanPlace(); }, 2.0));
        player.ClickButton("ValidateButton");
        player.Press(KeyCode::B);
    }

    RoomOfWorlds room;
};

TEST_F(TwoClientsBaseTest, EachMinesAndBuildsOnItsOwnBothFightTheSameWavesAndEitherTurretShoots) {
    std::string error;
    ASSERT_TRUE(room.Ready(&error)) << error;
    for (int i = 0; i < 2; ++i) {
        World::Scope scope(W(i));
        W(i).GetService<Screen>().SetResolution(1280, 720);
        content::RegisterGameContent(W(i));
        W(i).LoadScene(content::kFirstScene);
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(test_support::PlayThroughMenus(
            W(i), [&] { Step(); }, 64 * 40))
            << "device " << i;
    }
    ASSERT_TRUE(room.StepUntil(
        [&] { return test_support::OtherCharacter(W(0)) && test_support::OtherCharacter(W(1)); }, 10.0));
    std::vector<std::unique_ptr<Driver>> players;
    for (int i = 0; i < 2; ++i) players.push_back(std::make_unique<Driver>(W(i), [&](float) { Step(); }));

    // Device 0 mines and builds; device 1's base is as it was.
    MineAndBuild(*players[0]);
    Resource* mined = nullptr;
    for (Resource* r : W(0).FindObjectsOfType<Resource>()) {
        if (r->id == "tree" && r->currentAmount < r->initialAmount) mined = r;
    }
    ASSERT_NE(mined, nullptr);
    Resource* same = SameResource(W(1), *mined);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->currentAmount, same->initialAmount) << "mining stays on the device that mines";
    EXPECT_EQ(W(0).FindObjectsOfType<building::PlacedPart>().size(), 1u);
    EXPECT_TRUE(W(1).FindObjectsOfType<building::PlacedPart>().empty())
        << "the wall stands on its builder's device";
    MineAndBuild(*players[1]);
    EXPECT_EQ(W(1).FindObjectsOfType<building::PlacedPart>().size(), 1u);
    EXPECT_EQ(W(0).FindObjectsOfType<building::PlacedPart>().size(), 1u);

    // Device 1, which is not the master, places a turret in the arena: both devices have it.
    {
        World::Scope scope(W(1));
        std::string why;
        ASSERT_TRUE(CarryTurret(W(1), content::kTurretTemplate, players[1]->Hotbar(), why))
            << why;
        ASSERT_TRUE(players[1]->WalkTo({0, 0, -15}));
        ASSERT_TRUE(players[1]->WalkTo({-6, 0, -10}));
        ASSERT_TRUE(players[1]->Face({-6, 0, 0}));
        while (Driver::SlotWith(players[1]->Hotbar(), content::kTurretItemId) !=
               players[1]->Hotbar().SelectedSlot()) {
            W(1).GetService<Input>().Scroll(-0.1f);
            players[1]->Frames(1);
        }
        players[1]->Press(KeyCode::G);
        ASSERT_TRUE(players[1]->Until([&] { return players[1]->Hotbar().canDrop; }, 2.0));
        players[1]->Press(KeyCode::G);
    }
    // The placed turret is the room's object of this device; the one carried before was only a record.
    Turret* turret = nullptr;
    for (Turret* t : W(1).FindObjectsOfType<Turret>()) {
        if (t->isActiveAndEnabled() && t->view && t->view->IsMine() && t->view->ViewId() != 0) turret = t;
    }
    ASSERT_NE(turret, nullptr);
    const int turretView = turret->view->ViewId();
    ASSERT_TRUE(room.StepUntil(
        [&] { return W(0).GetService<net::NetworkClient>().FindView(turretView) != nullptr; }, 5.0));

    // The master starts the waves: both devices fight the same enemies.
    {
        World::Scope scope(W(0));
        players[0]->ClickButton("StartWaveButton");
    }
    WaveSpawner* director = W(0).FindObjectOfType<WaveSpawner>();
    ASSERT_TRUE(room.StepUntil(
        [&] {
            return W(1).FindObjectsOfType<EnemyAI>().size() == director->enemies.size() &&
                   !director->enemies.empty();
        },
        10.0));
    for (const auto& enemy : director->enemies) {
        EXPECT_NE(W(1).GetService<net::NetworkClient>().FindView(enemy->view->ViewId()), nullptr)
            << "the same enemy";
    }
    // One enemy is brought in front of the turret and the others to the far corner; the turret shoots
    // it, and both devices see it hurt.
    EnemyAI* target = director->enemies.front().Get();
    const int enemyView = target->view->ViewId();
    const glm::vec3 at = turret->transform().GetPosition();
    const glm::vec3 spot = at + glm::vec3(0, 0, 6);
    {
        World::Scope scope(W(0));
        for (const auto& e : director->enemies) {
            e->minMoveDistance = 0.0f;
            e->agent->Warp(e.Get() == target ? spot : glm::vec3(14, 0, 8));
        }
    }
    auto copiesWhereTheMasterPutThem = [&] {
        for (const auto& e : director->enemies) {
            net::NetworkView* copy = W(1).GetService<net::NetworkClient>().FindView(e->view->ViewId());
            if (!copy || glm::distance(copy->transform().GetPosition(), e->transform().GetPosition()) > 0.5f) return false;
        }
        return true;
    };
    ASSERT_TRUE(room.StepUntil(copiesWhereTheMasterPutThem, 10.0)) << "device 1 sees the enemies where the master put them";
    auto health = [&](int i) {
        net::NetworkView* view = W(i).GetService<net::NetworkClient>().FindView(enemyView);
        EnemyAI* enemy = view ? view->GetComponent<EnemyAI>() : nullptr;
        return enemy ? enemy->health : -1;
    };
    EXPECT_TRUE(room.StepUntil([&] { return health(0) >= 0 && health(0) < 100 && health(1) < 100; }, 5.0))
        << "the turret of the player who is not the master shoots";
}

}  // namespace
