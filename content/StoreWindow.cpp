/*
 * Builds the store: a card template registered with the World, and a window whose widgets are
 * wired to the identity store components. One BuyingConsumables on the window serves the tier
 * buttons, the amount labels and the subscription text, while each card from BuildCard carries its
 * own. ShopUIController gets its tab buttons and screens, and IAPGenerateUI its product data, as
 * parallel lists in which an index stands for one tab or one product. The generator knows the card
 * by template name alone, so RegisterStoreTemplates has to run before any card is made.
 */
#include "content/StoreWindow.h"

#include <string>

#include "content/ItemIcons.h"
#include "content/MenuWidgets.h"
#include "identity/store/BuyingConsumables.h"
#include "identity/store/IAPGenerateUI.h"
#include "identity/store/ShopUIController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

using namespace platform;
using namespace content::widgets;

namespace content {

namespace {

constexpr const char* kCardTemplate = "StoreCard";
const glm::vec2 kCardSize{560.0f, 90.0f};
const Color kCardColour{0.14f, 0.17f, 0.25f, 1.0f};
const Color kBadgeColour{0.95f, 0.55f, 0.10f, 1.0f};
// Indexed by the tier loop in AddStoreWindow, so the order is bronze, silver, gold and there must
// be a colour for each tier.
const Color kTierColours[] = {{0.70f, 0.45f, 0.25f, 1.0f}, {0.70f, 0.72f, 0.76f, 1.0f}, {0.90f, 0.75f, 0.20f, 1.0f}};

// A card's children, in the order the card builder expects: pictures, buy button (with the card's
// own store listener), price, new badge, name, quantity.
void BuildCard(GameObject& root) {
    RectOf(root).size = kCardSize;
    root.AddComponent<Image>()->color = kCardColour;
    GameObject* pictures = MakeRect(root, "Pictures", glm::vec2(-230.0f, 0.0f), glm::vec2(70.0f, 70.0f));
    // Frame and Picture go under Pictures rather than the root, so together they take one place
    // among the card's children and the order of the rest holds.
    MakePanel(*pictures, "Frame", glm::vec2(0.0f), glm::vec2(70.0f, 70.0f), Color(1, 1, 1, 0.15f));
    MakePanel(*pictures, "Picture", glm::vec2(0.0f), glm::vec2(60.0f, 60.0f), Color(0.55f, 0.75f, 0.95f, 1.0f));
    Button* buy = MakeButton(root, "Buy", "Buy", glm::vec2(200.0f, 0.0f), glm::vec2(130.0f, 56.0f));
    buy->gameObject().AddComponent<BuyingConsumables>();
    // Price, name and quantity start empty because one template serves all products; their values
    // stand in the lists given to the generator.
    MakeLabel(root, "Price", "", glm::vec2(80.0f, 0.0f), glm::vec2(100.0f, 40.0f), 22.0f);
    MakePanel(root, "NewBadge", glm::vec2(-270.0f, 35.0f), glm::vec2(50.0f, 20.0f), kBadgeColour);
    MakeLabel(root, "Name", "", glm::vec2(-90.0f, 15.0f), glm::vec2(220.0f, 36.0f), 24.0f);
    MakeLabel(root, "Quantity", "", glm::vec2(-90.0f, -20.0f), glm::vec2(220.0f, 30.0f), 18.0f);
}

// Every card buys through its own listener, so the window's counts are refreshed from the shared
// tracker while the window is open rather than only after the window's own purchases.
class RefreshStoreCounts : public Component {
public:
    // Held as a Ref and looked up on each Update, so once the listener is gone the refresh simply
    // does nothing.
    Ref<BuyingConsumables> listener;
    void Update() override {
        if (BuyingConsumables* shown = listener.Get()) shown->UpdateUI();
    }
};

// Both tabs' screens get the same place and size, so they overlap and are meant to be shown one at
// a time.
GameObject* MakeScreen(GameObject& window, const std::string& name) {
    return MakeRect(window, name, glm::vec2(0.0f, -40.0f), glm::vec2(640.0f, 420.0f));
}

}  // namespace

void RegisterStoreTemplates(World& world) { world.Templates().Register(kCardTemplate, BuildCard); }

void AddStoreWindow(GameObject& canvas, glm::vec2 at) {
    Button* open = MakeButton(canvas, "StoreButton", "Store", at);

    GameObject* window = &MakePanel(canvas, "StoreWindow", glm::vec2(200.0f, 0.0f), glm::vec2(700.0f, 620.0f))
                              ->gameObject();
    window->SetActive(false);  // shown by the Store button
    MakeLabel(*window, "Title", "Store", glm::vec2(0.0f, 270.0f), glm::vec2(400.0f, 50.0f), 34.0f);

    // The window's own listener buys the tiers and shows the counts and the subscription status.
    auto* shopper = window->AddComponent<BuyingConsumables>();
    auto* shop = window->AddComponent<ShopUIController>();
    window->AddComponent<RefreshStoreCounts>()->listener = shopper;
    const char* tabs[] = {"Boosts", "Supporters"};
    for (int i = 0; i < 2; ++i) {
        Button* tab = MakeButton(*window, std::string(tabs[i]) + "Tab", tabs[i],
                                 glm::vec2(-160.0f + 320.0f * static_cast<float>(i), 210.0f), glm::vec2(300.0f, 50.0f));
        // The tab's index is passed to SelectTab and is also its position in buttonsSelected and
        // screens, so both lists must grow together, once per pass. The method is named by a
        // string, so renaming it means changing this text too.
        tab->onClick.AddCall(shop, "SelectTab", {Value(i)});
        shop->buttonsSelected.emplace_back(tab);
        shop->screens.emplace_back(MakeScreen(*window, tabs[i]));
    }

    // Index 0 is Boosts and index 1, used further down, is Supporters, following the order of
    // tabs. Reordering tabs alone would put each tab's content on the other's screen.
    GameObject& boosts = *shop->screens[0].Get();
    GameObject* cards = MakeRect(boosts, "Cards", glm::vec2(0.0f, 120.0f), kCardSize);
    auto* generator = boosts.AddComponent<IAPGenerateUI>();
    generator->cardPrefab = kCardTemplate;
    generator->contentTransform = &cards->transform();
    // Entry i of each list down to imageShop describes the same product, so a new product needs an
    // entry in all of them. Index 1, for example, is powerup2: Shield boost, 0.99, 5 uses, not
    // marked as new.
    generator->shop_id_list = {"powerup", "powerup2"};
    generator->name = {"Sword boost", "Shield boost"};
    generator->price = {"0.99", "0.99"};
    generator->quantity = {"5 uses", "5 uses"};
    generator->newProduct = {true, false};
    generator->imageShop = {ItemIcon("sword_boost"), ItemIcon("shield_boost")};
    MakeLabel(boosts, "Boost1Caption", "Sword boosts left", glm::vec2(-120.0f, -90.0f), glm::vec2(260.0f, 36.0f));
    // The amounts belong to the window's listener, the one RefreshStoreCounts updates; the "0"
    // stands until the first refresh.
    shopper->powerup1amount = MakeLabel(boosts, "Boost1Amount", "0", glm::vec2(100.0f, -90.0f), glm::vec2(80.0f, 36.0f));
    MakeLabel(boosts, "Boost2Caption", "Shield boosts left", glm::vec2(-120.0f, -130.0f), glm::vec2(260.0f, 36.0f));
    shopper->powerup2amount =
        MakeLabel(boosts, "Boost2Amount", "0", glm::vec2(100.0f, -130.0f), glm::vec2(80.0f, 36.0f));

    GameObject& supporters = *shop->screens[1].Get();
    const char* tiers[] = {"Bronze", "Silver", "Gold"};
    const char* buys[] = {"BuySubscriptionBronze", "BuySubscriptionSilver", "BuySubscriptionGold"};
    // Pointers to the controller's fields let the loop fill each one by index. With i = 2 it makes
    // GoldButton at y = 130 - 140 = -10, calls BuySubscriptionGold on a click and stores the
    // button in subscriptionGoldButton.
    Ref<GameObject>* tierButtons[] = {&shop->subscriptionBronzeButton, &shop->subscriptionSilverButton,
                                      &shop->subscriptionGoldButton};
    for (int i = 0; i < 3; ++i) {
        Button* tier = MakeButton(supporters, std::string(tiers[i]) + "Button", std::string(tiers[i]) + " supporter",
                                  glm::vec2(0.0f, 130.0f - 70.0f * static_cast<float>(i)), glm::vec2(300.0f, 56.0f),
                                  kTierColours[i]);
        tier->onClick.AddCall(shopper, buys[i]);
        *tierButtons[i] = &tier->gameObject();
    }
    shopper->isSubscribedText =
        MakeLabel(supporters, "SubscriptionStatus", "", glm::vec2(0.0f, -110.0f), glm::vec2(620.0f, 170.0f), 16.0f);

    Button* close = MakeButton(*window, "CloseButton", "Close", glm::vec2(0.0f, -270.0f), glm::vec2(200.0f, 50.0f),
                               kBackColour);
    // The click handlers outlive this call, so they copy a Ref instead of keeping the raw pointer.
    // The Store button sits on the canvas, outside the window, and a click on it after the window
    // is destroyed finds null and does nothing.
    Ref<GameObject> windowRef(window);
    // Closing only hides the window; its widgets and wiring stay in place for the next opening.
    close->onClick.AddListener([windowRef] {
        if (GameObject* w = windowRef.Get()) w->SetActive(false);
    });
    open->onClick.AddListener([windowRef] {
        if (GameObject* w = windowRef.Get()) w->SetActive(true);
    });
}

}  // namespace content
