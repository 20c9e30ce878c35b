#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The command line of the game client.
struct ClientOptions {
    bool help = false;
    bool headless = false;
    int frames = -1;          // until the window closes (headless: until stopped)
    std::string serverHost;   // empty: solo play on the in-process server
    uint16_t serverPort = 0;  // 0: the room server's default port
    std::string onlineUrl;    // empty: the online services' setting, else the embedded store
    std::string scene;        // empty: the game's first scene
    std::string profile = "default";
    std::string dataDir;  // empty: the profile's folder in the user's data folder
    int width = 1280;
    int height = 720;
    float mouseLookSensitivity = 0.25f;  // degrees per pixel of mouse drag
    bool quickPlay = false;              // tap through sign-in and the main menu into a quick-joined room
    bool walk = false;                   // hold "Vertical" forward (for scripted players)
    bool tracePlayers = false;           // print where every character is, once a second
};

// Parses the arguments; nullopt with the reason in `error` for anything it does not understand.
std::optional<ClientOptions> ParseClientOptions(int argc, const char* const* argv, std::string& error);

// "host:port" or "host"; false for an empty host or a port outside 1..65535.
bool ParseServerAddress(const std::string& text, std::string& host, uint16_t& port);

extern const char* const kClientUsage;
