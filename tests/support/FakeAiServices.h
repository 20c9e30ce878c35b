/*
 * Runs a local HTTP server on its own thread that plays three AI services for tests. A test
 * scripts an answer, lets the code under test call the server, and then examines the recorded
 * requests. The server's handlers and the test share the scripted answers and records under one
 * mutex, and a condition variable lets a streamed chat reply pause until the test releases it. Two
 * helpers complete the picture: one steps a world against a wall-clock limit, the other makes a
 * short silent audio clip.
 */
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"

namespace test_support {

// Stand-ins on 127.0.0.1 for the chat-completion, transcription and speech-synthesis services:
// scripted answers, and a record of every request that reached them. A streamed reply can be held
// after some of its pieces until the test releases it.
class FakeAiServices {
public:
    struct Received {
        std::string path;
        std::string authorization;
        std::string amzDate;
        std::string contentType;
        std::string body;
        nlohmann::json json;                         // the body, when it is JSON
        std::map<std::string, std::string> fields;   // multipart text fields
        std::string fileName;                        // multipart "file" part
        std::string fileContent;
    };

    FakeAiServices() {
        // A connection serves one request and closes, so an idle client does not keep a server
        // worker occupied.
        server_.set_keep_alive_max_count(1);
        server_.Post("/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) {
            // Recorded before the lock is taken, because Record() locks the same mutex, which is
            // not recursive. A request is therefore on record even when the answer is an error.
            Record(req);
            std::lock_guard lock(mutex_);
            if (chatStatus_ != 200) {
                res.status = chatStatus_;
                res.set_content(chatErrorBody_, "application/json");
                return;
            }
            // The reply is sent after this handler has returned and released its lock, so it works
            // on copies; a new script cannot change a reply already under way.
            auto chunks = chatChunks_;
            const size_t holdAfter = holdAfter_;
            const size_t breakAt = breakAt_;
            res.set_chunked_content_provider(
                "text/event-stream", [this, chunks, holdAfter, breakAt](size_t, httplib::DataSink& sink) {
                    for (size_t i = 0; i < chunks.size(); ++i) {
                        // Tested before the hold: if both indexes are equal, the connection drops
                        // without waiting.
                        if (i == breakAt) return false;  // the connection drops mid-stream
                        // Pieces before this index have gone out. With chunks from Events() and a
                        // hold at 2, the client has the role piece and the first text.
                        if (i == holdAfter) {
                            std::unique_lock wait(mutex_);
                            released_.wait(wait, [this] { return release_ || stopping_; });
                            // Leaves the loop so that the reply still ends properly and the worker
                            // becomes free for shutdown.
                            if (stopping_) break;
                        }
                        if (!sink.write(chunks[i].data(), chunks[i].size())) return false;
                        // A short pause helps the pieces arrive one at a time instead of merged
                        // into a single read. The mutex is not held here or during the write.
                        std::this_thread::sleep_for(std::chrono::milliseconds(15));
                    }
                    sink.done();
                    return true;
                });
        });
        server_.Post("/v1/audio/transcriptions", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            std::lock_guard lock(mutex_);
            res.status = transcriptionStatus_;
            res.set_content(transcriptionBody_, "application/json");
        });
        server_.Post("/v1/speech", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            std::lock_guard lock(mutex_);
            res.status = speechStatus_;
            res.set_content(speechBody_, speechStatus_ == 200 ? "audio/mpeg" : "application/json");
        });
        // The system picks a free port, so test runs side by side do not collide. Binding comes
        // before the thread starts, which makes the port known to the URLs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The constructor returns only when the server is running, so a test can send its first
        // request at once.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeAiServices() {
        {
            // Set under the lock, so a held reply cannot check the flag, miss the change and then
            // sleep through the notification. Without this step the held worker would never finish
            // and the join below would hang.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    FakeAiServices(const FakeAiServices&) = delete;
    FakeAiServices& operator=(const FakeAiServices&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Includes the version part, so a client adds "/chat/completions" to reach the chat route.
    std::string ChatBaseUrl() const { return BaseUrl() + "/v1"; }

    // One streamed event per delta text, then "[DONE]"; each is sent as its own chunk.
    static std::vector<std::string> Events(const std::vector<std::string>& deltas) {
        std::vector<std::string> chunks;
        // The role comes first in a piece without text, so text number i is chunk i + 1: two texts
        // make four chunks in all. The blank line ends each event.
        chunks.push_back("data: " + Piece(nlohmann::json{{"role", "assistant"}}) + "\n\n");
        for (const std::string& delta : deltas) chunks.push_back("data: " + Piece({{"content", delta}}) + "\n\n");
        chunks.push_back("data: [DONE]\n\n");
        return chunks;
    }
    // The streamed reply; from chunk `holdAfter` on it waits for Release().
    // With `breakAt`, the connection drops instead of sending that chunk.
    void ScriptChat(std::vector<std::string> chunks, size_t holdAfter = SIZE_MAX, size_t breakAt = SIZE_MAX) {
        // Also undoes an earlier FailChat() and takes back an earlier Release(), so each script
        // can hold again. The default indexes match no chunk and therefore never hold or break.
        std::lock_guard lock(mutex_);
        chatChunks_ = std::move(chunks);
        chatStatus_ = 200;
        holdAfter_ = holdAfter;
        breakAt_ = breakAt;
        release_ = false;
    }
    void FailChat(int status, std::string body) {
        std::lock_guard lock(mutex_);
        // Stays in force for later chat requests until ScriptChat() sets 200 again.
        chatStatus_ = status;
        chatErrorBody_ = std::move(body);
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            // The flag remains set, so a reply that reaches its hold after this call passes
            // straight through.
            release_ = true;
        }
        released_.notify_all();
    }
    void AnswerTranscription(int status, std::string body) {
        std::lock_guard lock(mutex_);
        transcriptionStatus_ = status;
        transcriptionBody_ = std::move(body);
    }
    void AnswerSpeech(int status, std::string body) {
        std::lock_guard lock(mutex_);
        speechStatus_ = status;
        speechBody_ = std::move(body);
    }

    // Returns copies in order of arrival, so the test can look at them while the server goes on
    // recording.
    std::vector<Received> Requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        std::vector<Received> matching;
        for (const Received& r : received_) {
            if (r.path == path) matching.push_back(r);
        }
        return matching;
    }

