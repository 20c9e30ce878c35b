// The World's scheduling: routines, delayed calls, timers and the main-thread queue.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/core/World.h"

namespace platform {

bool RoutineHandle::IsRunning() const { return entry_ && !entry_->finished; }

// Takes over the coroutine frame, so a refused start must destroy it here. The first step runs
// before this returns, so the handle may already be finished when the caller gets it.
RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    if (!owner || owner->destroyed_ || !owner->gameObject().activeInHierarchy()) {
        log_.Error("Coroutine couldn't be started because the game object '" +
                   (owner ? owner->gameObject().GetName() : std::string("?")) + "' is inactive!");
        handle.destroy();
        return {};
    }
    auto entry = std::make_shared<detail::RoutineEntry>();
    entry->handle = handle;
    entry->owner = owner;
    // Listed before its first step, so that StopRoutinesOf called from within that step finds it
    // and sets stopRequested.
    routines_.push_back(entry);
    ResumeRoutine(entry);
    return RoutineHandle(entry);
}

void World::ResumeRoutine(const std::shared_ptr<detail::RoutineEntry>& entry) {
    Scope scope(*this);
    entry->running = true;
    entry->handle.promise().wait = {};
    RunAs(entry->owner, [&] { entry->handle.resume(); });
    entry->running = false;
    auto& promise = entry->handle.promise();
    // The promise stores an escaped exception, and final_suspend keeps the frame alive, so the
    // error can still be read here. It ends the routine and does not reach the caller.
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            log_.Exception(e);
        } catch (...) {
            log_.Exception("unknown exception in a routine");
        }
    }
    if (entry->handle.done() || entry->stopRequested || promise.error) FinishRoutine(entry);
}

// The flag is set before the frame is destroyed, because destructors of its locals may call back
// into a stop. The entry stays in routines_ until RunRoutines sweeps it, so indices hold during a
// pass.
void World::FinishRoutine(const std::shared_ptr<detail::RoutineEntry>& entry) {
    if (entry->finished) return;
    entry->finished = true;
    if (entry->handle) entry->handle.destroy();
    entry->handle = {};
}

void World::StopRoutine(const RoutineHandle& handle) {
    const auto& entry = handle.Entry();
    if (!entry || entry->finished) return;
    if (entry->running) {
        entry->stopRequested = true;  // it is on the stack; it ends when it next waits
    } else {
        FinishRoutine(entry);
    }
}

void World::StopRoutinesOf(Component* component) {
    for (auto& entry : routines_) {
        if (entry->finished || entry->owner != component) continue;
        if (entry->running) {
            entry->stopRequested = true;
        } else {
            FinishRoutine(entry);
        }
    }
}

void World::RunRoutines(bool endOfFrame) {
    using detail::WaitKind;
    // Routines started during this pass land beyond count and are first examined in the next one.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        auto entry = routines_[i];
        if (entry->finished) continue;
        const auto& wait = entry->handle.promise().wait;
        // Strictly later: a wait set on frame 10 cannot fall due before frame 11, even if its time
        // has already been reached.
        const bool later = time_.frameCount > wait.setOnFrame;
        bool due = false;
        if (endOfFrame) {
            // No frame test here, so a wait set earlier in this frame ends in this frame.
            due = wait.kind == WaitKind::EndOfFrame;
        } else {
            switch (wait.kind) {
                case WaitKind::NextFrame: due = later; break;
                case WaitKind::Seconds: due = later && time_.time >= wait.until; break;
                case WaitKind::Realtime: due = later && time_.unscaledTime >= wait.until; break;
                case WaitKind::Until:
                case WaitKind::While: {
                    bool value = false;
                    RunAs(entry->owner, [&] { value = wait.predicate(); });
                    due = later && (wait.kind == WaitKind::Until ? value : !value);
                    break;
                }
                // A null child ends the wait at once. With the parent at index 0 and its child at
                // 1, a child that finishes in this pass is noticed by the parent in the next one.
                case WaitKind::Routine: due = !wait.child || wait.child->finished; break;
                case WaitKind::None:
                case WaitKind::EndOfFrame: break;
            }
        }
        if (due && !entry->finished) ResumeRoutine(entry);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& e) { return e->finished; }),
                    routines_.end());
}

// A negative repeatRate means a single call. The delay counts in scaled time, and a negative,
// infinite or NaN delay becomes 0.
void World::ScheduleInvoke(Component* owner, const std::string& method, double delay, double repeatRate) {
    if (!std::isfinite(delay) || delay < 0.0) delay = 0.0;
    invocations_.push_back(Invocation{owner, Ref<Component>(owner), method, time_.time + delay, repeatRate});
}

