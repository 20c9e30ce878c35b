/*
 * Stores keys with finite, strictly increasing times and interpolates between them. SetKeys
 * establishes that order, and the constructors with keys and the factory functions all go through
 * it; AddKey and MoveKey then preserve it. Evaluate depends on it, both for its binary search and
 * for dividing by a segment's length.
 */
#include "platform/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

namespace {

// Compares times alone, so keys with different values at one time count as equivalent. A NaN time
// would break this ordering, which is why keys are filtered before they are sorted or inserted.
bool EarlierKey(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

void CheckIndex(int index, int length) {
    if (index < 0 || index >= length) {
        throw std::out_of_range("AnimationCurve: key index " + std::to_string(index) + " outside 0.." +
                                std::to_string(length - 1));
    }
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
    // The equal-time case has to return first, or this would divide by zero. Giving both ends the
    // line's own slope makes the cubic straight: from (0, 0) to (2, 10) it is 5.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve{Keyframe(timeStart, valueStart, slope, slope), Keyframe(timeEnd, valueEnd, slope, slope)};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
    // The keys keep their default slopes of 0, which flattens both ends: from (0, 0) to (1, 1),
    // time 0.25 gives 0.15625.
    return AnimationCurve{Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return Linear(timeStart, value, timeEnd, value);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    // A NaN time is held at the start like any time before the first key.
    if (!(time > first.time)) return first.value;
    if (time >= last.time) return last.value;

    // first.time < time < last.time, so the segment [a, b] exists and has a positive length.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), Keyframe(time, 0.0f), EarlierKey);
    // The search finds the first key strictly later than time, so a time that falls exactly on a
    // key starts the segment after it, with t = 0.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Infinite slopes would turn the sum below into infinity or NaN. The earlier value holds right
    // up to b's time, where b itself takes over.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;

    const float span = b.time - a.time;
    const float t = (time - a.time) / span;
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Hermite basis; the slopes are per second, so they are scaled to the segment's length.
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    // For keys (0, 0) and (2, 10) with slopes 5, time 1 gives t = 0.5 and weights 0.5, 0.125, 0.5
    // and -0.125, so the result is 0 + 1.25 + 5 - 1.25 = 5.
    return h00 * a.value + h10 * a.outTangent * span + h01 * b.value + h11 * b.inTangent * span;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    if (!std::isfinite(key.time)) return -1;
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierKey);
    if (at != keys_.end() && at->time == key.time) return -1;
    // Taken before the insertion, which may reallocate the keys and invalidate the iterator.
    const auto index = at - keys_.begin();
    keys_.insert(at, key);
    return static_cast<int>(index);
}

int AnimationCurve::AddKey(float time, float value) {
    return AddKey(Keyframe(time, value));
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    CheckIndex(index, Length());
    if (!std::isfinite(key.time)) return -1;
    // Looking for a clash before erasing leaves the curve untouched on failure, and means the
    // AddKey below cannot refuse the key. The key's own index is skipped so that it can change its
    // value while keeping its time.
    for (int i = 0; i < Length(); ++i) {
        if (i != index && keys_[static_cast<size_t>(i)].time == key.time) return -1;
    }
    keys_.erase(keys_.begin() + index);
    return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
    CheckIndex(index, Length());
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const Keyframe& k) { return !std::isfinite(k.time); }),
               keys.end());
    // Stable, so that of several keys at one time the first given is the one kept.
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
    const auto sameTime = [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; };
    // Sorting has put equal times next to each other, which std::unique needs, as it drops only
    // adjacent duplicates.
    keys.erase(std::unique(keys.begin(), keys.end(), sameTime), keys.end());
    keys_ = std::move(keys);
}

const Keyframe& AnimationCurve::operator[](int index) const {
    CheckIndex(index, Length());
    return keys_[static_cast<size_t>(index)];
}

}  // namespace platform
