/*
 * Puts one device in a scene with a NetworkHandler, cuts its connection and waits for the main
 * menu scene. Both scenes are registered before the first is loaded, and the handler's scene is
 * loaded before connecting. A warning about the disconnect must also be logged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "match/flow/NetworkHandler.h"
#include "platform/net/client/NetworkClient.h"
#include "support/LogMatchers.h"
#include "support/RoomOfWorlds.h"

using namespace platform;
using test_support::RoomOfWorlds;

namespace {

TEST(NetworkHandlerTest, EveryDisconnectLeadsToTheMainMenu) {
    RoomOfWorlds room(1, RoomOfWorlds::Transport::InProcess);
    World& device = room.World(0);
    device.Scenes().Register("Game", [](World& w) { w.CreateGameObject("handler")->AddComponent<NetworkHandler>(); });
    device.Scenes().Register("MenuMain", [](World& w) { w.CreateGameObject("menu"); });
    {
        World::Scope scope(device);
        device.LoadScene("Game");
    }
    ASSERT_TRUE(room.ConnectAll());
    // Connecting must not change the scene, or the wait below would prove nothing.
    ASSERT_EQ(device.ActiveSceneName(), "Game");

    room.Client(0).Disconnect();
    ASSERT_TRUE(room.StepUntil([&] { return device.ActiveSceneName() == "MenuMain"; }));
    EXPECT_THAT(device.GetLog(), test_support::HasLogContaining(LogLevel::Warning,
                                                                "Disconnected from the multiplayer server: "));
}

}  // namespace
