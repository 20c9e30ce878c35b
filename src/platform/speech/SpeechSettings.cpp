/*
 * Fills the speech credentials and endpoint from environment variables once, at construction. An
 * unset variable becomes an empty string, because a std::string can't be built from a null
 * pointer.
 */
#include "platform/speech/SpeechSettings.h"

#include <cstdlib>

namespace platform::speech {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

SpeechSettings::SpeechSettings(World& /*world*/) {
    credentials.accessKeyId = Environment("GAME_SPEECH_ACCESS_KEY_ID");
    credentials.secretAccessKey = Environment("GAME_SPEECH_SECRET_ACCESS_KEY");
    endpoint = Environment("GAME_SPEECH_ENDPOINT");
}

}  // namespace platform::speech
