/*
 * Owns an SDL window together with its OpenGL context and the video subsystem it started. Opening
 * acquires them in the order subsystem, window, context, and closing gives back whatever exists in
 * reverse, so a half-finished opening is undone by the same path. The stored size is that of the
 * drawable in pixels and follows resize events, so events must be polled for it to stay current.
 */
#include "platform/desktop/Window.h"

#include <SDL2/SDL.h>

namespace platform {

Window::~Window() { Close(); }

bool Window::Open(const std::string& title, int width, int height, bool visible) {
    if (window_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log_.Error(std::string("The display could not be opened: ") + SDL_GetError());
        return false;
    }
    ownsVideo_ = true;
    // SDL reads these attributes when the window and the context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        log_.Error(std::string("The window could not be created: ") + SDL_GetError());
        Close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        log_.Error(std::string("No OpenGL 3.3 context: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    return true;
}

// Empties the whole queue even after a quit event. Only the call that takes SDL_QUIT out returns
// false, so the caller must act on that result at once.
bool Window::PollEvents(const std::function<void(const SDL_Event&)>& onEvent) {
    bool keepOpen = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) keepOpen = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Updated before the callback runs, so a handler of the resize event already sees the
            // new Width and Height.
            SDL_GL_GetDrawableSize(window_, &width_, &height_);
        }
        if (onEvent) onEvent(event);
    }
    return keepOpen;
}

void Window::SwapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
}

bool Window::SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

int Window::RefreshRate() const {
    SDL_DisplayMode mode{};
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    // A negative display index is SDL's error value; the first display is asked instead.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return mode.refresh_rate;
}

void Window::SetCursor(bool locked, bool confined, bool visible) {
    if (!window_) return;
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(window_, (locked || confined) ? SDL_TRUE : SDL_FALSE);
    // Locking wins over visible: with both set the cursor stays hidden.
    SDL_ShowCursor(visible && !locked ? SDL_ENABLE : SDL_DISABLE);
}

// Each handle is cleared once released, so a second call, such as the destructor's, does nothing.
void Window::Close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

}  // namespace platform
