#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/log/Log.h"
#include "platform/net/server/ServerConfig.h"

namespace content_test {

// What the room server of the game accepts, as shipped: the game's registry file, and nothing else.
inline platform::net::ServerRegistry ShippedRegistry() {
    platform::net::ServerRegistry registry;
    platform::Log log;
    EXPECT_TRUE(platform::net::LoadRegistry(
        std::filesystem::path(GAME_RESOURCES_DIR) / "Network" / "Registry.json", registry, log));
    return registry;
}

}  // namespace content_test
