/*
 * Runs each request as one owned task: synthesize, write the stream to disk, load that file as a
 * clip, play it. Each step needs the result of the one before, and the task ends early when there
 * is no audio stream, the file can't be written or no audio source is set. The speech file has one
 * fixed name, so each new reply replaces the one before.
 */
#include "npc/speech/TextToSpeech.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/async/Owned.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/World.h"
#include "platform/speech/SpeechClient.h"
#include "platform/speech/SpeechSettings.h"

using namespace platform;

namespace {

// Bytes asked for per read; if each read fills the block, a 20000-byte stream arrives as 8192,
// 8192 and 3616.
constexpr size_t kBlockSize = 8192;

}  // namespace

void TextToSpeech::MakeAudioRequest(const std::string& message) {
    FireAndForget(StartAsOwner(*this, [&] { return Speak(message); }));
}

std::filesystem::path TextToSpeech::SpeechFilePath() const { return world().PersistentDataPath() / kSpeechFile; }

// The message is taken by value because the task continues after the caller's string may be gone.
Task<void> TextToSpeech::Speak(std::string message) {
    speech::SpeechClient client(world(), world().GetService<speech::SpeechSettings>().credentials, kRegion);
    speech::SynthesizeSpeechRequest request;
    request.Text = std::move(message);
    request.Engine = speech::kEngineNeural;
    request.VoiceId = kVoice;
    request.OutputFormat = speech::kOutputFormatMp3;
    speech::SynthesizeSpeechResponse response = co_await client.SynthesizeSpeechAsync(std::move(request));

    // Loading starts only after WriteIntoFile() has closed the file, so the loader finds the whole
    // reply.
    if (!response.AudioStream || !WriteIntoFile(*response.AudioStream)) co_return;

    std::string url = "jar:file://";
    url.append(world().PersistentDataPath().string()).append("/").append(kSpeechFile);
    Audio& audio = world().GetService<Audio>();
    std::shared_ptr<AudioClip> clip = co_await audio.LoadClipAsync(url, AudioType::Mpeg);

    // Looked up after the waits, since the source may disappear while the request runs.
    AudioSource* source = audioSource.Get();
    if (!source) {
        world().GetLog().Error("TextToSpeech on " + gameObject().GetName() + " has no audio source to speak with.");
        co_return;
    }
    source->clip = std::move(clip);
    source->Play();
}

bool TextToSpeech::WriteIntoFile(speech::ByteStream& stream) {
    const std::filesystem::path path = SpeechFilePath();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        world().GetLog().Error("Could not create the speech file " + path.filename().string() + ".");
        return false;
    }
    std::vector<uint8_t> block(kBlockSize);
    // A read of 0 bytes ends the loop; otherwise just the bytes read are written, so leftovers of
    // an earlier block never reach the file.
    for (size_t read = stream.Read(block.data(), block.size()); read > 0; read = stream.Read(block.data(), block.size())) {
        file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(read));
        if (!file) {
            world().GetLog().Error("Could not write the speech file " + path.filename().string() + ".");
            return false;
        }
    }
    // Closing flushes what is still buffered, so a write can fail as late as this and the stream
    // is checked once more.
    file.close();
    if (!file) {
        world().GetLog().Error("Could not finish the speech file " + path.filename().string() + ".");
        return false;
    }
    return true;
}
