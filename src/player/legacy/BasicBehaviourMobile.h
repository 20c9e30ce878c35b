#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace platform {
class Animator;
class Rigidbody;
}
class LegacyOrbitCamera;
class LocomotionBehaviour;

// The legacy touch locomotion kit's manager: moves the body relative to the camera from the virtual
// axes, keeps the subscribed and the overriding behaviours and decides which of them runs.
class BasicBehaviourMobile : public platform::Component {
public:
    platform::Ref<platform::GameObject> playerCamera;
    float turnSmoothing = 0.06f;
    float sprintFOV = 100.0f;
    std::string sprintButton = "Sprint";

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    float GetH() const { return h; }
    float GetV() const { return v; }
    LegacyOrbitCamera* GetCamScript() const { return camScript.Get(); }
    platform::Rigidbody* GetRigidBody() const { return rBody.Get(); }
    platform::Animator* GetAnim() const { return anim.Get(); }
    int GetDefaultBehaviour() const { return defaultBehaviour; }
    int GetCurrentBehaviour() const { return currentBehaviour; }

    void SubscribeBehaviour(LocomotionBehaviour* behaviour);
    void RegisterDefaultBehaviour(int behaviourCode);
    void RegisterBehaviour(int behaviourCode);
    void UnregisterBehaviour(int behaviourCode);
    bool IsCurrentBehaviour(int behaviourCode) const { return behaviourCode == currentBehaviour; }

    bool OverrideWithBehaviour(LocomotionBehaviour* behaviour);
    bool RevokeOverridingBehaviour(LocomotionBehaviour* behaviour);
    // With nullptr: whether any behaviour overrides.
    bool IsOverriding(const LocomotionBehaviour* behaviour = nullptr) const;

    bool GetTempLockStatus(int behaviourCodeIgnoreSelf = 0) const;
    void LockTempBehaviour(int behaviourCode);
    void UnlockTempBehaviour(int behaviourCode);

    virtual bool IsSprinting() const;
    bool CanSprint() const;
    bool IsMoving() const { return h != 0.0f || v != 0.0f; }
    bool IsHorizontalMoving() const { return h != 0.0f; }

    glm::vec3 GetLastDirection() const { return lastDirection; }
    void SetLastDirection(const glm::vec3& direction) { lastDirection = direction; }
    void Repositioning();
    bool IsGrounded() const;

protected:
    float h = 0.0f;
    float v = 0.0f;
    int currentBehaviour = 0;
    int defaultBehaviour = 0;
    int behaviourLocked = 0;
    glm::vec3 lastDirection{0.0f};
    platform::Ref<platform::Animator> anim;
    platform::Ref<LegacyOrbitCamera> camScript;
    platform::Ref<platform::Rigidbody> rBody;
    bool sprint = false;
    bool changedFOV = false;
    int hFloat = 0;
    int vFloat = 0;
    int groundedBool = 0;
    std::vector<platform::Ref<LocomotionBehaviour>> behaviours;
    std::vector<platform::Ref<LocomotionBehaviour>> overridingBehaviours;
    glm::vec3 colExtents{0.0f};

private:
    // Which behaviours run this step: the current subscribed ones unless an override is in
    // charge. Returns whether any subscribed behaviour ran.
    template <class Hook>
    bool RunBehaviours(Hook hook);
    bool reportedNoCamera = false;
};
