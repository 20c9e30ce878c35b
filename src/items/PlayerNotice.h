#pragma once

#include <string>

namespace platform {
class World;
}

// Tells the player that something was not done as asked (a craft without room, an upgrade the stock
// no longer pays for): a warning in the log and a notice for the scene's toast (GameNotice).
void TellPlayer(platform::World& world, const std::string& message);
