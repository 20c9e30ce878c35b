/*
 * Sends HTTP requests through curl on one worker thread and reports back on the thread that runs
 * the World's frames. Send prepares a curl handle, files the callbacks under a new id and hands
 * the transfer to the worker, whose loop runs it and queues events. Deliver, hooked into the poll
 * phase, takes those events and calls the callbacks. The worker's mutex guards just the queues
 * between the threads; the callback list and the id counter have no lock, so Send, Cancel and
 * Pending belong on the frame thread.
 */
#include "platform/http/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/World.h"

namespace platform {

const char* ToString(HttpResult result) {
    switch (result) {
        case HttpResult::Success: return "Success";
        case HttpResult::ConnectionError: return "ConnectionError";
        case HttpResult::ProtocolError: return "ProtocolError";
        case HttpResult::Other: return "Other";
    }
    return "Other";
}

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The function-local static makes the first caller initialize curl and any concurrent caller wait
// for it. CheckAddress is static and may run before a Worker exists, so it calls this too.
void EnsureCurlGlobal() {
    static CurlGlobal once;  // thread-safe; never cleaned up, other parts of the process may use curl
}

// Failures of the network or the TLS handshake become ConnectionError; the rest, such as exceeding
// the redirect limit, fall to Other. HTTP statuses are not seen here, since curl reports a 404 as
// CURLE_OK; Finish judges those.
HttpResult Classify(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_PARTIAL_FILE:
            return HttpResult::ConnectionError;
        default:
            return HttpResult::Other;
    }
}

}  // namespace

// Runs every transfer on one thread with curl's multi interface. The main thread hands requests in
// and takes events out; both queues are guarded by one mutex.
struct Http::Worker {
    // One message to the frame thread: either a piece of a body or the single completion of a
    // request. The queue is first in, first out, so a request's chunks come out before its
    // completion.
    struct Event {
        uint64_t id = 0;
        bool finished = false;
        bool canceled = false;  // the completion made by Cancel
        std::string chunk;      // when !finished
        HttpResponse response;  // when finished
    };

    // Everything curl points into while a request runs: the body, the header list and the error
    // buffer are not copied by curl. It lives on the heap behind a unique_ptr, so these addresses
    // hold while ownership moves from Send through the queue to the running map.
    struct Transfer {
        uint64_t id = 0;
        Worker* worker = nullptr;
        bool streams = false;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string body;  // what is sent
        HttpResponse response;
        char error[CURL_ERROR_SIZE] = {};
    };

    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::vector<uint64_t> cancels;
    std::deque<Event> events;
    // Atomic because the loop reads it without taking the mutex.
    std::atomic<bool> stopping{false};
    CURLM* multi = nullptr;
    std::thread thread;

    Worker() {
        EnsureCurlGlobal();
        // The multi handle must exist before the thread starts, as Run uses it at once.
        multi = curl_multi_init();
        thread = std::thread([this] { Run(); });
    }

