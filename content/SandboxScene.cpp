/*
 * Builds a test scene that puts the legacy character kit and the prototype scripts on one floor,
 * with on-screen sticks and buttons to drive them. RegisterSandboxScene stores the bullet template
 * and the scene's build function, which run later, when a bullet or the scene is created.
 * BuildSandbox makes the floor, the kit, the prototypes and the controls, and passes nothing but
 * the world to these steps. The controls reach the kit through the names of input axes and
 * buttons, and the launcher reaches its bullet by template name, so those strings must match.
 */
#include "content/SandboxScene.h"

#include "content/HudWidgets.h"
#include "content/PlayerTemplate.h"
#include "content/WorldTemplates.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/math/Quaternion.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/VirtualControls.h"
#include "player/legacy/AimBehaviourBasicMobile.h"
#include "player/legacy/BasicBehaviourMobile.h"
#include "player/legacy/LegacyOrbitCamera.h"
#include "player/prototypes/AnimationFinished.h"
#include "player/prototypes/AvatarController.h"
#include "player/prototypes/CheckObjID.h"
#include "player/prototypes/CollisionChecker.h"
#include "player/prototypes/CubeMovement.h"
#include "player/prototypes/FollowPlayerCamera.h"
#include "player/prototypes/ManageJoystick.h"
#include "player/prototypes/MouseLookCamera.h"
#include "player/prototypes/MoveCamera3rdPerson.h"
#include "player/prototypes/PlayerHealth.h"
#include "player/prototypes/PlayerMovement.h"
#include "player/prototypes/SphereGenerator.h"
#include "waves/prototype/PlayerShoot.h"
#include "waves/prototype/ZombieAI.h"

using namespace platform;
using namespace content::hud;

namespace content {

namespace {

// Used both to register the bullet and to fill the launcher's bulletPrefab, so the two cannot
// drift apart.
constexpr const char* kBulletTemplate = "PrototypeBullet";
// Half the side, so the floor is 60 by 60.
constexpr float kFloorHalf = 30.0f;

std::shared_ptr<const AnimatorController> KitAnimator() {
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("LegacyKit");
        // With one state and no transitions, no value of these parameters changes the pose.
        c->AddFloat("H").AddFloat("V").AddFloat("Speed").AddBool("Grounded").AddBool("Aim");
        c->AddState("Idle", 1.0f, true);
        return c;
    }();
    return controller;
}

// A looping clip whose end calls the prototype that forwards it.
std::shared_ptr<const AnimatorController> SpinAnimator() {
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Spin");
        // The event fires at 0.99 of the 2 second clip, about 1.98 seconds in, and again on each
        // loop. It calls by name, so the string must match the method on AnimationFinished.
        c->AddState("Spin", 2.0f, true).AddEvent(0.99f, "OnAnimationFinished");
        return c;
    }();
    return controller;
}

void BuildFloor(World& w) {
    GameObject* floor = w.CreateGameObject("Ground");
    floor->SetLayer(layers::kGround);
    // The box is 1 thick and centred at -0.5, so its top face lies at y = 0, level with the
    // visible plane.
    floor->AddComponent<BoxCollider>(glm::vec3(2 * kFloorHalf, 1, 2 * kFloorHalf), glm::vec3(0, -0.5f, 0));
    // The plane mesh is 10 units wide at scale 1, so 60 / 10 gives a scale of 6.
    AddShape(w, "Floor", PrimitiveType::Plane, &floor->transform(), glm::vec3(0),
             glm::vec3(2 * kFloorHalf / 10.0f, 1, 2 * kFloorHalf / 10.0f), Color(0.4f, 0.45f, 0.5f, 1));
    GameObject* sun = w.CreateGameObject("Directional Light");
    sun->transform().SetForward(glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f)));
}

