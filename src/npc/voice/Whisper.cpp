/*
 * Records one clip of fixed length, encodes it as WAV and puts the transcribed text into an input
 * field. Start fills the dropdown before the stored choice is looked up, because that index is
 * checked against the dropdown's options. StartRecording raises the recording flag, Update counts
 * the time, and when the duration is reached it lowers the flag and launches EndRecording, which
 * stops the device and awaits the service. The record button is disabled while this runs and
 * enabled again once the transcription has succeeded or failed.
 */
#include "npc/voice/Whisper.h"

#include "npc/voice/SaveWav.h"
#include "platform/async/Owned.h"
#include "platform/audio/Microphone.h"
#include "platform/core/World.h"
#include "platform/data/Preferences.h"

using namespace platform;

namespace {

constexpr int kSampleRate = 44100;

}  // namespace

void Whisper::Awake() { openai = std::make_unique<AiClient>(world()); }

void Whisper::Start() {
    Dropdown* choice = dropdown.Get();
    if (choice) choice->AddOptions(world().GetService<Microphone>().Devices());
    if (Button* button = recordButton.Get()) button->onClick.AddListener([this] { StartRecording(); }, this);
    if (choice) {
        choice->onValueChanged.AddListener([this](int index) { ChangeMicrophone(index); }, this);
        // Set without notifying, so that showing the stored choice does not run ChangeMicrophone
        // and write the preference again.
        choice->SetValueWithoutNotify(ChosenMicrophone());
    }
}

int Whisper::ChosenMicrophone() {
    Preferences& prefs = world().Prefs();
    const int index = prefs.GetInt(kMicrophonePreference, 0);
    const Dropdown* choice = dropdown.Get();
    const int devices = choice ? static_cast<int>(choice->Options().size()) : 0;
    // With no dropdown or an empty one there is nothing to check against, so the stored index is
    // returned unchanged and StartRecording has to check the range itself. With 2 devices, a
    // stored 1 is returned, while a stored 2 falls through and is replaced by 0.
    if (devices == 0 || (index >= 0 && index < devices)) return index;
    // That microphone is gone (unplugged, or another machine): the first one it is, from now on.
    world().GetLog().Warning("The chosen microphone " + std::to_string(index) + " is gone; the first one is used.");
    prefs.SetInt(kMicrophonePreference, 0);
    return 0;
}

void Whisper::Update() {
    if (!isRecording) return;
    time += world().DeltaTime();
    SetProgress(time / static_cast<float>(duration));
    if (time >= static_cast<float>(duration)) {
        time = 0.0f;
        // Lowered before EndRecording is launched, so the next frame returns early and cannot end
        // the same recording twice.
        isRecording = false;
        FireAndForget(StartAsOwner(*this, [this] { return EndRecording(); }));
    }
}

void Whisper::ChangeMicrophone(int index) { world().Prefs().SetInt(kMicrophonePreference, index); }

void Whisper::StartRecording() {
    const int index = ChosenMicrophone();
    Dropdown* choice = dropdown.Get();
    const std::optional<std::string> device =
        choice && index >= 0 && index < static_cast<int>(choice->Options().size()) ? choice->OptionText(index)
                                                                                   : std::nullopt;
    if (!device) {
        world().GetLog().Error("No microphone is chosen; nothing is recorded.");
        return;
    }
    std::shared_ptr<AudioClip> recording = world().GetService<Microphone>().Start(*device, false, duration, kSampleRate);
    if (!recording) return;  // the microphone logged why

    clip = std::move(recording);
    // The dropdown can change while the recording runs, so the name is kept here for EndRecording
    // to stop the device that was really started.
    recordingDevice_ = *device;
    isRecording = true;
    SetRecordButtonEnabled(false);
}

Task<void> Whisper::EndRecording() {
    if (Text* status = message.Get()) status->text = "Transcripting...";
    world().GetService<Microphone>().End(recordingDevice_);
    if (!clip) co_return;

    CreateAudioTranscriptionsRequest request;
    request.File.Data = SaveWav::Save(fileName, *clip);
    request.File.Name = "audio.wav";
    request.Model = "whisper-1";
    request.Language = "en";
    try {
        const CreateAudioResponse response = co_await openai->CreateAudioTranscription(std::move(request));
        SetProgress(0.0f);
        if (InputField* field = messageTranscripting.Get()) field->SetText(response.Text);
    } catch (const TaskCanceled&) {
        // A cancellation is passed on to whoever awaits the task rather than logged and shown as a
        // failed transcription.
        throw;
    } catch (const std::exception& error) {
        // One failed request must not take the voice input away: log it and let the player try again.
        world().GetLog().Error(error.what());
        SetProgress(0.0f);
        if (Text* status = message.Get()) status->text = "Transcription failed.";
    }
    SetRecordButtonEnabled(true);
}

void Whisper::SetRecordButtonEnabled(bool enabled) {
    if (Button* button = recordButton.Get()) button->interactable = enabled;
}

void Whisper::SetProgress(float fill) {
    if (Image* bar = progressBar.Get()) bar->SetFillAmount(fill);
}
