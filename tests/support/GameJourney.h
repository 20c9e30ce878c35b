#pragma once

#include <functional>
#include <string>

namespace platform {
class Button;
class GameObject;
class World;
}  // namespace platform

namespace test_support {

// Taps "Play as Guest" on the sign-in screen and "Play" in the main menu, stepping frame by frame,
// until this device's character stands in the game scene; false when it did not within `maxFrames`.
bool PlayThroughMenus(platform::World& world, const std::function<void()>& step, int maxFrames);

// This device's own character, and the first character of another device (nullptr when none).
platform::GameObject* OwnCharacter(platform::World& world);
platform::GameObject* OtherCharacter(platform::World& world);

// The first interactable button, active in the hierarchy, whose object's name or label text is `text`.
platform::Button* FindButton(platform::World& world, const std::string& text);

}  // namespace test_support
