/*
 * Reads the service key and base URL from the environment at construction; an unset variable reads
 * as empty.
 */
#include "platform/ai/AiSettings.h"

#include <cstdlib>

namespace platform {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

AiSettings::AiSettings(World& /*world*/) {
    apiKey = Environment("GAME_AI_API_KEY");
    const std::string url = Environment("GAME_AI_BASE_URL");
    // An empty value keeps the default; trailing slashes go because the client appends paths such
    // as "/chat/completions".
    if (!url.empty()) baseUrl = url;
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
}

}  // namespace platform
