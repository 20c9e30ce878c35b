#pragma once

#include <SDL2/SDL_events.h>

#include <functional>
#include <set>

#include <glm/glm.hpp>

#include "platform/input/KeyCode.h"

namespace platform {

class Input;

// Turns the window's keyboard and mouse into the device's input, the same calls tests make: WASD and
// the arrows drive "Horizontal" and "Vertical", mouse motion "Mouse X" and "Mouse Y", mouse buttons
// are pointers (so they press on-screen buttons, push the joystick and drag the touch field), the
// wheel "Mouse ScrollWheel", and typing reaches the selected input field.
class InputBridge {
public:
    explicit InputBridge(Input& input) : input_(input) {}

    // Screen height in pixels: window rows count from the top, the device's screen from the bottom.
    void SetScreenHeight(int height) { screenHeight_ = height; }
    void Handle(const SDL_Event& event);
    // Once per frame, after the frame's events: a change of the held movement keys moves the two axes.
    // Unchanged keys feed nothing, so values fed by others (a test, a script) are not overwritten.
    void EndOfEvents();
    // Everything held is let go (the window lost the keyboard, so its releases would never come).
    void ReleaseAll();
    // Asked on each key press: while it answers true (a text field is being typed in), letters, digits
    // and the space bar only type, so a typed word never fires the game's keys.
    void SetTypingTest(std::function<bool()> typing) { typing_ = std::move(typing); }

private:
    void Key(const SDL_KeyboardEvent& key, bool down);
    glm::vec2 ScreenPoint(int x, int y) const;

    Input& input_;
    int screenHeight_ = 720;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    glm::vec2 fed_{0.0f};
    std::set<KeyCode> heldKeys_;
    std::set<int> heldPointers_;
    glm::vec2 mouse_{0.0f};
    std::function<bool()> typing_;
};

}  // namespace platform
