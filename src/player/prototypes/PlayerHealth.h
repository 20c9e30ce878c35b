#pragma once

#include "platform/core/Component.h"

// The prototype scenes' health: damage only, with a death that is just logged.
class PlayerHealth : public platform::Component {
public:
    float maxHealth = 100.0f;

    void Start() override;
    void TakeDamage(float damage);
    void Die();

    float CurrentHealth() const { return currentHealth; }

private:
    float currentHealth = 0.0f;
};
