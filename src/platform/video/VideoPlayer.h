#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"

namespace platform {

class World;

// A video as the player needs it: its length; the front end decodes the file at `path`.
struct VideoClip {
    std::string name;
    std::string path;
    double length = 0.0;  // seconds
    int width = 0;
    int height = 0;
    double frameRate = 30.0;

    static std::shared_ptr<VideoClip> Create(std::string name, double length);
};

// Plays a clip as time passes (advanced at the start of every frame by the real time since the
// last one). The end event is raised at the end of every pass: a looping video goes on from the
// start, another one stops there.
class VideoPlayer : public Component {
public:
    std::shared_ptr<VideoClip> clip;
    bool isLooping = false;
    bool playOnAwake = false;
    float playbackSpeed = 1.0f;

    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const { return playing_; }
    double Time() const { return time_; }
    void SetTime(double seconds);

    // Raised with this player at the end of each pass; handlers run as this component's step.
    EventList<VideoPlayer*>& EndReached() { return endReached_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Called by Video once per frame.
    void Advance(double seconds);

private:
    bool playing_ = false;
    double time_ = 0.0;
    EventList<VideoPlayer*> endReached_;
};

// The device's video playback: advances every playing video with the frame.
class Video {
public:
    explicit Video(World& world);
    void Register(VideoPlayer* player);

private:
    void Advance();

    World& world_;
    std::vector<Ref<VideoPlayer>> players_;
};

}  // namespace platform
