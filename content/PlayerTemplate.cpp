/*
 * Registers and assembles the networked player character: body, animator, camera, hand, gear, HUD
 * and vitals, wired to each other by pointers. RegisterPlayerTemplates stores BuildCharacter under
 * the template name, and the build runs when a character is made from it. The order inside follows
 * what each step needs: camera before power-ups, HUD before equipment, equipment before the
 * movement controller, and the screen wiring last. One parameter table feeds both the animator
 * controller and the network sync, so a parameter added there is declared and streamed together.
 */
#include "content/PlayerTemplate.h"

#include <string>
#include <vector>

#include "content/CharacterLinks.h"
#include "content/CharacterLooks.h"
#include "content/Effects.h"
#include "content/Guns.h"
#include "content/PlayerHud.h"
#include "content/PlayerLooks.h"
#include "content/Sounds.h"
#include "items/Inventory1.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/input/InputActions.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/sync/NetworkParameterSync.h"
#include "platform/net/sync/NetworkTransformSync.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "player/camera/MyCamera.h"
#include "player/camera/RotateFXWithCamera.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/TPCAnimator.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "player/vitals/HungerSystem.h"
#include "waves/shops/OnShootDown.h"
#include "waves/ui/WavesUI.h"

using namespace platform;

namespace content {

namespace {

constexpr float kBodyRadius = 0.4f;
constexpr float kBodyHeight = 1.8f;
// The camera starts behind and above the character's chest and orbits it at that distance.
constexpr glm::vec3 kCameraPivot{0.0f, 1.5f, 0.0f};
// Measured from the pivot this is (0, 1.7, -4.6), a distance of about 4.9.
constexpr glm::vec3 kCameraStart{0.0f, 3.2f, -4.6f};
constexpr glm::vec3 kHandPosition{0.45f, 1.1f, 0.4f};

enum class Param { Bool, Int, Float };
// The type chooses both how the parameter is declared in the controller and which getter and
// setter the sync uses.
struct AnimatorParameter {
    const char* name;
    Param type;
};
// Every parameter the owner's components set; the remote copies' animators are fed these.
constexpr AnimatorParameter kParameters[] = {
    {"moveX", Param::Int},       {"moveY", Param::Int},         {"RiffleRun", Param::Bool},
    {"RiffleIdle", Param::Bool}, {"hasGun", Param::Bool},       {"isMele", Param::Bool},
    {"isShooting", Param::Bool}, {"Grounded", Param::Bool},     {"Jump", Param::Bool},
    {"Speed", Param::Float},     {"MotionSpeed", Param::Float},
};

void TrackAnimator(net::NetworkParameterSync& sync, Animator& animator) {
    // The callbacks outlive this call, so they hold a Ref and their own copy of the name. If the
    // animator is gone, reading gives false, 0 or 0.0 and writing does nothing.
    Ref<Animator> a(&animator);
    for (const AnimatorParameter& p : kParameters) {
        const std::string name = p.name;
        switch (p.type) {
            case Param::Bool:
                sync.Track(
                    name, [a, name] { return Value(a ? a->GetBool(name) : false); },
                    [a, name](const Value& v) {
                        // A value of another type is dropped, because std::get would throw on it.
                        // The same holds in the two cases below.
                        if (a && std::holds_alternative<bool>(v)) a->SetBool(name, std::get<bool>(v));
                    });
                break;
            case Param::Int:
                sync.Track(
                    name, [a, name] { return Value(a ? a->GetInteger(name) : 0); },
                    [a, name](const Value& v) {
                        if (a && std::holds_alternative<int>(v)) a->SetInteger(name, std::get<int>(v));
                    });
                break;
            case Param::Float:
                sync.Track(
                    name, [a, name] { return Value(a ? a->GetFloat(name) : 0.0f); },
                    [a, name](const Value& v) {
                        if (a && std::holds_alternative<float>(v)) a->SetFloat(name, std::get<float>(v));
                    });
                break;
        }
    }
}

GameObject* Child(GameObject& parent, const std::string& name, const glm::vec3& at = glm::vec3(0.0f)) {
    GameObject* go = parent.world().CreateGameObject(name, &parent.transform());
    go->transform().SetLocalPosition(at);
    return go;
}

// Gets a mesh and a material but no collider, so it takes no part in the physics.
GameObject* BoxVisual(GameObject& parent, const std::string& name, const glm::vec3& at, const glm::vec3& size,
                      Color colour) {
    GameObject* go = Child(parent, name, at);
    go->transform().SetLocalScale(size);
    go->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Box);
    go->AddComponent<MeshRenderer>()->SetMaterial(Material::Create(name, colour));
    return go;
}

// A screen button that calls one operation of a component of the character.
template <class C, class F>
void Bind(Button* button, C* component, F call) {
    // Looked up again on each click, so a click after the component is destroyed does nothing.
    Ref<C> target(component);
    button->onClick.AddListener([target, call] {
        if (C* c = target.Get()) (c->*call)();
    });
}

// The three handles go to different users: the object's transform serves steering and the shield,
// the camera goes to the movement controller, and the orbit script gets the touch field once the
// HUD exists.
struct CameraRig {
    GameObject* object;
    Camera* camera;
    MyCamera* orbit;
};

// The owner's camera: the main camera, which the aim and the shots start from.
CameraRig BuildCamera(GameObject& root) {
    // Pivot and camera are siblings under the root, so the camera's start position is measured
    // from the feet and not from the pivot.
    GameObject* pivot = Child(root, "CameraPivot", kCameraPivot);
    GameObject* object = Child(root, "PlayerCamera", kCameraStart);
    object->SetTag("MainCamera");
    auto* camera = object->AddComponent<Camera>();
    object->AddComponent<AudioListener>();
    // LookAt takes a world position, so both objects must already be in place.
    object->transform().LookAt(pivot->transform().GetPosition());
    auto* orbit = object->AddComponent<MyCamera>();
    orbit->target = &pivot->transform();
    orbit->enableMobileInputs = true;
    // A mask with bit 8 alone, 256, so the character's own colliders on layer 9 are not in it.
    orbit->collisionMask = 1u << layers::kGround;
    root.AddComponent<CameraOfCharacter>()->cameraObject = object;
    return {object, camera, orbit};
}

struct PowerUpVisuals {
    GameObject* sword;
    GameObject* shield;
};

PowerUpVisuals BuildPowerUpVisuals(GameObject& root, Transform& camera) {
    GameObject* sword = BoxVisual(root, "SwordPowerUp", glm::vec3(-0.45f, 1.1f, 0.2f),
                                  glm::vec3(0.08f, 0.08f, 1.1f), Color(0.85f, 0.85f, 0.95f, 1.0f));
    GameObject* shield = BoxVisual(root, "ShieldPowerUp", glm::vec3(0.0f, 1.1f, -0.35f),
                                   glm::vec3(0.9f, 1.1f, 0.1f), Color(0.3f, 0.6f, 1.0f, 0.6f));
    effects::AddPowerUpGlow(*sword, effects::PowerUp::Sword);
    effects::AddPowerUpGlow(*shield, effects::PowerUp::Shield);
    // The shield is a plate that keeps facing the view.
    auto* facing = shield->AddComponent<RotateFXWithCamera>();
    facing->cameraTransform = &camera;
    facing->rotationSpeed = 8.0f;
    sword->SetActive(false);
    shield->SetActive(false);
    return {sword, shield};
}

// The interaction and equipment component. Its own kinematic body keeps its pick-up trigger apart from
// the character's capsule, which alone takes the enemies' hits.
TestCharacterController* BuildEquipment(GameObject& root, const PlayerHud& hud, Animator& animator,
                                        Transform& hand, std::vector<Ref<GunID>> gunsInHand,
                                        GameObject& sword) {
    GameObject* object = Child(root, "Equipment");
    object->SetLayer(layers::kPlayer);
    auto* body = object->AddComponent<Rigidbody>();
    // Kinematic and without gravity, it moves with its parent; a dynamic body here would fall away
    // from the character.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    // At its centre's height the trigger reaches 0.7 from the axis, 0.3 beyond the capsule's 0.4,
    // and it spans heights 0.3 to 1.7.
    object->AddComponent<SphereCollider>(0.7f, glm::vec3(0.0f, 1.0f, 0.0f))->SetIsTrigger(true);
    auto* equipment = object->AddComponent<TestCharacterController>();
    equipment->inventory = hud.hotbar;
    equipment->otherInventory = hud.handSlot;
    // Bits 9 and 2, so 512 + 4 = 516, the same two layers the building placer leaves out.
    equipment->IgnoreMe = (1u << layers::kPlayer) | (1u << layers::kIgnoreRaycast);
    equipment->animator = &animator;
    equipment->handle = &hand;
    equipment->gunsInHandle = std::move(gunsInHand);
    equipment->mobileUI = hud.controls;
    equipment->powerUP = &sword;
    equipment->personalCrafting = hud.menus.personalCrafting;
    equipment->buildingUI = hud.menus.buildingMenu;
    // The whole button objects are handed over, not the Button components, so they can be shown
    // and hidden.
    equipment->useSwordButton = &hud.sword->gameObject();
    equipment->useShieldButton = &hud.shield->gameObject();
    hud.hotbar->player = &root.transform();
    hud.handSlot->player = &root.transform();
    return equipment;
}

// The screen's controls and links, once the components they drive exist.
void WireScreen(const PlayerHud& hud, ThirdPersonControllerV2& tpc, TestCharacterController& equipment,
                MyCamera& orbit) {
    orbit.touchField = hud.touchField;
    hud.fire->fixedTouchField = hud.touchField;
    hud.fire->characterController = &equipment;
    Bind(hud.use, &tpc, &ThirdPersonControllerV2::Use);
    Bind(hud.jump, &tpc, &ThirdPersonControllerV2::JumpPayer);
    Bind(hud.startWave, &tpc, &ThirdPersonControllerV2::StartGameWaves);
    Bind(hud.sword, &equipment, &TestCharacterController::UseSword);
    Bind(hud.shield, &equipment, &TestCharacterController::UseShield);
    Bind(hud.menus.closeCrafting, &equipment, &TestCharacterController::CloseCraftingMenu);

    auto* links = hud.canvas->AddComponent<HudLinks>();
    links->character = &tpc;
    links->waveLabels = {hud.waveLabel, hud.enemiesLabel};
    links->shopPanel = hud.shopPanel;
    links->shopPrice = hud.shopPrice;
    links->shopHint = hud.shopHint;
    auto* experience = hud.canvas->AddComponent<ExperienceLink>();
    experience->bar = hud.experienceBar;
    experience->level = hud.levelText;
    auto* stickOrKeys = hud.canvas->AddComponent<StickOrKeys>();
    stickOrKeys->character = &tpc;
    stickOrKeys->joystick = hud.joystick;
}

// Runs for the owner and for the remote copies alike, so all of them begin with the full set of
// parts.
void BuildCharacter(GameObject& root) {
    root.SetTag("Player");
    root.SetLayer(layers::kPlayer);
    root.AddComponent<net::NetworkView>();
    // The owner streams its pose and its animator to the remote copies.
    root.AddComponent<net::NetworkTransformSync>();
    auto* animator = root.AddComponent<Animator>(CharacterAnimatorController());
    TrackAnimator(*root.AddComponent<net::NetworkParameterSync>(), *animator);

    auto* body = root.AddComponent<Rigidbody>();
    // Without this, collisions could tip the capsule over.
    body->SetFreezeRotation(true);
    // The centre is half the height up, 0.9, so the capsule spans 0 to 1.8 and the root's origin
    // is at the feet.
    root.AddComponent<CapsuleCollider>(kBodyRadius, kBodyHeight, 1,
                                       glm::vec3(0.0f, kBodyHeight * 0.5f, 0.0f));
    auto* shots = root.AddComponent<AudioSource>();
    shots->playOnAwake = false;
    root.AddComponent<InputActions>();

    // This is 0.05 above the capsule's lowest point, so the check starts just clear of the ground
    // the character stands on.
    GameObject* feet = Child(root, "GroundCheck", glm::vec3(0.0f, 0.05f, 0.0f));
    auto* steps = Child(root, "Footsteps")->AddComponent<AudioSource>();
    // Left on, this would sound a step at spawn.
    steps->playOnAwake = false;
    steps->clip = GameSound("Footstep");

    CameraRig rig = BuildCamera(root);
    // The hand and its gun models sit outside the equipment object, which remote copies switch off:
    // every copy must still show the gun in hand.
    GameObject* hand = Child(root, "Hand", kHandPosition);
    std::vector<Ref<GunID>> gunsInHand;
    // Follows the order of Guns(), so an index into one fits the other.
    for (const GunKind& gun : Guns()) gunsInHand.emplace_back(BuildGunInHand(hand->transform(), gun));
    std::vector<SkinnedMeshRenderer*> looks = BuildCharacterLooks(root.transform());
    PowerUpVisuals powerUps = BuildPowerUpVisuals(root, rig.object->transform());

    PlayerHud hud = BuildPlayerHud(root.transform());
    TestCharacterController* equipment =
        BuildEquipment(root, hud, *animator, hand->transform(), std::move(gunsInHand), *powerUps.sword);

    // Added after the equipment because it points at it; the equipment's link back is set further
    // down, so until then it has no controller.
    auto* tpc = root.AddComponent<ThirdPersonControllerV2>();
    tpc->AccelerationCurve = AnimationCurve::EaseInOut(0.0f, 0.3f, 0.5f, 1.0f);
    tpc->DecelerationCurve = AnimationCurve::EaseInOut(0.0f, 0.0f, 0.3f, 1.0f);
    tpc->global = true;  // steering relative to the camera, as the on-screen stick needs
    tpc->enableMobileInputs = true;
    tpc->joystick = hud.joystick;
    tpc->cameraTransform = &rig.object->transform();
    tpc->mainCamera = rig.camera;
    tpc->groundCheckPosition = &feet->transform();
    // Only this layer is in the ground mask, so walkable things must be on it.
    tpc->groundLayer = 1u << layers::kGround;
    tpc->mobileUI = hud.controls;
    tpc->personalUI = hud.canvas;
    tpc->myCam = rig.object;
    tpc->testCharController = equipment;
    tpc->animator = animator;
    tpc->source = shots;
    tpc->soundStep = steps;
    tpc->powerUP = powerUps.sword;
    tpc->powerUP2 = powerUps.shield;
    for (SkinnedMeshRenderer* look : looks) tpc->skins.emplace_back(look);
    tpc->skinsMaterials = looks::SkinMaterials();
    tpc->starterGun = StarterGun().templateName;
    tpc->startGameWaveButton = &hud.startWave->gameObject();
    // Closes the circle: each of the two components now points at the other.
    equipment->mainController = tpc;
    root.AddComponent<TPCAnimator>()->CharacterAnimator = animator;

    auto* vitals = root.AddComponent<HungerSystem>();
    vitals->healthBar = hud.healthBar;
    vitals->healthText = hud.healthText;
    vitals->hungerBar = hud.hungerBar;
    vitals->thristBar = hud.thristBar;
    vitals->gameOverScreen = hud.gameOver.screen;

    WireScreen(hud, *tpc, *equipment, *rig.orbit);
}

}  // namespace

