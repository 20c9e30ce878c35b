/*
 * Checks how a Google ID token is judged, first through the plain CheckGoogleIdToken with a time
 * given by the test, then through GoogleIdentityVerifier, which gets the provider's keys over the
 * world's Http from a fake. The fixture hands the verifier a clock that stands still until a test
 * moves it, turns the callback into a return value by stepping the world, and counts requests for
 * the key set to tell a kept set from a new fetch.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/http/Http.h"
#include "platform/online/GoogleIdentityVerifier.h"
#include "support/FakeGoogle.h"
#include "support/RealTimeWait.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Cut to 32 bits this is 0, so an expiry read that way would lie far in the past and the first two
// cases would fail.
constexpr int64_t kAfter2038 = int64_t{1} << 32;  // 2106

TEST(IdTokenCheckTest, ExpiryIsReadInSixtyFourBits) {
    test_support::FakeGoogle google;
    const GoogleIdentityConfig config = google.Config();
    const struct {
        int64_t exp;
        int64_t now;
        bool accepted;
    } cases[] = {
        {kAfter2038, kAfter2038 - 1, true},
        {kAfter2038, kAfter2038, true},
        {kAfter2038, kAfter2038 + 1, false},
        {(int64_t{1} << 31) + 100, (int64_t{1} << 31) - 100, true},  // just past 2038
    };
    for (const auto& c : cases) {
        const std::string token = google.MakeIdToken("ann", 0, {{"exp", c.exp}});
        const IdTokenCheck check = CheckGoogleIdToken(token, google.KeySet(), config, c.now);
        EXPECT_EQ(check.ok, c.accepted) << "exp " << c.exp << " at " << c.now << ": " << check.error;
    }
}

class IdTokenVerifierTest : public test_support::WorldFixture {
protected:
    IdTokenVerifierTest() {
        verifier->SetClock([this] { return now; });
    }
    // The verifier's answer: the subject, or nothing.
    std::optional<std::string> Verify(const std::string& token) {
        // Tells a refusal from an answer still to come, since both leave subject empty.
        bool answered = false;
        std::optional<std::string> subject;
        verifier->VerifyGoogleIdToken(token, [&](std::optional<VerifiedIdentity> identity, std::string) {
            answered = true;
            if (identity) subject = identity->subject;
        });
        EXPECT_TRUE(test_support::StepUntilReal(world, [&] { return answered; }));
        return subject;
    }
    size_t KeySetFetches() const { return google.RequestsTo("/oauth2/v3/certs").size(); }

    test_support::FakeGoogle google;
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Declared after google, whose Config() it needs.
    std::shared_ptr<GoogleIdentityVerifier> verifier =
        std::make_shared<GoogleIdentityVerifier>(world.GetService<Http>(), google.Config());
};

TEST_F(IdTokenVerifierTest, ARotatedKeyIsFetchedButMadeUpKeysCannotMakeItFetchEveryTime) {
    EXPECT_EQ(Verify(google.MakeIdToken("ann")), "ann");
    EXPECT_EQ(KeySetFetches(), 1u);
    EXPECT_EQ(Verify(google.MakeIdToken("ann")), "ann");
    EXPECT_EQ(KeySetFetches(), 1u) << "the key set is kept";

    // The provider rotates to a new key id; tokens signed with it start arriving.
    google.kid = "key-2";
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(Verify(google.MakeIdToken("bo", 3600, nlohmann::json::object(),
                                               {{"kid", "made-up-" + std::to_string(i)}})));
    }
    EXPECT_FALSE(Verify(google.MakeIdToken("bo"))) << "the set we hold is too young to fetch again";
    EXPECT_EQ(KeySetFetches(), 1u);

    // The clock has stood still so far, so the held set was 0 seconds old; a move by exactly the
    // limit is enough for one more fetch.
    now += GoogleIdentityVerifier::kUnknownKeyRefetchSeconds;
    EXPECT_EQ(Verify(google.MakeIdToken("bo")), "bo");
    EXPECT_EQ(KeySetFetches(), 2u);
}

}  // namespace
