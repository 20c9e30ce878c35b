/*
 * Steps the world frame by frame until an online request completes, and adds sign-in and direct
 * store access on top of that loop. The fixture's constructor hands its backend to the online
 * services before a test body runs. Tests sign in first, then store or read entries.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/World.h"
#include "platform/online/OnlineServices.h"
#include "support/OnlineTestBackend.h"
#include "support/WorldFixture.h"

namespace persistence_test {

template <class T>
void StepUntilDone(platform::World& world, const platform::Task<T>& task, int frames = 50) {
    // Completion is checked before each step, so a finished task costs no frame; 50 frames of 1/64
    // s are about 0.78 s of world time.
    for (int i = 0; i < frames && !task.IsCompleted(); ++i) world.Step(1.0f / 64.0f);
    ASSERT_TRUE(task.IsCompleted()) << "the task did not finish";
}

// A device whose online services run on a test backend over an in-memory store.
class OnlineWorld : public test_support::WorldFixture {
protected:
    OnlineWorld() { services().UseBackend(backend); }

    platform::OnlineServices& services() { return world.GetService<platform::OnlineServices>(); }

    void SignIn() {
        auto init = services().InitializeAsync();
        StepUntilDone(world, init);
        auto signIn = services().SignInAnonymouslyAsync();
        StepUntilDone(world, signIn);
        ASSERT_TRUE(services().IsSignedIn());
    }
    // What the store holds, read past the game's code.
    std::map<std::string, std::string> Stored(std::set<std::string> keys) {
        auto load = services().LoadAsync(std::move(keys));
        StepUntilDone(world, load);
        return load.Result();
    }
    void Store(std::map<std::string, platform::CloudValue> entries) {
        auto save = services().ForceSaveAsync(std::move(entries));
        StepUntilDone(world, save);
        // Result() throws if the save failed, so the failure shows here and not at a later read.
        save.Result();
    }

    std::shared_ptr<test_support::OnlineTestBackend> backend =
        std::make_shared<test_support::OnlineTestBackend>();
};

}  // namespace persistence_test
