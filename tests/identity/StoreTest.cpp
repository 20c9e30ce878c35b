/*
 * Takes store cards through initialisation, restoring, buying and granting, and checks the
 * tracker's counts and tiers, the saved cloud values, the labels and the log. Each test prepares
 * cloud values and store behaviour first and then creates a card, because the card opens the store
 * and restores earlier purchases in its first frames. Some tests use the default desktop store,
 * which keeps its purchases in a file; others script a fake one to produce failures and receipts.
 * The last tests cover that file's damage handling, the generated cards and the tabbed shop
 * window.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "identity/store/BuyingConsumables.h"
#include "identity/store/IAPGenerateUI.h"
#include "identity/store/IAPsTracker.h"
#include "identity/store/ShopUIController.h"
#include "persistence/CloudSave.h"
#include "persistence/PersistenceTestUtil.h"
#include "platform/data/Files.h"
#include "platform/purchasing/Purchasing.h"
#include "platform/ui/Selectable.h"
#include "support/FakeAppStore.h"
#include "support/LogMatchers.h"

using namespace platform;
using test_support::HasLogContaining;
using test_support::HasLogEntry;

namespace {

using ScriptedStore = test_support::FakeAppStore;

// Signs in and keeps the cloud save and the tracker on one object apart from the cards. Tests can
// so create several cards, or none, around the same counts.
class StoreTest : public persistence_test::OnlineWorld {
protected:
    void SetUp() override {
        // A fatal failure inside a called function leaves just that function. The wrapper passes
        // it on, so the set-up stops here as well.
        ASSERT_NO_FATAL_FAILURE(SignIn());
        GameObject* kept = world.CreateGameObject("Services");
        cloud = kept->AddComponent<CloudSave>();
        tracker = kept->AddComponent<IAPsTracker>();
    }
    // A store card with its labels; the store answers its initialisation in the next frame.
    BuyingConsumables* Card() {
        GameObject* card = world.CreateGameObject("Card");
        auto* listener = card->AddComponent<BuyingConsumables>();
        // The labels are attached before the first step, because the card writes to them while it
        // starts.
        listener->powerup1amount = world.CreateGameObject("Boost1", &card->transform())->AddComponent<Text>();
        listener->powerup2amount = world.CreateGameObject("Boost2", &card->transform())->AddComponent<Text>();
        listener->isSubscribedText =
            world.CreateGameObject("Status", &card->transform())->AddComponent<Text>();
        // These frames cover both the store's answer and the restore, so callers can read the
        // tracker as soon as the card is returned.
        Step(3);
        return listener;
    }
    // Has to be called before Card(), which opens whatever store is in use. The store is shared
    // with the purchasing service, so changing a field on the returned pointer alters how later
    // purchases go.
    std::shared_ptr<ScriptedStore> Scripted() {
        auto store = std::make_shared<ScriptedStore>();
        world.GetService<Purchasing>().UseStore(store);
        return store;
    }

    CloudSave* cloud = nullptr;
    IAPsTracker* tracker = nullptr;
};

TEST_F(StoreTest, BoostPacksAddFiveAndAreSaved) {
    Store({{"iap_boost1", CloudValue("3")},
           {"iap_boost2", CloudValue("0")},
           {"support_project1", CloudValue("False")},
           {"support_project2", CloudValue("False")},
           {"support_project3", CloudValue("False")}});
    BuyingConsumables* card = Card();
    EXPECT_THAT(world.GetLog(), HasLogEntry(LogLevel::Info, "In-App Purchasing successfully initialized"));
    EXPECT_EQ(tracker->boost1amount, 3) << "the card restored the purchases when it started";
    EXPECT_EQ(card->powerup1amount->text, "3");

    // A pack counts once its save has landed; the second waits for that (a store refuses a second
    // purchase of a product while the first is pending).
    card->BuyPowerUp1();
    Step(5);
    card->BuyPowerUp1();
    Step(5);
    // Three restored from the cloud, plus two packs of five, make 13. The tracker, the label and
    // the saved value must all agree on it.
    EXPECT_EQ(tracker->boost1amount, 13);
    EXPECT_EQ(card->powerup1amount->text, "13");
    EXPECT_EQ(Stored({"iap_boost1"})["iap_boost1"], "13");
    EXPECT_THAT(world.GetLog(), HasLogEntry(LogLevel::Info, "Purchase Complete - Product: powerup"));

    card->BuyPowerUp2();
    Step(3);
    EXPECT_EQ(tracker->boost2amount, 5);
    EXPECT_EQ(card->powerup2amount->text, "5");
}

TEST_F(StoreTest, SupporterTierIsSavedAndItsButtonHidden) {
    BuyingConsumables* card = Card();
    GameObject* window = world.CreateGameObject("Window");
    auto* shop = window->AddComponent<ShopUIController>();
    for (const char* tier : {"Bronze", "Silver", "Gold"}) world.CreateGameObject(tier, &window->transform());
    // The shop holds its buttons as plain objects, so simple named children are enough here and no
    // button component is needed.
    shop->subscriptionBronzeButton = world.Find("Window/Bronze");
    shop->subscriptionSilverButton = world.Find("Window/Silver");
    shop->subscriptionGoldButton = world.Find("Window/Gold");
    Step();

    card->BuySubscriptionSilver();
    Step(3);
    EXPECT_TRUE(tracker->subscriptionSilver);
    EXPECT_EQ(Stored({"support_project2"})["support_project2"], "True");
    EXPECT_THAT(world.GetLog(), HasLogEntry(LogLevel::Info, "Saving silver"));
    // The desktop store's receipts carry no subscription data.
    EXPECT_THAT(card->isSubscribedText->text,
                ::testing::StartsWith("Couldn't retrieve subscription information"));
    EXPECT_THAT(card->isSubscribedText->text, ::testing::HasSubstr("Your store: \"DesktopStore\"\n\n"));
    EXPECT_THAT(card->isSubscribedText->text, ::testing::EndsWith("For more information, see README.md"));
    // The shop gets one more frame to react to the new tier before its buttons are checked. Bronze
    // was not bought and has to stay visible.
    Step();
    EXPECT_FALSE(shop->subscriptionSilverButton->activeSelf());
    EXPECT_TRUE(shop->subscriptionBronzeButton->activeSelf());
}

TEST_F(StoreTest, SubscriptionStatusFollowsTheReceiptOfAPhoneStore) {
    auto store = Scripted();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The expiry is in milliseconds since the epoch, and 3600000 of them put it one hour ahead.
    store->expiryMillis = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + 3600000;
    BuyingConsumables* card = Card();
    card->UpdateUISubscription(card->subscriptionTest);
    EXPECT_EQ(card->isSubscribedText->text, "You are not subscribed") << "no receipt yet";

    card->BuySubscriptionTest();
    Step(3);
    EXPECT_EQ(card->isSubscribedText->text, "You are subscribed");
    // Other purchases are finished after their save has landed. This one changes no count or tier,
    // so it has nothing to wait for.
    EXPECT_EQ(store->finished, 1) << "nothing to grant: completed at once";

    store->expiryMillis = 1000;  // long expired
    // The new expiry goes into the receipt of this purchase, so the status text turns negative
    // while the tier itself is still granted.
    card->BuySubscriptionGold();
    Step(3);
    EXPECT_EQ(card->isSubscribedText->text, "You are not subscribed");
    EXPECT_TRUE(tracker->subscriptionGold) << "the tier is granted whatever the status says";
}

TEST_F(StoreTest, FailuresAreLoggedAndGrantNothing) {
    auto store = Scripted();
    // The failure is set before the card exists, since the store is opened while the card starts.
    store->failOpen = true;
    store->openMessage = "no network";
    BuyingConsumables* early = Card();
    EXPECT_THAT(
        world.GetLog(),
        HasLogEntry(
            LogLevel::Info,
            "Purchasing failed to initialize. Reason: PurchasingUnavailable. More details: no network"));
    early->BuyPowerUp1();  // no controller: nothing happens
    Step(3);
    EXPECT_EQ(tracker->boost1amount, 0);

    store->failOpen = false;
    // A second card is needed because the first one got no controller when its initialisation
    // failed. This one opens the same store again, now with success.
    BuyingConsumables* card = Card();
    store->failBuy = true;
    card->BuyPowerUp1();
    Step(3);
    EXPECT_THAT(world.GetLog(),
                HasLogEntry(LogLevel::Info,
                            "Purchase failed - Product: 'powerup', PurchaseFailureReason: PaymentDeclined"));
    // The store's message decides the form of the log line. Without one, just the reason is
    // logged; with one, the longer line adds the details. The failBuy flag is still set from the
    // purchase before.
    store->buyMessage = "card expired";
    card->BuyPowerUp2();
    Step(3);
    EXPECT_THAT(world.GetLog(), HasLogEntry(LogLevel::Info,
                                            "Purchase failed - Product: 'powerup2', Purchase failure reason: "
                                            "PaymentDeclined, Purchase failure details: card expired"));
    EXPECT_EQ(tracker->boost1amount, 0);
    EXPECT_EQ(tracker->boost2amount, 0);
}

// Each key is restored on its own: a key never written is a product never bought, and a value that
// cannot be read is logged and leaves only its own field as it was.
struct RestoreCase {
    const char* what;
    // Cloud values by key, as the raw text that was saved. A key left out here was never written.
    std::map<std::string, std::string> stored;
    // The counts and tiers expected after the restore, not the values the test starts from.
    int boost1, boost2;
    bool bronze, gold;
    const char* failingLoad;  // a key whose load fails, or nullptr
    const char* error;        // what is logged about the value that cannot be read, or nullptr
};

// Builds on the store fixture, so every case gets a fresh world, a signed-in player and an empty
// tracker.
class RestoreTest : public StoreTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, EachKeyIsRestoredOnItsOwn) {
    const RestoreCase& c = GetParam();
    SCOPED_TRACE(c.what);
    std::map<std::string, CloudValue> stored;
    for (const auto& [key, text] : c.stored) stored.emplace(key, CloudValue(text));
    // A new player has nothing stored at all, so that case skips the call instead of storing an
    // empty set.
    if (!stored.empty()) Store(std::move(stored));
    // The failure must be in place before the card is created, because the card's start is what
    // loads the keys.
    if (c.failingLoad) backend->FailKey(c.failingLoad);
    // The number 4 tells the outcomes apart. A key never written gives 0, while "seven" or a
    // failed load leaves the 4 standing.
    tracker->boost1amount = 4;  // what a value that cannot be read leaves in place
    tracker->subscriptionSilver = true;  // bought in this run: a restore never takes a tier back
    BuyingConsumables* card = Card();
    EXPECT_EQ(tracker->boost1amount, c.boost1);
    EXPECT_EQ(tracker->boost2amount, c.boost2);
    EXPECT_EQ(tracker->subscriptionBronze, c.bronze);
    EXPECT_TRUE(tracker->subscriptionSilver);
    EXPECT_EQ(tracker->subscriptionGold, c.gold);
    // The label is compared as well, since it must be written after the restore even when another
    // key could not be read.
    EXPECT_EQ(card->powerup2amount->text, std::to_string(c.boost2)) << "the card is refreshed";
    if (c.error) {
        // The common start of the message is followed by the key, or by the failed load, so the
        // entry names the value that caused it.
        EXPECT_THAT(world.GetLog(), HasLogContaining(LogLevel::Error, std::string("An error occurred during IAP "
                                                                                  "data retrieval: ") + c.error));
    } else {
        // Missing keys are normal for a new player and must not cause so much as a warning.
        EXPECT_EQ(world.GetLog().Count(LogLevel::Error) + world.GetLog().Count(LogLevel::Warning), 0u);
    }
    // Applies to the case with ten stored packs. Buying five more must save 15; a restore that had
    // lost the stored count would save 5 over it.
    if (c.boost2 == 10) {
        card->BuyPowerUp2();
        Step(3);
        EXPECT_EQ(Stored({"iap_boost2"})["iap_boost2"], "15") << "the stored packs are kept";
    }
}

// In the bad count case, "seven" leaves boost 1 at 4, while "2" and "True" are still taken over,
// so one unreadable key does not stop the others.
INSTANTIATE_TEST_SUITE_P(
    StoreTest, RestoreTest,
    ::testing::Values(
        RestoreCase{"a new player", {}, 0, 0, false, false, nullptr, nullptr},
        RestoreCase{"shield packs only", {{"iap_boost2", "10"}}, 0, 10, false, false, nullptr, nullptr},
        RestoreCase{"the gold tier only", {{"support_project3", "True"}}, 0, 0, false, true, nullptr, nullptr},
        RestoreCase{"a bad count",
                    {{"iap_boost1", "seven"}, {"iap_boost2", "2"}, {"support_project1", "True"}},
                    4, 2, true, false, nullptr, "iap_boost1"},
        RestoreCase{"a failed load", {{"iap_boost2", "3"}}, 4, 3, false, false, "iap_boost1", "Loading iap_boost1"}));

TEST_F(StoreTest, DesktopStoreKeepsOwnedTiersAndGrantsAPaymentLeftUngranted) {
    const std::filesystem::path folder = world.PersistentDataPath();
    {
        // This store stands for an earlier run of the game. It is gone before the card opens its
        // own on the same folder, so whatever carries over must come from disk.
        DesktopStore store(folder);
        ASSERT_TRUE(store.Buy({"support_project1", ProductType::Subscription}).ok);
        const auto paid = store.Buy({"powerup", ProductType::Consumable});
        ASSERT_TRUE(paid.ok);
        // The first boost is paid for but not finished, and until it is, the store refuses to sell
        // the same product again.
        EXPECT_EQ(store.Buy({"powerup", ProductType::Consumable}).reason,
                  PurchaseFailureReason::ExistingPurchasePending);
        // A purchase is finished by its transaction id, which is read back from the catalogue. If
        // the list were empty, at() would throw instead of reading past the end.
        const auto tier = store.Open({{"support_project1", ProductType::Subscription}}).unfinished.at(0);
        store.Finish({"support_project1", ProductType::Subscription}, tier.second.transactionId);
        // The game stops before it grants the boost.
    }
    // The next run: the card's catalogue holds the owned tier and is handed the unfinished boost.
    BuyingConsumables* card = Card();
    // No purchase is made in this run. The five packs come from the payment left over, on top of a
    // restored count of 0.
    EXPECT_EQ(tracker->boost1amount, 5);
    Product* tier = card->m_StoreController->WithID("support_project1");
    ASSERT_NE(tier, nullptr);
    EXPECT_TRUE(tier->hasReceipt);
    // A fresh store on the same folder must find nothing unfinished. Were the payment left open,
    // each start would grant another five packs.
    EXPECT_TRUE(DesktopStore(folder).Open({{"powerup", ProductType::Consumable}}).unfinished.empty());

}

TEST_F(StoreTest, ADamagedPurchaseEntryIsSetAsideAloneAndTheOtherPurchasesStay) {
    const std::filesystem::path folder = world.PersistentDataPath();
    const std::filesystem::path file = folder / DesktopStore::kFileName;
    const nlohmann::json good = {{"transactionId", "t1"}, {"receipt", "{}"}};
    // The damage is one owned entry with a number as its transaction id and no receipt, and one
    // unfinished entry that is a string instead of an object. The brace nesting matters: a list of
    // pairs that each start with a string becomes an object, other lists become arrays.
    const nlohmann::json doc = {
        {"owned", {{"support_project1", good}, {"support_project2", {{"transactionId", 7}}}, {"support_project3", good}}},
        {"unfinished", {{{"product", "powerup"}, {"transactionId", "t2"}, {"receipt", "{}"}}, "garbage"}}};
    ASSERT_TRUE(Files::WriteAllText(file, doc.dump()));
    const std::vector<ProductDefinition> products = {{"support_project1", ProductType::Subscription},
                                                     {"support_project2", ProductType::Subscription},
                                                     {"support_project3", ProductType::Subscription},
                                                     {"powerup", ProductType::Consumable}};
    {
        DesktopStore store(folder);
        const auto catalogue = store.Open(products);
        // Three owned entries minus the damaged one leave two. The intact entry after the damaged
        // one has to survive as well, so reading must not stop at the first problem.
        EXPECT_EQ(catalogue.owned.size(), 2u);
        EXPECT_TRUE(catalogue.owned.count("support_project1") && catalogue.owned.count("support_project3"));
        ASSERT_EQ(catalogue.unfinished.size(), 1u);
        EXPECT_EQ(catalogue.unfinished[0].second.transactionId, "t2");
    }
    // Each set-aside entry is an object whose key names the section it came from. The owned one
    // keeps its product id, and the unreadable string is kept as it was.
    const auto aside = nlohmann::json::parse(*Files::ReadAllText(folder / DesktopStore::kDamagedFileName));
    ASSERT_EQ(aside.size(), 2u) << "the two damaged entries, and nothing else";
    EXPECT_EQ(aside[0]["owned"], "support_project2");
    EXPECT_EQ(aside[1]["unfinished"], "garbage");
    EXPECT_EQ(DesktopStore(folder).Open(products).owned.size(), 2u) << "the file itself no longer holds them";
    EXPECT_THAT(world.GetLog(), HasLogContaining(LogLevel::Error, "2 damaged entries"));

    // A file that is not JSON at all cannot be told apart: kept aside whole rather than overwritten.
    ASSERT_TRUE(Files::WriteAllText(file, "{not json"));
    // Constructing the store is enough to set the file aside; the check below runs without any
    // call to Open().
    DesktopStore unreadable(folder);
    EXPECT_EQ(*Files::ReadAllText(folder / (std::string(DesktopStore::kFileName) + ".corrupt")), "{not json");
}

TEST_F(StoreTest, CardsAreBuiltFromTheListsWithTheirButtons) {
    // The order in which the children are created is part of the template, because they are looked
    // up by index: pictures 0, buy 1, price 2, badge 3, name 4, quantity 5. Inside the pictures,
    // the frame is 0 and the image is 1.
    world.Templates().Register("Card", [](GameObject& root) {
        World& w = root.world();
        GameObject* holder = w.CreateGameObject("Pictures", &root.transform());
        w.CreateGameObject("Frame", &holder->transform());
        w.CreateGameObject("Picture", &holder->transform())->AddComponent<Image>();
        GameObject* buy = w.CreateGameObject("Buy", &root.transform());
        buy->AddComponent<Button>();
        buy->AddComponent<BuyingConsumables>();
        for (const char* label : {"Price", "Badge", "Name", "Quantity"}) {
            w.CreateGameObject(label, &root.transform())->AddComponent<Text>();
        }
    });
    GameObject* content = world.CreateGameObject("Content");
    auto* generator = world.CreateGameObject("Store")->AddComponent<IAPGenerateUI>();
    generator->cardPrefab = "Card";
    generator->contentTransform = &content->transform();
    // The first two ids are products the store sells. "mystery" is not, so its card is built but
    // must not sell anything.
    generator->shop_id_list = {"powerup", "powerup2", "mystery"};
    generator->name = {"Sword", "Shield", "Mystery"};
    generator->price = {"0.99", "1.99", "?"};
    // This list and the next are one entry shorter than the ids. The third card has to cope with
    // that and shows an empty quantity.
    generator->quantity = {"x5", "x5"};
    generator->newProduct = {true, false};
    // Three separate sprites let the pointer comparison below tell whether each card got its own
    // picture.
    auto pictures = {std::make_shared<Sprite>(), std::make_shared<Sprite>(), std::make_shared<Sprite>()};
    generator->imageShop.assign(pictures.begin(), pictures.end());
    Step(3);

    const auto& cards = generator->Cards();
    ASSERT_EQ(cards.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        GameObject* card = cards[static_cast<size_t>(i)].Get();
        // Cards are stacked downwards in steps of 100, so the third one sits at -200.
        EXPECT_FLOAT_EQ(card->transform().GetLocalPosition().y, -100.0f * static_cast<float>(i));
        EXPECT_EQ(card->transform().GetChild(0)->GetChild(1)->gameObject().GetComponent<Image>()->sprite,
                  generator->imageShop[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(cards[0]->GetName(), "Sword");
    EXPECT_EQ(cards[0]->transform().GetChild(4)->gameObject().GetComponent<Text>()->text, "Sword");
    EXPECT_EQ(cards[2]->transform().GetChild(5)->gameObject().GetComponent<Text>()->text, "") << "short list";
    // The badge follows the new-product list: shown for the first card, hidden for the second.
    EXPECT_TRUE(cards[0]->transform().GetChild(3)->gameObject().activeSelf());
    EXPECT_FALSE(cards[1]->transform().GetChild(3)->gameObject().activeSelf());
    EXPECT_EQ(world.GetLog().Count(LogLevel::Warning), 1u) << "one warning, for the unknown product";

    // The card at index 1 was built for "powerup2", so pressing its button must raise the second
    // boost from 0 to 5.
    cards[1]->transform().GetChild(1)->gameObject().GetComponent<Button>()->Press();
    Step(3);
    EXPECT_EQ(tracker->boost2amount, 5) << "the shield card's button buys the shield pack";
    EXPECT_EQ(cards[2]->transform().GetChild(1)->gameObject().GetComponent<Button>()->onClick.ListenerCount(),
              0u)
        << "a dead button";

    // With the list empty, any picture index is out of range. The two calls add one warning each
    // to the one already logged, making three, and both cards also lie beyond the ends of the
    // other lists.
    generator->imageShop.clear();
    generator->GenerateCard(3, "powerup");
    generator->GenerateCard(4, "powerup");
    EXPECT_EQ(world.GetLog().Count(LogLevel::Warning), 3u) << "one warning per card without pictures";
}

TEST_F(StoreTest, WindowOpensOnTheFirstTab) {
    GameObject* window = world.CreateGameObject("Window");
    // The window stays inactive until its tabs and screens are in place. Activating it is what
    // selects the first tab, so both lists have to be filled by then.
    window->SetActive(false);
    auto* shop = window->AddComponent<ShopUIController>();
    for (int i = 0; i < 2; ++i) {
        // Tabs and screens belong together by position: selecting tab i shows screen i and hides
        // the other.
        shop->buttonsSelected.emplace_back(
            world.CreateGameObject("Tab" + std::to_string(i), &window->transform())->AddComponent<Button>());
        shop->screens.emplace_back(
            world.CreateGameObject("Screen" + std::to_string(i), &window->transform()));
    }
    window->SetActive(true);
    EXPECT_TRUE(shop->screens[0]->activeSelf());
    EXPECT_FALSE(shop->screens[1]->activeSelf());
    shop->SelectTab(1);
    EXPECT_FALSE(shop->screens[0]->activeSelf());
    EXPECT_TRUE(shop->screens[1]->activeSelf());
    // Index 5 is outside the two tabs. The call is logged as an error and leaves the second screen
    // showing, so a wrong index does not blank the window.
    shop->SelectTab(5);
    EXPECT_THAT(world.GetLog(),
                HasLogEntry(LogLevel::Error, "ERROR: Screens or Buttons not setup correctly"));
    EXPECT_TRUE(shop->screens[1]->activeSelf());
}

}  // namespace
