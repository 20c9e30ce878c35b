/*
 * Moves the legacy character and decides which behaviour is in charge of it. Update turns the
 * input axes into a velocity, animator values and the sprint view. The fixed and late updates go
 * through RunBehaviours, which picks either subscribed behaviours with the current code or the
 * override list. Registering, overriding and locking work by changing what that choice reads.
 * Awake empties both lists, so behaviours have to subscribe after it.
 */
#include "player/legacy/BasicBehaviourMobile.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/input/VirtualInput.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "player/legacy/LegacyOrbitCamera.h"
#include "player/legacy/LocomotionBehaviour.h"

using namespace platform;

namespace {
constexpr float kMoveSpeed = 9.0f;
constexpr float kAnimatorDamping = 0.1f;
}  // namespace

void BasicBehaviourMobile::Awake() {
    behaviours.clear();
    overridingBehaviours.clear();
    anim = GetComponent<Animator>();
    rBody = GetComponent<Rigidbody>();
    if (GameObject* cameraObject = playerCamera.Get()) camScript = cameraObject->GetComponent<LegacyOrbitCamera>();
    hFloat = Animator::StringToHash("H");
    vFloat = Animator::StringToHash("V");
    groundedBool = Animator::StringToHash("Grounded");
    if (const Collider* collider = GetComponent<Collider>()) colExtents = collider->GetBounds().extents;
}

void BasicBehaviourMobile::Update() {
    const auto& input = world().GetService<VirtualInput>();
    h = input.GetAxis("Horizontal");
    v = input.GetAxis("Vertical");

    glm::vec3 forward(0.0f), right(0.0f);
    if (const Camera* camera = Camera::Main(world())) {
        forward = camera->transform().Forward();
        forward.y = 0.0f;
        // Brought back to length 1 before it is mixed with `right`; a steeply tilted camera would
        // otherwise shorten it and bend a diagonal walk sideways.
        forward = Normalized(forward);
        right = camera->transform().Right();
    } else if (!reportedNoCamera) {
        reportedNoCamera = true;
        world().GetLog().Error("BasicBehaviourMobile on \"" + name() + "\" finds no main camera to move by.");
    }
    // With h and v both 1 the speed stays 9 instead of about 12.7. It also means that a
    // half-pushed stick moves at full speed.
    const glm::vec3 direction = Normalized(forward * v + right * h);
    if (Rigidbody* body = rBody.Get()) body->SetVelocity(direction * kMoveSpeed);

    const float dt = world().DeltaTime();
    if (Animator* animator = anim.Get()) {
        animator->SetFloat(hFloat, h, kAnimatorDamping, dt);
        animator->SetFloat(vFloat, v, kAnimatorDamping, dt);
    }

    sprint = input.GetButton(sprintButton);
    LegacyOrbitCamera* cam = camScript.Get();
    if (IsSprinting()) {
        // Remembers that the sprint view was set, so ResetFOV runs once when sprinting ends and
        // not on every other frame.
        changedFOV = true;
        if (cam) cam->SetFOV(sprintFOV);
    } else if (changedFOV) {
        if (cam) cam->ResetFOV();
        changedFOV = false;
    }
}

// Tells whether a subscribed behaviour ran. Overrides are called without being counted, so false
// alone does not mean that nobody is in charge, and FixedUpdate looks at the override list as
// well.
template <class Hook>
bool BasicBehaviourMobile::RunBehaviours(Hook hook) {
    bool anyActive = false;
    // A lock by a positive code keeps the subscribed behaviours in charge even over an override.
    if (behaviourLocked > 0 || overridingBehaviours.empty()) {
        const auto subscribed = behaviours;  // a hook may subscribe more
        for (const auto& ref : subscribed) {
            LocomotionBehaviour* behaviour = ref.Get();
            if (behaviour && behaviour->isActiveAndEnabled() && behaviour->GetBehaviourCode() == currentBehaviour) {
                anyActive = true;
                hook(*behaviour);
            }
        }
    } else {
        // Copied so that a hook may revoke an override without spoiling the loop.
        const auto overriding = overridingBehaviours;
        for (const auto& ref : overriding) {
            if (LocomotionBehaviour* behaviour = ref.Get()) hook(*behaviour);
        }
    }
    return anyActive;
}

void BasicBehaviourMobile::FixedUpdate() {
    const bool anyActive = RunBehaviours([](LocomotionBehaviour& b) { b.LocalFixedUpdate(); });
    if (!anyActive && overridingBehaviours.empty()) {
        if (Rigidbody* body = rBody.Get()) body->SetUseGravity(true);
        Repositioning();
    }
    if (Animator* animator = anim.Get()) animator->SetBool(groundedBool, IsGrounded());
}

void BasicBehaviourMobile::LateUpdate() {
    RunBehaviours([](LocomotionBehaviour& b) { b.LocalLateUpdate(); });
}

// Duplicates are not filtered: a behaviour subscribed twice has its hooks called twice.
void BasicBehaviourMobile::SubscribeBehaviour(LocomotionBehaviour* behaviour) { behaviours.emplace_back(behaviour); }

