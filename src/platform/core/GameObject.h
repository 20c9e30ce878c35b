/*
 * Holds one scene object's state and its component list, and answers component lookups by type.
 * AddComponent hands ownership to the list through Attach; the lookups then scan that list in
 * order, skip components flagged destroyed, and follow the Transform links to reach children or
 * parents. Searches beyond the object itself also read activeInHierarchy_, a flag separate from
 * activeSelf_. The Component templates at the end forward to the owning object and sit here
 * because they need GameObject's full definition.
 */
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace platform {

class World;

// A scene object: name, tag, layer, active flag and an ordered list of components, the first of
// which is always its Transform. Owned by its World.
class GameObject final : public Object {
public:
    ~GameObject() override;

    World& world() const { return *world_; }
    Transform& transform() const { return *transform_; }

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& GetTag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int GetLayer() const { return layer_; }
    void SetLayer(int layer);  // 0..31; anything else is refused with an error entry

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // The scene it belongs to, or "DontDestroyOnLoad" once kept across scene loads.
    const std::string& SceneName() const { return sceneName_; }
    // The template it was instantiated from ("" for objects built in place).
    const std::string& TemplateName() const { return templateName_; }
    bool IsPrototype() const { return prototype_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from platform::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        // Taken before the move, since component is null afterwards. The pointer stays valid when
        // the list grows, because growth moves the unique_ptrs and not the components.
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    // Ignores the active flags, so a component on an inactive object is still found. The
    // dynamic_cast lets T be a base class or interface; the first match in list order wins.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* match = dynamic_cast<T*>(c.get())) return match;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* match = dynamic_cast<T*>(c.get())) found.push_back(match);
        }
        return found;
    }
    // Self first, then the children depth-first in child order; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search for its whole branch, so its children are not visited
        // either.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* own = GetComponent<T>()) return own;
        for (Transform* child : transform_->Children()) {
            if (auto* found = child->gameObject().template GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }
    // Self first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->ParentObject()) {
            // Only this object is passed over; the climb goes on, so an active ancestor can still
            // match.
            if (!includeInactive && !go->activeInHierarchy_) continue;
            if (auto* found = go->GetComponent<T>()) return found;
        }
        return nullptr;
    }

    // The raw list, including components flagged destroyed that the lookups above leave out.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    GameObject* ParentObject() const;

private:
    friend class World;
    friend class Component;
    friend class Transform;
    explicit GameObject(World& world, std::string name);
    void Attach(std::unique_ptr<Component> component);

    // Appends to one vector shared by the whole recursion, so results come parent before children
    // without merging a list per level.
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* c : GetComponents<T>()) found.push_back(c);
        for (Transform* child : transform_->Children()) {
            child->gameObject().template CollectInChildren<T>(found, includeInactive);
        }
    }

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    // Starts false while activeSelf_ starts true, so searches without includeInactive skip a new
    // object until this flag is set.
    bool activeInHierarchy_ = false;
    bool prototype_ = false;
    bool underConstruction_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    std::string sceneName_;
    std::string templateName_;
    // Non-owning: the Transform is owned through components_. The child searches dereference this
    // without a null check.
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}

}  // namespace platform