std::shared_ptr<const AnimatorController> CharacterAnimatorController() {
    // Built on the first call and shared, as const, by every later caller; the static's
    // initialisation runs once even with several threads.
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Character");
        for (const AnimatorParameter& p : kParameters) {
            // A new copy stands on the ground until its first ground check says otherwise.
            if (p.type == Param::Bool) c->AddBool(p.name, std::string(p.name) == "Grounded");
            if (p.type == Param::Int) c->AddInt(p.name);
            if (p.type == Param::Float) c->AddFloat(p.name);
        }
        // The name comes from the movement controller's constant, so its own uses of that state
        // match the graph.
        const char* locomotion = ThirdPersonControllerV2::kIdleState;
        AnimatorState& move = c->AddState(locomotion, 1.0f, true);
        AnimatorState& jump = c->AddState("JumpStart", 0.3f, false);
        AnimatorState& air = c->AddState("InAir", 1.0f, true);
        AnimatorState& rifleIdle = c->AddState("RifleIdle", 1.0f, true);
        AnimatorState& rifleRun = c->AddState("RifleRun", 0.8f, true);
        AnimatorState& rifleShoot = c->AddState("RifleShoot", 0.3f, true);
        // No transition leads into this state, so it has to be started directly from code; it
        // returns to locomotion when the clip ends.
        AnimatorState& mine = c->AddState("RobotMine", 0.8f, false);

        // A jump goes from locomotion to JumpStart, then to InAir when that clip has run out;
        // walking off an edge skips JumpStart.
        move.AddTransition("JumpStart").When("Jump");
        move.AddTransition("InAir").When("Grounded", ConditionMode::IfNot);
        move.AddTransition("RifleIdle").When("hasGun");
        jump.AddTransition("InAir").AtExitTime(1.0f);
        // Landing needs Jump cleared as well as Grounded set; with Jump still on, locomotion could
        // go straight back to JumpStart.
        air.AddTransition(locomotion).When("Grounded").When("Jump", ConditionMode::IfNot);

        rifleIdle.AddTransition(locomotion).When("hasGun", ConditionMode::IfNot);
        rifleIdle.AddTransition("RifleShoot").When("isShooting");
        rifleIdle.AddTransition("RifleRun").When("RiffleRun");
        rifleRun.AddTransition(locomotion).When("hasGun", ConditionMode::IfNot);
        rifleRun.AddTransition("RifleShoot").When("isShooting");
        rifleRun.AddTransition("RifleIdle").When("RiffleRun", ConditionMode::IfNot);
        // Shooting falls back to RifleIdle even after a run; if RiffleRun is still set, the next
        // transition leads on to RifleRun. Losing the gun while shooting also goes through
        // RifleIdle, since RifleShoot has no hasGun exit and waits for isShooting to clear.
        rifleShoot.AddTransition("RifleIdle").When("isShooting", ConditionMode::IfNot);
        mine.AddTransition(locomotion).AtExitTime(1.0f);
        return c;
    }();
    return controller;
}

void RegisterPlayerTemplates(World& world) {
    Layers& names = world.GetLayers();
    names.SetName(layers::kGround, "Ground");
    names.SetName(layers::kPlayer, "Player");
    RegisterGunTemplates(world);
    RegisterHudTemplates(world);
    // Stores the function; it runs later, when a character is created, and by then the gun and HUD
    // registrations above are done.
    world.Templates().Register(kCharacterTemplate, BuildCharacter);
}

}  // namespace content
