#pragma once

#include <memory>

#include "platform/animation/AnimatorController.h"
#include "platform/core/GameObject.h"

// The turret's animator: "idle", and "shoot" (half a second, back to "idle" at its end).
std::shared_ptr<const platform::AnimatorController> TurretAnimatorController();

// Fills a turret template: network view, animator, its own audio source for the shot sound (the
// content gives the turret its `attackSound`), a box body that takes enemy contacts (a dynamic rigid
// body held in place, since the enemies have none), the cannon above it, a health bar above the
// turret and the turret itself at full health.
void BuildTurret(platform::GameObject& root);
