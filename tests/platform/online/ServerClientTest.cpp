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

std::optional<std::filesystem::path> KeptSavesFile(const DeviceFolder& folder) {
    for (const auto& file : std::filesystem::directory_iterator(folder.Path())) {
        if (file.path().filename().string().rfind(OnlineServices::kPendingSavesFile, 0) == 0)
            return file.path();
    }
    return std::nullopt;
}

class ServerClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.Problem().empty()) << service.Problem(); }
    void BringBack() {
        std::string error;
        ASSERT_TRUE(service.Server().Restart(error)) << error;
    }

    test_support::FakeGoogle google;
    ServiceUnderTest service{ServiceKind::ServerOnSqlite, google};
    DeviceFolder phone;
};

TEST_F(ServerClientTest, SavesWaitOnTheDeviceWhileTheServiceIsAwayAndGoWhenItIsBack) {
    Device device(service, phone);
    device.SignInAsGuest();
    device.Save({{"MaxWave", "5"}});
    service.Server().Kill();

    const auto kept = device.FailureOf(device.Services().ForceSaveAsync({{"MaxWave", "7"}}));
    EXPECT_EQ(kept.error, OnlineError::Unavailable);
    EXPECT_THAT(kept.message, HasSubstr("kept on this device"));
    const auto file = KeptSavesFile(phone);
    ASSERT_TRUE(file) << "the kept save is in a file of the device";
    struct stat info {};
    ASSERT_EQ(::stat(file->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No load is answered without the saves issued before it.
    const auto load = device.FailureOf(device.Services().LoadAsync({"MaxWave"}));
    EXPECT_EQ(load.error, OnlineError::Unavailable);
    EXPECT_THAT(load.message, HasSubstr("must reach it before anything else"));

    BringBack();
    EXPECT_TRUE(test_support::StepUntilReal(
        device.World(), [&] { return !KeptSavesFile(phone); }, 40.0))
        << "the kept save was not sent once the service was back";
    EXPECT_THAT(device.Load({"MaxWave"}), ElementsAre(Pair("MaxWave", "7")));
    EXPECT_THAT(device.World().GetLog(),
                test_support::HasLogContaining(LogLevel::Info, "has reached the online service"));
}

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
    Device device(service, phone);
    device.SignInAsGuest();
    EXPECT_THAT(device.Load({"NickName", "EverSeenIntro"}),
                ElementsAre(Pair("EverSeenIntro", "true"), Pair("NickName", "Ann B.")));
    EXPECT_FALSE(KeptSavesFile(phone));
}

}  // namespace
