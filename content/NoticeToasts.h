#pragma once

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "ui/toasts/NotifAlert.h"

namespace platform {
class World;
}

namespace content {

// Shows each of the game's notices (GameNotice) on the scene's toast, through the alert of its type.
class NoticeToasts : public platform::Component {
public:
    std::array<platform::Ref<NotifAlert>, 4> alerts;  // by AlertTypeEnum

    void OnEnable() override;
    void OnDisable() override;

    void Show(AlertTypeEnum type, const std::string& message);
};

// The scene's toast: a strip at the top of the screen, over every other screen, hidden between notices.
NoticeToasts* BuildNoticeToasts(platform::World& world);

}  // namespace content
