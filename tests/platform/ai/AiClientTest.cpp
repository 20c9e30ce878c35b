/*
 * Tests the client for chat completions and transcriptions against a local fake server, along with
 * the parser that cuts a streamed reply into events. Chat replies come back through callbacks
 * while the world is stepped, so a test starts a request, steps until a counter changes, then
 * lingers to catch calls that should not come. A stream ends in one of three ways: completed,
 * broken or silently cancelled. Transcriptions come back as a task that holds either the text or
 * an error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ai/AiClient.h"
#include "platform/ai/AiSettings.h"
#include "platform/ai/ServerSentEvents.h"
#include "support/FakeAiServices.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::FakeAiServices;
using test_support::HasLogContaining;

namespace {

constexpr const char* kKey = "sk-test-secret";

TEST(ServerSentEventsTest, DataLinesComeOutWholeWhateverTheChunkBoundaries) {
    // Packs the awkward cases into one stream: a comment line, a line ending in CR LF, an event
    // line without data, a data line with no space after the colon, and a last line with no line
    // break.
    const std::string stream = ": keep-alive\n\ndata: {\"a\":1}\r\n\nevent: x\ndata:[DONE]\n\ndata: tail";
    const std::vector<std::string> expected = {"{\"a\":1}", "[DONE]", "tail"};
    // Size 1 splits every token, even CR from LF, while the full size delivers the stream in one
    // piece. The results must be the same.
    for (size_t size : {size_t(1), size_t(3), size_t(7), stream.size()}) {
        ServerSentEvents events;
        std::vector<std::string> data;
        for (size_t at = 0; at < stream.size(); at += size) {
            // substr shortens the last piece by itself when fewer than size characters remain.
            for (auto& d : events.Feed(std::string_view(stream).substr(at, size))) data.push_back(d);
        }
        // The tail has no line break, so the parser cannot know that it is whole until the stream
        // is declared finished.
        for (auto& d : events.Finish()) data.push_back(d);
        EXPECT_EQ(data, expected) << "chunks of " << size;
    }
}

class AiClientTest : public test_support::WorldFixture {
protected:
    AiClientTest() {
        AiSettings& settings = world.GetService<AiSettings>();
        settings.apiKey = kKey;
        settings.baseUrl = fake.ChatBaseUrl();
        client = std::make_unique<AiClient>(world);
    }

    // Starts a completion that records what its callbacks saw: the text of each call's pieces.
    void Start(CancellationTokenSource token = CancellationTokenSource()) {
        CreateChatCompletionRequest request;
        request.Model = "test-model";
        request.Messages = {{"user", "context"}, {"user", "Hello"}};
        client->CreateChatCompletionAsync(
            std::move(request),
            [this](const std::vector<CreateChatCompletionResponse>& responses) {
                std::string joined;
                // The callback gets all pieces received so far, not just the new one, so joining
                // them gives the whole text up to this call.
                for (const auto& r : responses) joined.append(r.Choices.at(0).Delta.Content);
                seen.push_back(joined);
            },
            [this] { ++completions; }, token, [this] { ++breaks; });
    }

    bool StepUntil(const std::function<bool()>& done, double seconds = 5.0) {
        return test_support::StepUntil(world, dt, done, seconds);
    }
    // Lets a little time pass for anything that should not arrive.
    void Linger() { StepUntil([] { return false; }, 0.3); }
    void TearDown() override { test_support::ExpectNoSecretLogged(log(), {kKey}); }

    FakeAiServices fake;
    std::unique_ptr<AiClient> client;
    std::vector<std::string> seen;
    int completions = 0;
    int breaks = 0;
};

TEST_F(AiClientTest, AStreamedReplyArrivesPieceByPieceWithEverythingSoFarAndCompletesOnce) {
    fake.ScriptChat(FakeAiServices::Events({"Good", "bye ", "then."}));
    Start();
    ASSERT_TRUE(StepUntil([&] { return completions > 0; }));
    // Stopping at the first completion would miss a second one.
    Linger();  // nothing more arrives

    EXPECT_EQ(completions, 1);
    // The first piece carries only the role; every call has all pieces so far.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "Good", "Goodbye ", "Goodbye then."}));

    const auto requests = fake.Requests("/v1/chat/completions");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].authorization, std::string("Bearer ") + kKey);
    // In nlohmann's initializer lists, a list of pairs that each begin with a string becomes an
    // object and other lists become arrays. The whole body is compared, so an additional field
    // fails the test too.
    const nlohmann::json expected = {{"model", "test-model"},
                                     {"messages", {{{"role", "user"}, {"content", "context"}},
                                                   {{"role", "user"}, {"content", "Hello"}}}},
                                     {"stream", true}};
    EXPECT_EQ(requests[0].json, expected);
}

TEST_F(AiClientTest, ARefusedRequestIsLoggedWithoutTheKeyAndCompletesNothing) {
    fake.FailChat(401, R"({"error":{"message":"Incorrect API key provided"}})");
    Start();
    // Waits for the log entry and not for a completion, since a refused request has none. The
    // break callback must have run by the end of the same step, because nothing is stepped before
    // it is checked.
    ASSERT_TRUE(StepUntil([&] { return log().Count(LogLevel::Error) > 0; }));
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "Chat completion failed: HTTP 401"));
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "Incorrect API key provided"));
    EXPECT_FALSE(log().ContainsSubstring(LogLevel::Error, kKey));
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(breaks, 1) << "the caller learns that no reply comes";
    EXPECT_TRUE(seen.empty());
}

TEST_F(AiClientTest, AStreamThatStopsBeforeItsEndIsReportedBrokenNotComplete) {
    auto cutShort = FakeAiServices::Events({"Half a", " reply", " lost"});
    cutShort.pop_back();  // the server closes cleanly, but without "[DONE]"
    const struct {
        const char* label;
        std::vector<std::string> chunks;
        size_t breakAt;
        const char* arrived;
    } cases[] = {
        {"connection drops", FakeAiServices::Events({"Half a", " reply", " lost"}), 3, "Half a reply"},
        {"no end event", cutShort, SIZE_MAX, "Half a reply lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        seen.clear();
        // Both rounds share the fixture, so the records of the first would otherwise satisfy the
        // wait of the second.
        completions = breaks = 0;
        fake.ScriptChat(c.chunks, SIZE_MAX, c.breakAt);
        Start();
        ASSERT_TRUE(StepUntil([&] { return breaks > 0; }));
        Linger();
        EXPECT_EQ(seen.back(), c.arrived);
        EXPECT_EQ(breaks, 1);
        EXPECT_EQ(completions, 0);
    }
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "Chat completion failed"));
}

TEST_F(AiClientTest, WithoutAKeyNothingIsSent) {
    // The client was built while the key was still set, so it has to read the key when a request
    // starts and not keep an early copy.
    world.GetService<AiSettings>().apiKey.clear();
    Start();
    // No step has run yet: the refusal is logged within the call itself.
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "the service key is not set"));
    Linger();
    EXPECT_TRUE(fake.Requests("/v1/chat/completions").empty());
}

TEST_F(AiClientTest, ACancelledOrAbandonedStreamCallsNothingMore) {
    for (bool destroyClient : {false, true}) {
        SCOPED_TRACE(destroyClient ? "client destroyed" : "token cancelled");
        seen.clear();
        completions = breaks = 0;
        // The second round destroys the client, so every round begins with its own.
        client = std::make_unique<AiClient>(world);
        // The 2 makes the fake hold the stream after two chunks, the role and "One". The rest
        // waits for Release, which fixes the moment of cancelling.
        fake.ScriptChat(FakeAiServices::Events({"One", "Two"}), 2);
        CancellationTokenSource token;
        Start(token);
        ASSERT_TRUE(StepUntil([&] { return seen.size() == 2; }));

        if (destroyClient) {
            client.reset();
        } else {
            // Start received the token by value, so this reaches the stream only because copies
            // share their state.
            token.Cancel();
        }
        // Sends "Two" and the end event after the cancellation, which is when a late callback
        // would show up.
        fake.Release();
        Linger();
        EXPECT_EQ(seen.size(), 2u);
        EXPECT_EQ(completions, 0);
        // Giving up on purpose is not a broken stream, so the break callback stays quiet as well.
        EXPECT_EQ(breaks, 0);
    }
}

TEST_F(AiClientTest, TranscriptionUploadsTheFileAsMultipartAndAnswersTheText) {
    fake.AnswerTranscription(200, R"({"text":"Where is the forge?"})");
    CreateAudioTranscriptionsRequest request;
    // The zero byte and 0xFF show that the upload treats the file as binary and not as text.
    request.File.Data = {'R', 'I', 'F', 'F', 0, 1, 2, 0xFF};
    request.File.Name = "audio.wav";
    request.Model = "whisper-1";
    request.Language = "en";
    Task<CreateAudioResponse> task = client->CreateAudioTranscription(std::move(request));
    ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); }));

    EXPECT_EQ(task.Result().Text, "Where is the forge?");
    const auto requests = fake.Requests("/v1/audio/transcriptions");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].authorization, std::string("Bearer ") + kKey);
    EXPECT_EQ(requests[0].fileName, "audio.wav");
    // The explicit length of 8 is needed, because a plain C string would end at the zero byte
    // after "RIFF".
    EXPECT_EQ(requests[0].fileContent, std::string("RIFF\0\1\2\xFF", 8));
    EXPECT_EQ(requests[0].fields, (std::map<std::string, std::string>{{"language", "en"}, {"model", "whisper-1"}}));
}

TEST_F(AiClientTest, AFailedOrUnreadableTranscriptionArrivesAsAnError) {
    const struct {
        int status;
        const char* body;
        const char* message;
    } cases[] = {
        {500, R"({"error":"overloaded"})", "Transcription failed: HTTP 500"},
        {200, "not json", "the answer has no text"},
        {200, R"({"text":42})", "the answer has no text"},
    };
    for (const auto& c : cases) {
        fake.AnswerTranscription(c.status, c.body);
        CreateAudioTranscriptionsRequest request;
        request.File.Name = "audio.wav";
        request.Model = "whisper-1";
        Task<CreateAudioResponse> task = client->CreateAudioTranscription(std::move(request));
        ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); }));
        ASSERT_TRUE(task.IsFaulted()) << c.body;
        try {
            // Result rethrows the error that the task holds, and its message has to name the
            // cause.
            task.Result();
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
        }
    }
}

}  // namespace
