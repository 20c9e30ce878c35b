// The game's client of the online server while the server goes away and comes back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ServiceUnderTest.h"
#include "support/LogMatchers.h"

using namespace platform;
using namespace online_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

namespace {

// Gives the first file whose name begins with kPendingSavesFile, or nothing when there is none;
// the tests take its presence as the sign that saves are still to be sent.
std::optional<std::filesystem::path> KeptSavesFile(const DeviceFolder& folder) {
    for (const auto& file : std::filesystem::directory_iterator(folder.Path())) {
        // rfind from position 0 can match only at the start, so this is a prefix test and a name
        // with a suffix counts too.
        if (file.path().filename().string().rfind(OnlineServices::kPendingSavesFile, 0) == 0)
            return file.path();
    }
    return std::nullopt;
}

class ServerClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.Problem().empty()) << service.Problem(); }
    // The server must come back with the data and the address it had, since the devices are not
    // attached again.
    void BringBack() {
        std::string error;
        ASSERT_TRUE(service.Server().Restart(error)) << error;
    }

    test_support::FakeGoogle google;
    ServiceUnderTest service{ServiceKind::ServerOnSqlite, google};
    DeviceFolder phone;
};

// The path of one save: 5 reaches the server, 7 fails against the killed server and is written to
// the phone's folder, and after the restart it goes out without another call.
TEST_F(ServerClientTest, SavesWaitOnTheDeviceWhileTheServiceIsAwayAndGoWhenItIsBack) {
    Device device(service, phone);
    device.SignInAsGuest();
    device.Save({{"MaxWave", "5"}});
    service.Server().Kill();

    const auto kept = device.FailureOf(device.Services().ForceSaveAsync({{"MaxWave", "7"}}));
    EXPECT_EQ(kept.error, OnlineError::Unreachable);
    EXPECT_THAT(kept.message, HasSubstr("kept on this device"));
    const auto file = KeptSavesFile(phone);
    ASSERT_TRUE(file) << "the kept save is in a file of the device";
    struct stat info {};
    ASSERT_EQ(::stat(file->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No load is answered without the saves issued before it.
    const auto load = device.FailureOf(device.Services().LoadAsync({"MaxWave"}));
    EXPECT_EQ(load.error, OnlineError::Unreachable);
    EXPECT_THAT(load.message, HasSubstr("must reach it before anything else"));

    BringBack();
    // Nothing asks for the send here: stepping the world while real time passes must be enough for
    // the client to find the server again.
    EXPECT_TRUE(test_support::StepUntilReal(
        device.World(), [&] { return !KeptSavesFile(phone); }, 40.0))
        << "the kept save was not sent once the service was back";
    EXPECT_THAT(device.Load({"MaxWave"}), ElementsAre(Pair("MaxWave", "7")));
    EXPECT_THAT(device.World().GetLog(),
                test_support::HasLogContaining(LogLevel::Info, "has reached the online service"));
}

// Two kept saves must be joined in the order they were made: "NickName" takes the later "Ann B.",
// while "EverSeenIntro", which only the first one holds, is not lost.
TEST_F(ServerClientTest, SavesKeptWhenTheGameEndedGoOutAfterTheNextSignIn) {
    {
        Device device(service, phone);
        device.SignInAsGuest();
        service.Server().Kill();
        device.FailureOf(device.Services().ForceSaveAsync({{"NickName", "Ann"}, {"EverSeenIntro", true}}));
        device.FailureOf(device.Services().ForceSaveAsync({{"NickName", "Ann B."}}));
    }
    ASSERT_TRUE(KeptSavesFile(phone));
    BringBack();
    // A new world on the same folder stands for the next run; it must find both the guest's
    // credential and the kept saves there.
    Device device(service, phone);
    device.SignInAsGuest();
    EXPECT_THAT(device.Load({"NickName", "EverSeenIntro"}),
                ElementsAre(Pair("EverSeenIntro", "true"), Pair("NickName", "Ann B.")));
    // No wait is needed: the load above had to let the kept saves go first.
    EXPECT_FALSE(KeptSavesFile(phone));
}

TEST_F(ServerClientTest, EndedSessionIsRenewedTheWayThePlayerSignedIn) {
    const std::vector<std::pair<std::string, std::function<void(Device&)>>> roads = {
        {"guest", [](Device& device) { device.SignInAsGuest(); }},
        {"Google", [&](Device& device) { device.SignInWithGoogle(google.MakeIdToken("ann")); }},
    };
    for (const auto& [road, signIn] : roads) {
        SCOPED_TRACE(road);
        // A folder for each road, so that the second does not start with what the first one left.
        DeviceFolder folder;
        Device device(service, folder);
        signIn(device);
        const std::string player = device.Services().PlayerId();
        int expired = 0;
        device.Services().Expired().Add([&] { ++expired; });
        device.Save({{"MaxWave", "1"}});

        // Each time the next call, first a save and then a load, meets a session the server no
        // longer knows and must renew it unseen: the call succeeds, the player id stays and
        // Expired is not raised.
        service.EndSessions();
        device.Save({{"MaxWave", "2"}});
        service.EndSessions();
        EXPECT_THAT(device.Load({"MaxWave"}), ElementsAre(Pair("MaxWave", "2")));
        EXPECT_TRUE(device.Services().IsSignedIn());
        EXPECT_EQ(device.Services().PlayerId(), player);
        EXPECT_EQ(expired, 0);
        EXPECT_FALSE(KeptSavesFile(folder));
        EXPECT_THAT(device.World().GetLog(),
                    test_support::HasLogContaining(LogLevel::Info, "the player is signed in again"));
    }
}

TEST_F(ServerClientTest, SessionThatCannotBeRenewedRaisesExpiredAndKeepsSavesForTheNextSignIn) {
    Device device(service, phone);
    // Too close to its expiry to sign in with once more.
    device.SignInWithGoogle(google.MakeIdToken("ann", 5));
    int expired = 0;
    device.Services().Expired().Add([&] { ++expired; });
    device.Save({{"MaxWave", "3"}});

    service.EndSessions();
    const auto first = device.FailureOf(device.Services().ForceSaveAsync({{"MaxWave", "8"}}));
    EXPECT_EQ(first.error, OnlineError::SessionExpired);
    EXPECT_THAT(first.message, HasSubstr("kept on this device"));
    EXPECT_FALSE(device.Services().IsSignedIn());
    // Saved before the player has signed in again: kept too, not refused as not signed in.
    const auto second = device.FailureOf(device.Services().ForceSaveAsync({{"NickName", "Ann"}}));
    EXPECT_EQ(second.error, OnlineError::SessionExpired);
    // The second save finds the player already signed out, so the event is raised once and not
    // again for each failure.
    EXPECT_EQ(expired, 1);
    ASSERT_TRUE(KeptSavesFile(phone));

    // A fresh token for the same subject leads to the same player, whose two kept saves then go
    // out ahead of the load.
    device.SignInWithGoogle(google.MakeIdToken("ann"));
    EXPECT_THAT(device.Load({"MaxWave", "NickName"}),
                ElementsAre(Pair("MaxWave", "8"), Pair("NickName", "Ann")));
    EXPECT_FALSE(KeptSavesFile(phone));
}

TEST_F(ServerClientTest, KeptSaveGivesWayToNewerValuesSavedElsewhereButALargerBestStays) {
    DeviceFolder laptopFolder;
    Device desk(service, phone, "desk");
    // Only these two keys are judged by size; for the others the newer write wins.
    desk.Services().MarkKeyAsBest("MaxWave");
    desk.Services().MarkKeyAsBest("BestScore");
    desk.SignInWithGoogle(google.MakeIdToken("ann"));
    desk.Save({{"MaxWave", "5"}, {"BestScore", "50"}, {"NickName", "Desk"}, {"UpgradeLevel", "1"}});
    service.Server().Kill();
    desk.FailureOf(desk.Services().ForceSaveAsync(
        {{"MaxWave", "12"}, {"BestScore", "60"}, {"NickName", "Desk offline"}, {"UpgradeLevel", "2"}}));
    ASSERT_TRUE(KeptSavesFile(phone));

    // The desk is not run while the laptop plays on the server that is back.
    BringBack();
    Device laptop(service, laptopFolder, "laptop");
    laptop.SignInWithGoogle(google.MakeIdToken("ann"));
    laptop.Save({{"MaxWave", "10"}, {"BestScore", "70"}, {"NickName", "Laptop"}});

    EXPECT_TRUE(test_support::StepUntilReal(
        desk.World(), [&] { return !KeptSavesFile(phone); }, 40.0));
    // From 5, the desk's 12 beats the laptop's 10; the desk's 60 loses to 70; "NickName" goes to
    // the laptop, which wrote later; "UpgradeLevel" takes the desk's 2, as the laptop never wrote
    // it.
    EXPECT_THAT(laptop.Load({"MaxWave", "BestScore", "NickName", "UpgradeLevel"}),
                ElementsAre(Pair("BestScore", "70"), Pair("MaxWave", "12"), Pair("NickName", "Laptop"),
                            Pair("UpgradeLevel", "2")));
    const auto& log = desk.World().GetLog();
    EXPECT_THAT(log, test_support::HasLogContaining(LogLevel::Warning, "\"NickName\" saved on this device"));
    EXPECT_THAT(log, test_support::HasLogContaining(LogLevel::Warning, "\"BestScore\" saved on this device"));
    // A warning names a value that was given up, and 12 was not.
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Warning, "\"MaxWave\" saved on this device"));
}

}  // namespace
