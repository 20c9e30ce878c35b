/*
 * Plays one state of an AnimatorController at a time and holds this object's own parameter values.
 * Setters write into slots_, which runs parallel to the controller's parameter list; Evaluate then
 * advances the state's time, fires the events it passed and takes at most one transition whose
 * conditions hold. The controller is shared and const, so whatever changes during play lives here.
 * Every state entry goes through EnterState, which raises stateSerial_; code that calls out to
 * event receivers compares that number afterwards to notice that the state changed under it.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/World.h"
#include "platform/math/Smoothing.h"

namespace platform {

namespace {

// Passes of a looping state handled in one frame at most, so a tiny length cannot stall the frame.
constexpr int kMaxPassesPerFrame = 64;
// Lower bound for a state's length in seconds, so that dividing by the length is possible for a
// state of length 0.
constexpr float kShortestState = 1e-4f;

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

}  // namespace

// Parameter ids are compared with the hashes made here, so both sides must use this function. The
// arithmetic wraps at 32 bits and the result may be negative: "a" hashes to 0xE40C292C, which is
// -468965076 as an int.
int Animator::StringToHash(const std::string& name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    // Read as unsigned, since a negative char would be sign-extended and change the hash of
    // non-ASCII names.
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

Animator::~Animator() {
    // The link is null when the animator is not registered or the system was destroyed first.
    if (system_) system_->Unregister(*this);
}

void Animator::OnEnable() {
    world().GetService<AnimationSystem>().Register(*this);
    wasEnabled_ = true;
}

void Animator::OnDisable() {
    if (system_) system_->Unregister(*this);
    // Without keepStateOnDisable, disabling also discards the parameter values, so the next enable
    // starts from the controller's defaults.
    if (!keepStateOnDisable) ResetToDefaults();
}

// Rebuilds everything that depends on the parameter order: hashes_ here and slots_ in
// ResetToDefaults. A null controller is allowed and leaves both empty with state -1. The
// missing-controller warning is armed again and a state held by a test is released.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    hashes_.clear();
    if (controller_) {
        for (const auto& p : controller_->Parameters()) hashes_.push_back(StringToHash(p.name));
    }
    warnedNoController_ = false;
    forced_ = false;
    ResetToDefaults();
}

void Animator::ResetToDefaults() {
    slots_.clear();
    state_ = -1;
    time_ = 0.0f;
    freshState_ = true;
    // Raised even when the default state is the current one, so an event callback that causes a
    // reset is noticed by the code that fired it.
    ++stateSerial_;
    if (!controller_) return;
    for (const auto& p : controller_->Parameters()) {
        Slot slot;
        slot.floatValue = p.defaultFloat;
        slot.intValue = p.defaultInt;
        // Triggers share boolValue with bools but start unset, whatever defaultBool says.
        slot.boolValue = p.type == AnimatorParameterType::Bool && p.defaultBool;
        slots_.push_back(slot);
    }
    state_ = controller_->DefaultState();
}

void Animator::SetSpeed(float speed) {
    // isfinite also rejects NaN, which would pass the comparison with 0 and then spoil the state's
    // time for good.
    if (!std::isfinite(speed) || speed < 0.0f) {
        world().GetLog().Warning("Animator speed on '" + name() + "' must be 0 or more; it was left unchanged.");
        return;
    }
    speed_ = speed;
}

// ---------------------------------------------------------------------------------------------
// Parameters

bool Animator::WarnNoController() const {
    if (controller_) return false;
    // One warning per SetController call is enough; otherwise a script that sets parameters each
    // frame would flood the log.
    if (!warnedNoController_) {
        warnedNoController_ = true;
        world().GetLog().Warning("Animator on '" + name() + "' has no controller.");
    }
    return true;
}

// Returns the index into both the controller's parameters and slots_, or -1 after a warning.
// Callers only need to check the sign: setters then do nothing and getters return false or zero.
int Animator::Find(const std::string& parameter, AnimatorParameterType type, const char* typeName) const {
    if (WarnNoController()) return -1;
    const int index = controller_->ParameterIndex(parameter);
    if (index < 0) {
        world().GetLog().Warning("Parameter '" + parameter + "' does not exist.");
        return -1;
    }
    if (controller_->Parameters()[static_cast<size_t>(index)].type != type) {
        world().GetLog().Warning("Parameter '" + parameter + "' is not a " + typeName + ".");
        return -1;
    }
    return index;
}

int Animator::FindById(int id, AnimatorParameterType type, const char* typeName) const {
    if (WarnNoController()) return -1;
    for (size_t i = 0; i < hashes_.size(); ++i) {
        // The first parameter with this hash decides. Should two names share a hash, the later one
        // cannot be reached by id, and a wrong type on the first ends the search.
        if (hashes_[i] != id) continue;
        const AnimatorParameter& p = controller_->Parameters()[i];
        if (p.type != type) {
            world().GetLog().Warning("Parameter '" + p.name + "' is not a " + typeName + ".");
            return -1;
        }
        return static_cast<int>(i);
    }
    world().GetLog().Warning("Parameter with id " + std::to_string(id) + " does not exist.");
    return -1;
}

void Animator::SetBool(const std::string& n, bool value) {
    const int i = Find(n, AnimatorParameterType::Bool, "bool");
    if (i >= 0) slots_[static_cast<size_t>(i)].boolValue = value;
}
void Animator::SetBool(int id, bool value) {
    const int i = FindById(id, AnimatorParameterType::Bool, "bool");
    if (i >= 0) slots_[static_cast<size_t>(i)].boolValue = value;
}
bool Animator::GetBool(const std::string& n) const {
    const int i = Find(n, AnimatorParameterType::Bool, "bool");
    return i >= 0 && slots_[static_cast<size_t>(i)].boolValue;
}

void Animator::SetInteger(const std::string& n, int value) {
    const int i = Find(n, AnimatorParameterType::Int, "int");
    if (i >= 0) slots_[static_cast<size_t>(i)].intValue = value;
}
void Animator::SetInteger(int id, int value) {
    const int i = FindById(id, AnimatorParameterType::Int, "int");
    if (i >= 0) slots_[static_cast<size_t>(i)].intValue = value;
}
int Animator::GetInteger(const std::string& n) const {
    const int i = Find(n, AnimatorParameterType::Int, "int");
    return i >= 0 ? slots_[static_cast<size_t>(i)].intValue : 0;
}

void Animator::SetFloat(const std::string& n, float value) {
    const int i = Find(n, AnimatorParameterType::Float, "float");
    if (i >= 0) slots_[static_cast<size_t>(i)].floatValue = value;
}
void Animator::SetFloat(int id, float value) {
    const int i = FindById(id, AnimatorParameterType::Float, "float");
    if (i >= 0) slots_[static_cast<size_t>(i)].floatValue = value;
}
void Animator::SetFloat(const std::string& n, float value, float dampTime, float deltaTime) {
    const int i = Find(n, AnimatorParameterType::Float, "float");
    if (i >= 0) DampFloat(i, value, dampTime, deltaTime);
}
void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    const int i = FindById(id, AnimatorParameterType::Float, "float");
    if (i >= 0) DampFloat(i, value, dampTime, deltaTime);
}
void Animator::DampFloat(int index, float value, float dampTime, float deltaTime) {
    Slot& slot = slots_[static_cast<size_t>(index)];
    // Written as a negation so that a NaN damp time also takes this branch. The value jumps to the
    // target and the velocity is cleared, so a later damped call does not start with leftover
    // motion.
    if (!(dampTime > 0.0f)) {
        slot.floatValue = value;
        slot.velocity = 0.0f;
        return;
    }
    // SmoothDamp keeps its velocity in the slot between calls, which is why each parameter needs
    // its own.
    slot.floatValue = SmoothDamp(slot.floatValue, value, slot.velocity, dampTime, deltaTime);
}
float Animator::GetFloat(const std::string& n) const {
    const int i = Find(n, AnimatorParameterType::Float, "float");
    return i >= 0 ? slots_[static_cast<size_t>(i)].floatValue : 0.0f;
}
float Animator::GetFloat(int id) const {
    const int i = FindById(id, AnimatorParameterType::Float, "float");
    return i >= 0 ? slots_[static_cast<size_t>(i)].floatValue : 0.0f;
}

void Animator::SetTrigger(const std::string& n) {
    const int i = Find(n, AnimatorParameterType::Trigger, "trigger");
    // The trigger stays set until a transition that names it is taken, ResetTrigger clears it or
    // the animator is reset; it does not expire at the end of the frame.
    if (i >= 0) slots_[static_cast<size_t>(i)].boolValue = true;
}
void Animator::SetTrigger(int id) {
    const int i = FindById(id, AnimatorParameterType::Trigger, "trigger");
    if (i >= 0) slots_[static_cast<size_t>(i)].boolValue = true;
}
void Animator::ResetTrigger(const std::string& n) {
    const int i = Find(n, AnimatorParameterType::Trigger, "trigger");
    if (i >= 0) slots_[static_cast<size_t>(i)].boolValue = false;
}

bool Animator::HasParameter(const std::string& n) const { return controller_ && controller_->ParameterIndex(n) >= 0; }

int Animator::ParameterCount() const { return controller_ ? static_cast<int>(controller_->Parameters().size()) : 0; }

const AnimatorParameter* Animator::ParameterAt(int index) const {
    if (index < 0 || index >= ParameterCount()) return nullptr;
    return &controller_->Parameters()[static_cast<size_t>(index)];
}

Value Animator::GetParameterValue(int index) const {
    const AnimatorParameter* p = ParameterAt(index);
    if (!p) return Value(0);
    const Slot& slot = slots_[static_cast<size_t>(index)];
    switch (p->type) {
        case AnimatorParameterType::Float: return Value(slot.floatValue);
        case AnimatorParameterType::Int: return Value(slot.intValue);
        // Bools and triggers both live in boolValue.
        default: return Value(slot.boolValue);
    }
}

void Animator::SetParameterValue(int index, const Value& value) {
    const AnimatorParameter* p = ParameterAt(index);
    if (!p) {
        world().GetLog().Warning("Animator on '" + name() + "' has no parameter " + std::to_string(index) + ".");
        return;
    }
    Slot& slot = slots_[static_cast<size_t>(index)];
    // The types must match exactly: an int is refused for a float parameter, not converted.
    const bool fits = (p->type == AnimatorParameterType::Float && std::holds_alternative<float>(value)) ||
                      (p->type == AnimatorParameterType::Int && std::holds_alternative<int>(value)) ||
                      ((p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger) &&
                       std::holds_alternative<bool>(value));
    if (!fits) {
        world().GetLog().Warning("Parameter '" + p->name + "' is a " + TypeName(p->type) + ", not a " +
                                 ValueTypeName(value) + ".");
        return;
    }
    // A variant holds one alternative, so just one of these three lines writes, and the check
    // above has made sure it is the right field.
    if (auto* f = std::get_if<float>(&value)) slot.floatValue = *f;
    if (auto* i = std::get_if<int>(&value)) slot.intValue = *i;
    if (auto* b = std::get_if<bool>(&value)) slot.boolValue = *b;
}

// ---------------------------------------------------------------------------------------------
// States

bool Animator::CheckLayer(int layer, const char* operation) const {
    // Layer 0 is the only one there is; Play also accepts -1 for it, while the queries do not.
    if (layer == 0 || (layer == -1 && std::string(operation) == "Play")) return true;
    world().GetLog().Error(std::string("Animator ") + operation + " on '" + name() + "': layer " +
                           std::to_string(layer) + " does not exist.");
    return false;
}

void Animator::EnterState(int state, float normalizedTime) {
    state_ = state;
    const AnimatorState& s = controller_->States()[static_cast<size_t>(state)];
    // The start is given as a fraction of the state's length and stored in seconds: 0.5 of a
    // 2-second state is 1 second. Negative starts count as 0.
    time_ = std::max(normalizedTime, 0.0f) * std::max(s.length, kShortestState);
    // Tells the next Evaluate to include events that lie exactly at the start time.
    freshState_ = true;
    ++stateSerial_;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (!CheckLayer(layer, "Play") || WarnNoController()) return;
    const int index = controller_->StateIndex(stateName);
    if (index < 0) {
        world().GetLog().Warning("Animator on '" + name() + "' has no state named '" + stateName + "'.");
        return;
    }
    if (forced_) return;  // a test holds the state
    if (std::isnan(normalizedTime)) normalizedTime = 0.0f;
    // Negative infinity means that no start time was asked for: a state that is already playing
    // goes on undisturbed, another one starts at 0. With a finite time, the state is entered again
    // even if it is the current one.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f) {
        if (index != state_) EnterState(index, 0.0f);
        return;
    }
    EnterState(index, normalizedTime);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    // A missing controller gives the default info without a warning, unlike the parameter calls.
    if (!CheckLayer(layer, "GetCurrentAnimatorStateInfo") || !controller_ || state_ < 0) return info;
    const AnimatorState& s = controller_->States()[static_cast<size_t>(state_)];
    info.name = s.name;
    info.nameHash = StringToHash(s.name);
    info.length = s.length;
    info.loop = s.loop;
    // Counts passes and is not wrapped: 2.25 means a quarter into the third pass of a looping
    // state. A state that does not loop also goes past 1.
    info.normalizedTime = time_ / std::max(s.length, kShortestState);
    return info;
}

std::string Animator::GetCurrentClipName(int layer) const {
    if (!CheckLayer(layer, "GetCurrentClipName") || !controller_ || state_ < 0) return "";
    return controller_->States()[static_cast<size_t>(state_)].clipName;
}

void Animator::ForceStateForTest(const std::string& stateName, float normalizedTime) {
    if (WarnNoController()) return;
    const int index = controller_->StateIndex(stateName);
    if (index < 0) {
        world().GetLog().Warning("Animator on '" + name() + "' has no state named '" + stateName + "'.");
        return;
    }
    forced_ = false;
    EnterState(index, normalizedTime);
    // The held position is not treated as newly entered, so events exactly at it do not fire once
    // ClearTestOverride lets play continue.
    freshState_ = false;
    forced_ = true;
}

void Animator::ClearTestOverride() { forced_ = false; }

// ---------------------------------------------------------------------------------------------
// Playing

void Animator::Evaluate(float deltaTime) {
    // The negated comparison also stops on NaN. A delta of 0 is let through, so a paused frame can
    // still fire events at a fresh state's start and take transitions.
    if (!controller_ || state_ < 0 || forced_ || !(deltaTime >= 0.0f)) return;
    // An event may swap the controller; the one being played stays alive until this frame's play ends.
    const std::shared_ptr<const AnimatorController> playing = controller_;
    const AnimatorState& s = controller_->States()[static_cast<size_t>(state_)];
    const float length = std::max(s.length, kShortestState);
    const float before = time_ / length;
    // A negative state speed counts as 0, so time does not run backwards.
    time_ += deltaTime * speed_ * std::max(s.speed, 0.0f);
    const float after = time_ / length;
    // Taken before the events fire; a different number afterwards means that a callback entered a
    // state or reset the animator, and the times computed above no longer apply.
    const uint64_t serial = stateSerial_;
    const bool fresh = std::exchange(freshState_, false);
    FireEvents(before, after, fresh);
    // An event may have switched the state, or switched this animator off.
    if (serial != stateSerial_ || !IsAlive() || !isActiveAndEnabled()) return;

    for (const auto& transition : controller_->AnyStateTransitions()) {
        const int destination = controller_->StateIndex(transition.destination);
        // Skipping the current state keeps an any-state transition from restarting its own
        // destination every frame while its conditions hold. The state's own transitions below
        // have no such check and may lead back to the same state.
        if (destination < 0 || destination == state_) continue;
        if (transition.hasExitTime && after < transition.exitTime) continue;
        if (!ConditionsHold(transition)) continue;
        Take(transition, destination);
        return;
    }
    for (const auto& transition : s.transitions) {
        const int destination = controller_->StateIndex(transition.destination);
        if (destination < 0) continue;
        // The time counts from entry and is not wrapped, so an exit time of 0.75 only holds back
        // the first pass; in later passes the transition may be taken at any point.
        if (transition.hasExitTime && after < transition.exitTime) continue;
        if (!ConditionsHold(transition)) continue;
        Take(transition, destination);
        return;
    }
}

void Animator::FireEvents(float from, float to, bool includeFrom) {
    const AnimatorState& s = controller_->States()[static_cast<size_t>(state_)];
    if (s.events.empty() || to < from) return;
    std::vector<const AnimationEvent*> events;
    for (const auto& e : s.events) events.push_back(&e);
    // Only pointers are sorted, as the events belong to the shared controller. The stable sort
    // keeps events with equal times in their listed order.
    std::stable_sort(events.begin(), events.end(), [](const auto* a, const auto* b) { return a->time < b->time; });

    const uint64_t serial = stateSerial_;
    // A looping state can cross the end of a pass within one frame. Going from 1.9 to 2.1 with an
    // event at 0.05, pass 1 puts it at 1.05, which is over, and pass 2 at 2.05, which is due.
    const int firstPass = s.loop ? static_cast<int>(std::floor(from)) : 0;
    const int lastPass = s.loop ? std::min(static_cast<int>(std::floor(to)), firstPass + kMaxPassesPerFrame) : 0;
    for (int pass = firstPass; pass <= lastPass; ++pass) {
        for (const AnimationEvent* e : events) {
            const float at = static_cast<float>(pass) + e->time;
            // The range leaves out its start and includes its end, so an event exactly on a frame
            // boundary fires once, in the frame that reaches it. Only a freshly entered state
            // includes the start, or an event at time 0 would be missed.
            const bool due = (at > from || (includeFrom && at >= from)) && at <= to;
            if (!due) continue;
            ValueList args;
            if (e->argument) args.push_back(*e->argument);
            // Like a message: every component of the object that has the method gets the call.
            std::vector<Ref<Component>> receivers;
            for (Component* c : gameObject().GetComponents<Component>()) {
                if (c->HasMethod(e->functionName)) receivers.emplace_back(c);
            }
            if (receivers.empty()) {
                world().GetLog().Error("Animation event '" + e->functionName + "' of state '" + s.name + "' on '" +
                                       name() + "' has no receiver.");
            }
            for (auto& ref : receivers) {
                // Checked before each receiver, since the previous one may have switched the
                // state; the remaining receivers then do not get the call.
                if (serial != stateSerial_ || !IsAlive()) return;
                if (Component* c = ref.Get()) c->CallMethod(e->functionName, args);
            }
            if (serial != stateSerial_ || !IsAlive() || !isActiveAndEnabled()) return;
        }
    }
}

// All conditions must hold, so a transition without conditions passes at once. A condition on an
// unknown parameter blocks its transition.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    for (const auto& condition : transition.conditions) {
        const int index = controller_->ParameterIndex(condition.parameter);
        if (index < 0) return false;
        const AnimatorParameter& p = controller_->Parameters()[static_cast<size_t>(index)];
        const Slot& slot = slots_[static_cast<size_t>(index)];
        // Puts every type on one float scale for the threshold modes: an int 3 compares as 3.0, a
        // set bool or trigger as 1.0. If and IfNot read boolValue directly, which stays false for
        // float and int parameters.
        const float value = p.type == AnimatorParameterType::Float ? slot.floatValue
                            : p.type == AnimatorParameterType::Int ? static_cast<float>(slot.intValue)
                                                                   : (slot.boolValue ? 1.0f : 0.0f);
        bool holds = false;
        switch (condition.mode) {
            case ConditionMode::If: holds = slot.boolValue; break;
            case ConditionMode::IfNot: holds = !slot.boolValue; break;
            case ConditionMode::Greater: holds = value > condition.threshold; break;
            case ConditionMode::Less: holds = value < condition.threshold; break;
            case ConditionMode::Equals: holds = value == condition.threshold; break;
            case ConditionMode::NotEqual: holds = value != condition.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

// Uses up only the triggers named in this transition's conditions; others stay set for a later
// transition. The new state starts at 0, so time left over from this frame is not carried into it.
void Animator::Take(const AnimatorTransition& transition, int destination) {
    for (const auto& condition : transition.conditions) {
        const int index = controller_->ParameterIndex(condition.parameter);
        if (index >= 0 && controller_->Parameters()[static_cast<size_t>(index)].type == AnimatorParameterType::Trigger) {
            slots_[static_cast<size_t>(index)].boolValue = false;
        }
    }
    EnterState(destination, 0.0f);
}

}  // namespace platform
