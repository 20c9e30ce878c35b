/*
 * Exercises score sharing, invite copying and event sending from the component down to what
 * arrives at the share sheet, the clipboard, the preferences, the log and an HTTP server. The room
 * tests create a room in an in-process group of worlds and step it until each change shows up,
 * since effects arrive in later frames. The event tests talk to a loopback server on its own
 * thread, so the values it records are shared with the test body under a mutex. Their sending
 * helper steps the world in real time until an answer or a new complaint appears.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <thread>

#include "identity/sharing/CopyToClipboard.h"
#include "identity/sharing/OvioHandler.h"
#include "identity/sharing/Share.h"
#include "platform/data/Files.h"
#include "platform/data/Preferences.h"
#include "platform/http/Http.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/Player.h"
#include "platform/render/RgbImage.h"
#include "platform/render/Screen.h"
#include "platform/system/Clipboard.h"
#include "platform/system/ShareSheet.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "support/LogMatchers.h"
#include "support/RealTimeWait.h"
#include "support/RoomOfWorlds.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasLogEntry;
using test_support::RoomOfWorlds;

namespace {

// One phone in a room named Alpha.
class InRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        room = std::make_unique<RoomOfWorlds>(2, RoomOfWorlds::Transport::InProcess);
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(room->Client(0).CreateRoom("Alpha", net::RoomOptions{4, true, true}));
        // CreateRoom() returning true is not yet being in the room, so the set-up steps the worlds
        // until the client reports it. Tests may then rely on the room name from their first line.
        ASSERT_TRUE(room->StepUntil([&] { return room->Client(0).InRoom(); }));
    }
    World& phone() { return room->World(0); }

    std::unique_ptr<RoomOfWorlds> room;
};

TEST_F(InRoomTest, TheScoreIsSharedWithAScreenshotOfTheFrame) {
    World::Scope scope(phone());
    std::vector<ShareRequest> shared;
    phone().GetService<ShareSheet>().SetHandler([&](const ShareRequest& r) {
        // The request is copied into the vector, so its fields can still be checked after the
        // handler has returned.
        shared.push_back(r);
        return true;
    });
    phone().GetService<Screen>().SetResolution(64, 32);
    RgbImage frame(64, 32);
    // A single flat colour makes the pixel check independent of where in the picture it looks.
    // Finding that colour in the decoded file shows that the screenshot came from this frame
    // buffer.
    frame.Fill(Rgb{10, 200, 30});
    phone().GetService<Screen>().SetFrameBuffer(frame);
    room->Client(0).LocalPlayer()->SetScore(2300);
    // The share text quotes the player's score, so the test waits until 2300 can be read back. The
    // best score of 5000 differs from it, which would expose the two numbers being swapped.
    ASSERT_TRUE(room->StepUntil([&] { return room->Client(0).LocalPlayer()->Score() == 2300; }));

    auto* share = phone().CreateGameObject("Share")->AddComponent<Share>();
    share->bestScore = 5000;
    share->ShareBestScore();
    EXPECT_TRUE(shared.empty()) << "only once the frame is drawn";
    room->Step();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].subject, "Pellindor: My Exceptional Score!");
    EXPECT_EQ(shared[0].text,
              "I just achieved an outstanding score of 2300 in Alpha!  \xF0\x9F\x9A\x80\xF0\x9F\x8C\x8C Can "
              "you beat "
              "it? \xF0\x9F\x8C\xA0 The best score is :  5000 #Pellindor #HighScore #GamingJourney");
    EXPECT_EQ(shared[0].file, phone().TemporaryCachePath() / "sharedImage.png");
    auto png = RgbImage::DecodePng(*Files::ReadAllBytes(shared[0].file), phone().GetLog());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->Width(), 64);
    EXPECT_EQ(png->GetPixel(5, 5), (Rgb{10, 200, 30}));
}

TEST_F(InRoomTest, TheInviteCopiesTheRoomNameAndConfirmsForOneSecond) {
    World::Scope scope(phone());
    GameObject* go = phone().CreateGameObject("Invite");
    auto* label = phone().CreateGameObject("Label", &go->transform())->AddComponent<Text>();
    // This wording differs from both texts the component writes. The final "Copy Invite" is
    // therefore set by the component and is not the original label put back.
    label->text = "Invite friends";
    auto* button = go->AddComponent<Button>();
    auto* invite = go->AddComponent<CopyToClipboard>();
    invite->textToCopy = label;
    invite->copyButton = button;
    // The test never connects the button to the copying itself. The component gets a frame with
    // both of its fields set before the first press.
    room->Step();

    button->Press();
    EXPECT_EQ(phone().GetService<Clipboard>().GetText(), "Alpha");
    EXPECT_EQ(label->text, "Copied !");
    // The predicate is never true, so this runs for the full 0.5 seconds. The second press comes
    // at about 0.5 and the last check at about 1.03, which is past one second from the first press
    // but just 0.53 from the second.
    room->StepUntil([] { return false; }, 0.5);
    button->Press();  // a second press does not hold the label longer
    room->StepUntil([] { return false; }, 0.53);
    EXPECT_EQ(label->text, "Copy Invite");
}

TEST(OutsideARoomTest, NeitherShareNorInviteDoAnything) {
    World world(test_support::QuietConfig());
    World::Scope scope(world);
    bool shared = false;
    // The assignment is also the return value, so the handler notes the call and answers true in
    // one expression.
    world.GetService<ShareSheet>().SetHandler([&](const ShareRequest&) { return shared = true; });
    world.CreateGameObject("Share")->AddComponent<Share>()->ShareBestScore();
    auto* invite = world.CreateGameObject("Invite")->AddComponent<CopyToClipboard>();
    auto* label = world.CreateGameObject("Label")->AddComponent<Text>();
    invite->textToCopy = label;
    invite->CopyText();
    // A share is handed over in a later frame, so checking straight after the call would prove
    // nothing. Three frames give a wrongly queued share time to show up.
    world.StepFrames(3, 1.0f / 64.0f);
    EXPECT_FALSE(shared);
    EXPECT_EQ(label->text, "");
    EXPECT_EQ(world.GetService<Clipboard>().GetText(), "");
}

// The web3 event service on 127.0.0.1, answering with a chosen status and recording the queries.
class OvioTest : public test_support::WorldFixture {
protected:
    OvioTest() {
        // Each connection is closed after one request, so none is left idle waiting for another
        // when the server stops.
        server.set_keep_alive_max_count(1);
        // The group takes everything after the last fixed slash, slashes included, from the
        // decoded path. A '?' sent unescaped would start the query, and the recorded key would end
        // at "game-key/123".
        server.Get(R"(/api/gameS2SEvent/customWeb3Event/(.*))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       // Requests are handled on a server thread while the test body reads the
                       // same vectors.
                       std::lock_guard lock(mutex);
                       keys.push_back(req.matches[1]);
                       userIds.push_back(req.get_param_value("userId"));
                       wallets.push_back(req.get_param_value("walletAddress"));
                       res.status = status;
                       res.set_content("event-accepted", "text/plain");
                   });
        // An address that only ever redirects: an answer that is neither success nor an error status.
        server.Get(R"(/loop/.*)", [](const httplib::Request&, httplib::Response& res) {
            // The target matches this same route, so a client that follows redirects gets another
            // one each time and never reaches a final answer.
            res.set_redirect("/loop/again");
            res.set_content("still moving", "text/plain");
        });
        // Binding comes before the thread starts, so the port is known by the time a test builds
        // an endpoint. The system picks a free one, which lets several runs share a machine.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // see FakeGoogle
    }
    ~OvioTest() override {
        // Stopping makes the blocking listen call return; without it the join would wait forever.
        // Joining here also ends the thread before the mutex and the vectors it uses are
        // destroyed.
        server.stop();
        thread.join();
    }
    // The game's key, as it stands or escaped, is in no log line.
    void TearDown() override { test_support::ExpectNoSecretLogged(log(), {kKey, Http::UrlEncode(kKey)}); }

    // With characters that would end the path segment or start a query written unescaped.
    static constexpr const char* kKey = "game-key/123?x=1#k";
    std::string Endpoint(const std::string& path = "/api/gameS2SEvent/customWeb3Event") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Tests read isOvioLinked straight from the returned handler without stepping a frame, so
    // stored preferences have to be written before this is called.
    OvioHandler* MakeHandler() {
        auto* handler = world.CreateGameObject("Ovio")->AddComponent<OvioHandler>();
        handler->OVIO_ENDPOINT = Endpoint();
        handler->OvioAPIKey = kKey;
        return handler;
    }
    // Returns what the callback received, or nullopt if it was not called before a new warning or
    // error, or before three seconds passed. An empty string is therefore a real answer: the
    // redirect case gives "", the 404 case gives nullopt.
    std::optional<std::string> Send(OvioHandler* handler) {
        std::optional<std::string> answer;
        const auto complaints = [&] { return log().Count(LogLevel::Error) + log().Count(LogLevel::Warning); };
        // The log keeps growing across several sends in one test, so only complaints beyond this
        // starting count end the wait.
        const size_t before = complaints();
        handler->SendOvioGetEvent([&](const std::string& text) { answer = text; });
        test_support::StepUntilReal(
            world, [&] { return answer || complaints() > before; }, 3.0);
        return answer;
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    int status = 200;
    std::vector<std::string> keys, userIds, wallets;
};

TEST_F(OvioTest, TheLinkIsKeptInPreferencesAndNeedsBothValues) {
    world.Prefs().SetString(OvioHandler::kUserIdKey, "u1");
    EXPECT_FALSE(MakeHandler()->isOvioLinked);
    world.Prefs().SetString(OvioHandler::kWalletKey, "0xabc");
    OvioHandler* handler = MakeHandler();
    EXPECT_TRUE(handler->isOvioLinked);
    EXPECT_EQ(handler->currentOvioAddress, "0xabc");

    // Initialising a handler that is already linked warns but still replaces the stored values,
    // here "u1" by "u2".
    handler->InitializeOvio("u2", "0xdef");
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Warning, "Re-Initializing OviO settings!"));
    EXPECT_EQ(world.Prefs().GetString(OvioHandler::kUserIdKey), "u2");

    handler->DeleteOvioLink();
    EXPECT_FALSE(world.Prefs().HasKey(OvioHandler::kWalletKey));
    bool answered = false;
    handler->SendOvioGetEvent([&](const std::string&) { answered = true; });
    // Showing that nothing is sent takes some waiting. The server's empty record then confirms
    // that no request went out, which a missing answer alone would not.
    test_support::StepUntilReal(
        world, [] { return false; }, 0.2);
    EXPECT_FALSE(answered);
    EXPECT_THAT(log(),
                HasLogEntry(LogLevel::Error, "Can't send Ovio event before calling `InitializeOvio()`!"));
    std::lock_guard lock(mutex);
    EXPECT_TRUE(userIds.empty());
}

TEST_F(OvioTest, TheEventCarriesEscapedValuesAndAnswersByResult) {
    OvioHandler* handler = MakeHandler();
    // Both values hold characters with a meaning in a URL. Sent unescaped, "ann&co=1" would arrive
    // as the user id "ann" plus a separate parameter "co".
    handler->InitializeOvio("ann&co=1", "0x12 34");
    EXPECT_EQ(Send(handler), "event-accepted");
    {
        // The block releases the lock before the next send. The server needs the same mutex to
        // answer, so holding it longer would stall that request.
        std::lock_guard lock(mutex);
        ASSERT_EQ(userIds.size(), 1u);
        EXPECT_EQ(keys[0], kKey) << "the key arrives whole, as one path segment";
        EXPECT_EQ(userIds[0], "ann&co=1");
        EXPECT_EQ(wallets[0], "0x12 34");
    }
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Sending Ovio Request to: '" + Endpoint() +
                                                       "?userId=ann%26co%3D1&walletAddress=0x12%2034'"));

    status = 404;
    EXPECT_FALSE(Send(handler));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error, "Protocol Error: HTTP 404"));

    // This case relies on nothing listening on port 1, so the connection itself fails, unlike the
    // 404 above, where a server did answer.
    handler->OVIO_ENDPOINT = "http://127.0.0.1:1/api/gameS2SEvent/customWeb3Event";
    EXPECT_FALSE(Send(handler));
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "Connection Error: "));

    // An answer of no known kind is still handed on, after the warning.
    handler->OVIO_ENDPOINT = Endpoint("/loop");
    // The redirect's body, "still moving", is not passed on; the callback gets an empty string.
    EXPECT_EQ(Send(handler), "");
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Warning, "Unknown response: "));
}

TEST_F(OvioTest, ARequestThatCannotBeMadeIsLoggedAsRefusedNeverAsSent) {
    OvioHandler* handler = MakeHandler();
    handler->InitializeOvio("ann", "0x1");
    handler->OVIO_ENDPOINT = "unsupported-scheme://127.0.0.1/api/gameS2SEvent/customWeb3Event";
    EXPECT_FALSE(Send(handler));
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "The Ovio request was refused"));
    // The "Sending" line must stand for a request that was really started, so a refused one may
    // leave just the error.
    EXPECT_FALSE(log().ContainsSubstring(LogLevel::Info, "Sending Ovio Request"));
    EXPECT_FALSE(log().ContainsSubstring(LogLevel::Warning, "Unknown response"));
}

}  // namespace
