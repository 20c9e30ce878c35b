// What the game may rely on from its online services, whichever form they take: the embedded store,
// the online server on SQLite, or the online server on PostgreSQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ServiceUnderTest.h"
#include "platform/online/CloudLimits.h"

using namespace platform;
using namespace online_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

namespace {

// The bodies are written once and run for each ServiceKind listed at the end of the file, so an
// expectation here must hold for the embedded store and both servers.
class OnlineContractTest : public ::testing::TestWithParam<ServiceKind> {
protected:
    void SetUp() override {
        service = std::make_unique<ServiceUnderTest>(GetParam(), google);
        // The skip must come before the assertion: an unavailable service also gives its reason
        // through Problem(), and would otherwise count as a failure instead of a skipped test.
        if (service->Unavailable()) GTEST_SKIP() << service->Problem();
        ASSERT_TRUE(service->Problem().empty()) << service->Problem();
    }

    // Declared before service, which receives it in SetUp, so it is destroyed after the service.
    test_support::FakeGoogle google;
    std::unique_ptr<ServiceUnderTest> service;
};

TEST_P(OnlineContractTest, GuestKeepsItsPlayerAcrossRunsAndNobodyElseSeesIt) {
    DeviceFolder phoneA, phoneB;
    std::string player;
    {
        // The device goes out of scope before the service restarts, so the next run has just the
        // folder and the service's own storage to find the player by.
        Device a(*service, phoneA);
        a.SignInAsGuest();
        player = a.Services().PlayerId();
        a.Save({{"MaxWave", "12"}, {"NickName", "O'Brien"}, {"EverSeenIntro", true}});
    }
    service->Restart();
    {
        Device a(*service, phoneA);
        a.SignInAsGuest();
        EXPECT_EQ(a.Services().PlayerId(), player);
        // Results come back in key order, not in the order asked for, and the boolean true comes
        // back as the text "true".
        EXPECT_THAT(
            a.Load({"MaxWave", "NickName", "EverSeenIntro"}),
            ElementsAre(Pair("EverSeenIntro", "true"), Pair("MaxWave", "12"), Pair("NickName", "O'Brien")));
    }
    Device b(*service, phoneB);
    b.SignInAsGuest();
    EXPECT_NE(b.Services().PlayerId(), player);
    EXPECT_TRUE(b.Load({"MaxWave", "NickName"}).empty());
    EXPECT_TRUE(b.Await(b.Services().ListAllKeysAsync()).empty());
}

TEST_P(OnlineContractTest, StoreGivesBackWhatWasSavedAsItWasSaved) {
    DeviceFolder phone;
    Device a(*service, phone);
    a.SignInAsGuest();
    // Characters that would break a statement built by pasting text together, or act as wildcards
    // in a LIKE pattern. The zero byte is added as a char, because a string literal converted to
    // std::string would be cut off at it.
    const std::string quotes =
        std::string("Robert'); DROP TABLE cloud_values; --\" \\ % _ ? \n") + '\0' + "\xe2\x9c\x93";
    // Not valid UTF-8: the bytes 0xff and 0xfe do not occur in it, and the last byte starts a
    // sequence that is not continued. It must come back byte for byte.
    const std::string notUtf8 = "\xff\xfe raw \xc3";
    a.Save({{"NickName", quotes}, {"all", notUtf8}, {"EverSeenIntro", true}, {"MaxWave", "4"}});
    // Five keys are asked for and four come back: a key that was not saved is left out, without an
    // error or an empty value.
    EXPECT_THAT(a.Load({"NickName", "all", "EverSeenIntro", "MaxWave", "Missing"}),
                UnorderedElementsAre(Pair("NickName", quotes), Pair("all", notUtf8),
                                     Pair("EverSeenIntro", "true"), Pair("MaxWave", "4")));

    // A force-save replaces; an updated key keeps its place in the list, a new one goes last.
    a.Save({{"MaxWave", "5"}, {"EverSeenIntro", false}});
    a.Save({{"UpgradeLevel", "2"}});
    EXPECT_THAT(a.Load({"MaxWave", "EverSeenIntro"}),
                ElementsAre(Pair("EverSeenIntro", "false"), Pair("MaxWave", "5")));
    // The first save's four keys stand in byte order, capitals before "all". UpgradeLevel would
    // sort before "all" too, but it was saved later and so comes last, while the updated
    // EverSeenIntro and MaxWave have not moved.
    EXPECT_THAT(a.Await(a.Services().ListAllKeysAsync()),
                ElementsAre("EverSeenIntro", "MaxWave", "NickName", "all", "UpgradeLevel"));

    // Issued back to back in one frame: the load sees the save issued before it.
    auto save = a.Services().ForceSaveAsync({{"MaxWave", "6"}});
    auto load = a.Services().LoadAsync({"MaxWave"});
    EXPECT_EQ(a.Await(load)["MaxWave"], "6");
    // The save was not awaited, yet it must be complete once the later load is: requests take
    // effect in the order they were issued.
    EXPECT_TRUE(save.IsCompleted());
}

TEST_P(OnlineContractTest, RefusedKeysAndValuesStoreNothing) {
    DeviceFolder phone;
    Device a(*service, phone);
    a.SignInAsGuest();
    struct Case {
        std::string key;
        size_t valueSize;
        bool accepted;
    };
    // The limits are tested from both sides: a key of 255 characters passes and one of 256 fails,
    // a value of kMaxValueBytes passes and one byte more fails. The other refused keys are empty
    // or contain a space, punctuation or a letter outside ASCII.
    const std::vector<Case> cases = {
        {std::string(255, 'k'), 10, true},
        {"big_but_allowed", CloudLimits::kMaxValueBytes, true},
        {"", 1, false},
        {std::string(256, 'k'), 1, false},
        {"has space", 1, false},
        {"x'; DROP TABLE cloud_values; --", 1, false},
        {"caf\xc3\xa9", 1, false},
        {"too_big", CloudLimits::kMaxValueBytes + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key of " + std::to_string(c.key.size()) + " chars: " + c.key.substr(0, 20));
        if (c.accepted) {
            a.Save({{c.key, std::string(c.valueSize, 'v')}});
            // Comparing sizes keeps a failure from printing a value of the largest allowed size.
            EXPECT_EQ(a.Load({c.key})[c.key].size(), c.valueSize);
        } else {
            // A refused key goes with a good one: the whole save is refused and neither is stored.
            const auto failure = a.FailureOf(
                a.Services().ForceSaveAsync({{c.key, std::string(c.valueSize, 'v')}, {"alongside", "1"}}));
            EXPECT_EQ(failure.error, OnlineError::InvalidRequest);
            EXPECT_FALSE(failure.message.empty());
        }
    }
    // The cases share one player, so this list sums up the whole loop: two accepted keys, and no
    // "alongside" from any of the six refused saves.
    EXPECT_THAT(a.Await(a.Services().ListAllKeysAsync()),
                UnorderedElementsAre(std::string(255, 'k'), "big_but_allowed"));
}

TEST_P(OnlineContractTest, GoogleAccountIsOnePlayerOnEveryDevice) {
    DeviceFolder phoneA, phoneB, phoneC, phoneD;
    Device a(*service, phoneA, "a");
    a.SignInWithGoogle(google.MakeIdToken("ann"));
    a.Save({{"MaxWave", "9"}, {"UpgradePoints", "3000"}});

    Device b(*service, phoneB, "b");
    // Initialised without signing in, so that the IsSignedIn check after each refusal means
    // something.
    b.Initialize();
    test_support::FakeGoogle stranger;  // the same key id, another key: its signatures do not verify
    // Each signed token departs from a good one in a single respect, so a refusal points to the
    // check concerned: signature, expiry (-60 in place of 3600), audience or issuer. The last
    // entry is not a token at all.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"signed by another key", stranger.MakeIdToken("ann")},
        {"expired", google.MakeIdToken("ann", -60)},
        {"for another client", google.MakeIdToken("ann", 3600, {{"aud", "someone-else"}})},
        {"from another issuer", google.MakeIdToken("ann", 3600, {{"iss", "https://issuer.example"}})},
        {"not a token", "not.a.token"},
    };
    for (const auto& [why, token] : refused) {
        SCOPED_TRACE(why);
        const auto failure = b.FailureOf(b.Services().SignInWithGoogleAsync(token));
        EXPECT_EQ(failure.error, OnlineError::InvalidCredential);
        EXPECT_TRUE(failure.authentication);
        EXPECT_FALSE(b.Services().IsSignedIn());
    }
    // The same device then succeeds with a good token, so earlier refusals do not block it.
    b.SignInWithGoogle(google.MakeIdToken("ann"));
    EXPECT_EQ(b.Services().PlayerId(), a.Services().PlayerId());
    EXPECT_THAT(b.Load({"MaxWave", "UpgradePoints"}),
                ElementsAre(Pair("MaxWave", "9"), Pair("UpgradePoints", "3000")));

    // A guest who links a Google account is found by it on another device; an account has one player.
    Device c(*service, phoneC, "c");
    c.SignInAsGuest();
    c.Save({{"NickName", "Cee"}});
    c.Await(c.Services().LinkWithGoogleAsync(google.MakeIdToken("bob")));
    // The account "ann" already leads to a's player, so linking it to c must fail instead of
    // moving the account or merging the two.
    const auto taken = c.FailureOf(c.Services().LinkWithGoogleAsync(google.MakeIdToken("ann")));
    EXPECT_EQ(taken.error, OnlineError::AccountAlreadyLinked);
    Device d(*service, phoneD, "d");
    d.SignInWithGoogle(google.MakeIdToken("bob"));
    EXPECT_EQ(d.Services().PlayerId(), c.Services().PlayerId());
    EXPECT_THAT(d.Load({"NickName"}), ElementsAre(Pair("NickName", "Cee")));
    // NickName is asked for and missing: the refused link brought none of c's values to a's
    // player.
    EXPECT_THAT(a.Load({"MaxWave", "NickName"}), ElementsAre(Pair("MaxWave", "9")));
}

TEST_P(OnlineContractTest, DeviceWhoseStoreLostItsPlayerIsToldAndNotGivenANewOne) {
    DeviceFolder phone;
    std::string player;
    {
        Device a(*service, phone);
        a.SignInAsGuest();
        player = a.Services().PlayerId();
        a.Save({{"MaxWave", "20"}});
    }
    // The phone's folder still holds its credential, but the service no longer knows the player it
    // stands for.
    service->Replace();
    Device a(*service, phone);
    a.Initialize();
    // Calls the service directly because this first attempt has to fail; SignInAsGuest is used
    // below, where success is expected.
    const auto failure = a.FailureOf(a.Services().SignInAnonymouslyAsync());
    EXPECT_EQ(failure.error, OnlineError::PlayerMissing);
    EXPECT_THAT(failure.message, HasSubstr("kept aside as online-device-credential"));
    EXPECT_FALSE(a.Services().IsSignedIn());
    bool keptAside = false;
    for (const auto& file : std::filesystem::directory_iterator(phone.Path())) {
        // Directory order is unspecified, so a match is remembered whichever entry it comes from.
        keptAside = keptAside || file.path().filename().string().find(".missing-") != std::string::npos;
    }
    EXPECT_TRUE(keptAside);

    // Told so, the player who signs in again starts afresh.
    a.SignInAsGuest();
    // The refused attempt moved the old credential aside, so this sign-in has none to present and
    // gets a new player.
    EXPECT_NE(a.Services().PlayerId(), player);
    EXPECT_TRUE(a.Load({"MaxWave"}).empty());
}

// Every test above runs once per kind. The last argument puts the kind's name into the test name
// in place of an index; gtest needs those names to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Services, OnlineContractTest,
                         ::testing::Values(ServiceKind::Embedded, ServiceKind::ServerOnSqlite,
                                           ServiceKind::ServerOnPostgres),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
