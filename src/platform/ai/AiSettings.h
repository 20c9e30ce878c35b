#pragma once

#include <string>

namespace platform {

class World;

// Where the chat-completion and transcription service lives and the key it is called with. The key is
// a secret: it comes from the environment (GAME_AI_API_KEY), is never built in and never logged. The
// base URL (GAME_AI_BASE_URL) lets tests and other deployments point the client elsewhere.
class AiSettings {
public:
    static constexpr const char* kDefaultBaseUrl = "https://api.openai.com/v1";

    explicit AiSettings(World& world);

    std::string apiKey;
    std::string baseUrl = kDefaultBaseUrl;
};

}  // namespace platform
