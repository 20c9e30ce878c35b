#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Events.h"

namespace platform {

class World;

// The operating system's deep links: the whole URL that (re)opened the app, raised on the main thread.
// A phone opens the app through its registered custom URI scheme. The desktop has no such scheme, so
// a redirect listener on the loopback address stands in for it: a browser sent to its address hands
// the URL over as a deep link (the loopback redirect of native OAuth clients).
class DeepLinks {
public:
    static constexpr size_t kMaxRequestBytes = 16 * 1024;

    explicit DeepLinks(World& world);
    ~DeepLinks();
    DeepLinks(const DeepLinks&) = delete;
    DeepLinks& operator=(const DeepLinks&) = delete;

    EventList<const std::string&>& Activated() { return activated_; }
    // Delivers a deep link (the operating system's event, or the loopback listener's) and gives back
    // the text the loopback page shows for it: what a handler answered, or that it was not expected.
    std::string Activate(const std::string& url);
    // For a handler, while a link is delivered: the text the browser's page shows for it.
    void AnswerPage(std::string text) { page_ = std::move(text); }

    // Set on a device that opens the app through custom URI schemes.
    void SetCustomSchemesSupported(bool supported) { customSchemes_ = supported; }
    bool CustomSchemesSupported() const { return customSchemes_; }

    // Where a provider should send the browser back to: `scheme` + ":/" + `path` where custom schemes
    // work, otherwise the loopback listener's "http://127.0.0.1:<port>/" + `path` (started if
    // needed). Empty, with an error entry, when no listener can be opened.
    std::string RedirectUri(const std::string& scheme, const std::string& path);
    // Closes the loopback listener and its open connections.
    void StopLoopback();
    uint16_t LoopbackPort() const { return port_; }

private:
    struct Connection {
        int fd = -1;
        std::string request;
        double openedAt = 0.0;
    };
    bool StartLoopback();
    void Poll();
    void Accept();
    // Reads what arrived; answers and closes when the request line is complete or the peer misbehaves.
    bool Serve(Connection& connection);
    void Answer(int fd, int status, const std::string& text);

    World& world_;
    int hook_ = -1;
    bool customSchemes_ = false;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::vector<Connection> connections_;
    EventList<const std::string&> activated_;
    std::string page_;
};

}  // namespace platform
