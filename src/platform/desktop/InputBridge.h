#pragma once

#include <SDL2/SDL_events.h>

namespace platform {

class Input;

// Turns the window's keyboard and mouse into the device's input, the same calls tests make: WASD and
// the arrows drive "Horizontal" and "Vertical", mouse motion "Mouse X" and "Mouse Y", mouse buttons
// are pointers (and so touches for the on-screen controls), the wheel "Mouse ScrollWheel".
class InputBridge {
public:
    explicit InputBridge(Input& input) : input_(input) {}

    // Screen height in pixels: window rows count from the top, the device's screen from the bottom.
    void SetScreenHeight(int height) { screenHeight_ = height; }
    void Handle(const SDL_Event& event);
    // Once per frame, after the frame's events: the held movement keys become the two axes.
    void EndOfEvents();

private:
    Input& input_;
    int screenHeight_ = 720;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
};

}  // namespace platform
