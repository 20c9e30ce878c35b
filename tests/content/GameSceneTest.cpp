// The game scene played by a room of two devices: spawning, the first wave, the enemies' chase over
// the navigation mesh, the kill reward, a rack purchase, a pickup and leaving through the exit panel.
#include "ShippedRegistry.h"
#include "content/GameScene.h"
#include "content/WorldTemplates.h"
#include "items/GameItems.h"
#include "items/ItemTestKit.h"
#include "items/ToolStats.h"
#include "items/mining/Resource.h"
#include "match/flow/ExitGame.h"
#include "match/flow/NetworkHandler.h"
#include "platform/navigation/NavMesh.h"
#include "platform/net/sync/NetworkTransformSync.h"
#include "platform/physics/Collider.h"
#include "player/PlayerTestKit.h"
#include "player/interaction/InteractionTestKit.h"
#include "support/LogMatchers.h"
#include "waves/director/WaveSpawner.h"
#include "waves/director/WavesInstance.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/shops/GunID.h"
#include "waves/shops/RandomGunBox.h"
#include "waves/shops/WallGuns.h"

namespace {

using namespace platform;
using content_test::ShippedRegistry;
using platform::net::NetworkClient;
using test_support::RoomOfWorlds;

constexpr const char* kTestLobby = "TestLobby";
constexpr int kGunDamage = 50;

// The shop guns as the player's content authors them: an item with gun data of the same id.
void BuildShopGun(GameObject& root, int id) {
    root.AddComponent<net::NetworkView>();
    auto* item = root.AddComponent<Item1>();
    item->id = "gun" + std::to_string(id);
    root.AddComponent<ToolStats>()->tooltype = ToolStats::ToolType::gun;
    root.AddComponent<GunID>()->ID = id;
}

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        room = std::make_unique<RoomOfWorlds>(2, RoomOfWorlds::Transport::InProcess,
                                              RoomOfWorlds::DefaultConfig(ShippedRegistry()));
        for (int i = 0; i < 2; ++i) Prepare(i);
        ASSERT_TRUE(room->ConnectAll());
        Step();
        // The room is created and joined from the lobby, whose wave instance makes the director.
        On(0, [&] { C(0).CreateRoom("arena", net::RoomOptions{4, true, true}); });
        ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
        On(1, [&] { C(1).JoinRoom("arena"); });
        ASSERT_TRUE(Until([&] { return C(1).InRoom(); }));
        for (int i = 0; i < 2; ++i) On(i, [&] { C(i).LoadLevel(content::kGameScene); });
        // Each character gets its hotbar before its starter gun arrives, a second after it spawned.
        ASSERT_TRUE(Until([&] { return Mine(0) && Mine(1); }));
        for (int i = 0; i < 2; ++i) Equip(i);
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < 2; ++i) {
                if (!Director(i) || Characters(i).size() != 2) return false;
            }
            return true;
        }));
        Step(4);
    }

    void Prepare(int i) {
        World& w = W(i);
        World::Scope scope(w);
        content::RegisterGameScene(w);
        w.CreateGameObject("Profile")->AddComponent<TheGameManager>();
        items_test::RegisterSlotTemplates(w);
        devices.resize(2);
        // The character as its content authors it: streamed pose, its own camera, an interaction
        // component that hears its shop areas through a trigger of its own, and guns of 50 a hit.
        devices[static_cast<size_t>(i)].tune = [](ThirdPersonControllerV2& character) {
            GameObject& root = character.gameObject();
            root.AddComponent<net::NetworkTransformSync>();
            GameObject* eye = root.world().CreateGameObject("PlayerCamera", &root.transform());
            eye->SetTag("MainCamera");
            character.mainCamera = eye->AddComponent<Camera>();
            TestCharacterController& equipment = *character.testCharController;
            equipment.gameObject().AddComponent<SphereCollider>(0.5f, glm::vec3(0, 1, 0))->SetIsTrigger(true);
            for (const auto& gun : equipment.gunsInHandle) gun->gunDMG = kGunDamage;
        };
        player_test::Device* device = &devices[static_cast<size_t>(i)];
        w.Templates().Register(content::kPlayerTemplate,
                               [device](GameObject& root) { player_test::BuildCharacter(root, *device); });
        w.Templates().Register(content::kStarterGunTemplate, [](GameObject& root) {
            BuildShopGun(root, 3);
            root.GetComponent<Item1>()->id = "starter";
        });
        for (const content::ShopGun& gun : content::ShopGuns()) {
            const int id = gun.id;
            w.Templates().Register(content::GunTemplateName(id), [id](GameObject& root) { BuildShopGun(root, id); });
        }
        w.Scenes().Register(kTestLobby, [this](World& lobby) {
            if (lobbyMakesDirector) lobby.CreateGameObject("WavesInstance")->AddComponent<WavesInstance>();
        });
        w.Scenes().Register(NetworkHandler::kMenuScene, [](World&) {});
        w.LoadScene(kTestLobby);
    }

    // Device i's character gets a hotbar of three slots and the hand slot.
    void Equip(int i) {
        On(i, [&] {
            ThirdPersonControllerV2* character = Mine(i);
            TestCharacterController* equipment = character->testCharController.Get();
            equipment->animator->SetController(interaction_test::EquipmentAnimator());
            Inventory1* hotbar = items_test::MakeInventory(W(i), nullptr, 3, "Hotbar");
            hotbar->player = &character->transform();
            equipment->inventory = hotbar;
            equipment->otherInventory = items_test::MakeInventory(W(i), nullptr, 1, "HandSlot");
            equipment->handle = character->transform().Find("Hand");
        });
    }

    // ---- look-ups ----
    WaveSpawner* Director(int i) { return W(i).FindObjectOfType<WaveSpawner>(); }
    std::vector<ThirdPersonControllerV2*> Characters(int i) { return W(i).FindObjectsOfType<ThirdPersonControllerV2>(); }
    // Device i's own character.
    ThirdPersonControllerV2* Mine(int i) {
        for (ThirdPersonControllerV2* c : Characters(i)) {
            if (c->view && c->view->IsMine()) return c;
        }
        return nullptr;
    }
    // Device i's copy of the object with this view id.
    template <class T>
    T* Copy(int i, int viewId) {
        net::NetworkView* view = C(i).FindView(viewId);
        return view ? view->GetComponent<T>() : nullptr;
    }
    int Score(int on, int actor) { return C(on).CurrentRoom()->GetPlayer(actor)->Score(); }
    std::string Errors(int i) {
        std::string all;
        for (const LogEntry& e : W(i).GetLog().Entries()) {
            if (e.level == LogLevel::Error) all.append(e.text).append("\n");
        }
        return all;
    }
    static float FlatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

    // ---- actions ----
    void StartWaves() {
        On(0, [&] { Mine(0)->StartGameWaves(); });
        ASSERT_TRUE(Until([&] { return Director(0)->gameStarted && Director(1)->gameStarted; }));
    }
    void Teleport(int i, glm::vec3 at) {
        On(i, [&] { Mine(i)->transform().SetPosition(at); });
    }
    void On(int i, const std::function<void()>& call) {
        World::Scope scope(W(i));
        call();
    }
    bool Until(const std::function<bool()>& done, double seconds = 5.0) { return room->StepUntil(done, seconds); }
    void Step(int frames = 1) { room->Step(frames); }
    World& W(int i) { return room->World(i); }
    NetworkClient& C(int i) { return room->Client(i); }

    bool lobbyMakesDirector = true;  // the room's creator makes the director before the game scene
    std::unique_ptr<RoomOfWorlds> room;
    std::deque<player_test::Device> devices;  // stable addresses: the templates hold them
};

