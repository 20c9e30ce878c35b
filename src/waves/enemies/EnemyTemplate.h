#pragma once

#include <memory>

#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"

// What differs between the regular enemy, the fifth-wave boss and the final monster.
struct EnemyTemplateSettings {
    int health = 100;
    float damage = 10.0f;  // per contact of the attack collider
    float speed = 3.5f;
    float scale = 1.0f;
    std::shared_ptr<platform::AudioClip> attackSound;  // the claw's swing at each hitting moment
};

// The enemies' animator: bool "Move", triggers "Attack" and "Die"; states "Idle", "walk", "attack"
// (one second, back to "Idle" at its end) and the two-second death, reached from any state.
std::shared_ptr<const platform::AnimatorController> EnemyAnimatorController();

// Fills an enemy template: network view with pose and "Move" streaming, capsule body, navigation
// agent, animator, the audio source of its attack swing, the enemy itself, the death-event receiver,
// the inactive attack trigger tagged "Damage" in front of it and the hit-effect marker.
void BuildEnemy(platform::GameObject& root, const EnemyTemplateSettings& settings = {});