private:
    static std::string Piece(const nlohmann::json& delta) {
        // The choices value is an array with one object, as a streaming client expects; the finish
        // reason stays null in each piece. Writing it through the JSON library escapes quotes and
        // newlines in the text.
        return nlohmann::json{{"id", "chatcmpl-1"},
                              {"object", "chat.completion.chunk"},
                              {"model", "test-model"},
                              {"choices", {{{"delta", delta}, {"index", 0}, {"finish_reason", nullptr}}}}}
            .dump();
    }

    void Record(const httplib::Request& req) {
        Received r;
        r.path = req.path;
        r.authorization = req.get_header_value("Authorization");
        r.amzDate = req.get_header_value("X-Amz-Date");
        r.contentType = req.get_header_value("Content-Type");
        r.body = req.body;
        // With exceptions turned off, a body that is not JSON gives a discarded value instead of
        // throwing inside the handler.
        r.json = nlohmann::json::parse(req.body, nullptr, false);
        if (req.is_multipart_form_data()) {
            for (const auto& [name, file] : req.files) {
                if (name == "file") {
                    r.fileName = file.filename;
                    r.fileContent = file.content;
                } else {
                    r.fields[name] = file.content;
                }
            }
        }
        // Locked only for the append; the record is built from the request, which no other thread
        // shares.
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(r));
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Mutable so that the const Requests() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<Received> received_;
    std::vector<std::string> chatChunks_;
    int chatStatus_ = 200;
    std::string chatErrorBody_;
    size_t holdAfter_ = SIZE_MAX;
    size_t breakAt_ = SIZE_MAX;
    bool release_ = false;
    bool stopping_ = false;
    int transcriptionStatus_ = 200;
    std::string transcriptionBody_ = R"({"text":""})";
    int speechStatus_ = 200;
    std::string speechBody_;
};

// Steps the World (with a little wall time for the HTTP worker) until `done` holds; false after `seconds`.
inline bool StepUntil(platform::World& world, float dt, const std::function<bool()>& done, double seconds = 5.0) {
    // The limit is real time, not world time: at 2 ms or more per round the default 5 s allows
    // about 2500 steps, whatever `dt` is. The condition is tested first, so one that already holds
    // costs no step.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        world.Step(dt);
    }
    return true;
}

// A few frames of silent MPEG-1 Layer III audio: enough for the decoder to make a clip.
inline std::string SilentMp3() {
    std::string bytes;
    for (int frame = 0; frame < 10; ++frame) {
        bytes.append("\xFF\xFB\x90\x64", 4);
        // The frame length of 417 bytes includes the 4 just written, so 413 zeros follow; ten
        // frames make 4170 bytes.
        bytes.append(417 - 4, '\0');
    }
    return bytes;
}

}  // namespace test_support
