#pragma once

#include <filesystem>
#include <string>

#include "platform/async/Task.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace platform::speech {
class ByteStream;
}

// Speaks NPC replies: the text goes to the speech-synthesis service, the MP3 that comes back is
// written to "audio.mp3" in the persistent-data folder, loaded back as a clip and played.
class TextToSpeech : public platform::Component {
public:
    static constexpr const char* kRegion = "eu-central-1";
    static constexpr const char* kVoice = "Matthew";
    static constexpr const char* kSpeechFile = "audio.mp3";

    platform::Ref<platform::AudioSource> audioSource;

    // Starts speaking `message` and returns at once; a failure is logged and nothing is played.
    void MakeAudioRequest(const std::string& message);
    // Copies the stream into the speech file, replacing it; false (logged) when it can't be written.
    bool WriteIntoFile(platform::speech::ByteStream& stream);

    std::filesystem::path SpeechFilePath() const;

private:
    platform::Task<void> Speak(std::string message);
};
