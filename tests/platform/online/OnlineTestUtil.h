#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/core/World.h"
#include "platform/online/OnlineServices.h"
#include "support/OnlineTestBackend.h"
#include "support/RealTimeWait.h"
#include "support/WorldFixture.h"

namespace online_test {

// Steps the World until the task has finished (at most `frames` frames) and gives its result.
template <class T>
decltype(auto) Await(platform::World& world, const platform::Task<T>& task, int frames = 50) {
    for (int i = 0; i < frames && !task.IsCompleted(); ++i) world.Step(1.0f / 64.0f);
    EXPECT_TRUE(task.IsCompleted()) << "the task did not finish";
    return task.Result();
}

// The same, letting real time pass (at most `seconds`): for answers that come from another process.
template <class T>
decltype(auto) AwaitReal(platform::World& world, const platform::Task<T>& task, double seconds = 20.0) {
    test_support::StepUntilReal(
        world, [&] { return task.IsCompleted(); }, seconds);
    EXPECT_TRUE(task.IsCompleted()) << "the task did not finish";
    return task.Result();
}

// The error code of a failed task, and whether it came as an authentication failure.
struct Failure {
    platform::OnlineError error = platform::OnlineError::None;
    bool authentication = false;
    std::string message;
};
template <class T, class Wait>
Failure FailureWith(const platform::Task<T>& task, Wait wait) {
    Failure failure;
    try {
        wait(task);
    } catch (const platform::AuthenticationException& e) {
        failure = {e.Error(), true, e.what()};
    } catch (const platform::RequestFailedException& e) {
        failure = {e.Error(), false, e.what()};
    }
    return failure;
}
template <class T>
Failure FailureOf(platform::World& world, const platform::Task<T>& task) {
    return FailureWith(task, [&](const auto& t) { Await(world, t); });
}
template <class T>
Failure FailureOfReal(platform::World& world, const platform::Task<T>& task) {
    return FailureWith(task, [&](const auto& t) { AwaitReal(world, t); });
}

// A folder that outlives a World, as a phone's data folder outlives a run of the game.
class DeviceFolder {
public:
    DeviceFolder() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("online-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~DeviceFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A World whose online services use a test backend over an in-memory store.
class OnlineFixture : public test_support::WorldFixture {
protected:
    OnlineFixture() { services().UseBackend(backend); }

    platform::OnlineServices& services() { return world.GetService<platform::OnlineServices>(); }
    void SignIn() {
        Await(world, services().InitializeAsync());
        Await(world, services().SignInAnonymouslyAsync());
        ASSERT_TRUE(services().IsSignedIn());
    }

    std::shared_ptr<test_support::OnlineTestBackend> backend =
        std::make_shared<test_support::OnlineTestBackend>();
};

}  // namespace online_test
