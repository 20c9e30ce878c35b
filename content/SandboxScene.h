#pragma once

namespace platform {
class World;
}

namespace content {

// The scene where the pieces no other scene uses can be seen working: the legacy locomotion kit with
// its sticks and aim, the prototype movement, camera, health and mesh scripts, and the prototype
// shooter with its chasing zombies. `game --scene Sandbox` opens it.
inline constexpr const char* kSandboxScene = "Sandbox";

void RegisterSandboxScene(platform::World& world);

}  // namespace content
