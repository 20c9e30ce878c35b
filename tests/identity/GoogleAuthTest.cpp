/*
 * Drives Google sign-in from start to finish against a fake provider, then checks the ID-token
 * test, the Base64 URL coder and the query and PKCE helpers separately. A sign-in test queues the
 * provider's answers, calls GoogleAuth, delivers the redirect as a loopback request or a deep
 * link, and steps the world until the callback is recorded. Results collect in two fixture
 * vectors: `opened` for the URLs sent to the browser and `heard` for the callback's outcomes. An
 * answer has to be queued before the steps in which the game asks for it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <thread>

#include "GoogleTestKit.h"
#include "identity/google/Base64UrlEncoder.h"
#include "identity/google/GoogleAuthUtils.h"
#include "identity/google/JWT.h"
#include "persistence/CloudSave.h"
#include "platform/data/Preferences.h"
#include "support/LogMatchers.h"

using namespace platform;
using ::testing::ElementsAre;
using ::testing::Pair;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// Whole seconds, the unit of the `exp` claim, so the two can be compared directly.
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Adds the browser's half of the flow to GoogleWorld: reading what the game asked for, and coming
// back with an answer.
class GoogleAuthTest : public google_test::GoogleWorld {
protected:
    // The browser's visit to the redirect address with the provider's answer, as a real request;
    // gives back the page the browser shows.
    std::string BrowserReturns(const std::string& query) {
        const std::string redirect = GoogleAuth::RedirectUri();
        const std::string prefix = "http://127.0.0.1:";
        EXPECT_EQ(redirect.rfind(prefix, 0), 0u) << redirect;
        const int port = std::stoi(redirect.substr(prefix.size()));
        const std::string path = redirect.substr(redirect.find('/', prefix.size())) + "?" + query;
        int status = 0;
        std::string page;
        // The GET blocks, so it runs on its own thread while this one goes on stepping the world.
        std::thread browser([&] {
            httplib::Client client("127.0.0.1", port);
            if (auto result = client.Get(path)) {
                page = result->body;
                status = result->status;
            }
        });
        // Without a response the status stays 0, the wait ends after 3 seconds and the check for
        // 200 fails.
        StepUntil([&] { return status != 0; }, 3.0);
        // The thread writes to locals of this function, so it has to end before they are read or
        // go out of scope.
        browser.join();
        EXPECT_EQ(status, 200);
        return page;
    }
    // Reads the latest URL, so after a second SignIn it gives the new state. If nothing was opened
    // the check fails without stopping the test, and at() on the empty map then throws in the
    // caller.
    std::map<std::string, std::string> OpenedQuery() {
        EXPECT_FALSE(opened.empty());
        return opened.empty() ? std::map<std::string, std::string>{}
                              : GoogleAuthUtils::ParseQueryString(opened.back());
    }
};

TEST_F(GoogleAuthTest, BrowserSignInExchangesTheCodeWithPkceAndStoresTheSignIn) {
    // Fixed here and passed as a claim, so the stored expiry can be compared exactly at the end
    // instead of within a margin.
    const int64_t exp = Now() + 3600;
    const std::string idToken = google.MakeIdToken("ann", 3600, {{"exp", exp}});
    google.AnswerToken(200, TokenJson(idToken));
    google.AnswerUserInfo(200, UserJson("Ann"));
    std::vector<std::string> announced;
    GoogleAuth::OnTokenResponse().Add([&](const TokenResponse& r) { announced.push_back(r.id_token); });

    GoogleAuth::SignIn(Recorder());
    // No step lies between the call and this check: SignIn has to open the browser before it
    // returns.
    ASSERT_EQ(opened.size(), 1u);
    const std::string& url = opened[0];
    // Anchored at position 0 and cut off right before the port, which is not known in advance.
    EXPECT_EQ(
        url.rfind(google.BaseUrl() + "/o/oauth2/v2/auth?response_type=code&scope=openid%20email%20profile"
                                     "&redirect_uri=http%3A%2F%2F127.0.0.1%3A",
                  0),
        0u)
        << url;
    const auto query = OpenedQuery();
    EXPECT_EQ(query.at("client_id"), google.clientId);
    EXPECT_EQ(query.at("code_challenge_method"), "S256");
    // The state has the shape of a lower-case GUID.
    EXPECT_TRUE(std::regex_match(query.at("state"),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));

    // The code travels escaped as 4%2F0abc and must appear in the exchange form as 4/0abc, so it
    // has to be unescaped on arrival. The extra scope parameter must not get in the way.
    const std::string answer = "state=" + query.at("state") + "&code=4%2F0abc&scope=email";
    EXPECT_THAT(BrowserReturns(answer), ::testing::HasSubstr("The sign-in answer reached the game."));
    ASSERT_TRUE(StepUntil([&] { return !heard.empty(); }));
    // The page reloaded: the same answer again is not exchanged again.
    EXPECT_THAT(BrowserReturns(answer), ::testing::HasSubstr("This sign-in is already done."));
    // Gives a wrongly started second exchange time to reach the provider before anything is
    // counted.
    Settle();
    EXPECT_EQ(heard.size(), 1u);
    ASSERT_TRUE(heard[0].success) << heard[0].error.value_or("");
    EXPECT_EQ(heard[0].user->name, "Ann");
    EXPECT_EQ(heard[0].user->locale, "en");

    const auto exchanges = google.RequestsTo("/token");
    ASSERT_EQ(exchanges.size(), 1u);
    const Fields& form = exchanges[0].form;
    // The fields are checked by position and number, so both their order and the absence of any
    // further field matter.
    ASSERT_EQ(form.size(), 6u);
    EXPECT_THAT(form[0], Pair("code", "4/0abc"));
    EXPECT_THAT(form[1], Pair("redirect_uri", GoogleAuth::RedirectUri()));
    EXPECT_THAT(form[2], Pair("client_id", google.clientId));
    EXPECT_EQ(form[3].first, "code_verifier");
    EXPECT_GE(form[3].second.size(), 43u);
    // The verifier is random, so it is checked by its relation to the URL: its hash must be the
    // challenge sent when the browser opened. A verifier made anew for the exchange would fail
    // here.
    EXPECT_EQ(GoogleAuthUtils::CreateCodeChallenge(form[3].second), query.at("code_challenge"));
    EXPECT_THAT(form[4], Pair("scope", "openid email profile"));
    EXPECT_THAT(form[5], Pair("grant_type", "authorization_code"));
    // TokenJson hands out access-1 by default, so the profile request must use the token just
    // received.
    EXPECT_EQ(google.RequestsTo("/v1/userinfo").at(0).authorization, "Bearer access-1");

    EXPECT_THAT(announced, ElementsAre(idToken));
    const std::string stored = world.Prefs().GetString(GoogleAuth::PlayerPrefsKey);
    // Compared as raw text rather than parsed, so changed spacing, names or field order fail. The
    // prefix stops where the ID token begins.
    EXPECT_EQ(stored.rfind(R"({"ClientId":")" + google.clientId +
                               R"(","TokenResponse":{"access_token":"access-1",)"
                               R"("expires_in":3599,"id_token":")",
                           0),
              0u)
        << "compact, fields in order";
    // The stored expiry lies 10 seconds before the token's own: an `exp` of 1000 is kept as 990,
    // so a sign-in counts as expired slightly early.
    EXPECT_EQ(GoogleAuth::SavedAuth()->Expiration, exp - 10);
}

TEST_F(GoogleAuthTest, OnlyTheAnswerToThePendingRequestIsTakenAndOnlyOnce) {
    GoogleAuth::SignIn(Recorder());
    const std::string state = OpenedQuery().at("state");
    const std::string redirect = GoogleAuth::RedirectUri();
    DeepLinks& links = world.GetService<DeepLinks>();
    // In order: a foreign state, no code, an error without a state, an error with a foreign state,
    // a longer path, and another host. None of them may use up the pending state, because the link
    // after the loop still depends on it.
    for (const std::string& stray :
         {redirect + "?state=someone-else&code=abc", redirect + "?state=" + state,
          redirect + "?error=access_denied", redirect + "?error=x&state=someone-else",
          redirect + "-elsewhere?state=" + state + "&code=abc",
          "https://evil.example/oauth2callback?state=" + state + "&code=abc"}) {
        links.Activate(stray);
    }
    Settle();
    EXPECT_TRUE(heard.empty()) << "stray links, errors included, are ignored";
    EXPECT_TRUE(google.RequestsTo("/token").empty());

    links.Activate(redirect + "?error=access_denied&state=" + state);
    // Checked without a step in between: an error answer reaches the callback inside Activate,
    // with no request to wait for.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].success);
    EXPECT_EQ(heard[0].error, "access_denied");
    EXPECT_FALSE(heard[0].user);
    // That answer used the state up: the same state cannot bring a code afterwards.
    links.Activate(redirect + "?state=" + state + "&code=abc");
    links.Activate(redirect + "?error=access_denied&state=" + state);
    Settle();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(google.RequestsTo("/token").empty());

    // A new sign-in: a failed exchange is reported with the provider's body, nothing stored.
    GoogleAuth::SignIn(Recorder());
    google.AnswerToken(400, R"({"error":"invalid_grant"})");
    links.Activate(GoogleAuth::RedirectUri() + "?state=" + OpenedQuery().at("state") + "&code=abc");
    // `heard` is not cleared between the two sign-ins, so the second outcome is entry 1.
    ASSERT_TRUE(StepUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[1].error, R"(HTTP 400: {"error":"invalid_grant"})");
    EXPECT_FALSE(GoogleAuth::SavedAuth());
}

TEST_F(GoogleAuthTest, AnIdTokenThatFailsItsCheckIsAFailedSignInAndNothingIsStored) {
    std::string forged = google.MakeIdToken("ann");
    // Flips the lowest bit of the fifth character after the first dot. That changes the payload's
    // text while the signature still belongs to the old one.
    forged[forged.find('.') + 5] ^= 1;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"another audience", google.MakeIdToken("ann", 3600, {{"aud", "someone-else"}})},
        {"another issuer", google.MakeIdToken("ann", 3600, {{"iss", "https://evil.example"}})},
        {"expired", google.MakeIdToken("ann", -60)},
        {"forged", forged},
        {"none", ""},
    };
    // One counter for the whole test, refresh included: listeners must not be told of a token that
    // was refused.
    int announced = 0;
    GoogleAuth::OnTokenResponse().Add([&](const TokenResponse&) { ++announced; });
    for (const auto& [label, idToken] : cases) {
        // Without this the wait below would be satisfied at once by the previous case's outcome.
        heard.clear();
        GoogleAuth::SignIn(Recorder());
        google.AnswerToken(200, TokenJson(idToken));
        // Queued although no case may use it. The empty request list after the loop shows that a
        // token is refused before the profile is asked for.
        google.AnswerUserInfo(200, UserJson("Ann"));
        world.GetService<DeepLinks>().Activate(GoogleAuth::RedirectUri() + "?state=" + OpenedQuery().at("state") +
                                               "&code=abc");
        ASSERT_TRUE(StepUntil([&] { return !heard.empty(); })) << label;
        EXPECT_FALSE(heard[0].success) << label;
        // A missing token and a refused one have different texts; either is accepted for each
        // case.
        EXPECT_THAT(heard[0].error.value_or(""), ::testing::AnyOf(::testing::HasSubstr("ID token was refused"),
                                                                  ::testing::HasSubstr("carries no ID token")))
            << label;
        EXPECT_FALSE(GoogleAuth::SavedAuth()) << label;
        EXPECT_FALSE(GoogleAuth::TokenResponse()) << label;
    }
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(google.RequestsTo("/v1/userinfo").empty());

    // A refresh is checked the same way: a bad token is a failed sign-in with its reason, the stored
    // sign-in is gone and no browser opens by itself; the next press authorizes afresh.
    StoreSignIn(google.clientId, "");
    google.AnswerToken(200, TokenJson(google.MakeIdToken("ann", 3600, {{"aud", "someone-else"}})));
    // The loop has already opened browsers, so only the difference from here on counts.
    const size_t browsersBefore = opened.size();
    heard.clear();
    GoogleAuth::SignIn(Recorder());
    ASSERT_TRUE(StepUntil([&] { return !heard.empty(); }));
    EXPECT_FALSE(heard[0].success);
    EXPECT_THAT(heard[0].error.value_or(""), ::testing::HasSubstr("ID token was refused"));
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "Google sign-in failed"));
    EXPECT_FALSE(GoogleAuth::SavedAuth());
    EXPECT_EQ(opened.size(), browsersBefore);
    EXPECT_EQ(announced, 0);
    GoogleAuth::SignIn(Recorder());
    // The failed refresh left nothing stored, so this call goes straight to the browser without a
    // step.
    EXPECT_EQ(opened.size(), browsersBefore + 1);
}

// The stages share one world, and after the loop `heard` keeps growing from one entry to three, so
// each wait names the total expected by then.
TEST_F(GoogleAuthTest, AStoredSignInIsReusedRefreshedOrReplaced) {
    google.AnswerUserInfo(200, UserJson("Bo"));
    // Valid for another 90 s, or expiring after 2038: used as it is.
    const int64_t after2038 = int64_t{1} << 32;
    // A lifetime of 100 seconds less the 10 taken off leaves the 90. The other value, 4294967296,
    // does not fit in 32 bits: cut down to them it would be 0, and the sign-in would look long
    // expired.
    for (const std::string& idToken : {google.MakeIdToken("bo", 100), google.MakeIdToken("bo", 0, {{"exp", after2038}})}) {
        heard.clear();
        StoreSignIn(google.clientId, idToken);
        GoogleAuth::SignIn(Recorder());
        ASSERT_TRUE(StepUntil([&] { return heard.size() == 1; }));
        EXPECT_TRUE(heard[0].success);
    }
    // The sign-in stored last in the loop is the one still there.
    EXPECT_EQ(GoogleAuth::SavedAuth()->Expiration, after2038 - 10);
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Info, "Using saved access token..."));
    EXPECT_TRUE(google.RequestsTo("/token").empty());
    EXPECT_TRUE(opened.empty());

    // Without an ID token it counts as expired at once; a refresh without a new refresh token keeps ours.
    StoreSignIn(google.clientId, "");
    // The expiry has to lie clearly in the past, not at the present second, so that the refresh
    // below does not hinge on timing.
    EXPECT_LT(GoogleAuth::SavedAuth()->Expiration, Now() - 5);
    // An empty refresh argument makes TokenJson leave the field out altogether, which is the case
    // under test.
    google.AnswerToken(200, TokenJson(google.MakeIdToken("bo", 3600), "", "access-2"));
    GoogleAuth::SignIn(Recorder());
    ASSERT_TRUE(StepUntil([&] { return heard.size() == 2; }));
    EXPECT_TRUE(heard[1].success);
    const auto refresh = google.RequestsTo("/token").at(0).form;
    // Compared whole, so an extra field or another order fails too.
    EXPECT_EQ(refresh, (Fields{{"client_id", google.clientId},
                               {"refresh_token", "old-refresh"},
                               {"grant_type", "refresh_token"}}));
    EXPECT_EQ(GoogleAuth::SavedAuth()->TokenResponse.refresh_token, "old-refresh");
    EXPECT_EQ(GoogleAuth::SavedAuth()->TokenResponse.access_token, "access-2");
    // The loop made profile requests as well; the last one belongs to the refreshed sign-in.
    EXPECT_EQ(google.RequestsTo("/v1/userinfo").back().authorization, "Bearer access-2");

    // A new refresh token replaces the old one.
    StoreSignIn(google.clientId, "");
    google.AnswerToken(200, TokenJson(google.MakeIdToken("bo", 3600), "refresh-new", "access-3"));
    // This call takes no callback, yet `heard` grows: the recorder given to the latest SignIn is
    // still the one that is told.
    GoogleAuth::RefreshToken();
    ASSERT_TRUE(StepUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(GoogleAuth::SavedAuth()->TokenResponse.refresh_token, "refresh-new");

    // Made with another client: forgotten without revocation, and the browser opens.
    StoreSignIn("another-client", google.MakeIdToken("bo", 3600));
    GoogleAuth::SignIn(Recorder());
    // The ID token is good for an hour, so the client id alone rules the sign-in out. Forgetting
    // it and opening the browser both happen inside SignIn, before any step.
    EXPECT_FALSE(GoogleAuth::SavedAuth());
    EXPECT_EQ(opened.size(), 1u);
    Settle();
    EXPECT_TRUE(google.RequestsTo("/revoke").empty());
    // Opening the browser is no outcome yet, so the callback stays silent.
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(GoogleAuthTest, AFailedReuseStartsAFreshAuthorizationQuietly) {
    // Valid for an hour, so it is reused without a refresh and the failure comes from the profile
    // request.
    StoreSignIn(google.clientId, google.MakeIdToken("bo", 3600));
    google.AnswerUserInfo(401, "token revoked");
    GoogleAuth::SignIn(Recorder());
    ASSERT_TRUE(StepUntil([&] { return !opened.empty(); }));
    EXPECT_TRUE(heard.empty()) << "the callback hears nothing of the failed attempt";
    EXPECT_FALSE(GoogleAuth::SavedAuth());

    // An unreadable stored sign-in counts as none.
    world.Prefs().SetString(GoogleAuth::PlayerPrefsKey, "{not json");
    // This text cannot be parsed, and SignIn must get past it without throwing. The count of 2 is
    // the browser opened after the failed reuse plus this one.
    GoogleAuth::SignIn(Recorder());
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(GoogleAuthTest, SignOutForgetsTheSignInAndRevokesOnlyWhenAsked) {
    auto& services = world.GetService<OnlineServices>();
    StoreSignIn(google.clientId, google.MakeIdToken("cy", 3600), "access-cy");
    GoogleAuth::SignOut(false);
    EXPECT_FALSE(GoogleAuth::SavedAuth());
    GoogleAuth::SignOut(true);  // nothing stored: nothing to revoke

    // An online session is needed so that the sign-out below can be seen to end it.
    auto init = services.InitializeAsync();
    StepUntil([&] { return init.IsCompleted(); });
    auto signIn = services.SignInAnonymouslyAsync();
    StepUntil([&] { return signIn.IsCompleted(); });
    ASSERT_TRUE(services.IsSignedIn());
    google.AnswerRevoke(200, "");
    // The space and the slash show that the token survives form encoding unchanged.
    StoreSignIn(google.clientId, google.MakeIdToken("cy", 3600), "access cy/1");
    GoogleAuth::SignOut(true);
    // No step has run yet: the local sign-out does not wait for the provider to answer the
    // revocation.
    EXPECT_FALSE(services.IsSignedIn());
    EXPECT_FALSE(GoogleAuth::TokenResponse());
    ASSERT_TRUE(StepUntil([&] { return !google.RequestsTo("/revoke").empty(); }));
    const auto revokes = google.RequestsTo("/revoke");
    // Counts the whole test, so the two earlier SignOut calls must have sent nothing.
    ASSERT_EQ(revokes.size(), 1u);
    EXPECT_TRUE(revokes[0].query.empty()) << "the token stays out of the address";
    EXPECT_EQ(revokes[0].form, (Fields{{"token", "access cy/1"}}));
    // The provider can see the request before the game has handled the answer, so the log line
    // gets a wait of its own.
    EXPECT_TRUE(StepUntil([&] {
        for (const auto& e : log().Entries()) {
            if (e.text.find("Access token revoked!") != std::string::npos) return true;
        }
        return false;
    }));
}

TEST_F(GoogleAuthTest, TheProfileIsCopiedToTheCloudOnlyAfterASuccessfulRequest) {
    // The test never goes through this pointer; what was copied is read back from the service.
    auto* cloud = world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
    auto& services = world.GetService<OnlineServices>();
    auto init = services.InitializeAsync();
    StepUntil([&] { return init.IsCompleted(); });
    auto signIn = services.SignInAnonymouslyAsync();
    StepUntil([&] { return signIn.IsCompleted(); });
    const std::set<std::string> keys = {"Email", "Family_Name", "Given_Name", "Name", "Language", "Picture"};

    GoogleAuth::GetUserInfoCloudSave();  // nothing stored: nothing asked
    StoreSignIn(google.clientId, google.MakeIdToken("di", 3600));
    // Answers are used in the order they were queued: the first request gets the 500, the second
    // the profile.
    google.AnswerUserInfo(500, "down");
    google.AnswerUserInfo(200, UserJson("Di"));
    GoogleAuth::GetUserInfoCloudSave();
    ASSERT_TRUE(StepUntil([&] { return google.RequestsTo("/v1/userinfo").size() == 1; }));
    // A request seen by the provider is only half the way. The answer has to return, and a save it
    // might start has to finish, before an empty load means anything.
    Settle();
    auto none = services.LoadAsync(keys);
    StepUntil([&] { return none.IsCompleted(); });
    EXPECT_TRUE(none.Result().empty());

    GoogleAuth::GetUserInfoCloudSave();
    ASSERT_TRUE(StepUntil([&] { return google.RequestsTo("/v1/userinfo").size() == 2; }));
    Settle();
    auto copied = services.LoadAsync(keys);
    StepUntil([&] { return copied.IsCompleted(); });
    // The result is sorted by key, hence Language before Name. The provider's `locale` is kept as
    // Language.
    EXPECT_THAT(copied.Result(),
                ElementsAre(Pair("Email", "Di@example.com"), Pair("Family_Name", "Doe"),
                            Pair("Given_Name", "Di"), Pair("Language", "en"), Pair("Name", "Di"),
                            Pair("Picture", "https://pictures.example/Di")));
    (void)cloud;
}

TEST_F(GoogleAuthTest, IdTokenCheckAnswersEveryFailureWithItsText) {
    struct Case {
        std::string label;
        std::string token;
        std::string error;  // empty: valid
    };
    std::string forged = google.MakeIdToken("ed", 3600);
    char& inSignature = forged[forged.size() - 20];  // the last character only carries padding bits
    // A becomes B and anything else becomes A, so the character always changes yet stays in the
    // Base64 URL alphabet. The failure is then the signature's and not the decoder's.
    inSignature = inSignature == 'A' ? 'B' : 'A';
    // Each failing case spoils one thing in an otherwise good token. The empty object leaves the
    // claims alone where only the header is changed.
    const std::vector<Case> cases = {
        {"valid", google.MakeIdToken("ed", 3600), ""},
        {"expiring after 2038", google.MakeIdToken("ed", 0, {{"exp", int64_t{1} << 32}}), ""},
        {"typ", google.MakeIdToken("ed", 3600, nlohmann::json::object(), {{"typ", "JWS"}}),
         "Unexpected header (typ)."},
        {"alg", google.MakeIdToken("ed", 3600, nlohmann::json::object(), {{"alg", "HS256"}}),
         "Unexpected header (alg)."},
        {"iss", google.MakeIdToken("ed", 3600, {{"iss", "https://other.example"}}),
         "Unexpected payload (iss)."},
        {"aud", google.MakeIdToken("ed", 3600, {{"aud", "other"}}), "Unexpected payload (aud)."},
        {"expired", google.MakeIdToken("ed", -5), "JWT expired."},
        {"kid", google.MakeIdToken("ed", 3600, nlohmann::json::object(), {{"kid", "k9"}}),
         "Public key not found (kid=k9)."},
        {"signature", forged, "Invalid JWT signature."},
    };
    for (const auto& c : cases) {
        // The outer optional tells "not called yet" apart from a call that brings no error text.
        std::optional<std::pair<bool, std::optional<std::string>>> answer;
        // The JWT is a temporary that is gone after this statement, while the answer may come
        // steps later, so the check must not rely on the object staying alive.
        JWT(c.token).ValidateSignature(
            [&](bool valid, std::optional<std::string> error) { answer.emplace(valid, error); });
        ASSERT_TRUE(StepUntil([&] { return answer.has_value(); })) << c.label;
        EXPECT_EQ(answer->first, c.error.empty()) << c.label;
        EXPECT_EQ(answer->second.value_or(""), c.error) << c.label;
    }
    // The cases above already had the keys, so this also requires a new check to ask for them
    // again instead of using a kept copy.
    google.SetCertsStatus(503);
    std::optional<std::string> failure;
    JWT(google.MakeIdToken("ed", 3600)).ValidateSignature([&](bool, std::optional<std::string> e) {
        failure = e;
    });
    ASSERT_TRUE(StepUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(*failure, "HTTP 503: certs down");
}

TEST(Base64UrlEncoderTest, DecodesWithPaddingAndRefusesALeftOverCharacter) {
    EXPECT_EQ(Base64UrlEncoder::Decode(std::string_view("YQ")), "a");    // length % 4 == 2
    EXPECT_EQ(Base64UrlEncoder::Decode(std::string_view("YWI")), "ab");  // length % 4 == 3
    // The characters stand for 62, 63 and 60, in bits 111110 111111 111100. The first 16 bits are
    // FB FF and the last two are filler. Plain Base64 would write + and / for the first two.
    EXPECT_EQ(Base64UrlEncoder::Decode(std::string_view("-_8")), "\xfb\xff");
    EXPECT_EQ(Base64UrlEncoder::Encode(std::string_view("\xfb\xff")), "-_8");
    try {
        // Five characters leave one over, and its 6 bits cannot make a byte, so no padding can
        // complete the text. The try block is there because the message is checked as well as the
        // type.
        Base64UrlEncoder::Decode(std::string_view("YWJjZ"));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid Base64 URL encoding.");
    }
    // A missing value is an error, not an empty text.
    EXPECT_THROW(Base64UrlEncoder::Decode(std::nullopt), std::invalid_argument);
}

TEST(GoogleAuthUtilsTest, QueryValuesAreUnescapedAndTheChallengeIsS256) {
    // Everything up to the question mark is dropped, and the # separates pairs just as & does, so
    // `state` stays x and `frag` becomes an entry of its own. The map sorts by key.
    EXPECT_THAT(GoogleAuthUtils::ParseQueryString("app:/oauth2callback?code=4%2F0A&state=x#frag=no"),
                ElementsAre(Pair("code", "4/0A"), Pair("frag", "no"), Pair("state", "x")));
    // RFC 7636, appendix B.
    EXPECT_EQ(GoogleAuthUtils::CreateCodeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // A random value can only be checked by its form, here the length and characters RFC 7636
    // allows, and by two calls giving different results.
    const std::string verifier = GoogleAuthUtils::CreateCodeVerifier();
    EXPECT_TRUE(std::regex_match(verifier, std::regex("[A-Za-z0-9._~-]{43,128}")));
    EXPECT_NE(verifier, GoogleAuthUtils::CreateCodeVerifier());
    EXPECT_GT(GoogleAuthUtils::GetRandomUnusedPort(), 0);
}

}  // namespace
