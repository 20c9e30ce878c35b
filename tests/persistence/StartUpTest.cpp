/*
 * Checks how the start-up components initialize the online services, hook their events and sign a
 * player in, and that progress outlives a restart. The component tests add one component to a
 * world on the test backend, step frames until the services reach the expected state, then compare
 * the log, the event subscribers and the environment. The restart test leaves the test backend
 * aside: it runs two worlds one after the other on the same data folder, so what the second one
 * reads must have come from disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "PersistenceTestUtil.h"
#include "persistence/AuthentificationCloudSave.h"
#include "persistence/CloudSave.h"
#include "persistence/CloudSaveInit.h"
#include "persistence/UGSInitialization.h"
#include "support/LogMatchers.h"

using namespace platform;
using persistence_test::StepUntilDone;
using test_support::HasLogContaining;
using test_support::HasLogEntry;

namespace {

class StartUpTest : public persistence_test::OnlineWorld {
protected:
    // Steps until the condition holds (at most 50 frames).
    template <class Pred>
    void StepUntil(Pred pred) {
        for (int i = 0; i < 50 && !pred(); ++i) Step();
        ASSERT_TRUE(pred());
    }
    // Sums the handlers on all four sign-in events, so a total of 4 together with one handler on
    // SignedIn leaves three for the other events.
    size_t Subscribers() {
        return services().SignedIn().Count() + services().SignInFailed().Count() +
               services().SignedOut().Count() + services().Expired().Count();
    }
};

TEST_F(StartUpTest, UGSInitializationStartsKeepsItsObjectAndSignsInFromTheButton) {
    auto* startUp = world.CreateGameObject("Services")->AddComponent<UGSInitialization>();
    StepUntil([&] { return services().IsInitialized(); });
    EXPECT_EQ(services().EnvironmentName(), "production");
    EXPECT_EQ(startUp->gameObject().SceneName(), "DontDestroyOnLoad");
    // One more frame lets the component continue after the services report that they are
    // initialized, before its handlers are counted.
    Step();
    EXPECT_EQ(services().SignedIn().Count(), 1u);
    EXPECT_EQ(Subscribers(), 4u);

    // The first press fails with an authentication error: nothing is logged and it can be pressed again.
    backend->FailNext(OnlineError::InvalidCredential, "refused");
    EXPECT_TRUE(startUp->CallMethod("SignInAnonymously"));
    Step(3);
    EXPECT_FALSE(services().IsSignedIn());
    EXPECT_TRUE(startUp->CallMethod("SignInAnonymously"));
    StepUntil([&] { return services().IsSignedIn(); });
    // Covers the whole test, so it also proves that the refused first press left no entry.
    EXPECT_TRUE(log().Entries().empty());
}

TEST_F(StartUpTest, UGSInitializationFailureIsLoggedOnceAndTheEventsAreStillHooked) {
    // Naming the request kind ties the failure to the initialization; the sign-in test above omits
    // it and fails the request that comes next.
    backend->FailNext(OnlineError::Unavailable, "no service", BackendRequest::Kind::Initialize);
    world.CreateGameObject("Services")->AddComponent<UGSInitialization>();
    Step(3);
    EXPECT_EQ(log().Count(LogLevel::Exception), 1u);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Exception, "no service"));
    EXPECT_EQ(Subscribers(), 4u);
    EXPECT_FALSE(services().IsInitialized());

    // A failed request ends the sign-in silently too.
    auto signIn = world.FindObjectOfType<UGSInitialization>()->SignInAnonymouslyAsync();
    StepUntilDone(world, signIn);
    // Result() would throw if the task had faulted, so getting past it shows that the component
    // swallowed the failure. The log still holds just the entry from the initialization.
    signIn.Result();
    EXPECT_EQ(log().Entries().size(), 1u);
}

TEST_F(StartUpTest, AuthentificationCloudSaveSignsInListsKeysAndLogsEverySignIn) {
    auto* startUp = world.CreateGameObject("Auth")->AddComponent<AuthentificationCloudSave>();
    StepUntil([&] { return services().IsSignedIn(); });
    const std::string firstId = services().PlayerId();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Signed in as: " + firstId));
    EXPECT_EQ(log().Count(LogLevel::Info), 1u);
    // Leaves time for the key listing that follows the sign-in. The list stays empty because this
    // new player has stored nothing.
    Step(2);
    EXPECT_TRUE(startUp->Keys().empty());

    // The handler stays after its scene is gone: a later sign-in logs the line again.
    world.Destroy(&startUp->gameObject());
    // Lets the destruction take effect before the next sign-in, so the second log line can't come
    // from a component that is still in the scene.
    Step();
    services().SignOut(true);
    auto again = services().SignInAnonymouslyAsync();
    StepUntilDone(world, again);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Signed in as: " + services().PlayerId()));
    EXPECT_EQ(log().Count(LogLevel::Info), 2u);
}

TEST_F(StartUpTest, AuthentificationCloudSaveListsTheKeysOfAReturningPlayer) {
    SignIn();
    Store({{"MaxWave", "2"}, {"NickName", "Ann"}});
    // Signing out without the argument keeps the player's identity: the component's own sign-in
    // must reach the same player, or the two stored keys would not be listed.
    services().SignOut();
    auto* startUp = world.CreateGameObject("Auth")->AddComponent<AuthentificationCloudSave>();
    StepUntil([&] { return !startUp->Keys().empty(); });
    EXPECT_THAT(startUp->Keys(), ::testing::ElementsAre("MaxWave", "NickName"));
}

TEST_F(StartUpTest, AuthentificationCloudSaveStopsAtTheFirstFailure) {
    backend->FailNext(OnlineError::Unavailable, "no service", BackendRequest::Kind::Initialize);
    world.CreateGameObject("Auth")->AddComponent<AuthentificationCloudSave>();
    Step(5);
    // The failed initialization itself counts as the one request.
    EXPECT_EQ(backend->Requests(), 1) << "neither the sign-in nor the listing was sent";
    EXPECT_FALSE(services().IsSignedIn());
    // Unlike UGSInitialization, which hooks its events even after a failed initialization, this
    // component stops before it subscribes.
    EXPECT_EQ(services().SignedIn().Count(), 0u);
}

TEST_F(StartUpTest, CloudSaveInitUsesItsEnvironmentAndLogsAFailureAsAnError) {
    auto* init = world.CreateGameObject("Init")->AddComponent<CloudSaveInit>();
    EXPECT_EQ(init->environment, "production");
    StepUntil([&] { return services().IsInitialized(); });
    EXPECT_EQ(services().EnvironmentName(), "production");

    auto* staging = world.CreateGameObject("Init2")->AddComponent<CloudSaveInit>();
    // Setting the field after AddComponent still works because the component reads it in a later
    // frame, not while it is being added.
    staging->environment = "staging";
    Step(3);
    EXPECT_EQ(services().EnvironmentName(), "staging");

    backend->FailNext(OnlineError::Unavailable, "no such environment", BackendRequest::Kind::Initialize);
    world.CreateGameObject("Init3")->AddComponent<CloudSaveInit>()->environment = "nowhere";
    Step(3);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error, "no such environment"));
    // A failed initialization leaves the environment of the last successful one in place.
    EXPECT_EQ(services().EnvironmentName(), "staging");
}

// A phone's data folder, kept between two runs of the game.
struct DeviceFolder {
    DeviceFolder() {
        static std::atomic<int> counter{0};
        // The process id separates test processes that run at the same time, and the counter
        // separates folders within one process. Clearing the path first removes what an earlier
        // process with the same id may have left.
        path = std::filesystem::temp_directory_path() /
               ("persistence-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~DeviceFolder() {
        std::error_code error;
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

// One run of the game: the first scene's start-up and cloud client on the default embedded store.
struct GameRun {
    // The world is declared before the scope that refers to it, so it is built first and destroyed
    // last. Config is static because it runs before any member exists.
    explicit GameRun(const DeviceFolder& folder) : world(Config(folder)), scope(world) {
        GameObject* services = world.CreateGameObject("Services");
        services->AddComponent<UGSInitialization>();
        cloud = world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
        auto& online = world.GetService<OnlineServices>();
        for (int i = 0; i < 10 && !online.IsInitialized(); ++i) world.Step(1.0f / 64.0f);
        services->GetComponent<UGSInitialization>()->SignInAnonymously();
        for (int i = 0; i < 10 && !online.IsSignedIn(); ++i) world.Step(1.0f / 64.0f);
        // EXPECT and not ASSERT, because ASSERT returns from the function and can't be used in a
        // constructor.
        EXPECT_TRUE(online.IsSignedIn());
    }
    static WorldConfig Config(const DeviceFolder& folder) {
        WorldConfig config = test_support::QuietConfig("phone");
        config.persistentDataPath = folder.path;
        return config;
    }
    World world;
    World::Scope scope;
    CloudSave* cloud = nullptr;
};

TEST(RestartTest, ProgressSurvivesARestartOfTheGame) {
    DeviceFolder folder;
    std::string playerId;
    {
        GameRun first(folder);
        playerId = first.world.GetService<OnlineServices>().PlayerId();
        first.cloud->SaveEntry(CloudKeys::MaxWave, "17");
        first.cloud->SaveEntry(CloudKeys::NickName, "Robert'); DROP TABLE accounts;--");
        first.cloud->SaveKey(CloudKeys::EverSeenIntro, true);
        // The saves are not awaited; this frame is what they get before the block ends and the
        // first world is destroyed. The second run opens the folder only after that.
        first.world.Step(1.0f / 64.0f);
    }
    GameRun second(folder);
    EXPECT_EQ(second.world.GetService<OnlineServices>().PlayerId(), playerId);
    auto wave = second.cloud->GetMaxWave();
    auto nick = second.cloud->GetLastNickName();
    auto intro = second.cloud->GetKey<bool>(CloudKeys::EverSeenIntro);
    // Only the last request is awaited. The two before it were started earlier and fill maxWave
    // and nickName, which are read right after.
    StepUntilDone(second.world, intro);
    EXPECT_EQ(second.cloud->maxWave, 17);
    // Quotes and SQL text must come back unchanged, so the store has to treat the value as data.
    EXPECT_EQ(second.cloud->nickName, "Robert'); DROP TABLE accounts;--");
    EXPECT_TRUE(intro.Result());
    EXPECT_THAT(second.world.GetLog(), HasLogContaining(LogLevel::Info, "Nickname retrieved: Robert'"));
}

}  // namespace
