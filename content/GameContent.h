#pragma once

namespace platform {
class World;
}

namespace content {

// The scene a fresh start of the game opens.
inline constexpr const char* kFirstScene = "SignIn";

// Registers every scene builder and object template of the game with this World.
void RegisterGameContent(platform::World& world);

}  // namespace content
