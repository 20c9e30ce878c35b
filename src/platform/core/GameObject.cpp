/*
 * Holds an object's own state and tells the World when its active flag changes or a component
 * joins, so the World can bring the rest up to date.
 */
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace platform {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        world_->GetLog().Error("A layer must be between 0 and 31; '" + name_ + "' was given " +
                               std::to_string(layer) + ".");
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->RefreshHierarchy(this);
}

GameObject* GameObject::ParentObject() const {
    Transform* parent = transform_->GetParent();
    return parent ? &parent->gameObject() : nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Owner and list entry come before registration, so the World meets a component that can
    // already reach its object.
    raw->owner_ = this;
    components_.push_back(std::move(component));
    world_->RegisterComponent(raw);
}

}  // namespace platform
