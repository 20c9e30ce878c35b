/*
 * Keeps the sound sources moving and loads clips, driven by two hooks that the World runs. The
 * Input hook advances the registered sources by unscaled time. LoadClip only queues a request; the
 * Poll hook later decodes it, fills it in and then completes its task, so polling and awaiting
 * callers share one result. Sources are held by Ref, and dead ones are pruned when met.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Mp3Decoder.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

Audio::Audio(World& world) : world_(world) {
    // Sounds advance by the real time that passed since the last frame, before the frame's updates.
    world_.AddFrameHook(FramePhase::Input, [this] { AdvanceSources(); });
    world_.AddFrameHook(FramePhase::Poll, [this] { FinishLoads(); });
}

Audio::~Audio() = default;

void Audio::SetListenerVolume(float volume) {
    // Clamping would let NaN through, because its comparisons are false; infinities do clamp to 0
    // or 1.
    if (std::isnan(volume)) {
        world_.GetLog().Error("A listener volume that is not a number was refused.");
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

AudioListener* Audio::ActiveListener() const {
    for (AudioListener* listener : world_.FindObjectsOfType<AudioListener>()) {
        if (listener->enabled()) return listener;
    }
    return nullptr;
}

void Audio::Register(AudioSource* source) {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](const Ref<AudioSource>& s) { return !s; }),
                   sources_.end());
    sources_.emplace_back(source);
}

void Audio::RecordPlay(AudioSource& source, const std::shared_ptr<AudioClip>& clip, bool oneShot, float volume) {
    // The name and frame are stored by value, so an entry stays readable after its source is gone.
    plays_.push_back(AudioPlay{Ref<AudioSource>(&source), source.gameObject().GetName(), clip, oneShot, volume,
                               world_.GetTime().frameCount});
}

void Audio::AdvanceSources() {
    const double dt = world_.GetTime().unscaledDeltaTime;
    bool stale = false;
    for (const auto& ref : sources_) {
        AudioSource* source = ref.Get();
        if (!source) {
            // Only noted here, since erasing inside the loop would invalidate its iterators.
            stale = true;
            continue;
        }
        if (source->isActiveAndEnabled()) source->Advance(dt);
    }
    if (stale) {
        sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](const Ref<AudioSource>& s) { return !s; }),
                       sources_.end());
    }
}

namespace {
// "jar:file:///data/audio.mp3" and "file:///data/audio.mp3" name the file /data/audio.mp3.
bool PathFromUrl(const std::string& url, std::string& path) {
    for (const char* prefix : {"jar:file://", "file://"}) {
        const std::string p(prefix);
        // A starts-with test. Only the two slashes of the scheme are cut, so the third stays as
        // the root of the absolute path. Nothing is unescaped: "%20" remains as written.
        if (url.rfind(p, 0) == 0) {
            path = url.substr(p.size());
            return true;
        }
    }
    if (url.find("://") != std::string::npos) return false;
    path = url;
    return true;
}
}  // namespace

std::shared_ptr<AudioClipRequest> Audio::LoadClip(const std::string& url, AudioType type) {
    auto request = std::make_shared<AudioClipRequest>();
    request->url_ = url;
    request->type_ = type;
    loads_.push_back(request);
    return request;
}

Task<std::shared_ptr<AudioClip>> Audio::LoadClipAsync(const std::string& url, AudioType type) {
    // The queue keeps the request alive until FinishLoads, and the task shares the completion
    // state beyond that.
    return LoadClip(url, type)->completion_.GetTask();
}

void Audio::FinishLoads() {
    // The queue is moved out first, so a load requested while these complete joins a fresh list
    // for a later Poll instead of changing the one being walked.
    auto loads = std::move(loads_);
    loads_.clear();
    for (auto& request : loads) {
        std::string path;
        if (!PathFromUrl(request->url_, path)) {
            request->error_ = "only local files can be loaded";
        } else {
            Mp3Result result = DecodeMp3File(path);
            request->clip_ = result.clip;
            request->error_ = result.error;
        }
        // Set, with the clip and error, before the completion below, so code resumed by it finds
        // the request finished.
        request->done_ = true;
        if (request->clip_) {
            request->completion_.SetResult(request->clip_);
        } else {
            world_.GetLog().Error("Audio clip load of \"" + request->url_ + "\" failed: " + request->error_ + ".");
            request->completion_.SetError(std::runtime_error("Audio clip load failed: " + request->error_));
        }
    }
}

}  // namespace platform