// A room created where nothing makes the director.
class GameSceneWithoutLobbyDirector : public GameSceneTest {
protected:
    GameSceneWithoutLobbyDirector() { lobbyMakesDirector = false; }
};

TEST_F(GameSceneTest, EachDeviceSpawnsItsOwnCharacterAtItsPointOfAnArenaReadyForTheWaves) {
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("device " + std::to_string(i));
        ThirdPersonControllerV2* mine = Mine(i);
        ASSERT_NE(mine, nullptr);
        const glm::vec3 point = content::PlayerSpawnPoint(C(i).LocalActorNumber());
        EXPECT_EQ(mine->defaultPos, point);
        EXPECT_LT(FlatDistance(mine->transform().GetPosition(), point), 0.1f);
        // The other device shows it there too.
        auto* copy = Copy<ThirdPersonControllerV2>(1 - i, mine->view->ViewId());
        ASSERT_NE(copy, nullptr);
        EXPECT_LT(FlatDistance(copy->transform().GetPosition(), point), 0.1f);

        // One director, kept from the lobby (the scene makes no second), with the scene's points.
        EXPECT_EQ(W(i).FindObjectsOfType<WaveSpawner>().size(), 1u);
        EXPECT_EQ(Director(i)->spawnPoints.size(), 9u);  // six round the arena, three at the base
        EXPECT_TRUE(Director(i)->wave5BossSpawner && Director(i)->bigMonsterSpawner);
        EXPECT_EQ(Director(i)->boxPositions.size(), 4u);
        // The floor is walkable round the cover, and nothing beyond the walls is.
        NavMesh& mesh = W(i).GetService<NavMesh>();
        EXPECT_FALSE(mesh.CalculatePath(point, W(i).Find("EnemySpawn1")->transform().GetPosition()).empty());
        EXPECT_FALSE(mesh.CalculatePath(point, glm::vec3(0, 0, 10)).empty());
        glm::vec3 nearest;
        EXPECT_FALSE(mesh.SamplePosition(glm::vec3(0, 0, 25), &nearest, 2.0f));
        // Every item the game's templates make can be made again from the device's catalogue, so a
        // dropped or displaced unit of it is never lost for want of an entry (enemies and the resources
        // standing in the world are never carried).
        On(i, [&] {
            ASSERT_NE(GameItems::Instance(), nullptr);
            for (const std::string& name : W(i).Templates().Names()) {
                const GameObject* prototype = W(i).Prototype(name);
                const Item1* item = prototype ? prototype->GetComponent<Item1>() : nullptr;
                if (!item || prototype->GetComponent<EnemyAI>() || prototype->GetComponent<Resource>()) continue;
                EXPECT_NE(GameItems::Instance()->GetItemByID(item->id), nullptr) << name << " (" << item->id << ")";
            }
        });
        EXPECT_THAT(W(i).GetLog(), test_support::HasNoEntriesOf(LogLevel::Error)) << Errors(i);
    }
    EXPECT_NE(content::PlayerSpawnPoint(1), content::PlayerSpawnPoint(2));
}

