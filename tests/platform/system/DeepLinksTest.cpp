#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "platform/system/Browser.h"
#include "platform/system/DeepLinks.h"
#include "support/LogMatchers.h"
#include "support/RealTimeWait.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class DeepLinksTest : public test_support::WorldFixture {
protected:
    // A request sent to the listener from another thread while this one steps the World.
    int Request(const std::function<httplib::Result(httplib::Client&)>& send) {
        int status = -1;
        bool done = false;
        std::thread client([&] {
            httplib::Client http("127.0.0.1", links().LoopbackPort());
            http.set_read_timeout(2, 0);
            if (auto result = send(http)) status = result->status;
            done = true;
        });
        test_support::StepUntilReal(
            world, [&] { return done; }, 3.0);
        client.join();
        return status;
    }
    DeepLinks& links() { return world.GetService<DeepLinks>(); }
};

TEST_F(DeepLinksTest, TheLoopbackListenerHandsOverOnlyWellFormedVisits) {
    std::vector<std::string> heard;
    links().Activated().Add([&](const std::string& url) { heard.push_back(url); });
    const std::string redirect = links().RedirectUri("com.example.game", "oauth2callback");
    ASSERT_EQ(redirect, "http://127.0.0.1:" + std::to_string(links().LoopbackPort()) + "/oauth2callback");

    EXPECT_EQ(Request([](httplib::Client& c) { return c.Post("/oauth2callback?code=x", "", "text/plain"); }),
              400);
    const std::string huge(DeepLinks::kMaxRequestBytes, 'a');
    EXPECT_EQ(Request([&](httplib::Client& c) { return c.Get("/oauth2callback?code=" + huge); }), 431);
    EXPECT_TRUE(heard.empty());

    EXPECT_EQ(Request([](httplib::Client& c) { return c.Get("/oauth2callback?state=s&code=4%2F0"); }), 200);
    EXPECT_THAT(heard, ::testing::ElementsAre(redirect + "?state=s&code=4%2F0"));

    // The page shows what the handler answered, as text, never as markup; unanswered links say so.
    std::string page;
    links().Activated().Add([&](const std::string& url) {
        if (url.find("answered") != std::string::npos) links().AnswerPage("Done <script>x</script>");
    });
    Request([&](httplib::Client& c) {
        auto result = c.Get("/oauth2callback?answered=1");
        if (result) page = result->body;
        return result;
    });
    EXPECT_THAT(page, ::testing::HasSubstr("Done &lt;script&gt;x&lt;/script&gt;"));
    Request([&](httplib::Client& c) {
        auto result = c.Get("/oauth2callback?other=1");
        if (result) page = result->body;
        return result;
    });
    EXPECT_THAT(page, ::testing::HasSubstr("not waiting for this link"));

    links().SetCustomSchemesSupported(true);
    EXPECT_EQ(links().RedirectUri("com.example.game", "oauth2callback"), "com.example.game:/oauth2callback");
}

TEST_F(DeepLinksTest, TheBrowserOpensOnlyWebAddresses) {
    std::vector<std::string> opened;
    world.GetService<Browser>().SetOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const char* refused :
         {"file:///etc/passwd", "javascript:alert(1)", "https://a.example/\nrm", "--help"}) {
        EXPECT_FALSE(world.GetService<Browser>().OpenUrl(refused)) << refused;
    }
    EXPECT_TRUE(world.GetService<Browser>().OpenUrl("HTTPS://accounts.example/o/oauth2/v2/auth?x=1"));
    EXPECT_THAT(opened, ::testing::ElementsAre("HTTPS://accounts.example/o/oauth2/v2/auth?x=1"));
}

}  // namespace
