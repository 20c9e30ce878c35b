#include "content/GameScene.h"

#include <string>
#include <vector>

#include "content/BaseMap.h"
#include "content/Sounds.h"
#include "content/Turrets.h"
#include "content/WorldTemplates.h"
#include "items/GameItems.h"
#include "match/flow/ExitGame.h"
#include "match/flow/NetworkHandler.h"
#include "match/lobby/SpawnPlayers2.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/math/Quaternion.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"
#include "ui/effects/ObjPooler.h"
#include "waves/director/WaveArena.h"
#include "waves/director/WavesInstance.h"
#include "waves/shops/PowerUp.h"
#include "waves/shops/WallGuns.h"

using namespace platform;

namespace content {

namespace {

// Everything a character stands on, and the walls, are on this layer: the character's ground check
// and its camera's wall check look for it.
constexpr int kGroundLayer = 8;
constexpr const char* kGroundLayerName = "Ground";
constexpr int kIgnoreRaycastLayer = 2;

// The arena is a square of walls; their inner faces stand this far from the centre.
constexpr float kWallFace = 17.5f;
constexpr float kWallHeight = 3.0f;
constexpr float kGateHalfWidth = 4.0f;
constexpr float kTurretRackOffset = 11.0f;  // west of the gate, on the south wall

const Color kFloorColor(0.42f, 0.5f, 0.38f, 1);
const Color kWallColor(0.72f, 0.68f, 0.6f, 1);
const Color kCoverColor(0.5f, 0.38f, 0.24f, 1);
const Color kBoardColor(0.2f, 0.2f, 0.24f, 1);

const glm::vec3 kPlayerSpawns[kPlayerSpawnCount] = {{-2, 0, -2}, {2, 0, -2}, {-2, 0, 2}, {2, 0, 2}};

// A ring round the middle, out of the enemies' reach of a player who has just spawned, so each wave
// begins with a breath.
const std::vector<glm::vec3> kEnemySpawns = {{5.5f, 0, 9.5f},  {11, 0, 0},  {5.5f, 0, -9.5f},
                                             {-5.5f, 0, -9.5f}, {-11, 0, 0}, {-5.5f, 0, 9.5f}};
const glm::vec3 kBossSpawn{0, 0, 13};
const glm::vec3 kMonsterSpawn{0, 0, -13};
// The gun box starts at the first and moves on through the others, in this order.
const std::vector<glm::vec3> kBoxPositions = {{7, 0, 7}, {-7, 0, -7}, {-7, 0, 7}, {7, 0, -7}};

GameObject* Point(World& w, const std::string& name, glm::vec3 at, const std::string& tag = "") {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(at);
    if (!tag.empty()) go->SetTag(tag);
    return go;
}

// A solid block of the level: drawn, collided with and baked into the navigation mesh.
GameObject* Block(World& w, const std::string& name, glm::vec3 centre, glm::vec3 size, Color color, bool ground) {
    GameObject* go = AddShape(w, name, PrimitiveType::Box, nullptr, centre, size, color);
    go->AddComponent<BoxCollider>();
    if (ground) go->SetLayer(kGroundLayer);
    return go;
}

// There is no light component yet: this object's forward is the way the sunlight travels, matching
// the front end's fixed light, and the ambient is the front end's too.
void BuildLighting(World& w) {
    GameObject* sun = w.CreateGameObject("Directional Light");
    sun->transform().SetForward(glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f)));
}

void BuildGround(World& w) {
    GameObject* floor = w.CreateGameObject("Ground");
    floor->SetLayer(kGroundLayer);
    floor->AddComponent<BoxCollider>(glm::vec3(2 * kWallFace + 2, 1, 2 * kWallFace + 2), glm::vec3(0, -0.5f, 0));
    const float tiles = (2 * kWallFace + 2) / 10.0f;  // the plane is 10 x 10
    AddShape(w, "Floor", PrimitiveType::Plane, &floor->transform(), glm::vec3(0), glm::vec3(tiles, 1, tiles),
             kFloorColor);
    // Markings that tell the start from the rest: a pad under the spawn points.
    AddShape(w, "StartPad", PrimitiveType::Cylinder, &floor->transform(), glm::vec3(0, 0.01f, 0),
             glm::vec3(7, 0.01f, 7), Color(0.34f, 0.42f, 0.55f, 1));
}

