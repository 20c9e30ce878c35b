#include "platform/system/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/core/World.h"

extern char** environ;

namespace platform {

namespace {

bool IsWebAddress(const std::string& url) {
    std::string scheme;
    for (char c : url) {
        if (c == ':') break;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (scheme != "http" && scheme != "https") return false;
    for (char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Starts the desktop's opener without waiting for it.
bool SpawnSystemOpener(const std::string& url, std::string* error) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (result != 0) {
        *error = std::strerror(result);
        return false;
    }
    // Some openers stay until the browser closes: reaped aside so the frame never waits for them.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

Browser::Browser(World& world) : world_(world) {}

bool Browser::OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        world_.GetLog().Error("Only web addresses are opened in the browser.");
        return false;
    }
    if (opener_) return opener_(url);
    std::string error;
    if (!SpawnSystemOpener(url, &error)) {
        // The address is not logged: it may carry a sign-in request's state.
        world_.GetLog().Error("The web browser could not be opened: " + error);
        return false;
    }
    return true;
}

}  // namespace platform
