#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/async/Task.h"

namespace platform {

class World;

enum class HttpResult {
    Success,          // an answer with a status below 400
    ConnectionError,  // no answer: the host could not be reached, the connection broke, a time-out
    ProtocolError,    // an answer with status 400 or above
    Other,            // canceled, or the request could not be made (a malformed address, say)
};

const char* ToString(HttpResult result);

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpFields headers;  // sent as given, e.g. {"Authorization", "Bearer ..."}
    std::string body;    // a raw body; set its Content-Type header yourself
    HttpFields form;     // when not empty: an URL-encoded form body, fields in this order (body is ignored)
    // Body data as it arrives, on the main thread, before the request's completion.
    std::function<void(std::string_view chunk)> onChunk;
    double timeoutSeconds = 60.0;
};

struct HttpResponse {
    HttpResult result = HttpResult::Other;
    long status = 0;     // the HTTP status, 0 without an answer
    std::string body;    // the whole body, also when it was streamed
    std::string error;   // empty on success; the transport's message, or "HTTP <status>"
};

// The World's HTTP client (world.GetService<Http>()). Requests run on a worker thread, many at a
// time; chunks and completions are handed to the main thread in the frame's poll step, in the order
// they happened for each request. Nothing is called once the World is gone.
class Http {
public:
    explicit Http(World& world);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts the request; `done` runs on the main thread in a later frame. Returns the request's id.
    uint64_t Send(HttpRequest request, std::function<void(const HttpResponse&)> done);
    // The same as a Task; HTTP failures are results, not exceptions.
    Task<HttpResponse> SendAsync(HttpRequest request);
    // Stops a running request: no further chunks; its completion comes with result Other and the
    // error "canceled". Unknown or finished ids are ignored.
    void Cancel(uint64_t id);
    // Requests sent and not yet completed on the main thread.
    size_t Pending() const;

    // Why an address cannot be requested (not an address, or not http/https), or empty when it can.
    // Send refuses such an address with the result Other and this text as its error.
    static std::string CheckAddress(const std::string& url);
    // Percent-encoding of everything but the unreserved characters (RFC 3986), spaces as "%20".
    static std::string UrlEncode(std::string_view text);
    // "a=1&b=two%20words", fields in order.
    static std::string FormEncode(const HttpFields& fields);

private:
    struct Worker;
    struct Callbacks {
        std::function<void(std::string_view)> onChunk;
        std::function<void(const HttpResponse&)> done;
        bool canceled = false;
    };

    void Deliver();

    World& world_;
    std::unique_ptr<Worker> worker_;
    std::vector<std::pair<uint64_t, Callbacks>> callbacks_;  // few at a time: a list is enough
    uint64_t nextId_ = 1;
    int hook_ = -1;
};

}  // namespace platform
