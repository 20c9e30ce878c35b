#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Joystick.h"

class ThirdPersonControllerV2;
class WavesUI;

namespace content {

// Joins the owner's screen to what the scene holds, whenever it arrives: the wave director (made as a
// room object, so it may come after the character) for the start button and the wave labels, and
// the gun racks and the gun box (made when the first wave starts) for the price panel they show
// while the player stands at them. A rack or box that has its own panel keeps it.
class HudLinks : public platform::Component {
public:
    static constexpr float kSearchInterval = 0.5f;  // seconds between looks at the scene

    platform::Ref<ThirdPersonControllerV2> character;
    std::vector<platform::Ref<WavesUI>> waveLabels;
    platform::Ref<platform::GameObject> shopPanel;
    platform::Ref<platform::Text> shopPrice;
    platform::Ref<platform::Text> shopHint;

    void Start() override;
    void Update() override;

private:
    void LinkDirector();
    void LinkShops();
    float untilSearch_ = 0.0f;
};

// The stick drives the character while a finger (or the mouse) holds it; otherwise the keyboard's
// movement axes do, so the same character walks on a phone and at a desk.
class StickOrKeys : public platform::Component {
public:
    platform::Ref<ThirdPersonControllerV2> character;
    platform::Ref<platform::Joystick> joystick;

    void Update() override;
};

// The device's experience outlives every match: it is kept on an object of its own, made by the first
// owner's screen that finds none, and shown on the screen of the character in play.
class ExperienceLink : public platform::Component {
public:
    platform::Ref<platform::Image> bar;
    platform::Ref<platform::Text> level;

    void Start() override;
};

// The owner's camera leaves the character's hierarchy at the start, so that it can orbit on its own;
// it goes when the character goes.
class CameraOfCharacter : public platform::Component {
public:
    platform::Ref<platform::GameObject> cameraObject;

    void OnDestroy() override;
};

}  // namespace content