    ~Worker() {
        // The flag is set before the wakeup, so the awakened loop sees it. Run releases its
        // running transfers without events, and the multi handle may go only after the join, when
        // nothing uses it any more.
        stopping = true;
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void Add(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(transfer));
        }
        // Cuts short the worker's poll, which could otherwise delay the request by up to 200 ms.
        // This curl call may be made from another thread.
        curl_multi_wakeup(multi);
    }

    void CancelTransfer(uint64_t id) {
        {
            std::lock_guard lock(mutex);
            cancels.push_back(id);
        }
        curl_multi_wakeup(multi);
    }

    void Push(Event event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }

    // Runs on the worker thread, inside curl_multi_perform. The data belongs to curl and is valid
    // only during the call, so both the full body and the chunk take copies.
    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        transfer->response.body.append(data, bytes);
        if (transfer->streams) {
            Event event;
            event.id = transfer->id;
            event.chunk.assign(data, bytes);
            transfer->worker->Push(std::move(event));
        }
        // Any other count would make curl abort the transfer with a write error.
        return bytes;
    }

    // Queues the completion and leaves the handle to Release. A transfer that breaks after its
    // headers keeps its status: 200 with CURLE_PARTIAL_FILE yields ConnectionError and status 200.
    void Finish(Transfer& transfer, CURLcode code) {
        HttpResponse& response = transfer.response;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
        if (code != CURLE_OK) {
            response.result = Classify(code);
            // The error buffer holds the more specific text when curl filled it in; otherwise the
            // generic text for the code is used.
            response.error = transfer.error[0] ? transfer.error : curl_easy_strerror(code);
        } else if (response.status >= 400) {
            response.result = HttpResult::ProtocolError;
            response.error = "HTTP " + std::to_string(response.status);
        } else {
            response.result = HttpResult::Success;
        }
        Event event;
        event.id = transfer.id;
        event.finished = true;
        event.response = std::move(response);
        Push(std::move(event));
    }

    // The handle leaves the multi handle before it is cleaned up, as curl requires. Erasing comes
    // last because it destroys the body and error buffer the handle points to.
    void Release(std::map<CURL*, std::unique_ptr<Transfer>>& running, CURL* easy) {
        auto it = running.find(easy);
        if (it == running.end()) return;
        curl_multi_remove_handle(multi, easy);
        curl_slist_free_all(it->second->headers);
        curl_easy_cleanup(easy);
        running.erase(it);
    }

    void Run() {
        std::map<CURL*, std::unique_ptr<Transfer>> running;
        while (!stopping) {
            std::deque<std::unique_ptr<Transfer>> added;
            std::vector<uint64_t> canceled;
            {
                // Swapping empties both queues under a short lock, so Send and Cancel never wait
                // for network work.
                std::lock_guard lock(mutex);
                added.swap(incoming);
                canceled.swap(cancels);
            }
            // Additions go before cancels, so a request sent and canceled between two rounds is
            // already in the map when its cancel is looked up.
            for (auto& transfer : added) {
                CURL* easy = transfer->easy;
                curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::OnData);
                curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
                curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
                curl_multi_add_handle(multi, easy);
                running[easy] = std::move(transfer);
            }
            for (uint64_t id : canceled) {
                auto it = std::find_if(running.begin(), running.end(),
                                       [id](const auto& entry) { return entry.second->id == id; });
                // An id that is not running has finished already, and its cancel has nothing left
                // to stop.
                if (it != running.end()) Release(running, it->first);
            }
            int active = 0;
            curl_multi_perform(multi, &active);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                auto it = running.find(message->easy_handle);
                if (it == running.end()) continue;
                // The result is read before Release, because removing the handle invalidates the
                // message.
                Finish(*it->second, message->data.result);
                Release(running, message->easy_handle);
            }
            // Sleeps until a socket is ready, a wakeup arrives or 200 ms pass. A wakeup sent
            // before this call is not lost: it makes the poll return at once.
            curl_multi_poll(multi, nullptr, 0, 200, nullptr);
        }
        while (!running.empty()) Release(running, running.begin()->first);
    }
};

Http::Http(World& world) : world_(world), worker_(std::make_unique<Worker>()) {
    hook_ = world_.AddFrameHook(FramePhase::Poll, [this] { Deliver(); });
}

Http::~Http() {
    // With the hook gone no callback can start any more; then destroying the worker joins its
    // thread.
    world_.RemoveFrameHook(hook_);
    worker_.reset();
}

std::string Http::CheckAddress(const std::string& url) {
    EnsureCurlGlobal();
    CURLU* parsed = curl_url();
    if (!parsed) return "the address could not be read";
    std::string why;
    char* scheme = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        why = "not a valid address";
    } else if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme ||
               (std::string_view(scheme) != "http" && std::string_view(scheme) != "https")) {
        why = "only http and https addresses are requested";
    }
    curl_free(scheme);
    curl_url_cleanup(parsed);
    return why;
}

