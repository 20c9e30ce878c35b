#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace platform {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode {
    If,        // a bool is true, or a trigger is set
    IfNot,     // a bool is false
    Greater,   // an int or float is above the threshold
    Less,      // an int or float is below the threshold
    Equals,    // an int equals the threshold
    NotEqual,  // an int differs from the threshold
};

struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

// A way out of a state: every condition must hold and, with an exit time, the state must have played
// at least that far (normalised time). Triggers it reads are used up when it is taken.
struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;

    AnimatorTransition& When(const std::string& parameter, ConditionMode mode = ConditionMode::If,
                             float threshold = 0.0f);
    AnimatorTransition& AtExitTime(float normalizedTime);
};

// A method called by name on the components of the animator's object when the state's play passes
// the normalised time (0 to 1), once per pass.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::optional<Value> argument;
};

struct AnimatorState {
    std::string name;
    std::string clipName;  // the motion it plays; the state's name unless set
    float length = 1.0f;   // seconds of one pass at speed 1
    bool loop = false;
    float speed = 1.0f;
    std::vector<AnimationEvent> events;
    std::vector<AnimatorTransition> transitions;

    AnimatorTransition& AddTransition(const std::string& destination);
    AnimatorState& AddEvent(float normalizedTime, const std::string& functionName,
                            std::optional<Value> argument = std::nullopt);
};

// Authored animation logic shared by every animator that uses it: parameters with their defaults,
// states (the first added is the default one), their transitions and transitions from any state.
class AnimatorController {
public:
    explicit AnimatorController(std::string name = "Controller") : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }

    AnimatorController& AddFloat(const std::string& name, float defaultValue = 0.0f);
    AnimatorController& AddInt(const std::string& name, int defaultValue = 0);
    AnimatorController& AddBool(const std::string& name, bool defaultValue = false);
    AnimatorController& AddTrigger(const std::string& name);
    // References stay valid as more states are added.
    AnimatorState& AddState(const std::string& name, float length = 1.0f, bool loop = false);
    // Taken from whichever state is playing (never into the state already playing).
    AnimatorTransition& AddAnyStateTransition(const std::string& destination);
    void SetDefaultState(const std::string& name);

    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    int ParameterIndex(const std::string& name) const;
    const std::deque<AnimatorState>& States() const { return states_; }
    int StateIndex(const std::string& name) const;
    int DefaultState() const { return defaultState_; }
    const std::vector<AnimatorTransition>& AnyStateTransitions() const { return anyState_; }

private:
    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::deque<AnimatorState> states_;
    std::vector<AnimatorTransition> anyState_;
    int defaultState_ = -1;
};

}  // namespace platform
