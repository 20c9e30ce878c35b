/*
 * Signs players in with Google identities, with FakeGoogle answering in place of the real
 * provider. A token goes from the test through OnlineServices to the in-memory store, whose
 * verifier checks it with keys fetched over Http; the store then maps the account to a player.
 * Finish waits for the task and turns its result or exception into an Outcome that the tests
 * compare. A player has to be signed out before the next sign-in, so the tests that switch
 * accounts do so between steps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "OnlineTestUtil.h"
#include "platform/http/Http.h"
#include "platform/online/GoogleIdentityVerifier.h"
#include "platform/online/SqliteBackend.h"
#include "support/FakeGoogle.h"
#include "support/RealTimeWait.h"

using namespace platform;
using test_support::StepUntilReal;

namespace {

// The result of a task as plain values. authentication records which of the two exception types
// was thrown, which the error code alone does not show.
struct Outcome {
    bool ok = false;
    OnlineError error = OnlineError::None;
    bool authentication = false;
};

// A device whose embedded store checks Google identities against the fake provider.
class GoogleSignInTest : public test_support::WorldFixture {
protected:
    // The store gets its verifier and the services get the store before initialisation, so the
    // first request already meets the complete setup.
    GoogleSignInTest() {
        store->SetIdentityVerifier(verifier);
        services().UseBackend(store);
        online_test::Await(world, services().InitializeAsync());
    }

    OnlineServices& services() { return world.GetService<OnlineServices>(); }

    Outcome Finish(const Task<void>& task) {
        // Waits by the real clock because the verifier's HTTP answers do not arrive within a fixed
        // number of frames. EXPECT is used because the ASSERT macros cannot return from a function
        // that gives back a value.
        EXPECT_TRUE(StepUntilReal(world, [&] { return task.IsCompleted(); }));
        Outcome outcome;
        try {
            // Result throws the task's failure. The two expected types become an Outcome, and any
            // other exception leaves Finish and fails the test.
            task.Result();
            outcome.ok = true;
        } catch (const AuthenticationException& e) {
            outcome = {false, e.Error(), true};
        } catch (const RequestFailedException& e) {
            outcome = {false, e.Error(), false};
        }
        return outcome;
    }
    Outcome SignInWith(const std::string& idToken) {
        return Finish(services().SignInWithGoogleAsync(idToken));
    }

    bool LogMentions(const std::string& secret) {
        for (const auto& entry : log().Entries()) {
            if (entry.text.find(secret) != std::string::npos) return true;
        }
        return false;
    }

    // Declared before the verifier, whose initialiser reads google.Config(). All three members are
    // ready before the constructor body uses them.
    test_support::FakeGoogle google;
    std::shared_ptr<GoogleIdentityVerifier> verifier =
        std::make_shared<GoogleIdentityVerifier>(world.GetService<Http>(), google.Config());
    std::shared_ptr<SqliteBackend> store = SqliteBackend::OpenInMemory();
};

TEST_F(GoogleSignInTest, TokensTheStoreCannotVerifyAreRefused) {
    // A token is header, claims and signature joined by dots, so five places past the first dot is
    // the fifth character of the claims. Flipping its lowest bit is certain to change it.
    std::string tampered = google.MakeIdToken("alice");
    tampered[tampered.find('.') + 5] ^= 1;  // one changed claim character breaks the signature
    // Apart from the last entry, each token departs from a good one in a single respect, so a
    // refusal can be traced to the check that its label names.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"another issuer", google.MakeIdToken("alice", 3600, {{"iss", "https://evil.example"}})},
        {"another audience", google.MakeIdToken("alice", 3600, {{"aud", "someone-else"}})},
        {"expired", google.MakeIdToken("alice", -60)},
        {"no subject", google.MakeIdToken("", 3600)},
        {"unknown key", google.MakeIdToken("alice", 3600, nlohmann::json::object(), {{"kid", "other"}})},
        {"not RS256", google.MakeIdToken("alice", 3600, nlohmann::json::object(), {{"alg", "none"}})},
        {"tampered", tampered},
        {"not a token", "not-a-token"},
    };
    int failedEvents = 0;
    services().SignInFailed().Add([&](const OnlineServicesException&) { ++failedEvents; });
    for (const auto& [label, token] : cases) {
        const Outcome outcome = SignInWith(token);
        EXPECT_FALSE(outcome.ok) << label;
        EXPECT_TRUE(outcome.authentication) << label;
        EXPECT_EQ(outcome.error, OnlineError::InvalidCredential) << label;
        // This also matters for the next case: a session left open would make it fail with
        // AlreadySignedIn before its own token counted.
        EXPECT_FALSE(services().IsSignedIn()) << label;
        EXPECT_FALSE(LogMentions(token)) << label;
    }
    // One event for each refusal, eight in all, so a failure is neither missed nor reported twice.
    EXPECT_EQ(failedEvents, static_cast<int>(cases.size()));
}

TEST_F(GoogleSignInTest, AGoogleAccountAlwaysReachesItsOwnPlayer) {
    ASSERT_TRUE(SignInWith(google.MakeIdToken("alice")).ok);
    const std::string alice = services().PlayerId();
    online_test::Await(world, services().ForceSaveAsync({{"NickName", "Alice"}}));
    // Refused even though it is the account already signed in: a repeated sign-in is not treated
    // as a success.
    EXPECT_EQ(SignInWith(google.MakeIdToken("alice")).error, OnlineError::AlreadySignedIn);

    services().SignOut();
    ASSERT_TRUE(SignInWith(google.MakeIdToken("bob")).ok);
    EXPECT_NE(services().PlayerId(), alice);

    services().SignOut();
    ASSERT_TRUE(SignInWith(google.MakeIdToken("alice")).ok);
    // Bob used the same device in between, so it is the account in the token that selects the
    // player, and not what the device remembers.
    EXPECT_EQ(services().PlayerId(), alice);
    auto values = online_test::Await(world, services().LoadAsync({"NickName"}));
    EXPECT_EQ(values["NickName"], "Alice");
    EXPECT_EQ(google.RequestsTo("/oauth2/v3/certs").size(), 1u) << "the key set is kept between sign-ins";
}

TEST_F(GoogleSignInTest, LinkingKeepsTheGuestsProgressAndAnAccountLinksToOnePlayerOnly) {
    online_test::Await(world, services().SignInAnonymouslyAsync());
    const std::string guest = services().PlayerId();
    // The link is added to the player signed in now, so the guest's id stays and Carol's account
    // leads to it from here on.
    ASSERT_TRUE(Finish(services().LinkWithGoogleAsync(google.MakeIdToken("carol"))).ok);
    EXPECT_TRUE(Finish(services().LinkWithGoogleAsync(google.MakeIdToken("carol"))).ok) << "linked already";
    // The player is already linked to Carol, and a second account is refused instead of replacing
    // the first.
    const Outcome second = Finish(services().LinkWithGoogleAsync(google.MakeIdToken("dave")));
    EXPECT_EQ(second.error, OnlineError::AccountAlreadyLinked);
    EXPECT_TRUE(second.authentication);

    services().SignOut();
    ASSERT_TRUE(SignInWith(google.MakeIdToken("carol")).ok);
    EXPECT_EQ(services().PlayerId(), guest);

    // Another player cannot take the account over.
    services().SignOut(/*clearCredentials=*/true);
    online_test::Await(world, services().SignInAnonymouslyAsync());
    ASSERT_NE(services().PlayerId(), guest);
    EXPECT_EQ(Finish(services().LinkWithGoogleAsync(google.MakeIdToken("carol"))).error,
              OnlineError::AccountAlreadyLinked);
    // Erin's account is not linked to anyone and neither is this player, so the refusal can only
    // be due to the expired token.
    EXPECT_EQ(Finish(services().LinkWithGoogleAsync(google.MakeIdToken("erin", -10))).error,
              OnlineError::InvalidCredential);
}

