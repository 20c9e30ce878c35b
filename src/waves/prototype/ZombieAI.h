#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

// The prototype shooter's enemy: walks straight at the first "Player" and hurts the player's
// prototype health on every collision.
class ZombieAI : public platform::Component {
public:
    float moveSpeed = 2.0f;
    float attackDamage = 10.0f;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

    platform::GameObject* Target() const { return player.Get(); }

private:
    platform::Ref<platform::GameObject> player;
};
