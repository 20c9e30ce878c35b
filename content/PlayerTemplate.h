#pragma once

#include <memory>

#include "platform/animation/AnimatorController.h"

namespace platform {
class World;
}

namespace content {

// The networked character every player spawns as.
inline constexpr const char* kCharacterTemplate = "Player";

// Layers of the game's scenes. The character stands on "Ground" and the camera stays out of it, so
// the ground and the walls go on it; the character's own colliders are on "Player", which the aim
// and shot rays pass through (as they pass through "Ignore Raycast", where trigger areas belong).
namespace layers {
inline constexpr int kGround = 8;
inline constexpr int kPlayer = 9;
inline constexpr int kIgnoreRaycast = 2;
}  // namespace layers

// The character's animator: the locomotion blend, the jump, the rifle poses and the mining swing,
// with every parameter the movement, the animator feed and the equipment set.
std::shared_ptr<const platform::AnimatorController> CharacterAnimatorController();

// Registers the character template "Player", its guns and the slots of its screen, and names the
// layers above.
void RegisterPlayerTemplates(platform::World& world);

}  // namespace content
