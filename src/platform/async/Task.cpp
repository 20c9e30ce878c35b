/*
 * Carries a coroutine from its suspension to its resumption or its destruction. A context captured
 * when the coroutine is called names its World and owning component; finishing a state hands its
 * waiters to that World's queue, or resumes them on the spot when there is none. Unawaited work,
 * delays and joint waits are built on these states.
 */
#include "platform/async/Task.h"

#include <algorithm>
#include <iterator>

#include "platform/core/World.h"

namespace platform {

ResumeContext ResumeContext::Capture() {
    ResumeContext context;
    context.world = World::Current();
    if (context.world) {
        if (Component* owner = context.world->CurrentComponent()) {
            context.owner.Reset(owner);
            context.hasOwner = true;
        }
    }
    return context;
}

namespace detail {

void TaskStateBase::Finish() {
    // Set before any waiter resumes, so a coroutine that awaits this state from then on continues
    // without suspending. The value or error must already be stored.
    done = true;
    for (Waiter& waiter : std::exchange(waiters, {})) {
        PostContinuation(waiter.handle, waiter.context, std::move(waiter.awaiterState));
    }
}

// A null world drops every waiter. Destroying a frame also runs its promise's destructor, which
// drops the coroutines awaiting that one in turn.
void TaskStateBase::DropWaiters(const World* world) {
    // Taken out first: destroying a waiter's frame may release the last reference to this state.
    std::vector<Waiter> dropped;
    auto kept = std::stable_partition(waiters.begin(), waiters.end(),
                                      [world](const Waiter& w) { return world && w.context.world != world; });
    std::move(kept, waiters.end(), std::back_inserter(dropped));
    waiters.erase(kept, waiters.end());
    for (Waiter& waiter : dropped) waiter.handle.destroy();
}

void PostContinuation(std::coroutine_handle<> handle, const ResumeContext& context,
                      std::shared_ptr<TaskStateBase> awaiterState) {
    if (context.world) {
        context.world->PostContinuation(handle, context, std::move(awaiterState));
    } else {
        handle.resume();  // awaited outside every World: nothing to wait for
    }
}

void RegisterSuspended(const std::shared_ptr<TaskStateBase>& state, World* world) {
    if (world) world->RegisterSuspended(state);
}

namespace {
// A coroutine that nobody awaits: it owns itself and logs what ends it.
struct Detached {
    struct promise_type {
        // StateAwaiter reads this from the promise. With no state member beside it, awaiterState
        // stays null.
        ResumeContext context = ResumeContext::Capture();
        Detached get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
};

Detached Run(Task<void> task, World* world) {
    try {
        co_await task;
    } catch (const TaskCanceled&) {
        // Its owner went away; nobody is left to tell.
    } catch (const std::exception& e) {
        if (world) {
            world->GetLog().Exception(e);
        } else {
            Debug::LogException(e);
        }
    } catch (...) {
        if (world) world->GetLog().Exception("unknown exception in awaited work");
    }
}
}  // namespace

void FireAndForgetImpl(Task<void> task) {
    if (!task.Valid()) return;
    Run(std::move(task), World::Current());
}

}  // namespace detail

Task<void> Delay(int milliseconds) {
    World* world = World::Current();
    // Returned as a failed task, so the error appears where the delay is awaited.
    if (!world) return FromException<void>(std::logic_error("Delay needs a running World"));
    return world->DelaySeconds(milliseconds / 1000.0);
}

// The tasks are already running, so awaiting them in turn takes about as long as the slowest. The
// error kept is the first in list order, not in time.
Task<void> WhenAll(std::vector<Task<void>> tasks) {
    std::exception_ptr firstError;
    for (auto& task : tasks) {
        try {
            co_await task;
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace platform
