#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

class World;

// The device's table of named virtual axes and buttons, fed by on-screen controls (touch buttons,
// sticks) rather than by the keyboard. Reached with world.GetService<VirtualInput>().
//
// Presses, releases and axis values fed between frames or by UI handlers during the input step
// count from that frame's input step on, so "went down this frame" holds for exactly one frame.
// Names nobody has fed read 0 and not held.
class VirtualInput {
public:
    explicit VirtualInput(World& world);
    ~VirtualInput();
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;

    // ---- feeding ----
    void SetAxis(const std::string& name, float value);
    void PressButton(const std::string& name);
    void ReleaseButton(const std::string& name);
    // A feeder runs in every input step before the queued changes are applied (a stick writing its
    // axes). Returns an id for RemoveFeeder.
    int AddFeeder(std::function<void(VirtualInput&)> feeder);
    void RemoveFeeder(int id);

    // ---- queries ----
    // Smoothed toward the raw value: `sensitivity` per second toward it, `gravity` per second back
    // to rest, snapping through 0 on a reversal.
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;

    float sensitivity = 3.0f;
    float gravity = 3.0f;

private:
    struct Axis {
        float raw = 0.0f;
        float smoothed = 0.0f;
    };
    struct Button {
        int holders = 0;  // several controls may hold one button
        bool down = false;
        bool up = false;
    };
    struct Change {
        std::string name;
        bool isAxis = false;
        float value = 0.0f;
        bool press = false;
    };
    void Step();
    void Apply(const Change& change);

    World& world_;
    std::vector<Change> pending_;
    std::map<std::string, Axis> axes_;
    std::map<std::string, Button> buttons_;
    std::vector<std::pair<int, std::function<void(VirtualInput&)>>> feeders_;
    int nextFeeder_ = 1;
    int hook_ = 0;
};

}  // namespace platform
