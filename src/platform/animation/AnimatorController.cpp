/*
 * Builds an animation controller's data in memory and finds its entries by name; it plays nothing
 * itself. The adders append to the controller or to a state and return a reference, so authoring
 * code can chain calls or go on filling in the new entry. Transitions name their destination, and
 * conditions their parameter, as plain text that is not checked when added.
 */
#include "platform/animation/AnimatorController.h"

namespace platform {

AnimatorTransition& AnimatorTransition::When(const std::string& parameter, ConditionMode mode, float threshold) {
    conditions.push_back(AnimatorCondition{parameter, mode, threshold});
    return *this;
}

AnimatorTransition& AnimatorTransition::AtExitTime(float normalizedTime) {
    hasExitTime = true;
    exitTime = normalizedTime;
    return *this;
}

// Starts with no conditions and no exit time; the 1.0 has no say until AtExitTime sets the flag.
// The reference points into a vector, so finish with it before adding another transition to this
// state.
AnimatorTransition& AnimatorState::AddTransition(const std::string& destination) {
    transitions.push_back(AnimatorTransition{destination, {}, false, 1.0f});
    return transitions.back();
}

AnimatorState& AnimatorState::AddEvent(float normalizedTime, const std::string& functionName,
                                       std::optional<Value> argument) {
    events.push_back(AnimationEvent{normalizedTime, functionName, std::move(argument)});
    return *this;
}

namespace {
AnimatorParameter Parameter(const std::string& name, AnimatorParameterType type) {
    AnimatorParameter p;
    p.name = name;
    p.type = type;
    return p;
}
}  // namespace

AnimatorController& AnimatorController::AddFloat(const std::string& name, float defaultValue) {
    AnimatorParameter p = Parameter(name, AnimatorParameterType::Float);
    p.defaultFloat = defaultValue;
    parameters_.push_back(p);
    return *this;
}

AnimatorController& AnimatorController::AddInt(const std::string& name, int defaultValue) {
    AnimatorParameter p = Parameter(name, AnimatorParameterType::Int);
    p.defaultInt = defaultValue;
    parameters_.push_back(p);
    return *this;
}

AnimatorController& AnimatorController::AddBool(const std::string& name, bool defaultValue) {
    AnimatorParameter p = Parameter(name, AnimatorParameterType::Bool);
    p.defaultBool = defaultValue;
    parameters_.push_back(p);
    return *this;
}

AnimatorController& AnimatorController::AddTrigger(const std::string& name) {
    parameters_.push_back(Parameter(name, AnimatorParameterType::Trigger));
    return *this;
}

AnimatorState& AnimatorController::AddState(const std::string& name, float length, bool loop) {
    AnimatorState state;
    state.name = name;
    state.clipName = name;
    state.length = length;
    state.loop = loop;
    states_.push_back(std::move(state));
    // -1 means no default yet, so the first state added takes index 0 and later ones change
    // nothing.
    if (defaultState_ < 0) defaultState_ = 0;
    return states_.back();
}

// As with AddTransition, the reference points into a vector: the next any-state transition added
// may move it.
AnimatorTransition& AnimatorController::AddAnyStateTransition(const std::string& destination) {
    anyState_.push_back(AnimatorTransition{destination, {}, false, 1.0f});
    return anyState_.back();
}

// The state must already have been added; an unknown name leaves the default as it was.
void AnimatorController::SetDefaultState(const std::string& name) {
    const int index = StateIndex(name);
    if (index >= 0) defaultState_ = index;
}

// The first match wins, so a second parameter added under a used name is not found here. No match
// gives -1.
int AnimatorController::ParameterIndex(const std::string& name) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::StateIndex(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace platform
