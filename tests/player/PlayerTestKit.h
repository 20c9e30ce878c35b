/*
 * Sets up a room of devices in one process, each a World of its own with a client connected to a
 * shared room server, for tests of the player character. PlayerRoom::Make first prepares each
 * world with its ground, camera, profile and templates, then connects them, lets device 0 create
 * the room and has the others join. Spawn instantiates the character by its template name, and the
 * callback registered under that name assembles the copy with BuildCharacter. Template and method
 * names are therefore shared between the worlds and the server's registry and have to agree. After
 * that a test advances the whole room with Step or Until.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "match/profile/TheGameManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/TPCAnimator.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "player/stats/PlayerStatsAsset.h"
#include "support/RoomCacheFill.h"
#include "support/RoomOfWorlds.h"

namespace player_test {

using namespace platform;
using platform::net::NetworkClient;
using platform::net::NetworkView;
using test_support::RoomOfWorlds;

// The ground object, the layer name and the character's ground mask all use this number. If they
// differed, the character would never count as grounded.
constexpr int kGroundLayer = 8;
inline const char* kCharacter = "Player";
inline const char* kStarterGun = "StarterGun";

// Built once on the first call and then shared by the animators of all devices. It is const, so no
// copy can change it for another. The tests read these parameters by name, so a renamed one has to
// change there too.
inline std::shared_ptr<const AnimatorController> CharacterController() {
    static auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Character");
        c->AddInt("moveX").AddInt("moveY");
        c->AddBool("RiffleRun").AddBool("RiffleIdle").AddBool("hasGun").AddBool("Grounded").AddBool("Jump");
        c->AddFloat("Speed").AddFloat("MotionSpeed");
        c->AddState(ThirdPersonControllerV2::kIdleState, 1.0f, true);
        c->AddState("Falling", 1.0f, true);
        return c;
    }();
    return controller;
}

// Counts the muzzle-effect calls a copy receives (replays to later joiners included).
class MuzzleCallCounter : public Component {
public:
    int calls = 0;
    int gunCalls = 0;  // "SetGunHandle"
    // The names match those in CharacterRegistry. The argument is ignored because only the number
    // of calls matters, so a test can tell a call that arrived twice from one that arrived once.
    void Awake() override {
        RegisterMethod<int>("PlayGunVFX", std::function<void(int)>([this](int) { ++calls; }));
        RegisterMethod<int>("SetGunHandle", std::function<void(int)>([this](int) { ++gunCalls; }));
    }
};

// What one device holds for the character: its materials (shared by the profile and the template)
// and a hook that tunes each copy before its creation step.
struct Device {
    std::vector<std::shared_ptr<Material>> materials = {Material::Create("Red"), Material::Create("Blue")};
    // Empty by default. BuildCharacter calls it last, so its settings win over the template's, and
    // it runs for each character built on this device, those owned by others included.
    std::function<void(ThirdPersonControllerV2&)> tune;
};

// The character template: root (tag "Player") with view, body, capsule, animator, movement and
// animator feed; children for the feet, the camera, the equipment, two gun models with a muzzle
// effect each, three looks, the two power-up visuals and the screens.
inline void BuildCharacter(GameObject& root, Device& device) {
    World& w = root.world();
    root.SetTag("Player");
    root.AddComponent<NetworkView>();
    auto* body = root.AddComponent<Rigidbody>();
    // The capsule stands on a rounded end and would tip over if physics were free to rotate it.
    body->SetFreezeRotation(true);
    // Raising the centre by 1 puts the bottom of the 2 unit high capsule at the root's own
    // position. A character spawned at y = 0 thus stands exactly on the ground.
    root.AddComponent<CapsuleCollider>(0.5f, 2.0f, 1, glm::vec3(0, 1, 0));
    auto* animator = root.AddComponent<Animator>(CharacterController());
    auto* source = root.AddComponent<AudioSource>();
    source->playOnAwake = false;
    root.AddComponent<MuzzleCallCounter>();

    // Without a parent the new object hangs directly on the root, so it moves and is destroyed
    // together with the character.
    auto child = [&](const std::string& name, Transform* parent = nullptr) {
        return w.CreateGameObject(name, parent ? parent : &root.transform());
    };
    GameObject* feet = child("Feet");
    GameObject* cam = child("Camera");
    cam->transform().SetLocalPosition(glm::vec3(0, 2, -4));
    GameObject* steps = child("Steps");
    auto* stepSource = steps->AddComponent<AudioSource>();
    stepSource->playOnAwake = false;
    // 22050 samples at 44100 per second make a clip of half a second.
    stepSource->clip = AudioClip::Create("Step", 22050, 1, 44100);

    GameObject* equipmentObject = child("Equipment");
    auto* equipment = equipmentObject->AddComponent<TestCharacterController>();
    equipment->animator = animator;
    GameObject* hand = child("Hand");
    // The IDs deliberately differ from the positions in gunsInHandle: index 0 holds ID 3 and index
    // 1 holds ID 7. Code that mixes up the two picks a wrong gun or none.
    for (int id : {3, 7}) {
        GameObject* model = child("Gun" + std::to_string(id), &hand->transform());
        auto* gun = model->AddComponent<GunID>();
        gun->ID = id;
        // Each gun gets a range of its own, 23 and 27, so a test can tell from the range which gun
        // is in use.
        gun->attackRange = 20.0f + static_cast<float>(id);
        gun->shotSound = AudioClip::Create("Shot" + std::to_string(id), 4410, 1, 44100);
        auto* muzzle = child("Muzzle", &model->transform())->AddComponent<ParticleSystem>();
        muzzle->playOnAwake = false;
        muzzle->loop = false;
        muzzle->duration = muzzle->startLifetime = 0.05f;  // one flash, over before the next shot
        // Both models start hidden, so a visible gun means that something has equipped it.
        model->SetActive(false);
        equipment->gunsInHandle.push_back(gun);
    }
    equipment->useSwordButton = child("SwordButton");
    equipment->useShieldButton = child("ShieldButton");

    auto* tpc = root.AddComponent<ThirdPersonControllerV2>();
    // With a straight line from 0 to 1 the curve's value equals its time, so tests can work out
    // speeds by hand.
    tpc->AccelerationCurve = AnimationCurve::Linear(0, 0, 1, 1);
    tpc->DecelerationCurve = AnimationCurve::Linear(0, 0, 1, 1);
    tpc->groundCheckPosition = &feet->transform();
    // The field is a bit mask, not a layer number: layer 8 becomes 1 << 8 = 256.
    tpc->groundLayer = 1u << kGroundLayer;
    tpc->myCam = cam;
    tpc->testCharController = equipment;
    tpc->animator = animator;
    tpc->source = source;
    tpc->soundStep = stepSource;
    tpc->personalUI = child("PersonalUI");
    tpc->mobileUI = child("MobileUI");
    tpc->starterGun = kStarterGun;
    // The camera belongs to the world, not to the character. Prepare creates it before anything
    // can be spawned; in a world without one the field keeps its default.
    if (GameObject* mainCamera = w.Find("MainCamera")) tpc->mainCamera = mainCamera->GetComponent<Camera>();
    for (int i = 0; i < 3; ++i) {
        GameObject* look = child("Skin" + std::to_string(i));
        auto* renderer = look->AddComponent<SkinnedMeshRenderer>();
        // This material is not among the device's materials, so a look that was never given a skin
        // can be recognised.
        renderer->SetMaterial(Material::Create("Template"));
        tpc->skins.push_back(renderer);
    }
    tpc->skinsMaterials = device.materials;
    GameObject* sword = child("SwordPowerUp");
    GameObject* shield = child("ShieldPowerUp");
    sword->SetActive(false);
    shield->SetActive(false);
    tpc->powerUP = sword;
    tpc->powerUP2 = shield;
    // Equipment and controller point at each other. This half of the link has to wait until the
    // controller exists.
    equipment->mainController = tpc;

    auto* feed = root.AddComponent<TPCAnimator>();
    feed->CharacterAnimator = animator;
    // Has to stay at the end, because a hook may change any field set above.
    if (device.tune) device.tune(*tpc);
}

// Names the templates and remote methods for the room server. A new template or remote method used
// by these tests has to be added here as well as registered in the worlds.
inline net::ServerRegistry CharacterRegistry() {
    net::ServerRegistry registry;
    registry.templates = {kCharacter, kStarterGun};
    registry.methods = {"SetSkin", "SetGunHandle", "PlayGunVFX", "PlayShotSound", "ActivatePowerUp"};
    return registry;
}

// A room of devices, each with a ground, a main camera, a profile and the character template.
class PlayerRoom : public ::testing::Test {
protected:
    // Objects and buffered calls the room keeps for later joiners; 0: the server's default.
    size_t cacheBound = 0;

    // The room server's settings for `registry`, with the cache bound.
    net::ServerConfig RoomConfig(const net::ServerRegistry& registry) const {
        net::ServerConfig config = RoomOfWorlds::DefaultConfig(registry);
        // The bound is read when the room is built, so a test has to set cacheBound before it
        // calls Make.
        if (cacheBound > 0) config.limits.maxCachedEventsPerRoom = cacheBound;
        return config;
    }
    void Make(int devices) {
        devicesData.clear();
        profiles.clear();
        net::ServerRegistry registry = CharacterRegistry();
        // The counterpart of RegisterCacheFiller in Prepare: the server and the worlds both have
        // to know this template.
        registry.templates.insert(test_support::kCacheFiller);
        room = std::make_unique<RoomOfWorlds>(devices, RoomOfWorlds::Transport::InProcess, RoomConfig(registry));
        // Templates have to be registered before a device connects, since a joining device may at
        // once be told to build characters that already exist.
        for (int i = 0; i < devices; ++i) Prepare(i);
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(C(0).CreateRoom("room", net::RoomOptions{4, true, true}));
        // A successful CreateRoom only means that the request went out. The room has to be stepped
        // until the answer arrives, and only then can others join.
        ASSERT_TRUE(room->StepUntil([&] { return C(0).InRoom(); }));
        // An ASSERT inside Join leaves only Join. The wrapper ends Make too, so no further device
        // tries to join after a failure.
        for (int i = 1; i < devices; ++i) ASSERT_NO_FATAL_FAILURE(Join(i));
    }
    void Prepare(int i) {
        // In Make the first call already brings the list to its full size and later calls change
        // nothing. After AddDevice it grows by one at the end, which leaves the addresses of the
        // existing entries valid.
        devicesData.resize(static_cast<size_t>(room->Count()));
        World& w = W(i);
        World::Scope scope(w);
        w.GetLayers().SetName(kGroundLayer, "Ground");
        GameObject* ground = w.CreateGameObject("Ground");
        ground->SetLayer(kGroundLayer);
        // The box is 1 unit thick with its centre at -0.5, so its upper face lies at y = 0, the
        // default spawn height.
        ground->AddComponent<BoxCollider>(glm::vec3(100, 1, 100), glm::vec3(0, -0.5f, 0));
        GameObject* camera = w.CreateGameObject("MainCamera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        camera->transform().SetPosition(glm::vec3(0, 3, -6));
        profiles.resize(devicesData.size());
        profiles[static_cast<size_t>(i)] = w.CreateGameObject("Profile")->AddComponent<TheGameManager>();
        // The template callback keeps this pointer and reads the device anew for each character,
        // so a tune hook set after Make still affects later spawns.
        Device* device = &devicesData[static_cast<size_t>(i)];
        w.Templates().Register(kCharacter, [device](GameObject& root) { BuildCharacter(root, *device); });
        w.Templates().Register(kStarterGun, [](GameObject& root) {
            root.AddComponent<NetworkView>();
            // The same ID as the first gun model in BuildCharacter, so the starter gun has a
            // matching model in the hand.
            root.AddComponent<GunID>()->ID = 3;
        });
        test_support::RegisterCacheFiller(w);
    }
    void Join(int i) {
        ASSERT_TRUE(C(i).JoinRoom("room"));
        ASSERT_TRUE(room->StepUntil([&] { return C(i).InRoom(); }));
    }
    // The new device is connected but not yet in the room. A test calls Join itself, at the moment
    // when the late joiner should arrive.
    int AddDevice() {
        const int i = room->AddWorld();
        Prepare(i);
        // EXPECT is used because googletest's ASSERT macros need a function returning void, and
        // this one returns the index.
        EXPECT_TRUE(room->ConnectAll());
        return i;
    }

    // Device i's own character, spawned at the origin; the copies reach the others a frame later.
    ThirdPersonControllerV2* Spawn(int i, glm::vec3 at = glm::vec3(0.0f)) {
        // Makes device i's world the current one while its character is built. The result is null
        // if Instantiate fails, so tests check it before use.
        World::Scope scope(W(i));
        GameObject* go = C(i).Instantiate(kCharacter, at);
        return go ? go->GetComponent<ThirdPersonControllerV2>() : nullptr;
    }
    // The copy on device `on` of the character owned by actor `owner`.
    ThirdPersonControllerV2* CopyOf(int on, int owner) {
        // The argument true includes inactive objects, so a hidden copy is found too. The owner is
        // compared by actor number, which is not the device index.
        for (auto* c : W(on).FindObjectsOfType<ThirdPersonControllerV2>(true)) {
            if (c->view && c->view->OwnerActor() == owner) return c;
        }
        return nullptr;
    }
    // Returns whether the condition came true within the time limit, so callers should assert on
    // the result.
    bool Until(const std::function<bool()>& done, double seconds = 5.0) { return room->StepUntil(done, seconds); }
    void Step(int frames = 1) { room->Step(frames); }

    World& W(int i) { return room->World(i); }
    NetworkClient& C(int i) { return room->Client(i); }
    Input& In(int i) { return W(i).GetService<Input>(); }
    float dt() const { return room->dt; }

    std::unique_ptr<RoomOfWorlds> room;
    std::deque<Device> devicesData;  // stable addresses: templates hold them
    // Indexed by device. The worlds own these components, so the pointers are valid only as long
    // as the room is.
    std::vector<TheGameManager*> profiles;
};

}  // namespace player_test
