#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/net/sync/NetworkSync.h"

namespace platform::net {

// Streams the object's world position and rotation from the controlling client. The other clients
// move their copy from where it is to each received pose over the time the sender took between its
// updates, so the copy trails the owner by about one update and moves without jumps.
class NetworkTransformSync : public NetworkSync {
public:
    // A jump longer than this is taken at once (a respawn), not interpolated.
    float teleportDistance = 5.0f;

    bool WriteSync(Writer& out) override;
    void ReadSync(Reader& in, double sentAt, double interval) override;
    void Update() override;

private:
    bool sentOnce_ = false;
    glm::vec3 lastSentPosition_{0.0f};
    glm::quat lastSentRotation_{1, 0, 0, 0};

    bool hasTarget_ = false;
    glm::vec3 fromPosition_{0.0f}, toPosition_{0.0f};
    glm::quat fromRotation_{1, 0, 0, 0}, toRotation_{1, 0, 0, 0};
    float elapsed_ = 0.0f;
    float duration_ = 0.0f;
};

}  // namespace platform::net
