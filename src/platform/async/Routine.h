#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

class Component;
class World;

// What a routine may wait for between two of its steps.
struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};

namespace detail {
struct RoutineEntry;
}

// Handle to a started routine; empty when starting was refused.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineEntry> entry) : entry_(std::move(entry)) {}
    bool IsRunning() const;
    explicit operator bool() const { return entry_ != nullptr; }
    const std::shared_ptr<detail::RoutineEntry>& Entry() const { return entry_; }

private:
    std::shared_ptr<detail::RoutineEntry> entry_;
};

namespace detail {

enum class WaitKind { None, NextFrame, Seconds, Realtime, Until, While, EndOfFrame, Routine };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    int64_t setOnFrame = 0;
    double until = 0;  // scaled or unscaled time, by kind
    std::function<bool()> predicate;
    std::shared_ptr<RoutineEntry> child;
};

}  // namespace detail

// The return type of a coroutine routine owned by a component: Routine Fade() { co_await NextFrame{}; }
// It does nothing until handed to Component::StartCoroutine, which runs it to its first wait at once.
class Routine {
public:
    struct promise_type {
        detail::RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitForEndOfFrame);
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);
        std::suspend_always await_transform(RoutineHandle child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {

struct RoutineEntry {
    Routine::Handle handle;
    Component* owner = nullptr;  // valid while !finished: routines end before their owner goes away
    bool finished = false;
    bool running = false;
    bool stopRequested = false;
};

}  // namespace detail

}  // namespace platform
