#pragma once

namespace platform {
class World;
}

namespace content {

inline constexpr const char* kSignInScene = "SignIn";

// The first scene: the services and profile kept for the whole run, the sign-in screen and the
// connect-social screen that leads to the main menu.
void RegisterSignInScene(platform::World& world);

}  // namespace content
