#pragma once

#include <array>
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Events.h"
#include "platform/input/KeyCode.h"

namespace platform {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None, Locked, Confined };

// Pointer ids as the UI reports them: touches from 0 upward (their finger id), mouse buttons below 0.
constexpr int kMouseLeftPointer = -1;
constexpr int kMouseRightPointer = -2;
constexpr int kMouseMiddlePointer = -3;

enum class PointerAction { Down, Move, Up };

// One pointer change of this frame, handed to the UI event system in feeding order.
struct PointerInput {
    PointerAction action = PointerAction::Down;
    int pointerId = kMouseLeftPointer;
    glm::vec2 position{0.0f};
};

// Held axes keep the last value fed ("Horizontal"); delta axes hold what was fed for one frame ("Mouse X").
enum class AxisKind { Held, Delta };

// One device's input. Tests and the front end feed it between frames through the same calls; the
// frame's input step (FramePhase::Input) applies everything fed since the last frame, in order, so
// "went down this frame" holds for exactly one frame and pointer events reach the UI there.
class Input {
public:
    explicit Input(World& world);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- feeding ----
    void SetAxis(const std::string& name, float value);
    void Scroll(float delta);  // one frame of "Mouse ScrollWheel"
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void PressButton(const std::string& name);
    void ReleaseButton(const std::string& name);
    void SetMousePosition(const glm::vec2& position);
    // A touch (pointerId >= 0) or a mouse button (pointerId < 0) at a screen position in pixels,
    // origin at the bottom left.
    void PointerDown(int pointerId, const glm::vec2& position);
    void PointerMove(int pointerId, const glm::vec2& position);
    void PointerUp(int pointerId, const glm::vec2& position);
    // A finger put down or moved; EndTouch lifts it where it last was.
    void SetTouch(int fingerId, const glm::vec2& position);
    void EndTouch(int fingerId);
    // Characters typed on the keyboard, for the selected input field.
    void TypeText(const std::string& text);

    // ---- axes and buttons ----
    void DefineAxis(const std::string& name, AxisKind kind, float sensitivity = 3.0f, float gravity = 3.0f);
    // Smoothed toward the raw value (held axes); delta axes read the same as raw.
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    // Buttons are named ("Jump", "Fire1") and also held by their keys (Space, Mouse0 or LeftControl).
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;
    void BindButton(const std::string& name, KeyCode key);

    // ---- keys and mouse ----
    bool GetKey(KeyCode key) const { return keyHeld_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return keyDown_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return keyUp_[Index(key)]; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    glm::vec2 MousePosition() const { return mousePosition_; }
    // Degrees a view turns per pixel the mouse drags it (a desktop setting; fingers keep the figures
    // of the game's touch controls). Values that are not positive and finite are refused.
    float MouseLookSensitivity() const { return mouseLookSensitivity_; }
    void SetMouseLookSensitivity(float degreesPerPixel);
    static constexpr float kDefaultMouseLookSensitivity = 0.25f;
    glm::vec2 MouseScrollDelta() const { return glm::vec2(0.0f, GetAxisRaw("Mouse ScrollWheel")); }

    // ---- touches, in the order the fingers went down ----
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    // The touch at an index of the current list; an index out of range logs an error and reads a
    // lifted touch at the origin.
    Touch GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return touches_; }

    // ---- cursor ----
    CursorLockMode CursorLockState() const { return cursorLock_; }
    void SetCursorLockState(CursorLockMode mode) { cursorLock_ = mode; }
    bool CursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

    // Raised during the input step, in feeding order, for the UI event system.
    EventList<const PointerInput&>& PointerEvents() { return pointerEvents_; }
    EventList<const std::string&>& TextEvents() { return textEvents_; }

private:
    enum class EventType { Axis, Key, Button, MousePosition, Pointer, Text };
    struct Event {
        EventType type = EventType::Axis;
        std::string name;
        float value = 0.0f;
        KeyCode key = KeyCode::None;
        bool down = false;
        PointerInput pointer;
    };
    struct Axis {
        AxisKind kind = AxisKind::Held;
        float sensitivity = 3.0f;
        float gravity = 3.0f;
        float raw = 0.0f;
        float smoothed = 0.0f;
    };
    struct Button {
        std::vector<KeyCode> keys;
        int pressedByName = 0;
        bool held = false;
        bool down = false;
        bool up = false;
    };

    static size_t Index(KeyCode key) {
        const auto i = static_cast<size_t>(key);
        return i < static_cast<size_t>(KeyCode::Count) ? i : 0;
    }
    static KeyCode MouseKey(int button);
    void QueueKey(KeyCode key, bool down);
    void QueueButton(const std::string& name, bool down);
    void QueuePointer(PointerAction action, int pointerId, const glm::vec2& position);
    void BeginFrame();
    void SmoothAxes();
    void Apply(const Event& event);
    void ApplyPointer(const PointerInput& pointer);
    void SetKeyState(KeyCode key, bool down);
    void RefreshButtons();
    const Axis* FindAxis(const std::string& name) const;

    World& world_;
    std::vector<Event> pending_;
    std::map<std::string, Axis> axes_;
    std::map<std::string, Button> buttons_;
    mutable std::set<std::string> reportedAxes_;
    static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
    std::array<bool, kKeys> keyHeld_{};
    std::array<bool, kKeys> keyDown_{};
    std::array<bool, kKeys> keyUp_{};
    glm::vec2 mousePosition_{0.0f};
    float mouseLookSensitivity_ = kDefaultMouseLookSensitivity;
    std::vector<Touch> touches_;
    CursorLockMode cursorLock_ = CursorLockMode::None;
    bool cursorVisible_ = true;
    EventList<const PointerInput&> pointerEvents_;
    EventList<const std::string&> textEvents_;
};

}  // namespace platform
