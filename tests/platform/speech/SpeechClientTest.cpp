#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "platform/speech/SignatureV4.h"
#include "platform/speech/SpeechClient.h"
#include "platform/speech/SpeechSettings.h"
#include "support/FakeAiServices.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace platform::speech;
using test_support::FakeAiServices;

namespace {

// The worked example of the signature scheme's documentation: a GET of the user list.
TEST(SignatureV4Test, SignsTheDocumentedExampleRequest) {
    SignedRequest request;
    request.method = "GET";
    request.path = "/";
    request.query = "Action=ListUsers&Version=2010-05-08";
    request.headers = {{"X-Amz-Date", "20150830T123600Z"},
                       {"Host", "iam.amazonaws.com"},
                       {"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
    const Credentials credentials{"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"};

    EXPECT_EQ(SignatureV4::Sha256Hex(SignatureV4::CanonicalRequest(request)),
              "f536975d06c0309214f805bb90ccff089219ecd68b2577efef23edd43b7e1a59");
    EXPECT_EQ(SignatureV4::Authorization(request, credentials, "us-east-1", "iam", "20150830T123600Z"),
              "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/iam/aws4_request, "
              "SignedHeaders=content-type;host;x-amz-date, "
              "Signature=5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7");
}

class SpeechClientTest : public test_support::WorldFixture {
protected:
    SpeechClientTest() { world.GetService<SpeechSettings>().endpoint = fake.BaseUrl(); }

    Task<SynthesizeSpeechResponse> Synthesize(const Credentials& credentials, const std::string& text) {
        SpeechClient client(world, credentials, "eu-central-1");
        SynthesizeSpeechRequest request;
        request.Text = text;
        request.VoiceId = "Matthew";
        return client.SynthesizeSpeechAsync(std::move(request));
    }

    void TearDown() override { test_support::ExpectNoSecretLogged(log(), {credentials.secretAccessKey}); }

    const Credentials credentials{"AKIAABCDEFGHIJKLMNOP", "abcdefghijklmnopqrstuvwxyz0123456789+/AB"};
    FakeAiServices fake;
};

TEST_F(SpeechClientTest, SendsASignedRequestAndStreamsTheAudioBack) {
    std::string audio(20000, '\0');
    for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i * 7);
    fake.AnswerSpeech(200, audio);

    Task<SynthesizeSpeechResponse> task = Synthesize(credentials, "Hello there");
    ASSERT_TRUE(test_support::StepUntil(world, dt, [&] { return task.IsCompleted(); }));
    SynthesizeSpeechResponse response = task.Result();

    std::string read;
    uint8_t block[8192];
    for (size_t n = response.AudioStream->Read(block, sizeof block); n > 0;
         n = response.AudioStream->Read(block, sizeof block)) {
        read.append(reinterpret_cast<const char*>(block), n);
    }
    EXPECT_EQ(read, audio);

    const auto requests = fake.Requests("/v1/speech");
    ASSERT_EQ(requests.size(), 1u);
    const nlohmann::json expected = {
        {"Engine", "neural"}, {"OutputFormat", "mp3"}, {"Text", "Hello there"}, {"VoiceId", "Matthew"}};
    EXPECT_EQ(requests[0].json, expected);
    EXPECT_TRUE(std::regex_match(requests[0].amzDate, std::regex(R"(\d{8}T\d{6}Z)"))) << requests[0].amzDate;
    // Signed over exactly what was sent, for the service and region asked.
    SignedRequest sent;
    sent.method = "POST";
    sent.path = "/v1/speech";
    sent.payload = requests[0].body;
    sent.headers = {{"content-type", "application/json"},
                    {"host", fake.BaseUrl().substr(std::string("http://").size())},
                    {"x-amz-date", requests[0].amzDate}};
    EXPECT_EQ(requests[0].authorization,
              SignatureV4::Authorization(sent, credentials, "eu-central-1", "polly", requests[0].amzDate));
    EXPECT_THAT(requests[0].authorization,
                ::testing::HasSubstr("Credential=AKIAABCDEFGHIJKLMNOP/" + requests[0].amzDate.substr(0, 8) +
                                     "/eu-central-1/polly/aws4_request"));
}

TEST_F(SpeechClientTest, FailuresArriveAsErrorsThatNeverQuoteTheSecret) {
    fake.AnswerSpeech(403, R"({"message":"The security token included in the request is invalid."})");
    Task<SynthesizeSpeechResponse> refused = Synthesize(credentials, "Hi");
    ASSERT_TRUE(test_support::StepUntil(world, dt, [&] { return refused.IsCompleted(); }));
    Task<SynthesizeSpeechResponse> unconfigured = Synthesize(Credentials{}, "Hi");
    ASSERT_TRUE(unconfigured.IsCompleted());

    const struct {
        Task<SynthesizeSpeechResponse>* task;
        const char* message;
    } cases[] = {{&refused, "Speech synthesis failed: HTTP 403: {\"message\":\"The security token"},
                 {&unconfigured, "the credentials are not set"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(c.task->IsFaulted());
        try {
            c.task->Result();
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
            EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr(credentials.secretAccessKey)));
        }
    }
    EXPECT_EQ(fake.Requests("/v1/speech").size(), 1u);
}

}  // namespace
