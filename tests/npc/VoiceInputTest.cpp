/*
 * Drives the voice input panel from button press to finished text: it records from a microphone,
 * uploads the audio to a local fake of the speech service and shows the answer. The fixture wires
 * a Whisper component to its widgets by hand, and the tests act through the button and the
 * dropdown while they step the world. Microphones and stored preferences have to be in place
 * before the first Step, because the dropdown is filled from them during it. The record button
 * also serves as the signal that a recording and its upload are over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "npc/voice/Whisper.h"
#include "platform/ai/AiSettings.h"
#include "platform/audio/Microphone.h"
#include "platform/data/Preferences.h"
#include "support/FakeAiServices.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::FakeAiServices;
using test_support::HasLogContaining;

namespace {

class VoiceInputTest : public test_support::WorldFixture {
protected:
    VoiceInputTest() {
        // The settings send requests to the fake, so they are set before any test steps the world.
        // The fake is a member and therefore already exists when this constructor body runs.
        world.GetService<AiSettings>().apiKey = "sk-test";
        world.GetService<AiSettings>().baseUrl = fake.ChatBaseUrl();
        GameObject* panel = world.CreateGameObject("Recorder");
        record = world.CreateGameObject("Record", &panel->transform())->AddComponent<Button>();
        bar = world.CreateGameObject("Progress", &panel->transform())->AddComponent<Image>();
        bar->SetFillAmount(0.0f);
        status = world.CreateGameObject("Status", &panel->transform())->AddComponent<Text>();
        line = world.CreateGameObject("Line", &panel->transform())->AddComponent<InputField>();
        choice = world.CreateGameObject("Microphones", &panel->transform())->AddComponent<Dropdown>();
        whisper = panel->AddComponent<Whisper>();
        whisper->recordButton = record;
        whisper->progressBar = bar;
        whisper->message = status;
        whisper->messageTranscripting = line;
        whisper->dropdown = choice;
    }

    void AddMicrophones() {
        // Maps a sample index to a 440 Hz sine of amplitude 0.25; at a rate of 44000, for example,
        // one period takes 100 samples.
        auto tone = [](int64_t i, int rate) { return 0.25f * std::sin(static_cast<float>(i) * 6.2831853f * 440.0f / rate); };
        world.GetService<Microphone>().AddDevice("Headset", tone);
        world.GetService<Microphone>().AddDevice("Webcam", tone);
    }
    Preferences& prefs() { return world.Prefs(); }
    // Runs after every test of this fixture, so a key that leaks into the log fails even a test
    // about something else.
    void TearDown() override { test_support::ExpectNoSecretLogged(log(), {"sk-test"}); }

    FakeAiServices fake;
    Button* record = nullptr;
    Image* bar = nullptr;
    Text* status = nullptr;
    InputField* line = nullptr;
    Dropdown* choice = nullptr;
    Whisper* whisper = nullptr;
};

TEST_F(VoiceInputTest, TheDropdownListsTheMicrophonesAndShowsTheStoredChoiceWithoutStoringIt) {
    AddMicrophones();
    prefs().SetInt(Whisper::kMicrophonePreference, 1);
    int changes = 0;
    // Registered before the first Step, so a notification sent while the stored choice is being
    // shown would be counted.
    choice->onValueChanged.AddListener([&](int) { ++changes; });
    Step();

    ASSERT_EQ(choice->Options().size(), 2u);
    EXPECT_EQ(choice->Options()[0].text, "Headset");
    EXPECT_EQ(choice->GetValue(), 1);
    EXPECT_EQ(changes, 0);

    choice->SetValue(0);
    // The default of -1 tells a stored 0 apart from a missing entry.
    EXPECT_EQ(prefs().GetInt(Whisper::kMicrophonePreference, -1), 0);
}

TEST_F(VoiceInputTest, AStoredMicrophoneThatIsGoneFallsBackToTheFirstAndIsStoredAgain) {
    AddMicrophones();
    prefs().SetInt(Whisper::kMicrophonePreference, 5);  // chosen on a machine with more microphones
    Step();
    // With two devices the valid indexes are 0 and 1, so the stored 5 gives way to 0 both on the
    // screen and in the preferences.
    EXPECT_EQ(choice->GetValue(), 0);
    EXPECT_EQ(prefs().GetInt(Whisper::kMicrophonePreference, -1), 0);

    prefs().SetInt(Whisper::kMicrophonePreference, 2);  // and gone again while the panel is open
    // Index 2 is the first one past the end, and no Step runs before this press, so the press
    // itself has to check the stored index again.
    record->Press();
    EXPECT_TRUE(world.GetService<Microphone>().IsRecording("Headset"));
    EXPECT_EQ(prefs().GetInt(Whisper::kMicrophonePreference, -1), 0);
}

TEST_F(VoiceInputTest, FiveSecondsAreRecordedFromTheChosenMicrophoneAndTheTextLandsInTheLine) {
    AddMicrophones();
    fake.AnswerTranscription(200, R"({"text":"Where is the forge?"})");
    Step();
    // Showing the first device by default must not write a preference; only a real choice or a
    // repaired index does.
    ASSERT_FALSE(prefs().HasKey(Whisper::kMicrophonePreference));

    record->Press();
    EXPECT_TRUE(world.GetService<Microphone>().IsRecording("Headset")) << "no choice stored: the first one";
    EXPECT_FALSE(record->interactable);
    StepSeconds(2.5);
    EXPECT_NEAR(bar->GetFillAmount(), 0.5f, 0.01f);
    StepSeconds(2.5);
    EXPECT_EQ(status->text, "Transcripting...");
    EXPECT_FALSE(whisper->isRecording);
    // The recording is over but its answer is still pending. Enabling the button here would let a
    // second recording overlap the first upload.
    EXPECT_FALSE(record->interactable);

    ASSERT_TRUE(test_support::StepUntil(world, dt, [&] { return record->interactable; }));
    EXPECT_EQ(line->GetText(), "Where is the forge?");
    EXPECT_EQ(bar->GetFillAmount(), 0.0f);
    EXPECT_EQ(status->text, "Transcripting...");

    const auto uploads = fake.Requests("/v1/audio/transcriptions");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].fileName, "audio.wav");
    // A 44-byte WAV header plus 441000 bytes of samples, equal to five seconds of 16-bit mono at
    // 44100 Hz.
    EXPECT_EQ(uploads[0].fileContent.size(), 441044u);
    EXPECT_EQ(uploads[0].fileContent.substr(0, 4), "RIFF");
    EXPECT_EQ(uploads[0].fields.at("model"), "whisper-1");
    EXPECT_EQ(uploads[0].fields.at("language"), "en");
}

TEST_F(VoiceInputTest, AFailedTranscriptionIsLoggedAndThePlayerCanRecordAgain) {
    AddMicrophones();
    fake.AnswerTranscription(503, R"({"error":"busy"})");
    Step();
    record->Press();
    StepSeconds(5.0);
    // The failure path has to enable the button as well, or this wait runs out and the player
    // could not try again.
    ASSERT_TRUE(test_support::StepUntil(world, dt, [&] { return record->interactable; }));

    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "Transcription failed: HTTP 503"));
    EXPECT_EQ(status->text, "Transcription failed.");
    EXPECT_EQ(bar->GetFillAmount(), 0.0f);
    EXPECT_EQ(line->GetText(), "");
}

TEST_F(VoiceInputTest, WithoutMicrophonesNothingIsRecorded) {
    Step();
    record->Press();
    // Longer than a full five-second recording, so one started by mistake would have reached its
    // upload by now.
    StepSeconds(6.0);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "No microphone is chosen"));
    EXPECT_FALSE(whisper->isRecording);
    EXPECT_TRUE(record->interactable);
    EXPECT_TRUE(fake.Requests("/v1/audio/transcriptions").empty());
}

}  // namespace
