/*
 * Runs a NetworkHandler inside a loaded scene on a one-device room and checks what the player gets
 * when the connection ends and when the server turns a request down. Each test registers its
 * scenes, loads "Game" within the device's scope, connects, and then steps the room until the
 * outcome shows. A disconnect has to end in "MenuMain" with a warning in the log, while a refusal
 * only wakes a toast and leaves the scene as it is.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/NoticeToasts.h"
#include "match/flow/NetworkHandler.h"
#include "platform/ui/Graphic.h"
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
    ASSERT_EQ(device.ActiveSceneName(), "Game");

    room.Client(0).Disconnect();
    ASSERT_TRUE(room.StepUntil([&] { return device.ActiveSceneName() == "MenuMain"; }));
    EXPECT_THAT(device.GetLog(), test_support::HasLogContaining(LogLevel::Warning,
                                                                "Disconnected from the multiplayer server: "));
}

TEST(NetworkHandlerTest, ARequestTheServerRefusesIsShownOnTheToast) {
    RoomOfWorlds room(1, RoomOfWorlds::Transport::InProcess);
    World& device = room.World(0);
    device.Scenes().Register("Game", [](World& w) {
        w.CreateGameObject("handler")->AddComponent<NetworkHandler>();
        content::BuildNoticeToasts(w);
    });
    {
        World::Scope scope(device);
        device.LoadScene("Game");
    }
    ASSERT_TRUE(room.ConnectAll());
    auto* toasts = device.FindObjectOfType<content::NoticeToasts>();
    ASSERT_NE(toasts, nullptr);
    // The toast is looked up by the numeric value of AlertTypeEnum. It has to start inactive, or
    // the wait further down would succeed before the refusal arrived.
    GameObject* toast = toasts->alerts[static_cast<size_t>(AlertTypeEnum::WARNING)]->notif.Get();
    ASSERT_FALSE(toast->activeSelf());

    // The call reports success because it only sends the request; the refusal comes back later, so
    // it is waited for.
    ASSERT_TRUE(room.Client(0).JoinLobby(std::string(200, 'x')));  // longer than any lobby name may be
    ASSERT_TRUE(room.StepUntil([&] { return toast->activeSelf(); }));
    const std::string shown = toast->transform().GetChild(1)->gameObject().GetComponent<Text>()->text;
    EXPECT_THAT(shown, ::testing::HasSubstr("refused a request: The lobby name is longer than"));
    EXPECT_EQ(device.ActiveSceneName(), "Game") << "a refusal is no disconnect";
}

}  // namespace
