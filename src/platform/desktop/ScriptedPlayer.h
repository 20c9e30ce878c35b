#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

class World;

// Input a scripted player gives a device, fed before each frame the way the mouse and keys are: it
// can hold the stick forward ("Vertical" at 1) and tap buttons by name, each as a click on the
// button's middle, whichever of them is up and usable. Tapping the last named button ends the taps.
class ScriptedPlayer {
public:
    void HoldForward(bool hold) { forward_ = hold; }
    void TapInTurn(std::vector<std::string> buttonNames);
    bool DoneTapping() const { return names_.empty(); }

    // Before each frame of the World.
    void Feed(World& world);

    // Seconds a screen gets after a tap before the next one.
    static constexpr double kSettleSeconds = 0.5;

private:
    bool forward_ = false;
    bool wasForward_ = false;
    std::vector<std::string> names_;
    bool pressing_ = false;
    bool lastTap_ = false;
    double nextTap_ = 0.0;
    glm::vec2 at_{0.0f};
};

}  // namespace platform
