#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/core/Object.h"

namespace platform {

class AudioClip;
class AudioListener;
class AudioSource;
class World;

// One play of a clip, as tests and the front end see it.
struct AudioPlay {
    Ref<AudioSource> source;
    std::string objectName;
    std::shared_ptr<AudioClip> clip;
    bool oneShot = false;
    float volume = 1.0f;
    int64_t frame = 0;
};

enum class AudioType { Mpeg };

// A clip load that the caller polls (or awaits through Task()). It finishes in the Poll step of the
// frame after it was started.
class AudioClipRequest {
public:
    bool IsDone() const { return done_; }
    bool Succeeded() const { return done_ && clip_ != nullptr; }
    const std::string& Error() const { return error_; }
    std::shared_ptr<AudioClip> GetClip() const { return clip_; }
    const std::string& Url() const { return url_; }

private:
    friend class Audio;
    std::string url_;
    AudioType type_ = AudioType::Mpeg;
    bool done_ = false;
    std::string error_;
    std::shared_ptr<AudioClip> clip_;
    TaskCompletionSource<std::shared_ptr<AudioClip>> completion_;
};

// The device's sound: the sources, the global listener volume, the record of every play and the
// clip loader.
class Audio {
public:
    explicit Audio(World& world);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    float ListenerVolume() const { return volume_; }
    void SetListenerVolume(float volume);  // kept in [0, 1]

    // The listener the front end mixes for: the first active and enabled one, or none (silence).
    AudioListener* ActiveListener() const;

    const std::vector<AudioPlay>& Plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }

    // Starts loading a clip from a file path or a "file://" or "jar:file://" URL. The request fails
    // (with an error logged) for a missing, empty or undecodable file.
    std::shared_ptr<AudioClipRequest> LoadClip(const std::string& url, AudioType type = AudioType::Mpeg);
    // The same load awaited; a failure arrives as an exception.
    Task<std::shared_ptr<AudioClip>> LoadClipAsync(const std::string& url, AudioType type = AudioType::Mpeg);

    // ---- used by AudioSource ----
    void Register(AudioSource* source);
    void RecordPlay(AudioSource& source, const std::shared_ptr<AudioClip>& clip, bool oneShot, float volume);

private:
    void AdvanceSources();
    void FinishLoads();

    World& world_;
    float volume_ = 1.0f;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<AudioPlay> plays_;
    std::vector<std::shared_ptr<AudioClipRequest>> loads_;
};

}  // namespace platform
