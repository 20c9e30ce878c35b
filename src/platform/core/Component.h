#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/async/Routine.h"
#include "platform/core/MethodTable.h"
#include "platform/core/Object.h"

namespace platform {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

// Base of every behaviour attached to a GameObject. The World calls the virtual steps below while
// the object is active in the hierarchy (and, for the per-frame steps, while the component is enabled).
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // ---- steps (override what the component needs) ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

    // ---- methods called by name ----
    template <class C, class... Args>
    void RegisterMethod(const std::string& methodName, void (C::*method)(Args...)) {
        C* self = static_cast<C*>(this);
        methods_.Register<Args...>(methodName,
                                   std::function<void(Args...)>([self, method](Args... a) { (self->*method)(a...); }));
    }
    template <class... Args>
    void RegisterMethod(const std::string& methodName, std::function<void(Args...)> method) {
        methods_.Register<Args...>(methodName, std::move(method));
    }
    bool HasMethod(const std::string& methodName) const { return methods_.Find(methodName) != nullptr; }
    // Calls a registered method; an unknown name or wrong arguments log an error and call nothing.
    bool CallMethod(const std::string& methodName, const ValueList& args = {});
    const MethodTable& Methods() const { return methods_; }

    // ---- delayed calls of a method by name (scaled time; cancelled when the component goes) ----
    void Invoke(const std::string& methodName, float seconds);
    void InvokeRepeating(const std::string& methodName, float seconds, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(const std::string& methodName);
    bool IsInvoking(const std::string& methodName) const;

    // ---- routines ----
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // ---- shortcuts to the owner's look-ups ----
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    bool CompareTag(const std::string& tag) const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableDelivered_ = false;  // OnEnable called and not yet matched by OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    MethodTable methods_;
};

}  // namespace platform
