#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Value.h"

namespace platform {

class AnimationSystem;

// What is playing on a layer.
struct AnimatorStateInfo {
    std::string name;            // empty when nothing plays
    int nameHash = 0;
    float normalizedTime = 0.0f;  // passes played: 0 to 1 in the first, above 1 after it
    float length = 0.0f;
    bool loop = false;
    bool IsName(const std::string& stateName) const { return !name.empty() && name == stateName; }
};

// Plays an authored controller on its object: parameters drive transitions between states, states
// fire their animation events, and code may play a state directly. Evaluated once per frame after
// the frame's routines and awaited work. Only layer 0 exists; other layers are refused with an error.
class Animator final : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    ~Animator() override;

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* GetController() const { return controller_.get(); }

    // The same text always gives the same id; parameters can be set by id or by name.
    static int StringToHash(const std::string& name);

    // Playback speed of the whole animator.
    float GetSpeed() const { return speed_; }
    void SetSpeed(float speed);
    // Off: disabling (or deactivating) the animator returns it to its default state and parameters.
    bool keepStateOnDisable = false;

    // ---- parameters (unknown names and wrong types log a warning and change nothing) ----
    void SetBool(const std::string& name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    void SetInteger(int id, int value);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    void SetFloat(int id, float value);
    // Moves the float toward value, smoothed over dampTime seconds.
    void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
    void SetFloat(int id, float value, float dampTime, float deltaTime);
    float GetFloat(const std::string& name) const;
    float GetFloat(int id) const;
    void SetTrigger(const std::string& name);
    void SetTrigger(int id);
    void ResetTrigger(const std::string& name);
    bool HasParameter(const std::string& name) const;

    // For the sync of networked objects: every parameter, its value as a Value (bool for triggers).
    int ParameterCount() const;
    const AnimatorParameter* ParameterAt(int index) const;
    Value GetParameterValue(int index) const;
    void SetParameterValue(int index, const Value& value);

    // ---- states ----
    // Switches to the state at once. Without a time, a state that is already playing goes on as it is;
    // with one, it (re)starts from that normalised time.
    void Play(const std::string& stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // Name of the clip the current state plays ("" when none).
    std::string GetCurrentClipName(int layer) const;

    // For tests: holds the given state at the given normalised time, with no transitions or events,
    // until cleared.
    void ForceStateForTest(const std::string& stateName, float normalizedTime);
    void ClearTestOverride();

    // One frame of play (the animation system calls it).
    void Evaluate(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    struct Slot {
        float floatValue = 0.0f;
        int intValue = 0;
        bool boolValue = false;  // bools and triggers
        float velocity = 0.0f;   // state of the damped float
    };

    void ResetToDefaults();
    int Find(const std::string& name, AnimatorParameterType type, const char* typeName) const;
    int FindById(int id, AnimatorParameterType type, const char* typeName) const;
    bool CheckLayer(int layer, const char* operation) const;
    bool WarnNoController() const;
    void EnterState(int state, float normalizedTime);
    void FireEvents(float from, float to, bool includeFrom);
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void Take(const AnimatorTransition& transition, int destination);
    void DampFloat(int index, float value, float dampTime, float deltaTime);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Slot> slots_;
    std::vector<int> hashes_;  // StringToHash of each parameter name
    int state_ = -1;
    float time_ = 0.0f;        // seconds into the current state, at speed
    bool freshState_ = true;   // events at time 0 are still due
    uint64_t stateSerial_ = 0; // changes with every state entry
    float speed_ = 1.0f;
    bool forced_ = false;
    bool wasEnabled_ = false;
    mutable bool warnedNoController_ = false;
    AnimationSystem* system_ = nullptr;
};

}  // namespace platform
