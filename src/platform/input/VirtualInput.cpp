/*
 * Queues axis values, presses and releases as they are fed and applies them together once per
 * frame, so the answers to queries change only in Step. Step clears the one-frame edges, runs the
 * feeders, applies the queue in the order it was fed and then moves each smoothed axis toward its
 * raw value. The constructor hooks Step into the world's input phase and the destructor unhooks
 * it, so the world must outlive this object.
 */
#include "platform/input/VirtualInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace platform {

VirtualInput::VirtualInput(World& world) : world_(world) {
    // After the device input's step, so controls pressed by this frame's pointer events count now.
    world_.GetService<Input>();
    hook_ = world_.AddFrameHook(FramePhase::Input, [this] { Step(); });
}

VirtualInput::~VirtualInput() { world_.RemoveFrameHook(hook_); }

void VirtualInput::SetAxis(const std::string& name, float value) {
    // A NaN or infinite raw value could never be reached in Step, so the smoothed value would
    // drift on frame after frame.
    if (!std::isfinite(value)) {
        world_.GetLog().Error("Virtual axis \"" + name + "\" was fed a value that is not a number; ignored.");
        return;
    }
    pending_.push_back(Change{name, true, value, false});
}

void VirtualInput::PressButton(const std::string& name) { pending_.push_back(Change{name, false, 0.0f, true}); }

void VirtualInput::ReleaseButton(const std::string& name) { pending_.push_back(Change{name, false, 0.0f, false}); }

int VirtualInput::AddFeeder(std::function<void(VirtualInput&)> feeder) {
    feeders_.emplace_back(nextFeeder_, std::move(feeder));
    return nextFeeder_++;
}

void VirtualInput::RemoveFeeder(int id) {
    feeders_.erase(std::remove_if(feeders_.begin(), feeders_.end(), [id](const auto& f) { return f.first == id; }),
                   feeders_.end());
}

void VirtualInput::Step() {
    for (auto& [name, button] : buttons_) button.down = button.up = false;
    auto feeders = feeders_;  // a feeder may remove itself
    for (auto& [id, feeder] : feeders) feeder(*this);
    auto changes = std::move(pending_);
    // A moved-from vector has unspecified contents; clearing it makes sure the next frame's queue
    // starts empty.
    pending_.clear();
    for (const Change& change : changes) Apply(change);

    const float dt = world_.GetTime().unscaledDeltaTime;
    for (auto& [name, axis] : axes_) {
        // A reversal restarts from 0: with raw -1, smoothed 0.8, sensitivity 3 and a 0.02 s frame,
        // the result is -0.06 rather than 0.74.
        if (axis.raw != 0.0f && axis.smoothed != 0.0f && (axis.raw > 0.0f) != (axis.smoothed > 0.0f)) {
            axis.smoothed = 0.0f;
        }
        const float step = (axis.raw == 0.0f ? gravity : sensitivity) * dt;
        if (std::fabs(axis.raw - axis.smoothed) <= step) {
            axis.smoothed = axis.raw;
        } else {
            axis.smoothed += axis.raw > axis.smoothed ? step : -step;
        }
    }
}

void VirtualInput::Apply(const Change& change) {
    if (change.isAxis) {
        axes_[change.name].raw = change.value;
        return;
    }
    Button& button = buttons_[change.name];
    // Two presses need two releases: the first press raises down and the last release raises up. A
    // press and release queued for the same step set both edges although the button already reads
    // as not held. A release without a holder is ignored, so the count stays at 0 or above.
    if (change.press) {
        if (button.holders++ == 0) button.down = true;
    } else if (button.holders > 0) {
        if (--button.holders == 0) button.up = true;
    }
}

float VirtualInput::GetAxis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.smoothed;
}

float VirtualInput::GetAxisRaw(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.raw;
}

bool VirtualInput::GetButton(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.holders > 0;
}

bool VirtualInput::GetButtonDown(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}

bool VirtualInput::GetButtonUp(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}

}  // namespace platform