// The legacy kit: a character moved by the on-screen stick relative to the orbit camera, which the
// look stick turns; holding AIM brings the camera over the shoulder and draws the crosshair.
GameObject* BuildLegacyKit(World& w) {
    GameObject* character = w.CreateGameObject("LegacyCharacter");
    character->SetActive(false);  // its fields first, then its creation steps
    character->transform().SetPosition(glm::vec3(0, 0, 0));
    character->AddComponent<Rigidbody>()->SetFreezeRotation(true);
    character->AddComponent<CapsuleCollider>(0.4f, 1.8f, 1, glm::vec3(0, 0.9f, 0));
    character->AddComponent<Animator>(KitAnimator());
    AddShape(w, "Body", PrimitiveType::Capsule, &character->transform(), glm::vec3(0, 0.9f, 0),
             glm::vec3(0.8f, 0.9f, 0.8f), Color(0.25f, 0.55f, 0.85f, 1));
    // Added while the character is inactive, so playerCamera is set before its creation steps run.
    auto* manager = character->AddComponent<BasicBehaviourMobile>();

    GameObject* eye = w.CreateGameObject("KitCamera");
    // Also off while it is set up, so the orbit script has its player before it starts.
    eye->SetActive(false);
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>()->fieldOfView = 60.0f;
    eye->AddComponent<LegacyOrbitCamera>()->player = &character->transform();
    manager->playerCamera = eye;
    // The camera is switched on first, so it is ready when the character's creation steps run.
    eye->SetActive(true);
    character->SetActive(true);
    // Added once the character is active, so its creation steps run after those of the manager on
    // the same object.
    auto* aim = character->AddComponent<AimBehaviourBasicMobile>();
    aim->crosshair = Texture2D::Create("crosshair", 32, 32);
    return character;
}

