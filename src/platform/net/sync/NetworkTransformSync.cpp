/*
 * Sends the object's pose and replays it smoothly on the receiving side. ReadSync either snaps to
 * a pose or sets up a from/to segment with a duration, and Update then walks that segment frame by
 * frame. hasTarget_ says whether an earlier pose exists to continue from; duration_ is above zero
 * only while a segment is running.
 */
#include "platform/net/sync/NetworkTransformSync.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/client/NetworkView.h"

namespace platform::net {

namespace {
constexpr float kLongestInterpolation = 0.5f;  // seconds; a sender that paused longer is not waited for
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

bool NetworkTransformSync::WriteSync(Writer& out) {
    const glm::vec3 position = transform().GetPosition();
    const glm::quat rotation = transform().GetRotation();
    out(position), out(rotation);
    const bool changed = !sentOnce_ || position != lastSentPosition_ || rotation != lastSentRotation_;
    sentOnce_ = true;
    lastSentPosition_ = position;
    lastSentRotation_ = rotation;
    return changed;
}

void NetworkTransformSync::ReadSync(Reader& in, double, double interval) {
    glm::vec3 position;
    glm::quat rotation;
    in(position), in(rotation);
    // NaN slips through ordinary comparisons and a near-zero quaternion has no direction, so the
    // length is tested before normalising.
    const float length = glm::length(glm::vec4(rotation.x, rotation.y, rotation.z, rotation.w));
    if (!in.Ok() || !Finite(position) || !std::isfinite(length) || length < 1e-6f) {
        world().GetLog().Error("Dropped a pose update for '" + name() + "' that is not a valid pose.");
        return;
    }
    rotation = glm::normalize(rotation);
    const glm::vec3 current = transform().GetPosition();
    if (!hasTarget_ || interval <= 0.0 || glm::length(position - current) > teleportDistance) {
        transform().SetPositionAndRotation(position, rotation);
        fromPosition_ = toPosition_ = position;
        fromRotation_ = toRotation_ = rotation;
        elapsed_ = duration_ = 0.0f;
        hasTarget_ = true;
        return;
    }
    // Starting from the displayed pose, not the old target, keeps an update that arrives
    // mid-segment from causing a jump.
    fromPosition_ = current;
    fromRotation_ = transform().GetRotation();
    toPosition_ = position;
    toRotation_ = rotation;
    elapsed_ = 0.0f;
    // An interval of 0.1 s plays over 0.1 s; one of 2 s is cut to 0.5 s.
    duration_ = std::min(static_cast<float>(interval), kLongestInterpolation);
}

void NetworkTransformSync::Update() {
    if (!hasTarget_ || duration_ <= 0.0f) return;
    auto* view = GetComponent<NetworkView>();
    if (view && view->IsMine()) {
        // Clearing it also makes the first pose received after control leaves again snap into
        // place.
        hasTarget_ = false;  // control came here (a new master); the local pose rules now
        return;
    }
    elapsed_ += world().GetTime().unscaledDeltaTime;
    const float t = std::clamp(elapsed_ / duration_, 0.0f, 1.0f);
    transform().SetPositionAndRotation(glm::mix(fromPosition_, toPosition_, t),
                                       glm::slerp(fromRotation_, toRotation_, t));
    // Parks Update until the next pose; hasTarget_ stays set so that pose is interpolated.
    if (t >= 1.0f) duration_ = 0.0f;
}

}  // namespace platform::net
