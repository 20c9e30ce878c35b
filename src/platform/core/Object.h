#pragma once

#include <memory>
#include <string>

namespace platform {

class World;

// Shared liveness flag: a weak handle reads empty once its target's flag is cleared.
struct Lifetime {
    bool alive = true;
};

// Base of everything the World owns and hands out by handle (objects and components).
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    bool IsAlive() const { return lifetime_->alive; }
    const std::shared_ptr<Lifetime>& GetLifetime() const { return lifetime_; }

protected:
    void MarkDead() { lifetime_->alive = false; }

private:
    friend class World;
    int instanceId_;
    std::shared_ptr<Lifetime> lifetime_;
};

// Weak handle to an Object. Reads as empty (nullptr) once the target is destroyed, so no dangling
// pointer is ever reachable through it. Raw pointers obtained from it live for one call only.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* target = nullptr) {
        if (target && target->IsAlive()) {
            target_ = target;
            lifetime_ = target->GetLifetime();
        } else {
            target_ = nullptr;
            lifetime_.reset();
        }
    }

    T* Get() const { return (lifetime_ && lifetime_->alive) ? target_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* target_ = nullptr;
    std::shared_ptr<Lifetime> lifetime_;
};

}  // namespace platform
