#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

enum class AlertTypeEnum { INFO = 0, WARNING = 1, ERROR = 2, SUCCES = 3 };

// A notification toast: shows its sprite and prefixed message on `notif` for a while, then hides it.
class NotifAlert : public platform::Component {
public:
    // Carries an image; its child at index 1 carries the text label.
    platform::Ref<platform::GameObject> notif;
    AlertTypeEnum type = AlertTypeEnum::INFO;
    std::array<std::shared_ptr<platform::Sprite>, 4> alertImg;  // by type
    std::string message;
    float secondTimeShow = 1.0f;  // seconds shown
    float fadeDuration = 1.0f;    // the toast shows and hides without a fade
    std::string prefix;
    std::shared_ptr<platform::Sprite> alertImgSelected;
    float currentLerpTime = 0.0f;

    void Awake() override;
    void Start() override;

    void ShowTime();

private:
    platform::Routine ShowRoutine();

    platform::RoutineHandle showing_;
};