TEST_F(GameSceneWithoutLobbyDirector, TheMasterMakesTheOneDirectorAsTheSceneStarts) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(W(i).FindObjectsOfType<WaveSpawner>().size(), 1u);
        EXPECT_EQ(Director(i)->spawnPoints.size(), 9u);  // six round the arena, three at the base
    }
    ASSERT_NO_FATAL_FAILURE(StartWaves());
    EXPECT_TRUE(Until([&] { return W(1).FindObjectsOfType<EnemyAI>().size() == 5u; }));
}

TEST_F(GameSceneTest, TheMastersStartBeginsWaveOneAndAnEnemyWalksTheMeshToANearbyPlayer) {
    ASSERT_NO_FATAL_FAILURE(StartWaves());
    ASSERT_TRUE(Until([&] { return W(1).FindObjectsOfType<EnemyAI>().size() == 5u && W(1).FindObjectOfType<RandomGunBox>(); }));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("device " + std::to_string(i));
        EXPECT_EQ(Director(i)->enemiesRemaining, 5);
        EXPECT_EQ(Director(i)->targets.size(), 2u);
        RandomGunBox* box = W(i).FindObjectOfType<RandomGunBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_LT(FlatDistance(box->transform().GetPosition(), glm::vec3(7, 0, 7)), 1e-4f);
        EXPECT_EQ(box->spawnedObjects.size(), content::ShopGuns().size());
    }
    ASSERT_EQ(Director(0)->enemies.size(), 5u);

    // Device 1's player walks up to the first enemy, inside its chase range but out of its reach.
    EnemyAI* enemy = Director(0)->enemies[0].Get();
    const glm::vec3 start = enemy->transform().GetPosition();
    const glm::vec3 towardMiddle = glm::normalize(glm::vec3(-start.x, 0, -start.z));
    const glm::vec3 stand = start + towardMiddle * 6.0f;
    Teleport(1, stand);
    Step(60);
    const float walked = FlatDistance(enemy->transform().GetPosition(), start);
    EXPECT_GT(walked, 1.0f);
    EXPECT_LT(FlatDistance(enemy->transform().GetPosition(), stand), 6.0f);
    EXPECT_TRUE(enemy->agent->IsOnNavMesh());
    EXPECT_EQ(enemy->player.Get(), &Copy<ThirdPersonControllerV2>(0, Mine(1)->view->ViewId())->gameObject());
    // Device 1 sees the enemy come at it as well.
    auto* seen = Copy<EnemyAI>(1, enemy->view->ViewId());
    ASSERT_NE(seen, nullptr);
    EXPECT_GT(FlatDistance(seen->transform().GetPosition(), start), 0.5f);
}

