#pragma once

#include <string>

#include "platform/speech/SignatureV4.h"

namespace platform {
class World;
}

namespace platform::speech {

// The speech service's credentials and, for tests or other deployments, its address. The credentials
// are secrets: they come from the environment (GAME_SPEECH_ACCESS_KEY_ID, GAME_SPEECH_SECRET_ACCESS_KEY),
// are never built in and never logged. An empty endpoint (GAME_SPEECH_ENDPOINT) means the region's own.
class SpeechSettings {
public:
    explicit SpeechSettings(World& world);

    Credentials credentials;
    std::string endpoint;
};

}  // namespace platform::speech