void BuildWalls(World& w) {
    const float length = 2 * kWallFace + 2;
    const float centre = kWallFace + 0.5f;
    const float y = kWallHeight * 0.5f;
    // On the ground layer too, which the camera keeps out of.
    Block(w, "WallNorth", {0, y, centre}, {length, kWallHeight, 1}, kWallColor, true);
    // The south wall opens on the base: a gate as wide as the middle barrier, so the enemies follow
    // the players in.
    const float wing = length * 0.5f - kGateHalfWidth;
    const float wingCentre = kGateHalfWidth + wing * 0.5f;
    Block(w, "WallSouthWest", {-wingCentre, y, -centre}, {wing, kWallHeight, 1}, kWallColor, true);
    Block(w, "WallSouthEast", {wingCentre, y, -centre}, {wing, kWallHeight, 1}, kWallColor, true);
    Block(w, "WallEast", {centre, y, 0}, {1, kWallHeight, length - 2}, kWallColor, true);
    Block(w, "WallWest", {-centre, y, 0}, {1, kWallHeight, length - 2}, kWallColor, true);
}

// Crates in the corners and two low barriers across the middle: cover to shoot round, which the
// enemies walk round too.
void BuildCover(World& w) {
    for (float x : {-13.0f, 13.0f}) {
        for (float z : {-13.0f, 13.0f}) Block(w, "Crate", {x, 0.6f, z}, {2, 1.2f, 2}, kCoverColor, true);
    }
    for (float z : {-6.0f, 6.0f}) Block(w, "Barrier", {0, 0.5f, z}, {4, 1, 0.6f}, kCoverColor, true);
}

// The wave director is a room object, made by the room's creator in the lobby or, when the room was
// created where nothing made it, by the master as this scene starts; the scene gives it its points.
void BuildWaveArena(World& w, const std::vector<glm::vec3>& baseSpawns) {
    GameObject* go = w.CreateGameObject("WaveArena");
    auto* maker = go->AddComponent<WavesInstance>();
    maker->wavesScript = kDirectorTemplate;
    maker->makeOnSceneStart = true;
    auto* arena = go->AddComponent<WaveArena>();
    int n = 1;
    for (const std::vector<glm::vec3>* spawns : {&kEnemySpawns, &baseSpawns}) {
        for (const glm::vec3& at : *spawns) {
            arena->spawnPoints.emplace_back(&Point(w, "EnemySpawn" + std::to_string(n++), at)->transform());
        }
    }
    arena->wave5BossSpawner = &Point(w, "BossSpawn", kBossSpawn)->transform();
    arena->bigMonsterSpawner = &Point(w, "BigMonsterSpawn", kMonsterSpawn)->transform();
    for (const glm::vec3& at : kBoxPositions) {
        arena->boxPositions.emplace_back(&Point(w, "BoxPosition", at, "BoxPosition")->transform());
    }
    auto sound = [&](const char* name) {
        auto* source = w.CreateGameObject(name, &go->transform())->AddComponent<AudioSource>();
        source->playOnAwake = false;
        return source;
    };
    arena->audioSourceStartRound = sound("RoundStartSound");
    arena->audioSourceStopRound = sound("RoundEndSound");

    auto* pool = w.CreateGameObject("HitEffectPool")->AddComponent<ObjPooler>();
    pool->pooledObject = kHitEffectTemplate;
    pool->pooledAmount = 20;
}

// A rack on a wall, facing into the arena (+z of its own), with its area in front of it. The area is
// left out of the aim and shot rays, so an enemy standing in it can still be shot.
WallGuns* BuildRack(World& w, const std::string& name, glm::vec3 at, float yaw, Color color) {
    GameObject* root = w.CreateGameObject(name);
    root->SetLayer(kIgnoreRaycastLayer);
    root->transform().SetPositionAndRotation(at, Euler(0, yaw, 0));
    root->AddComponent<BoxCollider>(glm::vec3(2.6f, 2.5f, 2.6f), glm::vec3(0, 1.25f, 1.3f))->SetIsTrigger(true);
    auto* cash = root->AddComponent<AudioSource>();
    cash->playOnAwake = false;
    GameObject* board = AddShape(w, "Board", PrimitiveType::Box, &root->transform(), glm::vec3(0, 1.4f, -0.1f),
                                 glm::vec3(2.2f, 1.8f, 0.3f), kBoardColor);
    board->AddComponent<BoxCollider>();
    AddShape(w, "Stripe", PrimitiveType::Box, &root->transform(), glm::vec3(0, 2.4f, -0.1f),
             glm::vec3(2.2f, 0.2f, 0.32f), color);
    AddShape(w, "Pad", PrimitiveType::Cylinder, &root->transform(), glm::vec3(0, 0.015f, 1.3f),
             glm::vec3(2.2f, 0.01f, 2.2f), color * glm::vec4(0.6f, 0.6f, 0.6f, 1));

    auto* rack = root->AddComponent<WallGuns>();
    rack->cashSound = GameSound("Cash");
    PricePanel panel = MakePricePanel(w, &root->transform(), name + "Price");
    rack->UI = panel.panel;
    rack->priceText = panel.text;
    rack->hintText = panel.hint;
    return rack;
}

