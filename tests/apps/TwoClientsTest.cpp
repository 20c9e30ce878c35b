/*
 * Puts two clients into one room of a room server and checks that the character walked on one is
 * seen moving on the other. The first test holds both worlds in this process and steps them
 * together; the second starts the server and the game as separate processes and plays one device
 * here. Walking is driven through the Vertical input axis and observed on the far side, as the
 * other character's position or as lines the game prints. Waits are bounded by wall time, because
 * stepping a world does not advance a server that runs on its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "support/ChildProcess.h"
#include "ClientTestKit.h"
#include "content/GameContent.h"
#include "platform/data/Resources.h"
#include "platform/input/Input.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/server/ServerConfig.h"
#include "support/RoomOfWorlds.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::RoomOfWorlds;

namespace {

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Steps until `done` holds, for at most `seconds` of wall time (the room server runs apart).
bool Until(const std::function<void()>& step, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        step();
    }
    // The last step may have made the condition true just as the time ran out, so it is checked
    // once more. With zero seconds this is the only check and nothing is stepped.
    return done();
}

TEST(TwoClientsTest, TwoDevicesInARoomOfTheRoomServerSeeEachOtherWalk) {
    RoomOfWorlds room(2, RoomOfWorlds::Transport::Enet, client_test::GameServerConfig());
    std::string error;
    ASSERT_TRUE(room.Ready(&error)) << error;
    for (int i = 0; i < 2; ++i) {
        World::Scope scope(room.World(i));
        content::RegisterGameContent(room.World(i));
        room.World(i).LoadScene(content::kFirstScene);
    }
    const auto step = [&] {
        room.Step();
        Pause();
    };
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(client_test::PlayThroughMenus(room.World(i), step, 64 * 40))
            << "device " << i << " stayed in " << room.World(i).ActiveSceneName();
    }
    ASSERT_TRUE(Until(step, [&] {
        return client_test::OtherCharacter(room.World(0)) && client_test::OtherCharacter(room.World(1));
    }, 10.0)) << "each sees the other's character";

    for (int walker = 0; walker < 2; ++walker) {
        const int watcher = 1 - walker;
        GameObject* seen = client_test::OtherCharacter(room.World(watcher));
        ASSERT_NE(seen, nullptr);
        // A copy taken before the axis is pushed. The walk is then measured in the watcher's
        // world, so it counts only once the movement has come through the room.
        const glm::vec3 from = seen->transform().GetPosition();
        room.World(walker).GetService<Input>().SetAxis("Vertical", 1.0f);
        const bool followed = Until(step, [&] {
            return glm::distance(seen->transform().GetPosition(), from) > 1.0f;
        }, 10.0);
        // Released before the check and before the roles swap, so device 0 is not still walking
        // while device 1 has its turn.
        room.World(walker).GetService<Input>().SetAxis("Vertical", 0.0f);
        EXPECT_TRUE(followed) << "device " << watcher << " saw device " << walker << " walk";
    }
}

// Where the game process printed it saw the character of view `viewId`, in the order printed.
std::vector<glm::vec3> SeenPositions(const std::vector<std::string>& lines, int viewId) {
    // For view 7 this matches player[other:7]=(1.5,0,-3.25) and captures the three numbers. The
    // bracket after the id keeps 7 from matching 71.
    const std::regex pattern("player\\[other:" + std::to_string(viewId) + "\\]=\\(([-0-9.]+),([-0-9.]+),([-0-9.]+)\\)");
    std::vector<glm::vec3> seen;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_search(line, m, pattern)) seen.emplace_back(std::stof(m[1]), std::stof(m[2]), std::stof(m[3]));
    }
    return seen;
}

// The game itself, started with --server next to a device of the test: each sees the other walk.
TEST(TwoClientsTest, AGameStartedWithServerPlaysInTheSameRoom) {
    test_support::RoomServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(client_test::GameServerConfig().registry, error)) << error;
    // The process id keeps test runs going on at the same time out of each other's data.
    const auto dataDir = std::filesystem::temp_directory_path() / ("game-client-test-" + std::to_string(::getpid()));
    test_support::ChildProcess game;
    ASSERT_TRUE(game.Start("game", {"--headless", "--server", "127.0.0.1:" + std::to_string(server.Port()),
                                    "--data-dir", dataDir.string(), "--quick-play", "--walk", "--trace-players"},
                           error))
        << error;

    World world(test_support::QuietConfig("device"));
    World::Scope scope(world);
    auto& settings = world.GetService<net::NetworkClient>().Settings();
    settings.serverHost = "127.0.0.1";
    settings.serverPort = server.Port();
    content::RegisterGameContent(world);
    world.LoadScene(content::kFirstScene);
    const auto step = [&] {
        // Each step simulates 1/60 s, about 16.7 ms, but sleeps only 4 ms, so game time here can
        // run up to about four times as fast as the wall clock.
        world.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    };
    ASSERT_TRUE(client_test::PlayThroughMenus(world, step, 60 * 60)) << "stayed in " << world.ActiveSceneName();

    // The game's character comes into the room and walks on its own.
    GameObject* other = nullptr;
    ASSERT_TRUE(Until(step, [&] { return (other = client_test::OtherCharacter(world)) != nullptr; }, 30.0))
        << "the game's character never came";
    const glm::vec3 from = other->transform().GetPosition();
    EXPECT_TRUE(Until(step, [&] { return glm::distance(other->transform().GetPosition(), from) > 1.0f; }, 10.0))
        << "the game's character did not walk";

    // This device walks; the game prints that it saw it go.
    GameObject* own = client_test::OwnCharacter(world);
    ASSERT_NE(own, nullptr);
    const int viewId = own->GetComponent<net::NetworkView>()->ViewId();
    // Both back() calls below need at least one position, since back() on an empty vector is
    // undefined.
    ASSERT_TRUE(Until(step, [&] { return !SeenPositions(game.Lines(), viewId).empty(); }, 5.0))
        << "the game never printed this device's character";
    const glm::vec3 before = SeenPositions(game.Lines(), viewId).back();
    world.GetService<Input>().SetAxis("Vertical", 1.0f);
    EXPECT_TRUE(Until(step, [&] {
        const auto seen = SeenPositions(game.Lines(), viewId);
        return glm::distance(seen.back(), before) > 1.0f;
    }, 10.0)) << "the game did not see this device walk";
    world.GetService<Input>().SetAxis("Vertical", 0.0f);

    // The game is stopped before its data directory is removed, so it is not still using the
    // files.
    EXPECT_EQ(game.Stop(), 0);
    std::filesystem::remove_all(dataDir);
}

}  // namespace
