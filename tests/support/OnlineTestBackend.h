#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/online/OnlineBackend.h"
#include "platform/online/SqliteBackend.h"

namespace test_support {

// Wraps a real backend (an in-memory SQLite store by default) so that tests can hold answers back by
// a number of frames and make chosen requests fail, to reach the failure paths of the callers.
class OnlineTestBackend : public platform::OnlineBackend {
public:
    using Kind = platform::BackendRequest::Kind;

    explicit OnlineTestBackend(
        std::shared_ptr<platform::OnlineBackend> inner = platform::SqliteBackend::OpenInMemory())
        : inner_(std::move(inner)) {}

    // Each answer waits this many frames (client polls) before it is given.
    void SetDelayFrames(int frames) { delayFrames_ = frames; }
    // The next request (of the kind, when given) fails with this error instead of reaching the store.
    void FailNext(platform::OnlineError error = platform::OnlineError::Unavailable,
                  std::string message = "The service could not be reached.", std::optional<Kind> kind = {}) {
        failNext_ = Failure{error, std::move(message), kind};
    }
    // The next request of the kind reaches the store, but its answer is lost: the caller hears of a
    // failure although the store did what was asked.
    void LoseNextAnswer(Kind kind) { loseNext_ = kind; }
    // Every load or save that names the key fails until cleared.
    void FailKey(std::string key) { failingKeys_.insert(std::move(key)); }
    void ClearFailures() {
        failNext_.reset();
        loseNext_.reset();
        failingKeys_.clear();
    }
    int Requests() const { return requests_; }

    void Send(platform::BackendRequest request, Reply reply) override {
        ++requests_;
        held_.push_back(Held{std::move(request), std::move(reply), delayFrames_});
        if (delayFrames_ == 0) Release();
    }

    void Poll() override {
        inner_->Poll();
        for (auto& held : held_) --held.framesLeft;
        Release();
    }

private:
    struct Failure {
        platform::OnlineError error;
        std::string message;
        std::optional<Kind> kind;
    };
    struct Held {
        platform::BackendRequest request;
        Reply reply;
        int framesLeft;
    };

    void Release() {
        while (!held_.empty() && held_.front().framesLeft <= 0) {
            Held held = std::move(held_.front());
            held_.pop_front();
            if (auto failure = TakeFailure(held.request)) {
                held.reply(platform::BackendReply::Failure(failure->error, failure->message));
            } else if (loseNext_ && *loseNext_ == held.request.kind) {
                loseNext_.reset();
                inner_->Send(std::move(held.request),
                             [reply = std::move(held.reply)](platform::BackendReply) {
                                 reply(platform::BackendReply::Failure(platform::OnlineError::Unavailable,
                                                                       "The answer did not arrive."));
                             });
            } else {
                inner_->Send(std::move(held.request), std::move(held.reply));
            }
        }
    }

    std::optional<Failure> TakeFailure(const platform::BackendRequest& request) {
        if (failNext_ && (!failNext_->kind || *failNext_->kind == request.kind))
            return std::exchange(failNext_, {});
        for (const auto& key : request.keys) {
            if (failingKeys_.count(key))
                return Failure{platform::OnlineError::Unavailable, "Loading " + key + " failed.", {}};
        }
        for (const auto& [key, value] : request.entries) {
            if (failingKeys_.count(key))
                return Failure{platform::OnlineError::Unavailable, "Saving " + key + " failed.", {}};
        }
        return std::nullopt;
    }

    std::shared_ptr<platform::OnlineBackend> inner_;
    int delayFrames_ = 0;
    std::optional<Failure> failNext_;
    std::optional<Kind> loseNext_;
    std::set<std::string> failingKeys_;
    std::deque<Held> held_;
    int requests_ = 0;
};

}  // namespace test_support