// A null method cancels everything the owner has scheduled. Entries are only marked, because
// RunInvokes may be walking the vector by index.
void World::CancelInvokes(Component* owner, const std::string* method) {
    for (auto& inv : invocations_) {
        if (inv.owner == owner && (!method || inv.method == *method)) inv.cancelled = true;
    }
}

bool World::HasInvoke(const Component* owner, const std::string& method) const {
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& inv) {
        return !inv.cancelled && inv.owner == owner && inv.method == method && inv.ownerRef;
    });
}

void World::RunInvokes() {
    const size_t count = invocations_.size();
    for (size_t i = 0; i < count; ++i) {
        if (invocations_[i].cancelled) continue;
        Component* owner = invocations_[i].ownerRef.Get();
        if (!owner) {
            invocations_[i].cancelled = true;
            continue;
        }
        if (time_.time < invocations_[i].due) continue;
        std::string method = invocations_[i].method;
        if (invocations_[i].repeatRate < 0.0) {
            // Cancelled before the call, so HasInvoke already answers false inside the method and
            // a new invoke it schedules is a separate entry.
            invocations_[i].cancelled = true;
        } else {
            // Advances from the due time, not from now, so the rhythm does not drift. With due
            // 1.0, rate 0.5 and time 2.2 there is one call now and due becomes 1.5; later passes
            // make up the calls for 1.5 and 2.0.
            invocations_[i].due += invocations_[i].repeatRate;
        }
        owner->CallMethod(method);  // may schedule more; the vector may grow here
    }
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                      [](const Invocation& inv) { return inv.cancelled; }),
                       invocations_.end());
}

// Even a delay of 0 finishes only when RunTimers next runs. The stored source and the returned
// task share one state.
Task<void> World::DelaySeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    Timer timer{time_.unscaledTime + seconds, {}};
    Task<void> task = timer.source.GetTask();
    timers_.push_back(std::move(timer));
    return task;
}

void World::RunTimers() {
    if (timers_.empty()) return;
    // Due timers leave timers_ before they complete, because a waiter without a World resumes
    // inside SetResult and may add a timer. They complete in the order they were added, not by due
    // time.
    std::vector<Timer> due;
    auto split = std::stable_partition(timers_.begin(), timers_.end(),
                                       [this](const Timer& t) { return t.due > time_.unscaledTime; });
    std::move(split, timers_.end(), std::back_inserter(due));
    timers_.erase(split, timers_.end());
    for (auto& timer : due) timer.source.SetResult();
}

void World::Post(std::function<void()> work) {
    continuations_.push_back(Continuation{{}, {}, {}, std::move(work)});
}

void World::PostContinuation(std::coroutine_handle<> handle, const ResumeContext& context,
                             std::shared_ptr<detail::TaskStateBase> awaiterState) {
    continuations_.push_back(Continuation{handle, context, std::move(awaiterState), {}});
}

void World::RegisterSuspended(const std::shared_ptr<detail::TaskStateBase>& state) {
    suspended_.push_back(state);
    if (suspended_.size() >= suspendedCompactAt_) {
        // Forgets states that are gone or have no waiters left. StateAwaiter adds its waiter
        // before registering, so the newest entry survives. The next sweep comes at twice the
        // survivors, at least 256: 300 left gives 600, 40 left gives 256.
        suspended_.erase(std::remove_if(suspended_.begin(), suspended_.end(),
                                        [](const auto& weak) {
                                            auto s = weak.lock();
                                            return !s || s->waiters.empty();
                                        }),
                         suspended_.end());
        suspendedCompactAt_ = std::max<size_t>(256, suspended_.size() * 2);
    }
}

void World::DrainContinuations() {
    // Work queued by work that runs here runs here too, in order.
    for (int rounds = 0; !continuations_.empty(); ++rounds) {
        // A round is one whole batch, not one item; what is still queued stays in continuations_.
        if (rounds == 100000) {
            log_.Error("Continuations keep queueing more continuations; the rest wait for the next frame.");
            return;
        }
        auto batch = std::move(continuations_);
        continuations_.clear();
        for (auto& item : batch) {
            if (item.work) {
                RunAs(nullptr, item.work);
                continue;
            }
            if (item.context.OwnerGone()) {
                // Its component is gone: the continuation does not run; whoever awaits it learns why.
                if (item.awaiterState) item.awaiterState->SetException(std::make_exception_ptr(TaskCanceled{}));
                // Destroyed only after the exception is set: the promise's destructor would
                // otherwise find the state unfinished and destroy the coroutines awaiting it, and
                // they would never see TaskCanceled.
                item.handle.destroy();
                continue;
            }
            RunAs(item.context.owner.Get(), [&] { item.handle.resume(); });
        }
    }
}

}  // namespace platform
