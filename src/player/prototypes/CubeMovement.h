#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform::net {
class NetworkView;
}

// A networked test cube: its owner's axes push it (against their directions) on the ground plane.
class CubeMovement : public platform::Component {
public:
    float speed = 5.0f;

    void Start() override;
    void Update() override;

private:
    platform::Ref<platform::net::NetworkView> view;
};
