#pragma once

#include <functional>
#include <string>

#include "platform/log/Log.h"

union SDL_Event;
struct SDL_Window;

namespace platform {

// A desktop window with an OpenGL 3.3 core context, on SDL2.
class Window {
public:
    explicit Window(Log& log) : log_(log) {}
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and makes its context current; false (logged) when no display or GL 3.3 is there.
    bool Open(const std::string& title, int width, int height, bool visible = true);
    bool IsOpen() const { return window_ != nullptr; }

    // Delivers the pending events; returns false once the user asked to close the window.
    bool PollEvents(const std::function<void(const SDL_Event&)>& onEvent);
    void SwapBuffers();
    // N waits for N of the display's refreshes, 0 does not; false when the driver refuses.
    bool SetSwapInterval(int interval);
    // The display's refresh rate, 60 when it does not say.
    int RefreshRate() const;
    // Locked: the cursor is hidden and only its motion counts; confined: it cannot leave the window.
    void SetCursor(bool locked, bool confined, bool visible);

    int Width() const { return width_; }
    int Height() const { return height_; }
    void Close();

private:
    Log& log_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool ownsVideo_ = false;
};

}  // namespace platform
