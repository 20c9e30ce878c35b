#pragma once

#include <initializer_list>
#include <vector>

namespace platform {

// One key of a curve: the value at a time and the slopes (value per second) arriving at and leaving
// the key. An infinite slope makes the segment a step that holds the earlier key's value.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    Keyframe() = default;
    Keyframe(float time, float value, float inTangent = 0.0f, float outTangent = 0.0f)
        : time(time), value(value), inTangent(inTangent), outTangent(outTangent) {}
};

// An authored curve of a value over time: cubic Hermite segments between keys sorted by time. Before
// the first key and after the last the end values are held; one key gives a constant and no key gives
// 0. At most one key sits at a given time.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted; a key whose time is already taken, or is not finite, is left out.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd); one key when the times match.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // An S-curve with flat ends between the same two points; one key when the times match.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;

    // Index of the new key, or -1 when a key already sits at that time (or the time is not finite).
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value);
    // Replaces the key at index and re-sorts; the key's new index, or -1 (key unchanged) when another
    // key sits at the new time. Throws std::out_of_range for a bad index.
    int MoveKey(int index, const Keyframe& key);
    // Throws std::out_of_range for a bad index.
    void RemoveKey(int index);
    void SetKeys(std::vector<Keyframe> keys);

    const std::vector<Keyframe>& Keys() const { return keys_; }
    int Length() const { return static_cast<int>(keys_.size()); }
    // Throws std::out_of_range for a bad index.
    const Keyframe& operator[](int index) const;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace platform
