#pragma once

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

// An authored list of a scene's audio sources; nothing reads it.
class AudioManager : public platform::Component {
public:
    std::vector<platform::Ref<platform::AudioSource>> AudioSources;
};

// Marks the object whose audio starts with the scene; it has no behaviour of its own.
class StartAudio : public platform::Component {};
