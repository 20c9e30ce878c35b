#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class Component;
class World;

// Raised into an awaiting caller whose awaited work was dropped because its owning component is gone.
class TaskCanceled : public std::runtime_error {
public:
    TaskCanceled() : std::runtime_error("The operation was canceled.") {}
};

// Where a suspended coroutine resumes: the World whose continuation step runs it, and the component
// that owns it (a continuation whose owner was destroyed does not run).
struct ResumeContext {
    World* world = nullptr;
    Ref<Component> owner;
    bool hasOwner = false;

    static ResumeContext Capture();
    bool OwnerGone() const { return hasOwner && !owner; }
};

namespace detail {

struct TaskStateBase;
// Schedules a continuation on its World's main-thread queue (or runs it now with no World).
void PostContinuation(std::coroutine_handle<> handle, const ResumeContext& context,
                      std::shared_ptr<TaskStateBase> awaiterState);

// One coroutine suspended on an awaitable: where it resumes, and the state of its own task (completed
// with TaskCanceled when the coroutine is dropped instead of resumed).
struct Waiter {
    std::coroutine_handle<> handle;
    ResumeContext context;
    std::shared_ptr<TaskStateBase> awaiterState;
};

// What every awaitable's shared state has: whether it finished, and who waits for it. Any number of
// coroutines may await one task; each resumes when it finishes, and each sees its failure.
struct TaskStateBase {
    bool done = false;
    std::exception_ptr error;
    std::vector<Waiter> waiters;  // in the order they began to wait

    void Finish();
    void SetException(std::exception_ptr e) {
        if (done) return;
        error = std::move(e);
        Finish();
    }
    // Destroys the waiting coroutines (of one World, or all of them): they can never be resumed.
    void DropWaiters(const World* world = nullptr);
};

// Records a suspended awaiter so that its World can drop it when the World goes away.
void RegisterSuspended(const std::shared_ptr<TaskStateBase>& state, World* world);

template <class T>
struct TaskState : TaskStateBase {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;

    template <class U>
    void SetValue(U&& v) {
        if (done) return;
        value.emplace(std::forward<U>(v));
        Finish();
    }
};

template <class Promise>
concept HasTaskState = requires(Promise p) { p.state; };

// Common part of every awaitable of ours: remember who awaits and where it resumes.
template <class T>
struct StateAwaiter {
    std::shared_ptr<TaskState<T>> state;

    bool await_ready() const noexcept { return state->done; }

    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting) {
        Waiter waiter{awaiting, awaiting.promise().context, nullptr};
        if constexpr (HasTaskState<Promise>) waiter.awaiterState = awaiting.promise().state;
        state->waiters.push_back(std::move(waiter));
        RegisterSuspended(state, state->waiters.back().context.world);
    }

    decltype(auto) await_resume() {
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) return std::move(*state->value);
    }
};

}  // namespace detail

// Awaited asynchronous work. Starts at once when called; `co_await` on it resumes the caller on the
// main thread in a frame's continuation step (or at once when it has already finished). A failure
// travels to the awaiting caller as the exception that ended it. Several callers may await one task
// (a queue and whoever logs its failures): each resumes, and each sees the failure.
template <class T = void>
class Task {
public:
    using State = detail::TaskState<T>;

    struct PromiseBase {
        using ValueType = T;
        std::shared_ptr<State> state = std::make_shared<State>();
        ResumeContext context = ResumeContext::Capture();

        Task get_return_object() { return Task(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void unhandled_exception() { state->SetException(std::current_exception()); }
        ~PromiseBase() {
            // Dropped before finishing (its World went away): whoever awaits it is dropped too.
            if (!state->done) {
                state->done = true;
                state->DropWaiters();
            }
        }
    };
    struct VoidPromise : PromiseBase {
        void return_void() { this->state->SetValue(true); }
    };
    struct ValuePromise : PromiseBase {
        template <class U>
        void return_value(U&& v) {
            this->state->SetValue(std::forward<U>(v));
        }
    };
    using promise_type = std::conditional_t<std::is_void_v<T>, VoidPromise, ValuePromise>;

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool Valid() const { return state_ != nullptr; }
    bool IsCompleted() const { return state_ && state_->done; }
    bool IsFaulted() const { return state_ && state_->done && state_->error; }
    std::exception_ptr Exception() const { return state_ ? state_->error : nullptr; }
    // The result of a finished task; rethrows its failure.
    decltype(auto) Result() const {
        if (!IsCompleted()) throw std::logic_error("Task result read before the task finished");
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>) return *state_->value;
    }

    detail::StateAwaiter<T> operator co_await() const { return detail::StateAwaiter<T>{state_}; }
    const std::shared_ptr<State>& GetState() const { return state_; }

private:
    std::shared_ptr<State> state_;
};

// The producing side of a Task finished by platform code (an HTTP answer, a cloud request, a timer).
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(std::make_shared<detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(state_); }
    bool IsDone() const { return state_->done; }

    template <class U = T>
        requires(!std::is_void_v<U>)
    void SetResult(U value) {
        state_->SetValue(std::move(value));
    }
    template <class U = T>
        requires std::is_void_v<U>
    void SetResult() {
        state_->SetValue(true);
    }
    void SetException(std::exception_ptr error) { state_->SetException(std::move(error)); }
    template <class E>
    void SetError(E error) {
        state_->SetException(std::make_exception_ptr(std::move(error)));
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
Task<T> FromResult(T value) {
    TaskCompletionSource<T> source;
    source.SetResult(std::move(value));
    return source.GetTask();
}
inline Task<void> CompletedTask() {
    TaskCompletionSource<void> source;
    source.SetResult();
    return source.GetTask();
}
template <class T = void, class E>
Task<T> FromException(E error) {
    TaskCompletionSource<T> source;
    source.SetError(std::move(error));
    return source.GetTask();
}

// Finishes after `milliseconds` of unscaled time of the current World, in a continuation step.
Task<void> Delay(int milliseconds);

// Finishes when every task has finished; a failure of any of them is raised after all have finished.
Task<void> WhenAll(std::vector<Task<void>> tasks);

template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::vector<T> results;
    std::exception_ptr firstError;
    for (auto& task : tasks) {
        try {
            results.push_back(co_await task);
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
    co_return results;
}

namespace detail {
void FireAndForgetImpl(Task<void> task);
template <class T>
Task<void> Discard(Task<T> task) {
    co_await task;
}
}  // namespace detail

// Awaits a task for its end alone: its result is dropped, its failure passed on.
template <class T>
Task<void> Discard(Task<T> task) {
    return detail::Discard(std::move(task));
}

// Runs awaited work that nobody awaits; a failure ends it and is logged as an exception entry.
inline void FireAndForget(Task<void> task) { detail::FireAndForgetImpl(std::move(task)); }
template <class T>
void FireAndForget(Task<T> task) {
    detail::FireAndForgetImpl(detail::Discard(std::move(task)));
}

}  // namespace platform
