/*
 * Start fills the health, and TakeDamage lowers it and calls Die at zero or below.
 */
#include "player/prototypes/PlayerHealth.h"

#include "platform/core/World.h"

void PlayerHealth::Start() { currentHealth = maxHealth; }

void PlayerHealth::TakeDamage(float damage) {
    currentHealth -= damage;
    if (currentHealth <= 0.0f) Die();
}

void PlayerHealth::Die() { world().GetLog().Info("Player has died."); }
