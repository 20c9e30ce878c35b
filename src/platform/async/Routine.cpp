/*
 * Turns each co_await in a routine into a wait record on its promise and suspends the coroutine.
 * World::RunRoutines later reads that record, decides whether the wait is over and resumes the
 * routine.
 */
#include "platform/async/Routine.h"

#include "platform/core/World.h"

namespace platform {

namespace {
// The frame stamp keeps a timed or next-frame wait from ending in the frame that set it: stamped
// 10, it can be due from frame 11.
detail::RoutineWait MakeWait(detail::WaitKind kind) {
    detail::RoutineWait wait;
    wait.kind = kind;
    if (World* world = World::Current()) wait.setOnFrame = world->GetTime().frameCount;
    return wait;
}
}  // namespace

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = MakeWait(detail::WaitKind::NextFrame);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForEndOfFrame) {
    wait = MakeWait(detail::WaitKind::EndOfFrame);
    return {};
}

// At time 12.0 a wait of 1.5 seconds is due from 13.5; zero or negative seconds still wait for a
// later frame.
std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = MakeWait(detail::WaitKind::Seconds);
    if (World* world = World::Current()) wait.until = world->GetTime().time + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = MakeWait(detail::WaitKind::Realtime);
    if (World* world = World::Current()) wait.until = world->GetTime().unscaledTime + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = MakeWait(detail::WaitKind::Until);
    wait.predicate = std::move(w.predicate);
    // Calling an empty std::function throws, so a missing predicate counts as already met.
    if (!wait.predicate) wait.predicate = [] { return true; };
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitWhile w) {
    wait = MakeWait(detail::WaitKind::While);
    wait.predicate = std::move(w.predicate);
    if (!wait.predicate) wait.predicate = [] { return false; };
    return {};
}

std::suspend_always Routine::promise_type::await_transform(RoutineHandle child) {
    wait = MakeWait(detail::WaitKind::Routine);
    // An empty handle leaves child null, which RunRoutines treats as finished.
    wait.child = child.Entry();
    return {};
}

}  // namespace platform
