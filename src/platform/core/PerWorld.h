#pragma once

namespace platform {

class World;
World* CurrentWorldOrNull();
void* WorldStatic(World* world, const void* key, void* (*create)(), void (*destroy)(void*));

// A value that the game treats as process-wide (a static instance, a static list) but that exists
// once per World. Declare it static; Get() answers the copy of the World whose step is running.
// Outside every World a single fallback copy is used.
template <class T>
class PerWorld {
public:
    T& Get() const {
        World* world = CurrentWorldOrNull();
        if (!world) return fallback_;
        return *static_cast<T*>(WorldStatic(
            world, this, []() -> void* { return new T(); }, [](void* p) { delete static_cast<T*>(p); }));
    }
    T& operator*() const { return Get(); }
    T* operator->() const { return &Get(); }

private:
    mutable T fallback_{};
};

}  // namespace platform
