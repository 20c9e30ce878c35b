/*
 * Checks how a player's identity is created, kept, refused and cleared, by driving OnlineServices
 * from initialisation through sign-in to saved values. Await finishes operations expected to
 * succeed, while FailureOf returns the error of those expected to fail. The restart test uses the
 * default store and the device's folder, so what it finds again was kept on disk; the fixture
 * tests inject errors through a backend, and the last test shares one in-memory store.
 * Initialisation comes before sign-in throughout, and player ids are copied into strings so that
 * they can be compared after a sign-out or the end of a world.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "OnlineTestUtil.h"
#include "platform/data/Files.h"
#include "support/LogMatchers.h"

using namespace platform;
using online_test::Await;
using online_test::DeviceFolder;
using online_test::FailureOf;
using test_support::HasLogContaining;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

class AuthenticationTest : public online_test::OnlineFixture {};

WorldConfig DeviceConfig(const DeviceFolder& folder) {
    WorldConfig config = test_support::QuietConfig("phone");
    config.persistentDataPath = folder.Path();
    return config;
}

// One run of the game on a device: default embedded store in the device's folder.
struct GameRun {
    explicit GameRun(const DeviceFolder& folder) : world(DeviceConfig(folder)), scope(world) {}
    OnlineServices& services() { return world.GetService<OnlineServices>(); }
    void SignIn() {
        Await(world, services().InitializeAsync());
        Await(world, services().SignInAnonymouslyAsync());
    }
    // World comes before scope because members are built in declaration order and scope is built
    // from it; on destruction the scope ends first.
    World world;
    World::Scope scope;
};

// An empty secret would match the first log entry, so callers must pass real text. The const_cast
// only allows the GetLog call; the entries are just read.
bool LogMentions(const World& world, const std::string& secret) {
    for (const auto& entry : const_cast<World&>(world).GetLog().Entries()) {
        if (entry.text.find(secret) != std::string::npos) return true;
    }
    return false;
}

TEST(DeviceRestartTest, SameDeviceFindsSamePlayerAndValuesAfterRestart) {
    DeviceFolder folder;
    std::string playerId;
    {
        // This run ends with the block, so the second one starts from what the folder holds and
        // not from a live world.
        GameRun first(folder);
        first.SignIn();
        playerId = first.services().PlayerId();
        // Without this, two empty ids would compare equal below and the restart check would prove
        // nothing.
        ASSERT_FALSE(playerId.empty());
        Await(first.world, first.services().ForceSaveAsync({{"MaxWave", "12"}, {"NickName", "O'Brien"}}));
    }
    const auto credentialFile = folder.Path() / OnlineServices::kCredentialFile;
    struct stat info {};
    ASSERT_EQ(::stat(credentialFile.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: 0600 is read and
    // write for the owner and nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string fileText = *Files::ReadAllText(credentialFile);
    // The credential is the text before the first newline; without a newline, find gives npos and
    // substr takes the whole text.
    const std::string credential = fileText.substr(0, fileText.find('\n'));
    ASSERT_EQ(credential.size(), 64u);

    GameRun second(folder);
    second.SignIn();
    EXPECT_EQ(second.services().PlayerId(), playerId);
    EXPECT_THAT(Await(second.world, second.services().LoadAsync({"MaxWave", "NickName"})),
                ElementsAre(Pair("MaxWave", "12"), Pair("NickName", "O'Brien")));

    // The secret is in neither the log nor the database.
    EXPECT_FALSE(LogMentions(second.world, credential));
    // The credential file is skipped as the one place where the secret belongs. The other files
    // are read as bytes and searched at full length, since a std::string built from a range keeps
    // zero bytes.
    for (const auto& file : std::filesystem::directory_iterator(folder.Path())) {
        if (file.path().filename() == OnlineServices::kCredentialFile) continue;
        const auto bytes = *Files::ReadAllBytes(file.path());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find(credential), std::string::npos) << file.path();
    }

    // Clearing the credential at sign-out gives the device a new player at its next sign-in.
    second.services().SignOut(true);
    // The file is gone as soon as SignOut returns, before another sign-in could replace it.
    EXPECT_FALSE(Files::Exists(credentialFile));
    Await(second.world, second.services().SignInAnonymouslyAsync());
    EXPECT_NE(second.services().PlayerId(), playerId);
    EXPECT_TRUE(Await(second.world, second.services().LoadAsync({"MaxWave"})).empty());
}

TEST_F(AuthenticationTest, EventsReachEverySubscriber) {
    std::vector<std::string> journal;
    // The handlers copy who, because the loop variable ends with its iteration, but share one
    // journal by reference so that the order across events is recorded.
    for (const char* who : {"a", "b"}) {
        services().SignedIn().Add([&journal, who] { journal.push_back(std::string("in ") + who); });
        services().SignedOut().Add([&journal, who] { journal.push_back(std::string("out ") + who); });
        services().Expired().Add([&journal, who] { journal.push_back(std::string("expired ") + who); });
        services().SignInFailed().Add([&journal, who](const OnlineServicesException& e) {
            journal.push_back(std::string("failed ") + who + " " + OnlineErrorName(e.Error()));
        });
    }
    Await(world, services().InitializeAsync());
    // Armed after initialisation has finished and for the sign-in kind, so the next sign-in meets
    // it. One failure is spent by one request: the identical call after it succeeds.
    backend->FailNext(OnlineError::Unavailable, "offline", BackendRequest::Kind::SignInAnonymously);
    EXPECT_EQ(FailureOf(world, services().SignInAnonymouslyAsync()).error, OnlineError::Unavailable);
    Await(world, services().SignInAnonymouslyAsync());
    services().SignOut();
    Await(world, services().SignInAnonymouslyAsync());
    // The service ends the session: the request fails as an authentication failure and the player is out.
    backend->FailNext(OnlineError::SessionExpired, "session over");
    auto failure = FailureOf(world, services().LoadAsync({"MaxWave"}));
    EXPECT_EQ(failure.error, OnlineError::SessionExpired);
    EXPECT_TRUE(failure.authentication);
    EXPECT_FALSE(services().IsSignedIn());
    EXPECT_TRUE(services().PlayerId().empty());
    // Subscribers run in the order they were added, a before b. The failed sign-in gives the first
    // pair, then come in, out and in again. The ended session adds the expired pair without an out
    // pair, so code that reacts to losing the player must listen to both events.
    EXPECT_THAT(journal, ElementsAre("failed a Unavailable", "failed b Unavailable", "in a", "in b", "out a",
                                     "out b", "in a", "in b", "expired a", "expired b"));
}

TEST_F(AuthenticationTest, AuthenticationFailuresAreDistinctFromFailedRequests) {
    Await(world, services().InitializeAsync());
    Await(world, services().SignInAnonymouslyAsync());
    const std::string playerId = services().PlayerId();
    // A second sign-in while signed in is an error and not a silent success, and it leaves the
    // current player in place.
    auto again = FailureOf(world, services().SignInAnonymouslyAsync());
    EXPECT_EQ(again.error, OnlineError::AlreadySignedIn);
    EXPECT_TRUE(again.authentication);
    EXPECT_EQ(services().PlayerId(), playerId);

    // Signing out keeps the credential: the same player comes back.
    services().SignOut();
    Await(world, services().SignInAnonymouslyAsync());
    EXPECT_EQ(services().PlayerId(), playerId);

    // Armed before the sign-out, yet expected to hit the sign-in after it: signing out does not
    // use up the failure.
    backend->FailNext(OnlineError::InvalidCredential, "refused");
    services().SignOut();
    auto refused = FailureOf(world, services().SignInAnonymouslyAsync());
    EXPECT_EQ(refused.error, OnlineError::InvalidCredential);
    EXPECT_TRUE(refused.authentication);
    EXPECT_FALSE(services().IsSignedIn());
}

TEST_F(AuthenticationTest, DamagedCredentialIsRefusedLoggedAndKept) {
    Await(world, services().InitializeAsync());
    const auto file = world.PersistentDataPath() / OnlineServices::kCredentialFile;
    // Written after initialisation, so the damage must be noticed when sign-in reads the file. The
    // text has 16 characters, against the 64 that the restart test finds in a real credential.
    ASSERT_TRUE(Files::WriteAllText(file, "not-a-credential"));
    auto failure = FailureOf(world, services().SignInAnonymouslyAsync());
    EXPECT_EQ(failure.error, OnlineError::InvalidCredential);
    EXPECT_TRUE(failure.authentication);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "device credential file is damaged"));
    EXPECT_FALSE(LogMentions(world, "not-a-credential"));
    // The file stays as it was found, so a failed sign-in does not destroy what might still be
    // recovered.
    EXPECT_EQ(*Files::ReadAllText(file), "not-a-credential");
    // The one request is the initialisation, which shows that the credential is checked on the
    // device before the backend is asked.
    EXPECT_EQ(backend->Requests(), 1) << "only the initialisation reached the backend";
}

TEST_F(AuthenticationTest, EnvironmentsKeepSeparatePlayers) {
    EXPECT_EQ(services().EnvironmentName(), "");
    Await(world, services().InitializeAsync());
    EXPECT_EQ(services().EnvironmentName(), "production");
    Await(world, services().SignInAnonymouslyAsync());
    const std::string production = services().PlayerId();
    services().SignOut();
    // The same world is initialised again after signing out. Only the environment differs between
    // the two sign-ins, so it alone accounts for the different player.
    Await(world, services().InitializeAsync({"development"}));
    EXPECT_EQ(services().EnvironmentName(), "development");
    Await(world, services().SignInAnonymouslyAsync());
    EXPECT_NE(services().PlayerId(), production);
}

TEST(SharedBackendTest, DevicesSharingOneStoreHaveTheirOwnPlayers) {
    auto store = SqliteBackend::OpenInMemory();
    World phoneA(test_support::QuietConfig("a")), phoneB(test_support::QuietConfig("b"));
    std::string ids[2];
    World* phones[2] = {&phoneA, &phoneB};
    for (int i = 0; i < 2; ++i) {
        World::Scope scope(*phones[i]);
        auto& services = phones[i]->GetService<OnlineServices>();
        // The shared store is set before initialisation, so that both phones work on it from their
        // first request.
        services.UseBackend(store);
        Await(*phones[i], services.InitializeAsync());
        Await(*phones[i], services.SignInAnonymouslyAsync());
        Await(*phones[i], services.ForceSaveAsync({{"NickName", "phone" + std::to_string(i)}}));
        ids[i] = services.PlayerId();
    }
    EXPECT_NE(ids[0], ids[1]);
    World::Scope scope(phoneA);
    // Both phones saved NickName, and phoneB did so last with "phone1". Reading "phone0" here
    // shows that values belong to a player and are not shared by key.
    EXPECT_EQ(Await(phoneA, phoneA.GetService<OnlineServices>().LoadAsync({"NickName"}))["NickName"],
              "phone0");
}

}  // namespace
