// The directory of a cluster in a Redis of the test's own, and in one that does not answer.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/net/server/RedisLink.h"
#include "platform/net/server/RedisRoomDirectory.h"
#include "support/RedisServer.h"

using namespace platform;
using namespace platform::net;

namespace {

using Clock = std::chrono::steady_clock;

bool Eventually(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

bool Lists(RoomDirectory& directory, const std::string& room) {
    for (const auto& listed : directory.Rooms()) {
        if (listed.listing.name == room) return true;
    }
    return false;
}

TEST(RedisDirectoryTest, AHostsRecordsLiveOnItsHeartbeatAndComeBackAfterRedisRestarts) {
    test_support::RedisServer redis;
    std::string error;
    ASSERT_TRUE(redis.Start(error)) << error;
    Log log;
    log.SetOutputEnabled(false);
    RedisRoomDirectory game("127.0.0.1", redis.Port(), log), lobby("127.0.0.1", redis.Port(), log);
    ASSERT_TRUE(game.Connect() && lobby.Connect());
    const HostRecord host{"game-a", "127.0.0.1", 7401, 1, 1, 100};
    game.Announce(host);
    ASSERT_TRUE(game.Reserve("arena", "game-a"));
    EXPECT_FALSE(lobby.Reserve("arena", "game-b"));
    // A claim whose expiry was lost (the claimer gone before it was set) is given one by the next claim.
    RedisLink raw("127.0.0.1", redis.Port(), std::chrono::milliseconds(500), [](LogLevel, const std::string&) {});
    ASSERT_TRUE(raw.Connect());
    ASSERT_TRUE(game.Reserve("ghost", "game-a"));
    EXPECT_GT(raw.Run({"TTL", "survival:room:ghost"}).number, 0);
    raw.Run({"PERSIST", "survival:room:ghost"});
    EXPECT_FALSE(lobby.Reserve("ghost", "game-b"));
    EXPECT_GT(raw.Run({"TTL", "survival:room:ghost"}).number, 0);
    game.Publish("game-a", RoomListing{"arena", "", 1, 4, true, true, 1});
    ASSERT_TRUE(Eventually([&] { return Lists(lobby, "arena") && lobby.Hosts().size() == 1; }, 2));
    EXPECT_EQ(lobby.HostOf("arena"), "game-a");
    EXPECT_EQ(lobby.Hosts().front().capacity, 100);

    // Redis comes back empty: the heartbeats list the host and its room again within a second or so.
    redis.Stop();
    game.Announce(host);
    ASSERT_TRUE(redis.Start(error)) << error;
    const auto restarted = Clock::now();
    ASSERT_TRUE(Eventually([&] {
        game.Announce(host);
        return Lists(lobby, "arena") && !lobby.Hosts().empty();
    }, 5));
    EXPECT_LT(Clock::now() - restarted, std::chrono::seconds(3));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Info, "The room directory answers again."));

    // The heartbeats stop: host and room leave within the records' lifetime.
    const auto stopped = Clock::now();
    ASSERT_TRUE(Eventually([&] { return !Lists(lobby, "arena") && lobby.Hosts().empty(); }, 6));
    EXPECT_LT(Clock::now() - stopped, std::chrono::seconds(RedisRoomDirectory::kRecordSeconds + 1));
}

TEST(RedisDirectoryTest, AGameHostIsNotHeldUpByARedisThatTakesConnectionsButNeverAnswers) {
    // The kernel completes connections to a listening socket that never accepts or answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 16), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    Log log;
    log.SetOutputEnabled(false);
    {
        RedisRoomDirectory game("127.0.0.1", ntohs(address.sin_port), log);
        const HostRecord host{"game-a", "127.0.0.1", 7401, 0, 0, 100};
        const auto start = Clock::now();
        for (int i = 0; i < 20; ++i) {
            game.Announce(host);
            game.Publish("game-a", RoomListing{"room-" + std::to_string(i), "", 1, 4, true, true, 1});
            game.Remove("room-" + std::to_string(i));
        }
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
        // A claim waits for its answer, briefly.
        const auto claimed = Clock::now();
        EXPECT_FALSE(game.Reserve("arena", "game-a"));
        EXPECT_LT(Clock::now() - claimed, std::chrono::milliseconds(800));
    }
    ::close(silent);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "The room directory stopped answering"));
}

}  // namespace