uint64_t Http::Send(HttpRequest request, std::function<void(const HttpResponse&)> done) {
    const uint64_t id = nextId_++;
    auto transfer = std::make_unique<Worker::Transfer>();
    transfer->id = id;
    transfer->worker = worker_.get();
    // Noted before onChunk is moved into the callback list, which leaves the request's copy
    // unspecified.
    transfer->streams = static_cast<bool>(request.onChunk);
    const std::string refused = CheckAddress(request.url);
    CURL* easy = refused.empty() ? curl_easy_init() : nullptr;
    transfer->easy = easy;
    // A request that cannot start still completes through the event queue, so `done` never runs
    // inside Send and the caller has the id first.
    if (!easy) {
        HttpResponse failed;
        failed.error = refused.empty() ? "could not create a transfer" : "refused: " + refused;
        Worker::Event event;
        event.id = id;
        event.finished = true;
        event.response = failed;
        callbacks_.emplace_back(id, Callbacks{std::move(request.onChunk), std::move(done)});
        worker_->Push(std::move(event));
        return id;
    }
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Keeps curl from using signals for time-outs, which does not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Holds redirects to the same two schemes; CheckAddress sees just the first address.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Compressed answers are welcome, but not for streams: a compressor holds data back.
    if (!transfer->streams) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // 2.5 seconds become 2500 ms. Zero or a negative value becomes 0, which curl takes as no time
    // limit.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0.0, request.timeoutSeconds) * 1000.0));
    for (const auto& [name, value] : request.headers) {
        std::string line = name;
        line.append(": ").append(value);
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    if (!request.form.empty()) {
        transfer->body = FormEncode(request.form);
        transfer->headers =
            curl_slist_append(transfer->headers, "Content-Type: application/x-www-form-urlencoded");
    } else {
        transfer->body = std::move(request.body);
    }
    if (transfer->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    // POST, PUT and PATCH count as having a body even when it is empty, so a length of 0 is set
    // explicitly.
    const bool hasBody = !request.form.empty() || !transfer->body.empty() || request.method == "POST" ||
                         request.method == "PUT" || request.method == "PATCH";
    if (hasBody) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
        // curl keeps this pointer without copying, so the body must already be in the transfer and
        // stay unchanged. Setting it also turns the request into a POST, which is why other
        // methods are named below.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.c_str());
    }
    if (request.method == "GET" && !hasBody) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method != "POST") {
        // Covers PUT, PATCH, DELETE and also a GET with a body, which would otherwise go out as
        // POST.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    callbacks_.emplace_back(id, Callbacks{std::move(request.onChunk), std::move(done)});
    worker_->Add(std::move(transfer));
    return id;
}

Task<HttpResponse> Http::SendAsync(HttpRequest request) {
    TaskCompletionSource<HttpResponse> source;
    // The callback shares the completion source, so the task completes during Deliver. A refused
    // address also arrives there as a normal result.
    Send(std::move(request), [source](const HttpResponse& response) mutable { source.SetResult(response); });
    return source.GetTask();
}

void Http::Cancel(uint64_t id) {
    auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [id](const auto& entry) { return entry.first == id; });
    // A second cancel must not queue a second completion.
    if (it == callbacks_.end() || it->second.canceled) return;
    it->second.canceled = true;
    it->second.onChunk = nullptr;
    worker_->CancelTransfer(id);
    // The worker drops the transfer without an event; the completion is delivered from here.
    Worker::Event event;
    event.id = id;
    event.finished = true;
    event.canceled = true;
    event.response.result = HttpResult::Other;
    event.response.error = "canceled";
    worker_->Push(std::move(event));
}

size_t Http::Pending() const { return callbacks_.size(); }

void Http::Deliver() {
    std::deque<Worker::Event> events;
    {
        std::lock_guard lock(worker_->mutex);
        // Callbacks run without the lock, so they can call Send or Cancel, which take it. Events
        // queued meanwhile wait for the next call.
        events.swap(worker_->events);
    }
    for (Worker::Event& event : events) {
        auto it = std::find_if(callbacks_.begin(), callbacks_.end(),
                               [&](const auto& entry) { return entry.first == event.id; });
        if (it == callbacks_.end()) continue;  // already completed (a cancel raced the answer)
        if (!event.finished) {
            if (it->second.onChunk) it->second.onChunk(event.chunk);
            continue;
        }
        if (it->second.canceled && !event.canceled) continue;  // the answer lost the race to Cancel
        // The entry is moved out and erased before `done` runs, because `done` may call Send and
        // grow the vector, which would invalidate the iterator. Pending therefore no longer counts
        // this request.
        Callbacks callbacks = std::move(it->second);
        callbacks_.erase(it);
        if (callbacks.done) callbacks.done(event.response);
    }
}

std::string Http::UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so bytes above 127 shift to an index from 0 to 15. The two bytes C3 A9 of a UTF-8
    // "é" become "%C3%A9".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string Http::FormEncode(const HttpFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Even a field with empty name and value writes "=", so the text is empty only before the
        // first field.
        if (!out.empty()) out.push_back('&');
        out.append(UrlEncode(name)).append("=").append(UrlEncode(value));
    }
    return out;
}

}  // namespace platform
