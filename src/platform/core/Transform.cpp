/*
 * Stores each pose as local values under a parent and derives world values lazily. Setters write
 * the local fields and mark the whole subtree dirty; world readers go through UpdateWorldCache,
 * which refreshes the ancestors and then this node. World-space setters convert through the
 * parent, so the local fields remain the source and the world fields only a cache. Parent and
 * child links are raw pointers that SetParent and DetachFromParent keep in step on both sides.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <sstream>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"

namespace platform {

Transform::Transform() = default;

Transform::~Transform() = default;

glm::vec3 Transform::GetLocalEulerAngles() const { return EulerAngles(localRotation_); }

void Transform::SetLocalPosition(const glm::vec3& position) {
    localPosition_ = position;
    MarkWorldDirty();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    // Normalised so that rounding from repeated Rotate calls does not build up in the stored
    // rotation.
    localRotation_ = glm::normalize(rotation);
    MarkWorldDirty();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    localScale_ = scale;
    MarkWorldDirty();
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Euler(degrees)); }

void Transform::UpdateWorldCache() const {
    // A clean node implies clean ancestors, because MarkWorldDirty reaches the whole subtree; that
    // makes this early return valid.
    if (!worldDirty_) return;
    if (parent_) {
        parent_->UpdateWorldCache();
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
        // Scale, then rotate, then offset: under an unrotated parent at x = 10 with scale 2, a
        // local x of 3 lands at 10 + 2 * 3 = 16.
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

// Recurses even when this node is already dirty, so poseVersion_ rises for each change made here
// or on an ancestor.
void Transform::MarkWorldDirty() {
    worldDirty_ = true;
    ++poseVersion_;
    for (Transform* child : children_) child->MarkWorldDirty();
}

glm::vec3 Transform::GetPosition() const {
    UpdateWorldCache();
    return worldPosition_;
}

glm::quat Transform::GetRotation() const {
    UpdateWorldCache();
    return worldRotation_;
}

glm::vec3 Transform::GetEulerAngles() const { return EulerAngles(GetRotation()); }

glm::vec3 Transform::GetLossyScale() const {
    UpdateWorldCache();
    return worldScale_;
}

// Answers 0 for a zero divisor, so a flattened axis yields no infinity or NaN: (6, 5, 4) by (2, 0,
// 1) gives (3, 0, 4).
static glm::vec3 SafeDivide(const glm::vec3& v, const glm::vec3& by) {
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {div(v.x, by.x), div(v.y, by.y), div(v.z, by.z)};
}

void Transform::SetPosition(const glm::vec3& position) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(position);
    } else {
        localPosition_ = position;
    }
    MarkWorldDirty();
}

void Transform::SetRotation(const glm::quat& rotation) {
    glm::quat normalized = glm::normalize(rotation);
    // World rotation is parent times local, so the local part is the parent's inverse times the
    // wanted rotation.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->GetRotation()) * normalized) : normalized;
    MarkWorldDirty();
}

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }

void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    UpdateWorldCache();
    glm::mat4 m = glm::mat4_cast(worldRotation_);
    m[0] *= worldScale_.x;
    m[1] *= worldScale_.y;
    m[2] *= worldScale_.z;
    m[3] = glm::vec4(worldPosition_, 1.0f);
    return m;
}

glm::vec3 Transform::Forward() const { return GetRotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return GetRotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return GetRotation() * glm::vec3(0, 1, 0); }

void Transform::SetForward(const glm::vec3& forward) { SetRotation(LookRotation(forward, glm::vec3(0, 1, 0))); }

void Transform::LookAt(const glm::vec3& worldPosition, const glm::vec3& worldUp) {
    glm::vec3 direction = worldPosition - GetPosition();
    // The limit is a squared length, so targets closer than about 1e-6 units count as the same
    // point.
    if (glm::dot(direction, direction) < 1e-12f) return;  // looking at itself: keep the rotation
    SetRotation(LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform& target, const glm::vec3& worldUp) { LookAt(target.GetPosition(), worldUp); }

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    glm::quat delta = Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world axes.
        SetLocalRotation(localRotation_ * delta);
    } else {
        SetRotation(delta * GetRotation());
    }
}

void Transform::Rotate(const glm::vec3& axis, float degrees, Space relativeTo) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    glm::quat delta = AngleAxis(degrees, axis);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * delta);
    } else {
        SetRotation(delta * GetRotation());
    }
}

void Transform::Translate(const glm::vec3& translation, Space relativeTo) {
    if (relativeTo == Space::Self) {
        // The offset is rotated but not scaled, so the distance moved equals the length of
        // translation.
        SetPosition(GetPosition() + TransformDirection(translation));
    } else {
        SetPosition(GetPosition() + translation);
    }
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    UpdateWorldCache();
    return worldPosition_ + worldRotation_ * (worldScale_ * point);
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    UpdateWorldCache();
    // Undoes TransformPoint in reverse: offset, rotation, then scale. An axis of zero scale gives
    // 0, since its original coordinate is lost.
    return SafeDivide(glm::inverse(worldRotation_) * (point - worldPosition_), worldScale_);
}

glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const { return GetRotation() * direction; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    return glm::inverse(GetRotation()) * direction;
}

glm::vec3 Transform::TransformVector(const glm::vec3& vector) const {
    UpdateWorldCache();
    return worldRotation_ * (worldScale_ * vector);
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Walks up from the new parent to refuse a cycle, which would make Root and MarkWorldDirty run
    // without end.
    if (parent && (parent == this || parent->IsChildOf(*this))) {
        world().GetLog().Error("Cannot make '" + gameObject().GetName() + "' a child of its own descendant.");
        return;
    }
    // Captured while the old parent is still linked; a dirty cache would otherwise be computed
    // from the new one.
    glm::vec3 position = GetPosition();
    glm::quat rotation = GetRotation();
    glm::vec3 scale = GetLossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        if (parent_) {
            // World x = 5 under an unrotated parent at x = 3 with scale 2 becomes local (5 - 3) /
            // 2 = 1.
            localPosition_ = parent_->InverseTransformPoint(position);
            localRotation_ = glm::normalize(glm::inverse(parent_->GetRotation()) * rotation);
            localScale_ = SafeDivide(scale, parent_->GetLossyScale());
        } else {
            localPosition_ = position;
            localRotation_ = rotation;
            localScale_ = scale;
        }
    }
    MarkWorldDirty();
    world().RefreshHierarchy(&gameObject());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        world().GetLog().Error("Transform child out of bounds: " + std::to_string(index) + " of " +
                               std::to_string(ChildCount()) + " on '" + gameObject().GetName() + "'.");
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    // Removed first, so index refers to the list without this entry: moving A to 2 in [A, B, C]
    // gives [B, C], then [B, C, A].
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Starts at this, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

// Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this transform. Each
// step takes the first live match in child order and does not back up to try a later sibling of
// the same name.
Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            if (child->IsAlive() && child->gameObject().GetName() == part) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

}  // namespace platform
