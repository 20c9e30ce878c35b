#include "platform/desktop/InputBridge.h"

#include "platform/input/Input.h"

namespace platform {

namespace {

KeyCode ToKeyCode(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (key - SDLK_0));
    }
    switch (key) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

int PointerOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_RIGHT: return kMouseRightPointer;
        case SDL_BUTTON_MIDDLE: return kMouseMiddlePointer;
        default: return kMouseLeftPointer;
    }
}

// Degrees of look per pixel of mouse motion, as the axes are read by the camera.
constexpr float kMouseAxisPerPixel = 0.1f;

}  // namespace

void InputBridge::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) return;
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Keycode sym = event.key.keysym.sym;
            if (sym == SDLK_a || sym == SDLK_LEFT) left_ = down;
            if (sym == SDLK_d || sym == SDLK_RIGHT) right_ = down;
            if (sym == SDLK_w || sym == SDLK_UP) up_ = down;
            if (sym == SDLK_s || sym == SDLK_DOWN) down_ = down;
            const KeyCode key = ToKeyCode(sym);
            if (key == KeyCode::None) return;
            if (down) {
                input_.PressKey(key);
            } else {
                input_.ReleaseKey(key);
            }
            return;
        }
        case SDL_TEXTINPUT: input_.TypeText(event.text.text); return;
        case SDL_MOUSEMOTION: {
            const glm::vec2 at(static_cast<float>(event.motion.x), static_cast<float>(screenHeight_ - event.motion.y));
            input_.SetMousePosition(at);
            input_.SetAxis("Mouse X", static_cast<float>(event.motion.xrel) * kMouseAxisPerPixel);
            input_.SetAxis("Mouse Y", static_cast<float>(-event.motion.yrel) * kMouseAxisPerPixel);
            if (event.motion.state & SDL_BUTTON_LMASK) input_.PointerMove(kMouseLeftPointer, at);
            if (event.motion.state & SDL_BUTTON_RMASK) input_.PointerMove(kMouseRightPointer, at);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const glm::vec2 at(static_cast<float>(event.button.x), static_cast<float>(screenHeight_ - event.button.y));
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                input_.PointerDown(PointerOf(event.button.button), at);
            } else {
                input_.PointerUp(PointerOf(event.button.button), at);
            }
            return;
        }
        case SDL_MOUSEWHEEL: input_.Scroll(static_cast<float>(event.wheel.y) * 0.1f); return;
        default: return;
    }
}

void InputBridge::EndOfEvents() {
    input_.SetAxis("Horizontal", static_cast<float>(right_) - static_cast<float>(left_));
    input_.SetAxis("Vertical", static_cast<float>(up_) - static_cast<float>(down_));
}

}  // namespace platform
