// Two machines, each with its own data folder, signed in with one Google account on one online
// server: the game's own cloud client on the second sees what the first saved and bought.
#include <gtest/gtest.h>

#include "ServiceUnderTest.h"
#include "identity/store/BuyingConsumables.h"
#include "identity/store/IAPsTracker.h"
#include "persistence/CloudSave.h"
#include "platform/ui/Graphic.h"

using namespace platform;
using namespace online_test;

namespace {

// The persistent services of the game's first scene that keep progress.
struct GameClient {
    GameClient(ServiceUnderTest& service, const DeviceFolder& folder, const std::string& name)
        : device(service, folder, name) {
        World::Scope scope(device.World());  // the services register as this World's instances
        GameObject* kept = device.World().CreateGameObject("Services");
        cloud = kept->AddComponent<CloudSave>();
        tracker = kept->AddComponent<IAPsTracker>();
    }
    // A store card, as the store window makes one; it restores the purchases when it starts.
    BuyingConsumables* OpenStoreCard() {
        World::Scope scope(device.World());
        GameObject* card = device.World().CreateGameObject("Card");
        auto* listener = card->AddComponent<BuyingConsumables>();
        for (auto* label :
             {&listener->powerup1amount, &listener->powerup2amount, &listener->isSubscribedText}) {
            *label = device.World().CreateGameObject("Label", &card->transform())->AddComponent<Text>();
        }
        return listener;
    }
    template <class Pred>
    bool StepUntil(Pred done) {
        return test_support::StepUntilReal(device.World(), done, 20.0);
    }

    Device device;
    CloudSave* cloud = nullptr;
    IAPsTracker* tracker = nullptr;
};

TEST(SharedProgressTest, SecondMachineOnTheSameGoogleAccountSeesBestWavePointsAndPurchases) {
    test_support::FakeGoogle google;
    ServiceUnderTest service(ServiceKind::ServerOnSqlite, google);
    ASSERT_TRUE(service.Problem().empty()) << service.Problem();
    DeviceFolder desk, laptop;

    GameClient first(service, desk, "desk");
    first.device.SignInWithGoogle(google.MakeIdToken("ann"));
    BuyingConsumables* store = first.OpenStoreCard();
    ASSERT_TRUE(first.StepUntil([&] { return store->m_StoreController != nullptr; }));
    store->BuyPowerUp1();
    store->BuySubscriptionGold();
    first.cloud->SaveEntry("MaxWave", "14");
    first.cloud->SaveEntry(first.cloud->sUpgradePointsKey, "3000");
    ASSERT_TRUE(
        first.StepUntil([&] { return first.tracker->boost1amount == 5 && first.tracker->subscriptionGold; }));
    // Everything the first machine saved has reached the server once a later load is answered.
    first.device.Load({"MaxWave"});

    GameClient second(service, laptop, "laptop");
    second.device.SignInWithGoogle(google.MakeIdToken("ann"));
    second.device.Await(second.cloud->GetMaxWave());
    second.device.Await(second.cloud->GetUpgradePoints());
    EXPECT_EQ(second.cloud->maxWave, 14);
    EXPECT_EQ(second.cloud->iUpgradePoints, 3000);
    second.OpenStoreCard();
    EXPECT_TRUE(second.StepUntil([&] {
        return second.tracker->boost1amount == 5 && second.tracker->subscriptionGold;
    })) << "boosts "
        << second.tracker->boost1amount << ", gold " << second.tracker->subscriptionGold;
    EXPECT_EQ(second.tracker->boost2amount, 0);
    EXPECT_FALSE(second.tracker->subscriptionBronze);
}

}  // namespace
