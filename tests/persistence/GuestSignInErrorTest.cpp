/*
 * Checks what a guest sees when signing in fails: a damaged database, a player that no longer
 * exists and a server that does not answer. Each test prepares the fault first, then builds the
 * startup component with its status text, then invokes the sign-in method by name and steps the
 * world. The reason has to appear both in the status text and in the error log, and the sign-in
 * state has to stay false until an attempt succeeds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PersistenceTestUtil.h"
#include "persistence/UGSInitialization.h"
#include "platform/data/Files.h"
#include "platform/ui/Graphic.h"
#include "support/FreePort.h"
#include "support/LogMatchers.h"
#include "support/RealTimeWait.h"

using namespace platform;
using test_support::HasLogContaining;
using ::testing::HasSubstr;

namespace {

// The sign-in screen of a device whose saved progress keeps the guest from signing in.
class GuestSignInErrorTest : public test_support::WorldFixture {
protected:
    // Call this after the fault is prepared, because its three steps already let the component
    // start against the files and the address it finds.
    UGSInitialization* StartUp() {
        auto* startUp = world.CreateGameObject("Services")->AddComponent<UGSInitialization>();
        startUp->statusText = world.CreateGameObject("Status")->AddComponent<Text>();
        Step(3);
        return startUp;
    }
    const std::string& Status(UGSInitialization* startUp) { return startUp->statusText.Get()->text; }
    void PressGuest(UGSInitialization* startUp) {
        // ASSERT_TRUE returns from this helper alone, not from the calling test, and it compiles
        // only in a function that returns void.
        ASSERT_TRUE(startUp->CallMethod("SignInAnonymously"));
        Step(3);
    }
    std::filesystem::path Database() { return world.PersistentDataPath() / OnlineServices::kDatabaseFile; }
};

TEST_F(GuestSignInErrorTest, DamagedProgressIsShownOnTheScreenAndLogged) {
    ASSERT_TRUE(Files::WriteAllText(Database(), "not a database, and the player's"));
    auto* startUp = StartUp();
    PressGuest(startUp);
    EXPECT_FALSE(world.GetService<OnlineServices>().IsSignedIn());
    EXPECT_THAT(Status(startUp), HasSubstr("damaged"));
    EXPECT_THAT(log(),
                HasLogContaining(LogLevel::Error,
                                 "Guest sign-in failed: The saved progress on this device is damaged"));
    // A failed sign-in must leave the damaged file byte for byte as it was, not replace it with an
    // empty database.
    EXPECT_EQ(*Files::ReadAllText(Database()), "not a database, and the player's");
}

TEST_F(GuestSignInErrorTest, LostPlayerIsShownOnceAndTheNextPressStartsANewOne) {
    {
        WorldConfig config = world.Config();
        config.persistentDataPath = world.PersistentDataPath();  // an earlier run on this device
        // This world ends with the enclosing block, so only what it left on disk under the shared
        // path reaches the world of the fixture.
        World earlier(config);
        auto& services = earlier.GetService<OnlineServices>();
        auto init = services.InitializeAsync();
        persistence_test::StepUntilDone(earlier, init);
        auto signIn = services.SignInAnonymouslyAsync();
        persistence_test::StepUntilDone(earlier, signIn);
        ASSERT_TRUE(services.IsSignedIn());
    }
    // Only the database goes. The device still remembers its player from outside that file, which
    // is why the first press reports a missing player instead of quietly creating one.
    std::filesystem::remove(Database());
    auto* startUp = StartUp();
    PressGuest(startUp);
    EXPECT_FALSE(world.GetService<OnlineServices>().IsSignedIn());
    EXPECT_THAT(Status(startUp), HasSubstr("sign in again to start as a new player"));
    EXPECT_THAT(
        log(), HasLogContaining(LogLevel::Error, "Guest sign-in failed: This device's player was not found"));

    // The first failure must also have dropped the remembered player, or this press would fail in
    // the same way. Success clears the earlier message.
    PressGuest(startUp);
    EXPECT_TRUE(world.GetService<OnlineServices>().IsSignedIn());
    EXPECT_EQ(Status(startUp), "");
}

TEST_F(GuestSignInErrorTest, UnreachableServerIsShownAndLoggedOncePerPress) {
    const std::string address = "http://127.0.0.1:" + std::to_string(test_support::FreeLoopbackPort());
    world.GetService<OnlineServices>().SetServiceUrl(address);
    auto* startUp = StartUp();
    // Counts over the whole log, so the total grows from press to press; a count of 1 after the
    // first press also shows that startup logged no such reason.
    auto reasonsLogged = [&] {
        size_t count = 0;
        for (const auto& entry : log().Entries())
            count += entry.text.find("cannot be reached") != std::string::npos;
        return count;
    };
    for (size_t press = 1; press <= 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        // Without clearing, the message of the first press would end the second wait at once.
        startUp->statusText.Get()->text.clear();
        ASSERT_TRUE(startUp->CallMethod("SignInAnonymously"));
        // A connection attempt takes real time rather than a fixed number of frames, so this waits
        // up to 15 seconds instead of using PressGuest.
        ASSERT_TRUE(test_support::StepUntilReal(
            world, [&] { return !Status(startUp).empty(); }, 15.0));
        EXPECT_THAT(Status(startUp), HasSubstr("The online server at " + address + " cannot be reached"));
        EXPECT_THAT(Status(startUp), HasSubstr("press again"));
        EXPECT_EQ(reasonsLogged(), press);
        EXPECT_FALSE(world.GetService<OnlineServices>().IsSignedIn());
    }
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "Guest sign-in failed: The online server at"));
}

}  // namespace
