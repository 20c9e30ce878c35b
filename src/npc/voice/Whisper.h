#pragma once

#include <memory>
#include <string>

#include "platform/ai/AiClient.h"
#include "platform/async/Task.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

// The voice recorder panel: records a fixed few seconds from the chosen microphone, sends them as WAV
// to the transcription service and writes the text into an input field (normally the NPC chat line).
class Whisper : public platform::Component {
public:
    static constexpr const char* kMicrophonePreference = "user-mic-device-index";

    platform::Ref<platform::Button> recordButton;
    platform::Ref<platform::Image> progressBar;
    platform::Ref<platform::Text> message;
    platform::Ref<platform::InputField> messageTranscripting;
    platform::Ref<platform::Dropdown> dropdown;
    const std::string fileName = "output.wav";
    const int duration = 5;  // seconds
    std::shared_ptr<platform::AudioClip> clip;
    bool isRecording = false;
    float time = 0.0f;
    std::unique_ptr<platform::AiClient> openai;

    void Awake() override;
    void Start() override;
    void Update() override;

    void StartRecording();
    // Remembers the chosen microphone.
    void ChangeMicrophone(int index);
    // Stops the microphone and transcribes the recording into the input field.
    platform::Task<void> EndRecording();

private:
    // The stored microphone's index; one that no longer exists falls back to the first, stored again.
    int ChosenMicrophone();
    void SetRecordButtonEnabled(bool enabled);
    void SetProgress(float fill);

    std::string recordingDevice_;
};
