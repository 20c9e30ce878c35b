/*
 * Forwards a component's calls to its owner or its World, which holds the delayed calls and
 * routines. What is decided here is the enabled flag and whether a call by name may run. The owner
 * is set only after construction, so a constructor cannot reach the object or the World.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const std::string& Component::name() const { return owner_->GetName(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored first, so the World sees the new value when it refreshes the component.
    enabled_ = enabled;
    world().RefreshComponent(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_->activeInHierarchy(); }

bool Component::CompareTag(const std::string& tag) const { return owner_->CompareTag(tag); }

bool Component::CallMethod(const std::string& methodName, const ValueList& args) {
    const MethodTable::Entry* entry = methods_.Find(methodName);
    if (!entry) {
        world().GetLog().Error("Method '" + methodName + "' not found on '" + name() + "'.");
        return false;
    }
    std::string mismatch;
    // Arguments are checked before the call, and mismatch receives the text that completes the
    // error message.
    if (!MethodTable::Matches(*entry, args, mismatch)) {
        world().GetLog().Error("Method '" + methodName + "' on '" + name() + "' " + mismatch + ".");
        return false;
    }
    world().RunAs(this, [&] { entry->invoke(args); });
    return true;
}

void Component::Invoke(const std::string& methodName, float seconds) {
    // A negative rate stands for a single call; InvokeRepeating turns away rates of 0 or less, so
    // the two cannot be confused.
    world().ScheduleInvoke(this, methodName, seconds, -1.0);
}

void Component::InvokeRepeating(const std::string& methodName, float seconds, float repeatRate) {
    if (repeatRate <= 0.0f) {
        world().GetLog().Error("InvokeRepeating of '" + methodName + "' needs a repeat rate above 0.");
        return;
    }
    world().ScheduleInvoke(this, methodName, seconds, repeatRate);
}

// A null name stands for the calls of all methods; the overload below passes one name.
void Component::CancelInvoke() { world().CancelInvokes(this, nullptr); }
void Component::CancelInvoke(const std::string& methodName) { world().CancelInvokes(this, &methodName); }
bool Component::IsInvoking(const std::string& methodName) const { return world().HasInvoke(this, methodName); }

RoutineHandle Component::StartCoroutine(Routine routine) { return world().StartRoutine(this, std::move(routine)); }
void Component::StopCoroutine(const RoutineHandle& handle) { world().StopRoutine(handle); }
void Component::StopAllCoroutines() { world().StopRoutinesOf(this); }

}  // namespace platform
