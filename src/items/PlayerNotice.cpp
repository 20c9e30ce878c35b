#include "items/PlayerNotice.h"

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "ui/toasts/GameNotice.h"

void TellPlayer(platform::World& world, const std::string& message) {
    world.GetLog().Warning(message);
    platform::World::Scope scope(world);  // the notice goes to this device's toast
    GameNotice::NoticeEvent.Raise(AlertTypeEnum::WARNING, message);
}
