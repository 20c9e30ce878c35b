/*
 * Receives links that open the game and passes them to the activation handlers, whose page text
 * goes back to the browser. Without custom schemes it runs a small HTTP listener on the loopback
 * address, started by the first RedirectUri call. Once per frame, Poll accepts connections and
 * lets Serve read each one without blocking; a complete GET goes through Activate and then Answer.
 * Handlers run inside Serve and may call StopLoopback, so listener_ is tested again after they
 * return.
 */
#include "platform/system/DeepLinks.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/core/World.h"

namespace platform {

namespace {
constexpr double kConnectionTimeoutSeconds = 5.0;
// Connections beyond this number are closed as soon as they are accepted.
constexpr int kMaxConnections = 8;
constexpr const char* kNotExpected = "The game was not waiting for this link. You can close this window.";

// The page's text is ours, but parts of it may come from the link: never let them become markup.
std::string EscapeHtml(const std::string& text) {
    // One pass over the input means the ampersands of the entities added here are not escaped a
    // second time.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Real time: the listener waits for a browser, not for game frames.
double Seconds() {
    // The steady clock does not jump when the system time is changed, so timeouts stay true.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Adds the flag to those already set. Without it on the listener, the accept loop would stall the
// frame once no connection is waiting.
bool MakeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}
}  // namespace

DeepLinks::DeepLinks(World& world) : world_(world) {
    // The hook captures this, so the destructor has to remove it before the object goes away.
    hook_ = world_.AddFrameHook(FramePhase::Input, [this] { Poll(); });
}

DeepLinks::~DeepLinks() {
    world_.RemoveFrameHook(hook_);
    StopLoopback();
}

std::string DeepLinks::Activate(const std::string& url) {
    // The default text goes in before the handlers run, and whatever page_ holds afterwards is
    // returned. The exchange empties it, so one link's text does not stay for later.
    page_ = kNotExpected;
    activated_.Raise(url);
    return std::exchange(page_, {});
}

// With scheme "game" and path "auth" this gives game:/auth, or the loopback address with the port
// and /auth. A running listener is reused, so its port stays the same between calls. An empty
// result means the listener could not start.
std::string DeepLinks::RedirectUri(const std::string& scheme, const std::string& path) {
    if (customSchemes_) return scheme + ":/" + path;
    if (listener_ < 0 && !StartLoopback()) return {};
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

bool DeepLinks::StartLoopback() {
    // Close-on-exec keeps programs started by the game from inheriting the socket.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        world_.GetLog().Error(std::string("The sign-in redirect listener could not open: ") +
                              std::strerror(errno));
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from outside the machine
    // Port 0 lets the system pick a free one; getsockname then reads back which it was.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0 ||
        !MakeNonBlocking(fd) || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The message is built before the close, which could overwrite errno.
        world_.GetLog().Error(std::string("The sign-in redirect listener could not open: ") +
                              std::strerror(errno));
        ::close(fd);
        return false;
    }
    // The members are set only once every step has succeeded, so after a failure listener_ is
    // still negative and the next RedirectUri tries again.
    listener_ = fd;
    port_ = ntohs(address.sin_port);
    return true;
}

// Also works with nothing open. The value -1 is what Poll and RedirectUri take as not listening.
void DeepLinks::StopLoopback() {
    for (auto& connection : connections_) ::close(connection.fd);
    connections_.clear();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    port_ = 0;
}

void DeepLinks::Poll() {
    if (listener_ < 0) return;
    Accept();
    const double now = Seconds();
    // Erasing moves the next connection into slot i, so the index advances only when the current
    // one is kept.
    for (size_t i = 0; i < connections_.size();) {
        Connection& connection = connections_[i];
        const bool served = Serve(connection);
        if (listener_ < 0) return;  // a deep-link handler stopped the listener, closing every connection
        if (served || now - connection.openedAt > kConnectionTimeoutSeconds) {
            ::close(connection.fd);
            connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void DeepLinks::Accept() {
    for (;;) {
        // Accepted sockets do not take over the listener's flags on Linux, so both are asked for
        // again. The loop ends when accept4 fails, normally because nobody is waiting.
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (static_cast<int>(connections_.size()) >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        connections_.push_back(Connection{fd, {}, Seconds()});
    }
}

// True means the connection is finished and Poll may close it; false keeps it, with the text
// received so far, for the next frame.
bool DeepLinks::Serve(Connection& connection) {
    char buffer[2048];
    for (;;) {
        const ssize_t got = ::recv(connection.fd, buffer, sizeof(buffer), 0);
        if (got > 0) {
            connection.request.append(buffer, static_cast<size_t>(got));
            // Checked after each block, so the text passes the limit by at most one buffer before
            // it is refused.
            if (connection.request.size() > kMaxRequestBytes) {
                Answer(connection.fd, 431, "The request is too large.");
                return true;
            }
            continue;
        }
        if (got == 0) return true;  // closed before a whole request line
        // Nothing more has arrived for now, so what has been gathered is examined. Other errors
        // end the connection.
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return true;
    }
    const size_t lineEnd = connection.request.find("\r\n");
    if (lineEnd == std::string::npos) return false;  // wait for the rest
    const std::string line = connection.request.substr(0, lineEnd);
    const size_t firstSpace = line.find(' ');
    // A missing first space is passed on as npos, since adding 1 to npos would wrap round and
    // search from the start.
    const size_t secondSpace = firstSpace == std::string::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (line.rfind("GET ", 0) != 0 || secondSpace == std::string::npos) {
        Answer(connection.fd, 400, "This address only takes the sign-in answer.");
        return true;
    }
    // In "GET /auth?code=1 HTTP/1.1" the spaces are at 3 and 16, so 12 characters from position 4
    // are taken: /auth?code=1.
    const std::string target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    // Browsers ask for the icon on their own; answering it here keeps it from reaching the
    // handlers as a link.
    if (target.empty() || target[0] != '/' || target == "/favicon.ico") {
        Answer(connection.fd, 404, "Not found.");
        return true;
    }
    const int fd = connection.fd;  // a handler may stop the listener, and with it this connection
    const std::string page = Activate("http://127.0.0.1:" + std::to_string(port_) + target);
    if (listener_ >= 0) Answer(fd, 200, page);
    return true;
}

// All page text is escaped here, so callers pass it plain. MSG_NOSIGNAL matters because a browser
// that has already gone would otherwise raise SIGPIPE, which by default ends the process.
void DeepLinks::Answer(int fd, int status, const std::string& text) {
    const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
    const std::string body = "<!doctype html><html><body><p>" + EscapeHtml(text) + "</p></body></html>";
    const std::string response =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    // Best effort: the browser's page is a courtesy, the deep link is what counts.
    (void)::send(fd, response.data(), response.size(), MSG_NOSIGNAL);
}

}  // namespace platform
