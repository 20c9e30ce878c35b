#include "platform/desktop/InputBridge.h"

#include "platform/input/Input.h"

namespace platform {

namespace {

KeyCode ToKeyCode(SDL_Keycode key) {
    // Letters and digits map by offset, so KeyCode must keep A to Z and Digit0 to Digit9 in
    // unbroken order: SDLK_c is 2 past SDLK_a and becomes A + 2.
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

// Buttons other than right and middle share the left pointer.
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

glm::vec2 InputBridge::ScreenPoint(int x, int y) const {
    // With a height of 720, window row 20 becomes 700, so the height must be kept current when the
    // window is resized.
    return glm::vec2(static_cast<float>(x), static_cast<float>(screenHeight_ - y));
}

void InputBridge::Key(const SDL_KeyboardEvent& event, bool down) {
    const SDL_Keycode sym = event.keysym.sym;
    // Editing keys repeat while held, as in any text box; text itself comes as SDL_TEXTINPUT.
    if (down && sym == SDLK_BACKSPACE) input_.TypeText("\b");
    if (down && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && !event.repeat) input_.TypeText("\n");
    if (event.repeat) return;
    // While a text field is typed in, letters, digits and the space bar only type: a typed word
    // neither walks nor fires the game's keys.
    const bool typed = (sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9) || sym == SDLK_SPACE;
    if (down && typed && typing_ && typing_()) return;
    if (sym == SDLK_a || sym == SDLK_LEFT) left_ = down;
    if (sym == SDLK_d || sym == SDLK_RIGHT) right_ = down;
    if (sym == SDLK_w || sym == SDLK_UP) up_ = down;
    if (sym == SDLK_s || sym == SDLK_DOWN) down_ = down;
    const KeyCode key = ToKeyCode(sym);
    if (key == KeyCode::None) return;
    if (down) {
        heldKeys_.insert(key);
        input_.PressKey(key);
    } else if (heldKeys_.erase(key)) {
        input_.ReleaseKey(key);
    }
}

void InputBridge::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: Key(event.key, event.type == SDL_KEYDOWN); return;
        case SDL_TEXTINPUT: input_.TypeText(event.text.text); return;
        case SDL_MOUSEMOTION: {
            mouse_ = ScreenPoint(event.motion.x, event.motion.y);
            input_.SetMousePosition(mouse_);
            input_.SetAxis("Mouse X", static_cast<float>(event.motion.xrel) * kMouseAxisPerPixel);
            // Window rows grow downwards, hence the sign: 5 pixels up arrives as -5 and gives 0.5.
            input_.SetAxis("Mouse Y", static_cast<float>(-event.motion.yrel) * kMouseAxisPerPixel);
            for (int pointer : heldPointers_) input_.PointerMove(pointer, mouse_);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            mouse_ = ScreenPoint(event.button.x, event.button.y);
            const int pointer = PointerOf(event.button.button);
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // insert reports false for a pointer already down, so two buttons sharing a
                // pointer give one PointerDown.
                if (heldPointers_.insert(pointer).second) input_.PointerDown(pointer, mouse_);
            } else if (heldPointers_.erase(pointer)) {
                input_.PointerUp(pointer, mouse_);
            }
            return;
        }
        case SDL_MOUSEWHEEL: input_.Scroll(static_cast<float>(event.wheel.y) * 0.1f); return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
            return;
        default: return;
    }
}

// Pointers lift at the last known mouse position. The movement axes aren't fed here: the cleared
// flags make the next EndOfEvents send 0.
void InputBridge::ReleaseAll() {
    for (KeyCode key : heldKeys_) input_.ReleaseKey(key);
    heldKeys_.clear();
    for (int pointer : heldPointers_) input_.PointerUp(pointer, mouse_);
    heldPointers_.clear();
    left_ = right_ = up_ = down_ = false;
}

void InputBridge::EndOfEvents() {
    const glm::vec2 keys(static_cast<float>(right_) - static_cast<float>(left_),
                         static_cast<float>(up_) - static_cast<float>(down_));
    // Opposite keys cancel to 0. The values are exactly -1, 0 or 1, so a plain comparison with the
    // last fed pair detects a change.
    if (keys.x != fed_.x) input_.SetAxis("Horizontal", keys.x);
    if (keys.y != fed_.y) input_.SetAxis("Vertical", keys.y);
    fed_ = keys;
}

}  // namespace platform
