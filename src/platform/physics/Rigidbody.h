#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace platform {

class PhysicsWorld;
namespace physics_detail {
struct BodyProxy;
}

// Makes its object a simulated body: the colliders on the object and below it (down to the next
// rigid body) form its shape. Dynamic bodies are moved by the simulation and write their pose back to
// the transform after each physics step; kinematic ones move only where code puts them.
// Angular velocities are in radians per second.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float GetMass() const { return mass_; }
    void SetMass(float mass);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool isKinematic);
    // Damping of the linear and angular velocity, per second.
    float GetDrag() const { return drag_; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float angularDrag);
    uint32_t GetConstraints() const { return constraints_; }
    void SetConstraints(uint32_t constraints);
    bool FreezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
    void SetFreezeRotation(bool freeze);

    glm::vec3 GetVelocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 GetAngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& angularVelocity);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Moves the body at the next physics step: a kinematic body sweeps there and pushes what it
    // meets; a dynamic one is put there.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    glm::vec3 GetPosition() const;
    glm::quat GetRotation() const;
    bool IsRegistered() const { return proxy_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    bool CheckFinite(const glm::vec3& v, const char* what) const;

    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    uint32_t constraints_ = kConstraintsNone;
    glm::vec3 velocity_{0.0f};         // kept while not registered
    glm::vec3 angularVelocity_{0.0f};  // kept while not registered
    std::optional<glm::vec3> movePosition_;
    std::optional<glm::quat> moveRotation_;
    PhysicsWorld* physics_ = nullptr;
    physics_detail::BodyProxy* proxy_ = nullptr;
};

}  // namespace platform
