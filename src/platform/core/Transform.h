#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"

namespace platform {

enum class Space { World, Self };

// Position, rotation and scale of an object, relative to its parent, with ordered children.
// World-space values are cached and recomputed after any change above them in the hierarchy.
class Transform final : public Component {
public:
    Transform();
    ~Transform() override;

    // ---- local pose ----
    glm::vec3 GetLocalPosition() const { return localPosition_; }
    glm::quat GetLocalRotation() const { return localRotation_; }
    glm::vec3 GetLocalScale() const { return localScale_; }
    glm::vec3 GetLocalEulerAngles() const;
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // ---- world pose ----
    glm::vec3 GetPosition() const;
    glm::quat GetRotation() const;
    glm::vec3 GetEulerAngles() const;
    glm::vec3 GetLossyScale() const;
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
    glm::mat4 LocalToWorldMatrix() const;

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    void SetForward(const glm::vec3& forward);

    void LookAt(const glm::vec3& worldPosition, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void LookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const glm::vec3& axis, float degrees, Space relativeTo = Space::Self);
    void Translate(const glm::vec3& translation, Space relativeTo = Space::Self);

    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    glm::vec3 TransformDirection(const glm::vec3& direction) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;
    glm::vec3 TransformVector(const glm::vec3& vector) const;

    // ---- hierarchy ----
    Transform* GetParent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // nullptr (with an error entry) out of range
    const std::vector<Transform*>& Children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* Root();
    bool IsChildOf(const Transform& ancestor) const;
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(const std::string& path) const;

    // Bumped on every change of this transform's world pose (also through a parent): systems that
    // mirror poses (physics) compare it to what they saw last.
    uint64_t PoseVersion() const { return poseVersion_; }

private:
    friend class World;
    void MarkWorldDirty();
    void UpdateWorldCache() const;
    void DetachFromParent();

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool worldDirty_ = true;
    mutable glm::vec3 worldPosition_{0.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale_{1.0f};
    uint64_t poseVersion_ = 0;
};

}  // namespace platform