// The prototypes: a cube on the keys with its health, a drone that follows it, a stone that turns
// with the mouse, an avatar with a jump, an orbiting marker, a generated sphere, a spinning cube whose
// clip end is forwarded, a networked test cube, and the prototype shooter with its chasing zombies.
void BuildPrototypes(World& w) {
    GameObject* cube = AddShape(w, "PrototypePlayer", PrimitiveType::Box, nullptr, glm::vec3(8, 0.5f, 0),
                                glm::vec3(1.0f), Color(0.9f, 0.8f, 0.2f, 1));
    cube->SetTag("Player");
    cube->AddComponent<BoxCollider>();
    cube->AddComponent<Rigidbody>()->SetFreezeRotation(true);
    cube->AddComponent<PlayerMovement>();
    cube->AddComponent<PlayerHealth>();
    cube->AddComponent<CollisionChecker>();
    cube->AddComponent<CheckObjID>();

    GameObject* drone = AddShape(w, "FollowDrone", PrimitiveType::Sphere, nullptr, glm::vec3(8, 1.5f, -3),
                                 glm::vec3(0.4f), Color(0.9f, 0.4f, 0.9f, 1));
    drone->AddComponent<FollowPlayerCamera>()->player = &cube->transform();

    GameObject* stone = AddShape(w, "MouseLookStone", PrimitiveType::Box, nullptr, glm::vec3(-6, 1, 6),
                                 glm::vec3(1.5f, 0.6f, 0.6f), Color(0.6f, 0.6f, 0.65f, 1));
    stone->AddComponent<MouseLookCamera>()->player = &stone->transform();

    GameObject* avatar = AddShape(w, "Avatar", PrimitiveType::Capsule, nullptr, glm::vec3(-8, 1, 0),
                                  glm::vec3(0.8f), Color(0.3f, 0.8f, 0.4f, 1));
    avatar->AddComponent<CapsuleCollider>(0.4f, 1.6f, 1);
    avatar->AddComponent<Rigidbody>()->SetFreezeRotation(true);
    avatar->AddComponent<AvatarController>();

    GameObject* orbiter = AddShape(w, "OrbitMarker", PrimitiveType::Sphere, nullptr, glm::vec3(-8, 3, -4),
                                   glm::vec3(0.3f), Color(1.0f, 0.5f, 0.1f, 1));
    // The offset is the gap the two already have: (-8, 3, -4) minus (-8, 1, 0) is (0, 2, -4), so
    // the marker starts where the offset puts it.
    auto* orbit = orbiter->AddComponent<MoveCamera3rdPerson>();
    orbit->player = &avatar->transform();
    orbit->offset = glm::vec3(0, 2, -4);

    GameObject* ball = w.CreateGameObject("GeneratedSphere");
    ball->transform().SetPosition(glm::vec3(0, 1.5f, 8));
    // The filter starts without a mesh. OnValidate is called by hand below, once the filter and
    // the renderer are there for it to work on.
    ball->AddComponent<MeshFilter>();
    ball->AddComponent<MeshRenderer>()->SetMaterial(
        Material::Create("GeneratedSphere", Color(0.8f, 0.3f, 0.3f, 1)));
    ball->AddComponent<SphereGenerator>()->OnValidate();

    GameObject* spinner = AddShape(w, "Spinner", PrimitiveType::Box, nullptr, glm::vec3(4, 0.5f, 8),
                                   glm::vec3(0.8f), Color(0.2f, 0.7f, 0.7f, 1));
    spinner->AddComponent<Animator>(SpinAnimator());
    spinner->AddComponent<AnimationFinished>();

    GameObject* netCube = AddShape(w, "NetworkCube", PrimitiveType::Box, nullptr, glm::vec3(-4, 0.5f, 8),
                                   glm::vec3(0.8f), Color(0.5f, 0.5f, 0.9f, 1));
    netCube->AddComponent<net::NetworkView>();
    netCube->AddComponent<CubeMovement>();

    GameObject* launcher = AddShape(w, "Launcher", PrimitiveType::Box, nullptr, glm::vec3(12, 0.75f, 6),
                                    glm::vec3(1, 1.5f, 1), Color(0.3f, 0.3f, 0.35f, 1));
    launcher->AddComponent<BoxCollider>();
    // A child, so it follows the launcher. Its z of -0.8 puts it 0.3 in front of the box face at
    // -0.5, so a bullet of radius 0.125 starts outside the launcher's collider.
    GameObject* muzzle = w.CreateGameObject("FirePoint", &launcher->transform());
    muzzle->transform().SetLocalPosition(glm::vec3(0, 0.3f, -0.8f));
    // Half a turn about y points its forward along -z, towards the zombies: the launcher is at z =
    // 6 and they stand at z = -12.
    muzzle->transform().SetLocalRotation(Euler(0, 180, 0));
    auto* shooter = launcher->AddComponent<PlayerShoot>();
    shooter->bulletPrefab = kBulletTemplate;
    shooter->firePoint = &muzzle->transform();
    // Three zombies, 4 apart in x, all 18 units from the launcher along z.
    for (float x : {14.0f, 18.0f, 22.0f}) {
        GameObject* zombie = AddShape(w, "Zombie", PrimitiveType::Capsule, nullptr, glm::vec3(x, 1, -12),
                                      glm::vec3(0.8f), Color(0.4f, 0.6f, 0.3f, 1));
        zombie->SetTag("Zombie");
        zombie->AddComponent<CapsuleCollider>(0.4f, 1.6f, 1);
        zombie->AddComponent<Rigidbody>()->SetFreezeRotation(true);
        zombie->AddComponent<ZombieAI>();
    }
}