TEST_F(GoogleSignInTest, PlayGamesCodesAreExchangedWithTheServerClientAndChecked) {
    // Not configured: nothing to exchange the code with.
    EXPECT_EQ(Finish(services().SignInWithGooglePlayGamesAsync("code-1")).error,
              OnlineError::InvalidCredential);
    // The failure came before any exchange was tried, so the code was not sent out.
    EXPECT_TRUE(google.RequestsTo("/token").empty());

    GoogleIdentityConfig config = google.Config();
    config.playGamesServerClientId = "server-client";
    config.playGamesServerClientSecret = "server-secret";
    // Replaces the verifier of a store already in use; the services need no new initialisation for
    // it.
    store->SetIdentityVerifier(std::make_shared<GoogleIdentityVerifier>(world.GetService<Http>(), config));
    // The two answers are handed out in the order they are queued: the 400 goes to "stale-code"
    // and the 200 to "code-2".
    google.AnswerToken(400, R"({"error":"invalid_grant"})");
    google.AnswerToken(
        200,
        nlohmann::json{{"id_token", google.MakeIdToken("frank", 3600, {{"aud", "server-client"}})}}.dump());
    EXPECT_EQ(Finish(services().SignInWithGooglePlayGamesAsync("stale-code")).error,
              OnlineError::InvalidCredential);
    ASSERT_TRUE(Finish(services().SignInWithGooglePlayGamesAsync("code-2")).ok);
    const auto exchanges = google.RequestsTo("/token");
    // One exchange for each code, without a retry after the 400. Index 1 is therefore the request
    // for "code-2".
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_THAT(exchanges[1].form,
                ::testing::Contains(std::make_pair(std::string("code"), std::string("code-2"))));
    EXPECT_THAT(exchanges[1].form,
                ::testing::Contains(std::make_pair(std::string("client_id"), std::string("server-client"))));
    EXPECT_FALSE(LogMentions("server-secret"));
}

TEST_F(GoogleSignInTest, WithoutAVerifierOutsideIdentitiesAreRefused) {
    // Takes away the verifier that the fixture's constructor installed; the token itself is a good
    // one.
    store->SetIdentityVerifier(nullptr);
    EXPECT_EQ(SignInWith(google.MakeIdToken("alice")).error, OnlineError::InvalidCredential);
    // The refusal comes without a request for the key set, so nothing was sent to the provider.
    EXPECT_TRUE(google.RequestsTo("/oauth2/v3/certs").empty());
}

}  // namespace
