#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"
#include "platform/math/AnimationCurve.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Joystick.h"
#include "player/stats/Stat.h"

class WaveSpawner;

class GunID;
class IGunBoxInteraction;
class TestCharacterController;

// The networked player character's root component. The owner's copy reads the stick, turns, moves,
// jumps, checks the ground and puts a fallen body back; every copy receives the character's remote
// calls (skin, gun in hand, muzzle effect, shot sound, power-ups).
class ThirdPersonControllerV2 : public platform::net::NetworkedComponent {
public:
    // Raised on the pressing client with the character's network view id when the use button is
    // pressed (gun racks and the gun box listen).
    using InteractDungeonEvent = platform::StaticEvent<int>;
    static const InteractDungeonEvent OnInteractDungeon;

    static constexpr const char* kIdleState = "Idle Walk Run Blend";
    static constexpr int kNoGun = -1;  // "SetGunHandle" with it empties the hand

    // ---- movement tuning ----
    float MovementVelocity = 3.8f;  // top speed factor of the speed curves
    platform::AnimationCurve AccelerationCurve;
    platform::AnimationCurve DecelerationCurve;
    float curveT = 0.0f;                   // where the speed curves are read
    glm::vec3 lastInputDirection{0.0f};    // last non-zero input (x right, y forward), z always 0
    float moveSpeed = 5.0f;                // target of the speed smoothing; the Speed stat at start
    std::shared_ptr<Stat<float>> Speed;    // the device's Speed stat, kept for reference
    float speedVelocity = 0.0f;
    float smoothRotationTime = 0.25f;
    float currentVelocity = 0.0f;          // state of the turn smoothing
    float rotationSpeed = 35.0f;           // turn toward the camera's view while a gun is held
    bool global = false;                   // camera-relative steering
    bool enableMobileInputs = false;       // the on-screen joystick (true) or the named axes
    platform::Ref<platform::Joystick> joystick;
    platform::Ref<platform::Transform> cameraTransform;  // its yaw steers camera-relative movement
    platform::Ref<platform::Camera> mainCamera;          // the character turns away from it with a gun

    // ---- jumping and ground ----
    float jumpForce = 5.0f;
    float gravity = -9.81f;
    bool jumpClicked = false;
    platform::Ref<platform::Transform> groundCheckPosition;
    float groundDistance = 0.2f;
    uint32_t groundLayer = 0;

    // ---- network, screen and presentation ----
    platform::Ref<platform::net::NetworkView> view;
    bool canMove = true;
    platform::Ref<platform::GameObject> mobileUI;
    platform::Ref<platform::GameObject> personalUI;
    platform::Ref<WaveSpawner> waveSpawner;             // the wave director found at creation, or none
    platform::Ref<platform::GameObject> startGameWaveButton;  // the master client's start button
    platform::Ref<platform::GameObject> myCam;
    platform::Ref<TestCharacterController> testCharController;
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::AudioSource> source;     // plays shot sounds
    platform::Ref<platform::AudioSource> soundStep;  // plays the footstep clip
    platform::Ref<platform::GameObject> powerUP;     // sword visual
    platform::Ref<platform::GameObject> powerUP2;    // shield visual
    std::vector<platform::Ref<platform::SkinnedMeshRenderer>> skins;
    std::vector<std::shared_ptr<platform::Material>> skinsMaterials;
    std::string starterGun;  // network-registered template every player receives
    glm::vec3 defaultPos{0.0f};
    glm::vec2 currentInput{0.0f};  // the last "Move" value; (0, 0) while blocked

    float currentSpeed() const { return currentSpeed_; }
    bool jumped() const { return jumped_; }
    bool isGrounded() const { return isGrounded_; }

    // ---- operations for other parts of the game ----
    void BlockMovement();
    void UnblockMovement();
    void SetPowerUP(int type);   // 0 sword, 1 shield: on every copy, buffered
    void AttachGun(int gunID);   // shows that gun in the hand on every copy, buffered
    void DetachGun();            // an empty hand on every copy, buffered in place of the last gun
    void GunVFX(int index);      // muzzle effect of gunsInHandle[index] everywhere
    void PlayShot(int index);    // shot sound of gunsInHandle[index] everywhere
    // Raises OnInteractDungeon, then uses the aimed object.
    void Use();
    // Names this character to the gun box as the one interacting with it (key R at the box).
    void SetInteractingPlayer(IGunBoxInteraction& box);
    void JumpPayer();
    void StartGameWaves();
    void SetScore(int value);
    void AddScore(int delta);
    static int MapToSign(float v);
    void OnMove(float x, float y);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    // A starter gun the room refused (its cache of objects full) is asked for again, later each time.
    void OnInstantiationAccepted(int viewId) override;
    void OnInstantiationRefused(int viewId, platform::net::ErrorCode code, const std::string& message) override;

private:
    bool IsOwnersCopy() const;
    bool HasGun() const;
    void GiveStarterGun();
    void AnnounceSkin();
    void ApplyNickName();
    void UpdateMovement(float t);
    void UpdateSpeedCurves(float dx, float dy, float m, float t);
    float DecelerationEndTime() const;
    void Jump();
    bool InIdleState() const;
    void IsGrounded();

    // Remote-call receivers: every copy, only from the view's owner, indexes checked.
    bool FromOwner(const char* method) const;
    void SetSkin(int skin, int material);
    void SetGunHandle(int gunID);
    void PlayGunVFX(int index);
    void PlayShotSound(int index);
    void ActivatePowerUp(int type);
    GunID* GunAt(int index, const char* method) const;

    float currentSpeed_ = 0.0f;
    bool jumped_ = false;
    bool isGrounded_ = true;
    bool startRequested_ = false;  // the fight's start was asked for on this client
    int starterGunView_ = 0;       // the starter gun until the room has kept it
    float starterGunRetry_ = 1.0f;  // seconds before a refused starter gun is asked for again
    std::shared_ptr<Stat<float>> shieldStat_;  // the stat this component put shield modifiers on
};