TEST_F(GameSceneTest, AKillPaysTheShooter100AndCountsOnEveryDevice) {
    ASSERT_NO_FATAL_FAILURE(StartWaves());
    ASSERT_TRUE(Until([&] { return W(1).FindObjectsOfType<EnemyAI>().size() == 5u; }));
    const int enemyView = Director(0)->enemies[0]->view->ViewId();
    TestCharacterController* shooter = Mine(1)->testCharController.Get();
    // The starter gun, given after a second, in the hand.
    ASSERT_TRUE(Until([&] { return shooter->HasGun() && shooter->gunsInHandle[0]->gameObject().activeSelf(); }));
    // 50 a hit: the second leaves it at 0 and alive, the third kills it.
    for (int shot = 0; shot < 3; ++shot) {
        On(1, [&] { Copy<EnemyAI>(1, enemyView)->Interact(&shooter->gameObject()); });
        Step(2);
    }
    ASSERT_TRUE(Until([&] { return Director(0)->enemiesRemaining == 4 && Director(1)->enemiesRemaining == 4; }));
    const int shooterActor = C(1).LocalActorNumber();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Score(i, shooterActor), 100);
        EXPECT_EQ(Score(i, C(0).LocalActorNumber()), 0);
    }
}

TEST_F(GameSceneTest, ARackSellsItsGunForItsPriceToThePlayerInItsArea) {
    const content::ShopGun& gun = content::ShopGuns()[1];
    WallGuns* rack = W(1).Find("GunRack" + std::to_string(gun.id))->GetComponent<WallGuns>();
    ThirdPersonControllerV2* buyer = Mine(1);
    TestCharacterController* equipment = buyer->testCharController.Get();
    On(1, [&] { C(1).LocalPlayer()->SetScore(gun.price + 200); });
    // Into the area in front of the rack, which shows its price.
    Teleport(1, rack->transform().GetPosition() + rack->transform().Forward() * 1.3f);
    ASSERT_TRUE(Until([&] { return rack->playerInsideArea; }));
    EXPECT_TRUE(rack->UI->activeSelf());
    EXPECT_EQ(rack->priceText->text, std::to_string(gun.price) + " points");

    On(1, [&] { buyer->Use(); });
    ASSERT_TRUE(Until([&] { return Score(0, C(1).LocalActorNumber()) == 200; }));
    EXPECT_EQ(Score(1, C(1).LocalActorNumber()), 200);
    bool holds = false;
    for (const auto& slot : equipment->inventory->slots) holds |= slot->item && slot->item->id == "gun2";
    EXPECT_TRUE(holds);
    // The bought gun is a network object: device 0 has its copy too.
    bool copied = false;
    for (GunID* g : W(0).FindObjectsOfType<GunID>(true)) copied |= g->ID == gun.id && g->GetComponent<Item1>();
    EXPECT_TRUE(copied);
}

TEST_F(GameSceneTest, AnItemPickedUpByOnePlayerGoesToItsHotbarAndVanishesForBoth) {
    GameObject* apple = W(1).Find("Apple(Clone)");
    ASSERT_NE(apple, nullptr);
    const int appleView = apple->GetComponent<net::NetworkView>()->ViewId();
    ASSERT_NE(C(0).FindView(appleView), nullptr);  // the same scene object on both devices
    Teleport(1, apple->transform().GetPosition());
    ASSERT_TRUE(Until([&] { return !C(0).FindView(appleView)->gameObject().activeSelf(); }));
    EXPECT_FALSE(apple->activeSelf());
    EXPECT_EQ(Mine(1)->testCharController->inventory->slots[0]->item->id, "apple");
}

TEST_F(GameSceneTest, TheExitPanelAsksFirstAndLeavingTakesOnlyThatPlayerToTheMainMenu) {
    GameObject* menu = W(1).FindObjectOfType<ExitGame>()->exitGameMenu.Get();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->activeSelf());
    auto press = [&](const std::string& path) {
        On(1, [&] { W(1).Find(path)->GetComponent<Button>()->Press(); });
        Step();
    };
    press("ExitCanvas/ExitButton");
    EXPECT_TRUE(menu->activeSelf());
    press("ExitCanvas/ExitMenu/StayButton");
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_TRUE(C(1).InRoom());

    press("ExitCanvas/ExitButton");
    press("ExitCanvas/ExitMenu/LeaveButton");
    ASSERT_TRUE(Until([&] { return W(1).ActiveSceneName() == NetworkHandler::kMenuScene; }));
    EXPECT_FALSE(C(1).IsConnected());
    // The other player plays on without the one who left.
    EXPECT_TRUE(Until([&] { return Characters(0).size() == 1u; }));
    EXPECT_EQ(W(0).ActiveSceneName(), content::kGameScene);
}

}  // namespace
