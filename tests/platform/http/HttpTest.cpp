/*
 * Drives a world's Http service against small httplib servers on the loopback address, so real
 * sockets, statuses and chunked bodies are exercised without an outside network. Handlers run on
 * the server's threads while the test thread steps frames. Tests that need an answer register
 * routes, start the server, send a request and step the world until a callback has set a flag. The
 * encoding checks at the end need neither a server nor a world.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/Http.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// A local server on a free port of 127.0.0.1, running on its own thread.
class LocalServer {
public:
    httplib::Server server;

    // Binding happens on the calling thread, so the port is known before the listening thread
    // exists. The wait at the end keeps a first request from arriving before the server runs.
    // Routes must be registered before this call.
    void Start() {
        server.set_keep_alive_max_count(1);  // no connection outlives its answer, so stop() is quick
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes listen_after_bind() return, which lets the join end. Without the join,
    // destroying a running std::thread would terminate the process. The thread is not joinable in
    // tests that never called Start().
    ~LocalServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    // Stays 0 until Start() has bound the socket, so Url() gives a usable address only after that.
    int port_ = 0;
    std::thread thread_;
};

// The zeroed address asks for port 0, which makes the system pick a free one; getsockname() then
// reads the choice back. The socket is closed without ever listening, so a connection to that port
// is refused.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class HttpTest : public test_support::WorldFixture {
protected:
    Http& http() { return world.GetService<Http>(); }

    // Steps frames (with a little wall time for the worker) until `done` holds or 5 s passed.
    bool StepUntil(const std::function<bool()>& done) {
        // The steady clock keeps the limit right even if the system time is changed during the
        // run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the clock, so one that already holds costs no frame, and
        // one met by the last step still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Step();
        }
        return true;
    }

    // Turns the callback interface into a plain call by stepping frames until the completion has
    // run. A timeout is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value; the caller then gets a default response.
    HttpResponse Fetch(HttpRequest request) {
        HttpResponse answer;
        bool finished = false;
        http().Send(std::move(request), [&](const HttpResponse& response) {
            answer = response;
            finished = true;
        });
        EXPECT_TRUE(StepUntil([&] { return finished; }));
        return answer;
    }

    // As a member of the derived fixture it is destroyed before the base fixture's members, so the
    // server thread has ended before they go.
    LocalServer local;
};

TEST_F(HttpTest, SendsHeadersAndFormFieldsInOrderAndClassifiesAnswers) {
    local.server.Get("/me", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("auth=" + req.get_header_value("Authorization"), "text/plain");
    });
    local.server.Post("/token", [](const httplib::Request& req, httplib::Response& res) {
        // Echoes the content type and the raw body, so a single comparison covers the header, the
        // escaping and the field order.
        res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    local.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("{\"error\":\"not here\"}", "application/json");
    });
    local.Start();

    // The method is left unset and the route answers GET, so the 200 also shows what the default
    // is.
    HttpRequest get;
    get.url = local.Url("/me");
    get.headers = {{"Authorization", "Bearer abc"}};
    const HttpResponse me = Fetch(get);
    EXPECT_EQ(me.result, HttpResult::Success);
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.body, "auth=Bearer abc");
    EXPECT_TRUE(me.error.empty());

    HttpRequest post;
    post.method = "POST";
    post.url = local.Url("/token");
    // The values hold characters that would break a form if sent raw: in "a b&c" the & would start
    // a new field, so it must travel as a%20b%26c.
    post.form = {{"code", "a b&c"}, {"grant_type", "authorization_code"}, {"redirect_uri", "http://x/y?z=1"}};
    const HttpResponse token = Fetch(post);
    EXPECT_EQ(token.result, HttpResult::Success);
    EXPECT_EQ(token.body,
              "application/x-www-form-urlencoded|code=a%20b%26c&grant_type=authorization_code&"
              "redirect_uri=http%3A%2F%2Fx%2Fy%3Fz%3D1");

    HttpRequest missing;
    missing.url = local.Url("/missing");
    const HttpResponse notFound = Fetch(missing);
    // The transfer itself worked here, so the result differs from ConnectionError, where the
    // status stays 0.
    EXPECT_EQ(notFound.result, HttpResult::ProtocolError);
    EXPECT_EQ(notFound.status, 404);
    EXPECT_EQ(notFound.error, "HTTP 404");
    EXPECT_EQ(notFound.body, "{\"error\":\"not here\"}") << "the body of a failed answer is kept";
}

TEST_F(HttpTest, UnreachableAndMalformedAddressesFailWithoutAnAnswer) {
    // A port that was free a moment ago: nothing listens there.
    const int port = FreePort();
    HttpRequest closed;
    closed.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    const HttpResponse refused = Fetch(closed);
    EXPECT_EQ(refused.result, HttpResult::ConnectionError);
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty());

    // Only http and https are spoken; what is not an address at all is refused before any transfer.
    for (const char* odd : {"file:///etc/passwd", "gopher://127.0.0.1/", "not an address", "http://[::1"}) {
        EXPECT_FALSE(Http::CheckAddress(odd).empty()) << odd;
        HttpRequest request;
        request.url = odd;
        const HttpResponse other = Fetch(request);
        EXPECT_EQ(other.result, HttpResult::Other) << odd;
        EXPECT_EQ(other.status, 0) << odd;
        // rfind() with position 0 can match only at the start, so this checks for a prefix.
        EXPECT_EQ(other.error.rfind("refused: ", 0), 0u) << odd << ": " << other.error;
    }
    // The scheme is compared without regard to case, and an empty string means the address is
    // accepted.
    EXPECT_EQ(Http::CheckAddress("HTTPS://accounts.example/o?x=1"), "");
}

TEST_F(HttpTest, StreamsChunksBeforeTheCompletionAndCancelStopsThem) {
    local.server.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 3; ++i) {
                const std::string line = "data: " + std::to_string(i) + "\n\n";
                sink.write(line.data(), line.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            sink.done();
            return true;
        });
    });
    local.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            // is_writable() turns false once the client has dropped the connection, so a cancel
            // ends this handler early instead of after 100 pauses of 20 ms, about 2 s.
            for (int i = 0; i < 100 && sink.is_writable(); ++i) {
                sink.write("x", 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            sink.done();
            return true;
        });
    });
    local.Start();

    std::vector<std::string> seen;
    HttpRequest stream;
    stream.url = local.Url("/stream");
    stream.onChunk = [&](std::string_view chunk) { seen.emplace_back(chunk); };
    HttpResponse whole;
    bool finished = false;
    http().Send(stream, [&](const HttpResponse& response) {
        seen.push_back("<done>");
        whole = response;
        finished = true;
    });
    ASSERT_TRUE(StepUntil([&] { return finished; }));
    // How the bytes are split into chunks is up to the transport, so only one chunk and the final
    // mark are demanded, and the pieces are compared joined.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), "<done>");
    std::string joined;
    // Writing i + 1 < size() leaves out the final "<done>" without subtracting from an unsigned
    // size.
    for (size_t i = 0; i + 1 < seen.size(); ++i) joined += seen[i];
    EXPECT_EQ(joined, "data: 0\n\ndata: 1\n\ndata: 2\n\n");
    EXPECT_EQ(whole.body, joined);

    int chunks = 0;
    HttpRequest slow;
    slow.url = local.Url("/slow");
    slow.onChunk = [&](std::string_view) { ++chunks; };
    HttpResponse stopped;
    bool ended = false;
    const uint64_t id = http().Send(slow, [&](const HttpResponse& response) {
        stopped = response;
        ended = true;
    });
    ASSERT_TRUE(StepUntil([&] { return chunks > 0; }));
    http().Cancel(id);
    // Cancel() must not run the completion from inside itself; it comes with a later step, as the
    // wait below shows.
    ASSERT_FALSE(ended) << "the answer arrives piece by piece";
    const int atCancel = chunks;
    ASSERT_TRUE(StepUntil([&] { return ended; }));
    EXPECT_EQ(stopped.result, HttpResult::Other);
    EXPECT_EQ(stopped.error, "canceled");
    StepSeconds(0.2);
    EXPECT_EQ(chunks, atCancel) << "no chunk after the cancel";
    EXPECT_EQ(http().Pending(), 0u);
}

TEST_F(HttpTest, SendAsyncResumesTheAwaiterOnTheMainThread) {
    local.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hi", "text/plain");
    });
    local.Start();
    const auto mainThread = std::this_thread::get_id();
    std::string body;
    bool onMain = false;
    // The captures live in this closure and not in the coroutine's own frame, so the closure must
    // outlive the suspended coroutine. Keeping it in a named variable ensures that while the test
    // waits.
    auto run = [&]() -> Task<void> {
        HttpRequest request;
        request.url = local.Url("/hello");
        const HttpResponse response = co_await http().SendAsync(request);
        body = response.body;
        onMain = std::this_thread::get_id() == mainThread;
    };
    FireAndForget(run());
    ASSERT_TRUE(StepUntil([&] { return !body.empty(); }));
    EXPECT_EQ(body, "hi");
    EXPECT_TRUE(onMain);
}

TEST(HttpEncoding, PercentEncodesAllButUnreservedCharacters) {
    EXPECT_EQ(Http::UrlEncode("aZ09-_.~"), "aZ09-_.~");
    // A space becomes %20 and not +, and a literal + becomes %2B. The é is two bytes in UTF-8,
    // each escaped by itself.
    EXPECT_EQ(Http::UrlEncode("a b+c/é"), "a%20b%2Bc%2F%C3%A9");
    EXPECT_EQ(Http::FormEncode({}), "");
    // An empty value keeps its equals sign, and keys are escaped like values.
    EXPECT_EQ(Http::FormEncode({{"k", ""}, {"x y", "1"}}), "k=&x%20y=1");
}

}  // namespace