void BasicBehaviourMobile::RegisterDefaultBehaviour(int behaviourCode) {
    defaultBehaviour = behaviourCode;
    currentBehaviour = behaviourCode;
}

void BasicBehaviourMobile::RegisterBehaviour(int behaviourCode) {
    // The first to register over the default keeps the place. With default 10, code 20 becomes
    // current and 30 is then ignored; once 20 unregisters, 10 is current again and 30 could
    // register.
    if (currentBehaviour == defaultBehaviour) currentBehaviour = behaviourCode;
}

void BasicBehaviourMobile::UnregisterBehaviour(int behaviourCode) {
    if (behaviourCode == currentBehaviour) currentBehaviour = defaultBehaviour;
}

bool BasicBehaviourMobile::OverrideWithBehaviour(LocomotionBehaviour* behaviour) {
    // False means that nothing changed: the behaviour was null or already listed.
    if (!behaviour || IsOverriding(behaviour)) return false;
    if (overridingBehaviours.empty()) {
        // Only the first override tells the behaviour it takes over from.
        for (const auto& ref : behaviours) {
            LocomotionBehaviour* current = ref.Get();
            if (current && current->isActiveAndEnabled() && current->GetBehaviourCode() == currentBehaviour) {
                current->OnOverride();
                break;
            }
        }
    }
    // Added after the emptiness test, which has to see the list as it was. Entries stay in order
    // of arrival, and RunBehaviours calls them in that order.
    overridingBehaviours.emplace_back(behaviour);
    return true;
}

bool BasicBehaviourMobile::RevokeOverridingBehaviour(LocomotionBehaviour* behaviour) {
    // The null test keeps a null argument from matching an entry whose reference yields nothing.
    auto it = std::find_if(overridingBehaviours.begin(), overridingBehaviours.end(),
                           [behaviour](const auto& ref) { return behaviour && ref.Get() == behaviour; });
    if (it == overridingBehaviours.end()) return false;
    overridingBehaviours.erase(it);
    return true;
}

bool BasicBehaviourMobile::IsOverriding(const LocomotionBehaviour* behaviour) const {
    // A null argument asks whether anything overrides at all.
    if (!behaviour) return !overridingBehaviours.empty();
    return std::any_of(overridingBehaviours.begin(), overridingBehaviours.end(),
                       [behaviour](const auto& ref) { return ref.Get() == behaviour; });
}

// Zero stands for unlocked. Under a lock by 20, code 20 gets false and may go on, while 30 gets
// true.
bool BasicBehaviourMobile::GetTempLockStatus(int behaviourCodeIgnoreSelf) const {
    return behaviourLocked != 0 && behaviourLocked != behaviourCodeIgnoreSelf;
}

void BasicBehaviourMobile::LockTempBehaviour(int behaviourCode) {
    // The first lock holds; another code can neither replace it nor, in UnlockTempBehaviour,
    // release it.
    if (behaviourLocked == 0) behaviourLocked = behaviourCode;
}

void BasicBehaviourMobile::UnlockTempBehaviour(int behaviourCode) {
    if (behaviourLocked == behaviourCode) behaviourLocked = 0;
}

bool BasicBehaviourMobile::IsSprinting() const { return sprint && (h != 0.0f || v != 0.0f) && CanSprint(); }

// One refusal in either list is enough, and a subscribed behaviour is asked even when it is not
// the current one. References that yield nothing do not refuse.
bool BasicBehaviourMobile::CanSprint() const {
    auto denies = [](const Ref<LocomotionBehaviour>& ref) {
        const LocomotionBehaviour* b = ref.Get();
        return b && !b->AllowSprint();
    };
    return std::none_of(behaviours.begin(), behaviours.end(), denies) &&
           std::none_of(overridingBehaviours.begin(), overridingBehaviours.end(), denies);
}

void BasicBehaviourMobile::Repositioning() {
    // The limit is on the squared length, so it means a length of 0.00001. Below it there is no
    // direction to face, and the rotation is left alone.
    if (SqrMagnitude(lastDirection) < 1e-10f) return;
    lastDirection.y = 0.0f;
    Rigidbody* body = rBody.Get();
    if (!body) return;
    const glm::quat target = LookRotation(lastDirection);
    // Each physics step covers the share `turnSmoothing` of what is left: at 0.1, a 90 degree turn
    // has 81 left after one step and 72.9 after two.
    body->MoveRotation(Slerp(body->GetRotation(), target, turnSmoothing));
}

bool BasicBehaviourMobile::IsGrounded() const {
    const float e = colExtents.x;
    // The sphere starts above the character's position so that it does not begin in the ground.
    // With e = 0.3 its centre is 0.6 up and its lowest point 0.3 up; the cast of 0.8 takes that
    // point to 0.5 below the position, so ground within that distance counts.
    const glm::vec3 origin = transform().GetPosition() + glm::vec3(0.0f, 2.0f * e, 0.0f);
    return world().GetService<PhysicsWorld>().SphereCast(origin, e, glm::vec3(0, -1, 0), nullptr, e + 0.5f,
                                                          kDefaultRaycastLayers);
}
