/*
 * Collects input fed at any moment and turns it into one consistent state per frame. The feeding
 * methods mostly just append events to a pending list; the hook in the World's input phase clears
 * the last frame's edges, applies the events in order and then smooths the axes. Queries read the
 * result, which holds until the next input phase. Keys, pointers and named presses all meet in
 * RefreshButtons, so a button has one held state whatever drives it.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace platform {

Input::Input(World& world) : world_(world) {
    DefineAxis("Horizontal", AxisKind::Held);
    DefineAxis("Vertical", AxisKind::Held);
    DefineAxis("Mouse X", AxisKind::Delta);
    DefineAxis("Mouse Y", AxisKind::Delta);
    DefineAxis("Mouse ScrollWheel", AxisKind::Delta);
    BindButton("Jump", KeyCode::Space);
    BindButton("Fire1", KeyCode::Mouse0);
    // A second key for the same button: it counts as held while either key is.
    BindButton("Fire1", KeyCode::LeftControl);
    BindButton("Submit", KeyCode::Return);
    BindButton("Cancel", KeyCode::Escape);
    world_.AddFrameHook(FramePhase::Input, [this] {
        // The order matters: clearing after Apply would wipe this frame's presses and deltas, and
        // smoothing before it would chase last frame's values.
        BeginFrame();
        // Feeding from inside a pointer handler lands in the next frame.
        auto events = std::move(pending_);
        pending_.clear();
        for (const Event& e : events) Apply(e);
        SmoothAxes();
    });
}

Input::~Input() = default;

// ---- feeding ----

void Input::SetAxis(const std::string& name, float value) {
    // A NaN or infinity would swallow the other deltas added to the same axis in that frame.
    if (!std::isfinite(value)) {
        world_.GetLog().Error("Input axis \"" + name + "\" was fed a value that is not a number; ignored.");
        return;
    }
    Event e;
    e.type = EventType::Axis;
    e.name = name;
    e.value = value;
    pending_.push_back(e);
}

void Input::Scroll(float delta) { SetAxis("Mouse ScrollWheel", delta); }

void Input::PressKey(KeyCode key) { QueueKey(key, true); }
void Input::ReleaseKey(KeyCode key) { QueueKey(key, false); }
void Input::PressButton(const std::string& name) { QueueButton(name, true); }
void Input::ReleaseButton(const std::string& name) { QueueButton(name, false); }

void Input::QueueKey(KeyCode key, bool down) {
    Event e;
    e.type = EventType::Key;
    e.key = key;
    e.down = down;
    pending_.push_back(e);
}

void Input::QueueButton(const std::string& name, bool down) {
    Event e;
    e.type = EventType::Button;
    e.name = name;
    e.down = down;
    pending_.push_back(e);
}

void Input::QueuePointer(PointerAction action, int pointerId, const glm::vec2& position) {
    Event e;
    e.type = EventType::Pointer;
    e.pointer = PointerInput{action, pointerId, position};
    pending_.push_back(e);
}

// Takes effect at once, unlike the queued input.
void Input::SetMouseLookSensitivity(float degreesPerPixel) {
    if (!std::isfinite(degreesPerPixel) || degreesPerPixel <= 0.0f) {
        world_.GetLog().Error("A mouse look sensitivity of " + std::to_string(degreesPerPixel) +
                              " degrees per pixel was refused.");
        return;
    }
    mouseLookSensitivity_ = degreesPerPixel;
}

// Moves the stored position only; no pointer event is raised for it.
void Input::SetMousePosition(const glm::vec2& position) {
    Event e;
    e.type = EventType::MousePosition;
    e.pointer.position = position;
    pending_.push_back(e);
}

void Input::PointerDown(int pointerId, const glm::vec2& position) { QueuePointer(PointerAction::Down, pointerId, position); }
void Input::PointerMove(int pointerId, const glm::vec2& position) { QueuePointer(PointerAction::Move, pointerId, position); }
void Input::PointerUp(int pointerId, const glm::vec2& position) { QueuePointer(PointerAction::Up, pointerId, position); }

// Lets a caller report just where a finger is, and works out whether that is a press or a move.
void Input::SetTouch(int fingerId, const glm::vec2& position) {
    if (fingerId < 0) {
        world_.GetLog().Error("A touch needs a finger id of 0 or more; got " + std::to_string(fingerId) + ".");
        return;
    }
    // Down when the finger is not yet on the screen, counting fingers already fed for this frame.
    bool touching = std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) {
        return t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
    // The last queued event of this finger decides. If a lift is already waiting, the new position
    // becomes a fresh press, not a move of the old touch.
    for (const Event& e : pending_) {
        if (e.type == EventType::Pointer && e.pointer.pointerId == fingerId) {
            touching = e.pointer.action != PointerAction::Up;
        }
    }
    if (touching) {
        PointerMove(fingerId, position);
    } else {
        PointerDown(fingerId, position);
    }
}

// The caller gives no position, so the lift happens at the finger's last known one; a queued event
// is newer than the stored touch and overrides it.
void Input::EndTouch(int fingerId) {
    glm::vec2 last{0.0f};
    bool found = false;
    for (const Touch& t : touches_) {
        if (t.fingerId == fingerId) {
            last = t.position;
            found = true;
        }
    }
    for (const Event& e : pending_) {
        if (e.type == EventType::Pointer && e.pointer.pointerId == fingerId) {
            last = e.pointer.position;
            found = true;
        }
    }
    if (!found) {
        world_.GetLog().Warning("EndTouch for finger " + std::to_string(fingerId) + ", which is not on the screen.");
        return;
    }
    PointerUp(fingerId, last);
}

void Input::TypeText(const std::string& text) {
    Event e;
    e.type = EventType::Text;
    e.name = text;
    pending_.push_back(e);
}

// ---- the frame's input step ----

void Input::BeginFrame() {
    keyDown_.fill(false);
    keyUp_.fill(false);
    for (auto& [name, button] : buttons_) button.down = button.up = false;
    // A lifted finger stays in the list for the frame in which it ended, so that queries can see
    // the Ended phase, and goes here.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    for (auto& [name, axis] : axes_) {
        // A Delta axis reads 0 unless something is fed this frame; a Held axis keeps its last raw
        // value until a new one comes.
        if (axis.kind == AxisKind::Delta) axis.raw = axis.smoothed = 0.0f;
    }
}

// With a sensitivity of 3 and a frame of 0.1 s the step is 0.3, so a raw value of 1 is followed as
// 0.3, 0.6, 0.9 and 1.
void Input::SmoothAxes() {
    const float dt = world_.GetTime().unscaledDeltaTime;
    for (auto& [name, axis] : axes_) {
        if (axis.kind == AxisKind::Delta) continue;
        // Toward the raw value at `sensitivity` per second, back to rest at `gravity`; a reversal
        // snaps to 0 first, as keyboard axes do.
        if (axis.raw != 0.0f && axis.smoothed != 0.0f && (axis.raw > 0.0f) != (axis.smoothed > 0.0f)) {
            // The step below still applies in this frame: from 0.6 with raw -1 and a step of 0.3
            // the axis goes to 0 and ends at -0.3.
            axis.smoothed = 0.0f;
        }
        // Gravity is used only when the raw value is exactly 0; going from 1 to 0.5 uses the
        // sensitivity.
        const float rate = axis.raw == 0.0f ? axis.gravity : axis.sensitivity;
        const float step = rate * dt;
        // Landing exactly on the raw value when it is within one step avoids overshooting and
        // swinging around it.
        if (std::fabs(axis.raw - axis.smoothed) <= step) {
            axis.smoothed = axis.raw;
        } else {
            axis.smoothed += axis.raw > axis.smoothed ? step : -step;
        }
    }
}

void Input::Apply(const Event& e) {
    switch (e.type) {
        case EventType::Axis: {
            auto it = axes_.find(e.name);
            if (it == axes_.end()) {
                world_.GetLog().Error("Input axis \"" + e.name + "\" is not set up; the value was dropped.");
                return;
            }
            Axis& axis = it->second;
            if (axis.kind == AxisKind::Delta) {
                axis.raw += e.value;  // deltas fed between two frames add up
                axis.smoothed = axis.raw;
            } else {
                axis.raw = e.value;
            }
            return;
        }
        case EventType::Key:
            SetKeyState(e.key, e.down);
            return;
        case EventType::Button: {
            // Creates the button when the name is new, so it can be pressed by name without any
            // key bound.
            Button& button = buttons_[e.name];
            // A flag and not a count: two presses by name are undone by one release.
            button.pressedByName = e.down ? 1 : 0;
            RefreshButtons();
            return;
        }
        case EventType::MousePosition:
            mousePosition_ = e.pointer.position;
            return;
        case EventType::Pointer:
            ApplyPointer(e.pointer);
            return;
        case EventType::Text:
            textEvents_.Raise(e.name);
            return;
    }
}

// Negative ids are mouse buttons and ids from 0 up are fingers. Listeners are told last, so they
// already see the new state; the finger events refused below return early and never reach them.
void Input::ApplyPointer(const PointerInput& p) {
    if (p.pointerId < 0) {
        mousePosition_ = p.position;
        // Id -1 gives button 0, -2 button 1 and -3 button 2. An id below that has no key but still
        // moves the mouse position and raises the event.
        const KeyCode key = MouseKey(-p.pointerId - 1);
        if (key != KeyCode::None && p.action != PointerAction::Move) SetKeyState(key, p.action == PointerAction::Down);
    } else {
        // Ended touches are skipped, so a finger that lifts and lands again in one frame gets a
        // second entry beside the ended one.
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) {
            return t.fingerId == p.pointerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        });
        if (p.action == PointerAction::Down) {
            if (it != touches_.end()) {
                world_.GetLog().Warning("Finger " + std::to_string(p.pointerId) + " went down twice; the second press was dropped.");
                return;
            }
            touches_.push_back(Touch{p.pointerId, p.position, glm::vec2(0.0f), TouchPhase::Began});
        } else {
            if (it == touches_.end()) {
                world_.GetLog().Warning("Finger " + std::to_string(p.pointerId) + " moved or lifted without going down; ignored.");
                return;
            }
            // Several moves in one frame add up: from (10, 10) over (13, 10) to (15, 12) the delta
            // is (5, 2).
            it->deltaPosition += p.position - it->position;
            it->position = p.position;
            if (p.action == PointerAction::Up) {
                it->phase = TouchPhase::Ended;
            } else if (it->phase != TouchPhase::Began) {
                it->phase = TouchPhase::Moved;
            }
        }
    }
    pointerEvents_.Raise(p);
}

void Input::SetKeyState(KeyCode key, bool down) {
    const size_t i = Index(key);
    if (i == 0) return;
    // Only a real change sets an edge, so a repeated down for a held key gives no second press.
    if (down && !keyHeld_[i]) keyDown_[i] = true;
    if (!down && keyHeld_[i]) keyUp_[i] = true;
    keyHeld_[i] = down;
    // Refreshing after each key event, not once per frame, lets a press and release within one
    // frame show as both down and up on the button.
    RefreshButtons();
}

// A button is held while its name or any of its keys is pressed. With Fire1 held by the mouse,
// adding LeftControl gives no new down, and the up comes only when both are released.
void Input::RefreshButtons() {
    for (auto& [name, button] : buttons_) {
        bool held = button.pressedByName > 0;
        for (KeyCode key : button.keys) held = held || keyHeld_[Index(key)];
        if (held && !button.held) button.down = true;
        if (!held && button.held) button.up = true;
        button.held = held;
    }
}

// ---- queries ----

void Input::DefineAxis(const std::string& name, AxisKind kind, float sensitivity, float gravity) {
    Axis& axis = axes_[name];
    axis.kind = kind;
    axis.sensitivity = sensitivity;
    axis.gravity = gravity;
}

const Input::Axis* Input::FindAxis(const std::string& name) const {
    auto it = axes_.find(name);
    if (it != axes_.end()) return &it->second;
    // The set remembers reported names, so a query repeated every frame logs an unknown axis once.
    if (reportedAxes_.insert(name).second) {
        world_.GetLog().Error("Input axis \"" + name + "\" is not set up.");
    }
    return nullptr;
}

float Input::GetAxis(const std::string& name) const {
    const Axis* axis = FindAxis(name);
    return axis ? axis->smoothed : 0.0f;
}

float Input::GetAxisRaw(const std::string& name) const {
    const Axis* axis = FindAxis(name);
    return axis ? axis->raw : 0.0f;
}

// Adds to the keys already bound. A key that is held right now counts from the next refresh on.
void Input::BindButton(const std::string& name, KeyCode key) { buttons_[name].keys.push_back(key); }

// An unknown button reads as not pressed and, unlike an unknown axis, is not logged.
bool Input::GetButton(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}
bool Input::GetButtonDown(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}
bool Input::GetButtonUp(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}

KeyCode Input::MouseKey(int button) {
    switch (button) {
        case 0: return KeyCode::Mouse0;
        case 1: return KeyCode::Mouse1;
        case 2: return KeyCode::Mouse2;
        default: return KeyCode::None;
    }
}

bool Input::GetMouseButton(int button) const { return GetKey(MouseKey(button)) && MouseKey(button) != KeyCode::None; }
bool Input::GetMouseButtonDown(int button) const {
    return MouseKey(button) != KeyCode::None && GetKeyDown(MouseKey(button));
}
bool Input::GetMouseButtonUp(int button) const { return MouseKey(button) != KeyCode::None && GetKeyUp(MouseKey(button)); }

// The index is a place in this frame's list, not a finger id, and can shift when ended touches are
// removed.
Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount()) {
        world_.GetLog().Error("Touch index " + std::to_string(index) + " is out of range (" +
                              std::to_string(TouchCount()) + " touches).");
        // Finger id -1 cannot belong to a real touch, since negative ids are handled as the mouse.
        return Touch{-1, glm::vec2(0.0f), glm::vec2(0.0f), TouchPhase::Ended};
    }
    return touches_[static_cast<size_t>(index)];
}

}  // namespace platform
