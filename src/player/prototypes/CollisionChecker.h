#pragma once

#include "platform/core/Component.h"

// Whether its object is touching something: set when a collision begins, cleared when one ends
// (the first contact that ends clears it, even with others still touching).
class CollisionChecker : public platform::Component {
public:
    bool IsColliding = false;

    void OnCollisionEnter(const platform::Collision& collision) override;
    void OnCollisionExit(const platform::Collision& collision) override;
};