void BuildGunRacks(World& w) {
    const std::vector<ShopGun>& guns = ShopGuns();
    for (size_t i = 0; i < guns.size(); ++i) {
        const ShopGun& gun = guns[i];
        // The first half along the west wall, the rest along the east wall.
        const bool west = i < (guns.size() + 1) / 2;
        const size_t slot = west ? i : i - (guns.size() + 1) / 2;
        const glm::vec3 at(west ? -kWallFace : kWallFace, 0, -8.0f + 8.0f * static_cast<float>(slot));
        WallGuns* rack = BuildRack(w, "GunRack" + std::to_string(gun.id), at, west ? 90.0f : -90.0f, gun.color);
        rack->weapon = GunTemplateName(gun.id);
        rack->pointsPrice = gun.price;
        // The gun on show: the box's display of the same gun, at its shown size.
        GameObject* shown = w.Instantiate(GunDisplayTemplateName(gun.id), glm::vec3(0), glm::quat(1, 0, 0, 0),
                                          &rack->transform());
        if (shown) {
            shown->transform().SetLocalPosition(glm::vec3(0, 1.45f, 0.25f));
            shown->transform().SetLocalRotation(Euler(0, 90, 0));
            shown->transform().SetLocalScale(glm::vec3(1.6f));
        }
    }
}

void BuildPowerUpRacks(World& w) {
    struct Boost {
        const char* name;
        int type;
        float x;
        Color color;
    };
    const Boost boosts[] = {{"SwordRack", WallGuns::kSwordBoost, -6.0f, Color(0.9f, 0.25f, 0.2f, 1)},
                            {"ShieldRack", WallGuns::kShieldBoost, 6.0f, Color(0.25f, 0.5f, 0.95f, 1)}};
    for (const Boost& boost : boosts) {
        WallGuns* rack = BuildRack(w, boost.name, glm::vec3(boost.x, 0, kWallFace), 180.0f, boost.color);
        rack->boostType = boost.type;
        rack->pointsPrice = kPowerUpPrice;
        Transform* parent = &rack->transform();
        GameObject* look = boost.type == WallGuns::kSwordBoost
                               ? AddShape(w, "Sword", PrimitiveType::Box, parent, glm::vec3(0, 1.4f, 0.1f),
                                          glm::vec3(0.14f, 1.2f, 0.06f), Color(0.85f, 0.85f, 0.9f, 1))
                               : AddShape(w, "Shield", PrimitiveType::Cylinder, parent, glm::vec3(0, 1.4f, 0.1f),
                                          glm::vec3(0.9f, 0.04f, 0.9f), boost.color);
        if (boost.type == WallGuns::kShieldBoost) look->transform().SetLocalRotation(Euler(90, 0, 0));
        look->AddComponent<PowerUp>();
    }
}

// The turret rack on the south wall, beside the gate to the base: what it sells goes into the hotbar,
// to be placed with the ghost.
void BuildTurretRack(World& w) {
    const Color color(0.95f, 0.6f, 0.1f, 1);
    WallGuns* rack = BuildRack(w, "TurretRack", glm::vec3(-kTurretRackOffset, 0, -kWallFace), 0.0f, color);
    rack->weapon = kTurretTemplate;
    rack->pointsPrice = kTurretPrice;
    // A small turret on show: a base, a body and a barrel.
    Transform* parent = &rack->transform();
    AddShape(w, "TurretBase", PrimitiveType::Cylinder, parent, glm::vec3(0, 0.9f, 0.1f),
             glm::vec3(0.5f, 0.08f, 0.5f), Color(0.18f, 0.19f, 0.22f, 1));
    AddShape(w, "TurretBody", PrimitiveType::Box, parent, glm::vec3(0, 1.25f, 0.1f),
             glm::vec3(0.35f, 0.5f, 0.35f), Color(0.42f, 0.45f, 0.5f, 1));
    AddShape(w, "TurretBarrel", PrimitiveType::Box, parent, glm::vec3(0, 1.55f, 0.35f),
             glm::vec3(0.1f, 0.1f, 0.5f), Color(0.18f, 0.19f, 0.22f, 1));
}

// The catalogue that makes a dropped item again: made by the first game scene of the device and kept
// from then on, so a later match finds it and adds no second one.
void BuildItemCatalogue(World& w) {
    if (GameItems::Instance()) return;
    GameObject* go = w.CreateGameObject("GameItems");
    auto* catalogue = go->AddComponent<GameItems>();
    std::vector<std::string> names = CatalogueItemTemplates(w);
    names.emplace_back(kStarterGunTemplate);
    for (const ShopGun& gun : ShopGuns()) names.push_back(GunTemplateName(gun.id));
    names.emplace_back(kTurretTemplate);
    for (const std::string& name : names) {
        if (!w.Templates().Contains(name)) continue;  // the guns come with the player's content
        if (const GameObject* prototype = w.Prototype(name)) catalogue->items.emplace_back(prototype);
    }
}

