#include "items/PlayerNotice.h"

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "ui/toasts/NotifAlert.h"

void TellPlayer(platform::World& world, const std::string& message) {
    world.GetLog().Warning(message);
    if (NotifAlert* toast = world.FindObjectOfType<NotifAlert>()) {
        toast->message = message;
        toast->ShowTime();
    }
}
