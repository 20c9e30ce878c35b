/*
 * Checks that a paid consumable is granted exactly once, through failed saves, lost completions
 * and restarts. A purchase is paid in the store, its grant is saved to the cloud, and only then is
 * it completed with the store; until that point the store keeps it as unfinished for a later
 * start. The tests compare three places that have to agree: the tracker's count, the value in the
 * cloud and the store's unfinished payments.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "identity/store/BuyingConsumables.h"
#include "identity/store/IAPsTracker.h"
#include "persistence/CloudSave.h"
#include "platform/online/OnlineServices.h"
#include "platform/online/SqliteBackend.h"
#include "platform/purchasing/Purchasing.h"
#include "support/FakeAppStore.h"
#include "support/LogMatchers.h"
#include "support/OnlineTestBackend.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasLogContaining;

namespace {

using Kind = test_support::OnlineTestBackend::Kind;

// Purchases across starts of the game on one device: each start is its own World on the device's
// folder (so its store file and its cloud credential carry over), signed in to the same cloud store.
class PurchaseGrantTest : public ::testing::Test {
protected:
    struct Run {
        Run(const std::filesystem::path& folder, std::shared_ptr<OnlineBackend> cloud,
            std::shared_ptr<AppStore> store)
            : world(Config(folder)), scope(world), backend(std::make_shared<test_support::OnlineTestBackend>(cloud)) {
            // The backend and the store have to be in place before the service starts, and the
            // components are added last, so they meet a service that is already signed in.
            services().UseBackend(backend);
            // Without a store the world keeps its own, whose file is what UnfinishedInStoreFile
            // reads.
            if (store) world.GetService<Purchasing>().UseStore(store);
            auto init = services().InitializeAsync();
            auto signIn = services().SignInAnonymouslyAsync();
            StepUntil([&] { return signIn.IsCompleted(); });
            EXPECT_TRUE(services().IsSignedIn());
            GameObject* kept = world.CreateGameObject("Services");
            kept->AddComponent<CloudSave>();
            tracker = kept->AddComponent<IAPsTracker>();
        }
        // Static because it is called to build the first member, before the Run itself is
        // complete.
        static WorldConfig Config(const std::filesystem::path& folder) {
            WorldConfig config = test_support::QuietConfig("phone");
            config.persistentDataPath = folder;
            return config;
        }
        OnlineServices& services() { return world.GetService<OnlineServices>(); }
        // A store listener, as on a card or on the store window.
        BuyingConsumables* Card() {
            GameObject* card = world.CreateGameObject("Card");
            auto* listener = card->AddComponent<BuyingConsumables>();
            listener->powerup1amount = world.CreateGameObject("Boost1", &card->transform())->AddComponent<Text>();
            // Frames pass before the card is handed out, so a purchase never falls in the frame
            // that added the listener. An unfinished payment can already be on its way to a grant
            // by then.
            Step(3);
            return listener;
        }
        // 1/64 is exact in binary, so adding up frame times brings in no rounding.
        void Step(int frames) { world.StepFrames(frames, 1.0f / 64.0f); }
        template <class Pred>
        bool StepUntil(Pred done, int frames = 200) {
            // Counts frames, not real time: 200 are 3.125 seconds of game time. The condition is
            // tested before each step and once more after the last, so none is taken if it already
            // holds.
            for (int i = 0; i < frames && !done(); ++i) Step(1);
            return done();
        }
        std::map<std::string, std::string> Stored(std::set<std::string> keys) {
            // Loading steps the world, so a grant in progress moves on meanwhile. A key missing
            // from the cloud is read by the tests' [] as an empty string, which fails the
            // comparison.
            auto load = services().LoadAsync(std::move(keys));
            StepUntil([&] { return load.IsCompleted(); });
            return load.Result();
        }
        void Seed(std::map<std::string, CloudValue> entries) {
            auto save = services().ForceSaveAsync(std::move(entries));
            StepUntil([&] { return save.IsCompleted(); });
        }
        // What the device's store file still holds as paid and not granted.
        size_t UnfinishedInStoreFile() const {
            // Opens the folder through a second DesktopStore, so the count comes from the disk and
            // not from what the running store remembers. It means nothing for a Run given another
            // store.
            return DesktopStore(world.PersistentDataPath()).Open({{"powerup", ProductType::Consumable}}).unfinished.size();
        }

        // The scope refers to the world, so it is declared after it and ends before it.
        World world;
        World::Scope scope;
        std::shared_ptr<test_support::OnlineTestBackend> backend;
        IAPsTracker* tracker = nullptr;
    };

    PurchaseGrantTest() {
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("purchase-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder);
    }
    ~PurchaseGrantTest() override {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::unique_ptr<Run> Start(std::shared_ptr<AppStore> store = nullptr) {
        // Folder and cloud belong to the test and outlive each Run, so destroying one and starting
        // another acts as a restart.
        return std::make_unique<Run>(folder, cloud, std::move(store));
    }
    // Every restored key present, so the restore itself succeeds.
    static std::map<std::string, CloudValue> Purchases(int boost1) {
        return {{"iap_boost1", CloudValue(std::to_string(boost1))},
                {"iap_boost2", CloudValue("0")},
                {"support_project1", CloudValue("False")},
                {"support_project2", CloudValue("False")},
                {"support_project3", CloudValue("False")}};
    }

    std::filesystem::path folder;
    std::shared_ptr<SqliteBackend> cloud = SqliteBackend::OpenInMemory();
};

TEST_F(PurchaseGrantTest, APackCountsOnlyOnceSavedAndOneWhoseSaveFailsIsGrantedOnceAtTheNextStart) {
    {
        // The enclosing block ends this start before the next one opens the same folder.
        auto run = Start();
        run->Seed(Purchases(13));
        BuyingConsumables* card = run->Card();
        // Each cloud call now takes 4 frames: the grant's read ends around frame 4 and its save
        // around frame 8, so 7 steps stop between the two.
        run->backend->SetDelayFrames(4);
        card->BuyPowerUp1();
        run->Step(7);  // paid, its grant read from the cloud, the save still in flight
        EXPECT_EQ(run->tracker->boost1amount, 13);
        EXPECT_EQ(run->UnfinishedInStoreFile(), 1u) << "not completed before the grant is saved";
        // One pack adds 5, so 13 becomes 18.
        ASSERT_TRUE(run->StepUntil([&] { return run->tracker->boost1amount == 18; }));
        EXPECT_EQ(run->Stored({"iap_boost1"})["iap_boost1"], "18");
        EXPECT_EQ(run->UnfinishedInStoreFile(), 0u);

        run->backend->SetDelayFrames(0);
        // Limited to saves, so that the read before the save still succeeds and the failure hits
        // the grant itself.
        run->backend->FailNext(OnlineError::Unavailable, "The service could not be reached.", Kind::Save);
        card->BuyPowerUp1();
        run->Step(10);
        EXPECT_THAT(run->world.GetLog(), HasLogContaining(LogLevel::Error, "kept pending until the next start"));
        EXPECT_EQ(run->tracker->boost1amount, 18);
        EXPECT_EQ(run->Stored({"iap_boost1"})["iap_boost1"], "18");
        EXPECT_EQ(run->UnfinishedInStoreFile(), 1u);
    }
    // The next start opens the store window: its own listener and two cards. The pack is granted once.
    auto next = Start();
    next->Card();
    next->Card();
    next->Card();
    // 18 plus one pack is 23. If each of the three listeners granted it, the count would be 33.
    ASSERT_TRUE(next->StepUntil([&] { return next->tracker->boost1amount == 23; }));
    // More frames, so that a late second grant would show in the checks below.
    next->Step(20);
    EXPECT_EQ(next->tracker->boost1amount, 23);
    EXPECT_EQ(next->Stored({"iap_boost1"})["iap_boost1"], "23");
    EXPECT_EQ(next->UnfinishedInStoreFile(), 0u);
}

TEST_F(PurchaseGrantTest, AGrantSavedButNeverCompletedWithTheStoreIsNotGrantedAgain) {
    auto store = std::make_shared<test_support::FakeAppStore>();
    store->loseFinishes = true;  // the game stops between the save and the store's finish
    {
        auto run = Start(store);
        run->Seed(Purchases(0));
        run->Card()->BuyPowerUp1();
        // The finish call is counted even though the store loses it and keeps the payment as
        // unfinished.
        ASSERT_TRUE(run->StepUntil([&] { return store->finished == 1; }));
        EXPECT_EQ(run->tracker->boost1amount, 5);
    }
    ASSERT_EQ(store->unfinished.size(), 1u) << "the store hands the same payment to the next start";
    auto next = Start(store);
    next->Card();
    // A second finish with the count still at 5 shows that the payment was recognised as granted
    // already and merely completed.
    ASSERT_TRUE(next->StepUntil([&] { return store->finished == 2; })) << "completed without a grant";
    next->Step(10);
    EXPECT_EQ(next->tracker->boost1amount, 5);
    EXPECT_EQ(next->Stored({"iap_boost1"})["iap_boost1"], "5");
}

TEST_F(PurchaseGrantTest, AGrantHandedOverBeforeTheRestoreHasLoadedAddsToTheCloudCount) {
    {
        auto run = Start();
        run->Seed(Purchases(10));
    }
    // Paid in an earlier run that stopped before granting it.
    ASSERT_TRUE(DesktopStore(folder).Buy({"powerup", ProductType::Consumable}).ok);
    auto run = Start();
    // Set only after the constructor has signed in, so the delay falls on the restore and the
    // grant.
    run->backend->SetDelayFrames(5);  // the restore's loads are still on their way when the grant comes
    run->Card();
    // 10 from the cloud plus 5. A grant added to a count not yet restored would end at 5, and a
    // restore written over the grant would end at 10; the 20 further frames give a late one time
    // to show.
    ASSERT_TRUE(run->StepUntil([&] { return run->tracker->boost1amount == 15; }));
    run->Step(20);
    EXPECT_EQ(run->tracker->boost1amount, 15);
    EXPECT_EQ(run->Stored({"iap_boost1"})["iap_boost1"], "15");
}

}  // namespace
