#pragma once

#include <string>

#include "platform/core/Events.h"
#include "ui/toasts/NotifAlert.h"

// The game's notices to the player of this device: any part of the game raises one, and the toast of
// the screen (when the scene has one) shows it. Each notice is logged as well.
class GameNotice {
public:
    inline static const platform::StaticEvent<AlertTypeEnum, std::string> NoticeEvent;

    static void Show(AlertTypeEnum type, const std::string& message);
};