// The sticks and buttons: the kit's move and look sticks, its aim and sprint buttons, and the
// prototype joystick made of two images; a note on what drives what.
void BuildControls(World& w) {
    GameObject* canvas = w.CreateGameObject("SandboxControls");
    canvas->AddComponent<UiRect>();
    canvas->AddComponent<Canvas>();
    // Builds one stick: a 200 square base with an 80 square knob in its centre. VirtualStick feeds
    // the given axis names, so code that reads those axes does not need to know about the stick.
    auto stick = [&](const char* name, glm::vec2 anchor, glm::vec2 offset, const char* horizontal,
                     const char* vertical) {
        GameObject* base = Widget(canvas->transform(), name, {anchor, anchor, offset, glm::vec2(200.0f)});
        AddImage(*base, Color(1, 1, 1, 0.18f), true);
        auto* joystick = base->AddComponent<Joystick>();
        GameObject* knob =
            Widget(base->transform(), "Knob", {kCentre, kCentre, glm::vec2(0.0f), glm::vec2(80.0f)});
        AddImage(*knob, Color(1, 1, 1, 0.55f), false);
        joystick->handle = knob->GetComponent<UiRect>();
        auto* feed = base->AddComponent<VirtualStick>();
        feed->horizontalAxis = horizontal;
        feed->verticalAxis = vertical;
    };
    stick("MoveStick", kBottomLeft, glm::vec2(40.0f), "Horizontal", "Vertical");
    // Anchored at the right edge, so a negative x moves it inwards.
    stick("LookStick", kBottomRight, glm::vec2(-40.0f, 40.0f), "Mouse X", "Mouse Y");
    // The button is known to the input by virtualName; the caption is only what is shown, so it
    // can change without touching the kit.
    auto button = [&](const char* name, const char* caption, glm::vec2 offset, const char* virtualName) {
        Button* b = AddButton(canvas->transform(), name, caption,
                              {kBottomRight, kBottomRight, offset, glm::vec2(120.0f, 60.0f)},
                              Color(0.2f, 0.3f, 0.45f, 0.9f), 22.0f);
        b->gameObject().AddComponent<VirtualButton>()->buttonName = virtualName;
    };
    // The look stick covers 40 to 240 from the right edge, so -260 leaves a gap of 20. The upper
    // button starts at 110, 10 above the top of the lower one at 40 + 60.
    button("AimButton", "AIM", glm::vec2(-260.0f, 40.0f), "Aim");
    button("SprintButton", "SPRINT", glm::vec2(-260.0f, 110.0f), "Sprint");

    GameObject* proto = Widget(canvas->transform(), "PrototypeJoystick",
                               {kTopLeft, kTopLeft, glm::vec2(20.0f, -150.0f), glm::vec2(140.0f)});
    AddImage(*proto, Color(0.9f, 0.8f, 0.2f, 0.3f), true);
    GameObject* protoKnob =
        Widget(proto->transform(), "Stick", {kCentre, kCentre, glm::vec2(0.0f), glm::vec2(56.0f)});
    AddImage(*protoKnob, Color(0.9f, 0.8f, 0.2f, 0.8f), false);
    // Added after the base image and its knob, so both exist when the script starts.
    proto->AddComponent<ManageJoystick>();

    Label(canvas->transform(), "Note",
          "Sandbox. Left stick: the kit's character (AIM over the shoulder). Right stick: its camera. "
          "W A S D: the yellow cube, the green avatar (Space jumps) and the blue network cube. "
          "The mouse turns the grey stone; a click fires the launcher at the zombies.",
          18.0f, {kTop, kTop, glm::vec2(0.0f, -12.0f), glm::vec2(1200.0f, 60.0f)});
}

void BuildSandbox(World& w) {
    BuildFloor(w);
    BuildLegacyKit(w);
    BuildPrototypes(w);
    BuildControls(w);
}

}  // namespace

void RegisterSandboxScene(World& world) {
    world.Templates().Register(kBulletTemplate, [](GameObject& root) {
        AddShape(root.world(), "Ball", PrimitiveType::Sphere, &root.transform(), glm::vec3(0),
                 glm::vec3(0.25f), Color(1.0f, 0.9f, 0.3f, 1));
        // Half of the ball's 0.25 scale, so the collider matches the visible sphere.
        root.AddComponent<SphereCollider>(0.125f);
        root.AddComponent<Rigidbody>();
    });
    world.Scenes().Register(kSandboxScene, BuildSandbox);
}

}  // namespace content
