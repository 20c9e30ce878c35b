/*
 * Keeps a playback clock for each player and decodes nothing. A player registers with Video in
 * Awake, and Play checks the clip before setting the playing flag. Video's input-phase hook then
 * hands the unscaled frame time to Advance, which moves the clock and raises the end event.
 * Pausing or disabling clears just the flag, so the time survives; Stop also rewinds.
 */
#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace platform {

std::shared_ptr<VideoClip> VideoClip::Create(std::string name, double length) {
    auto clip = std::make_shared<VideoClip>();
    clip->name = std::move(name);
    clip->length = length;
    return clip;
}

void VideoPlayer::Awake() { world().GetService<Video>().Register(this); }

void VideoPlayer::OnEnable() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() { playing_ = false; }

void VideoPlayer::Play() {
    if (!clip) {
        world().GetLog().Error("VideoPlayer \"" + name() + "\" has no clip to play.");
        return;
    }
    // Written as a negation so that NaN fails too. A zero length would keep the loop in Advance
    // from ever ending, since each pass subtracts the length.
    if (!(clip->length > 0.0) || !std::isfinite(clip->length)) {
        world().GetLog().Error("Video clip \"" + clip->name + "\" has no length; it cannot play.");
        return;
    }
    if (!isActiveAndEnabled()) {
        world().GetLog().Warning("Can not play a disabled video player (\"" + name() + "\").");
        return;
    }
    playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
    playing_ = false;
    time_ = 0.0;
}

void VideoPlayer::SetTime(double seconds) {
    if (!std::isfinite(seconds)) return;
    const double length = clip ? clip->length : 0.0;
    time_ = std::clamp(seconds, 0.0, std::max(0.0, length));
}

void VideoPlayer::Advance(double seconds) {
    if (!playing_ || !clip) return;
    time_ += seconds * std::max(0.0f, playbackSpeed);
    const double length = clip->length;
    // A long frame can hold several passes of a short looping clip: one end event per pass.
    while (playing_ && time_ >= length) {
        if (isLooping) {
            // The overshoot is kept: at 5 s in a 2 s clip, two passes leave 1 s.
            time_ -= length;
        } else {
            time_ = length;
            playing_ = false;
        }
        world().RunAs(this, [this] { endReached_.Raise(this); });
        // The handler may have destroyed this player, so leave before the loop reads its state
        // again.
        if (!IsAlive()) return;
    }
}

Video::Video(World& world) : world_(world) {
    world_.AddFrameHook(FramePhase::Input, [this] { Advance(); });
}

void Video::Register(VideoPlayer* player) {
    players_.erase(std::remove_if(players_.begin(), players_.end(), [](const Ref<VideoPlayer>& p) { return !p; }),
                   players_.end());
    players_.emplace_back(player);
}

void Video::Advance() {
    const double dt = world_.GetTime().unscaledDeltaTime;
    // Iterates over a copy, because an end handler may create a player whose Awake adds to
    // players_.
    auto players = players_;
    for (const auto& ref : players) {
        VideoPlayer* player = ref.Get();
        if (player && player->isActiveAndEnabled()) player->Advance(dt);
    }
}

}  // namespace platform