void BuildPlayerSpawn(World& w) {
    for (int i = 0; i < kPlayerSpawnCount; ++i) Point(w, "PlayerSpawn" + std::to_string(i + 1), kPlayerSpawns[i]);
    const int actor = w.GetService<net::NetworkClient>().LocalActorNumber();
    GameObject* spawner = Point(w, "SpawnPlayers", PlayerSpawnPoint(actor));
    spawner->AddComponent<SpawnPlayers2>()->playerPrefab = kPlayerTemplate;
}

Button* MakeButton(World& w, Transform* parent, const std::string& name, const std::string& label, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, Color color) {
    GameObject* go = w.CreateGameObject(name, parent);
    UiRect& rect = RectOf(*go);
    rect.anchorMin = rect.anchorMax = anchor;
    rect.pivot = anchor;
    rect.anchoredPosition = position;
    rect.size = size;
    go->AddComponent<Image>()->color = color;
    auto* button = go->AddComponent<Button>();
    GameObject* caption = w.CreateGameObject("Label", &go->transform());
    UiRect& captionRect = RectOf(*caption);
    captionRect.anchorMin = glm::vec2(0);
    captionRect.anchorMax = glm::vec2(1);
    captionRect.size = glm::vec2(0);
    auto* text = caption->AddComponent<Text>();
    text->text = label;
    text->fontSize = 22;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    return button;
}

// A small Exit button at the top left, under the player's health, that asks before it leaves the room.
void BuildExitPanel(World& w) {
    GameObject* canvasObject = w.CreateGameObject("ExitCanvas");
    canvasObject->AddComponent<UiRect>();
    canvasObject->AddComponent<Canvas>()->sortingOrder = 20;
    auto* exit = canvasObject->AddComponent<ExitGame>();
    const Ref<ExitGame> exitRef(exit);
    Transform* canvas = &canvasObject->transform();

    MakeButton(w, canvas, "ExitButton", "Exit", glm::vec2(0, 1), glm::vec2(20, -100), glm::vec2(110, 44),
               Color(0.15f, 0.15f, 0.2f, 0.85f))
        ->onClick.AddListener([exitRef] {
            if (exitRef) exitRef->OpenMenu();
        });

    GameObject* menu = w.CreateGameObject("ExitMenu", canvas);
    UiRect& menuRect = RectOf(*menu);
    menuRect.size = glm::vec2(440, 220);
    menu->AddComponent<Image>()->color = Color(0.08f, 0.08f, 0.12f, 0.92f);
    GameObject* question = w.CreateGameObject("Question", &menu->transform());
    UiRect& questionRect = RectOf(*question);
    questionRect.anchoredPosition = glm::vec2(0, 45);
    questionRect.size = glm::vec2(400, 90);
    auto* text = question->AddComponent<Text>();
    text->text = "Leave the match?\nThis match's progress is not saved.";
    text->fontSize = 22;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    MakeButton(w, &menu->transform(), "LeaveButton", "Leave", glm::vec2(0.5f, 0), glm::vec2(-90, 24),
               glm::vec2(150, 52), Color(0.7f, 0.2f, 0.2f, 1))
        ->onClick.AddListener([exitRef] {
            if (exitRef) exitRef->Exit();
        });
    MakeButton(w, &menu->transform(), "StayButton", "Stay", glm::vec2(0.5f, 0), glm::vec2(90, 24),
               glm::vec2(150, 52), Color(0.25f, 0.45f, 0.3f, 1))
        ->onClick.AddListener([exitRef] {
            if (exitRef) exitRef->CloseMenu();
        });
    menu->SetActive(false);
    exit->exitGameMenu = menu;
}

void BuildGameScene(World& w) {
    BuildLighting(w);
    BuildGround(w);
    BuildWalls(w);
    BuildCover(w);
    BuildItemCatalogue(w);
    const std::vector<glm::vec3> baseSpawns = BuildBaseMap(w);
    BuildWaveArena(w, baseSpawns);
    BuildGunRacks(w);
    BuildPowerUpRacks(w);
    BuildTurretRack(w);
    w.CreateGameObject("NetworkHandler")->AddComponent<NetworkHandler>();
    BuildExitPanel(w);
    BuildPlayerSpawn(w);
}

}  // namespace

glm::vec3 PlayerSpawnPoint(int actorNumber) {
    const int index = actorNumber > 0 ? (actorNumber - 1) % kPlayerSpawnCount : 0;
    return kPlayerSpawns[index];
}

void RegisterGameScene(World& world) {
    world.GetLayers().SetName(kGroundLayer, kGroundLayerName);
    RegisterWorldTemplates(world);
    RegisterTurretTemplate(world);
    RegisterBaseTemplates(world);
    world.Scenes().Register(kGameScene, BuildGameScene);
}

}  // namespace content
