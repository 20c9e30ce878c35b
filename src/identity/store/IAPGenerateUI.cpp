/*
 * Makes one store card per entry of shop_id_list, stacked downwards, and wires its buy button.
 * Start calls GenerateCard for each id in order; it fills the template's children from the
 * parallel lists, leaves the listener and picture holder it found in member fields, and calls
 * GenerateCardImage, which reads the holder from there. Missing children or short lists leave
 * parts blank instead of stopping the card.
 */
#include "identity/store/IAPGenerateUI.h"

#include "identity/store/BuyingConsumables.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

using namespace platform;

namespace {

// Returns null past the last child, so callers can skip what a template lacks. Only the upper
// bound is tested; index must not be negative.
GameObject* ChildAt(GameObject& parent, int index) {
    if (index >= parent.transform().ChildCount()) return nullptr;
    return &parent.transform().GetChild(index)->gameObject();
}

// The entry, or an empty one when the authored list is shorter.
template <class T>
T At(const std::vector<T>& list, int index) {
    // The explicit T(...) turns the proxy that a std::vector of bool returns into a real bool, so
    // both branches have one type.
    return index >= 0 && index < static_cast<int>(list.size()) ? T(list[static_cast<size_t>(index)]) : T{};
}

void SetLabel(GameObject* object, const std::string& text) {
    if (!object) return;
    if (Text* label = object->GetComponentInChildren<Text>(true)) label->text = text;
}

}  // namespace

void IAPGenerateUI::Start() {
    for (int i = 0; i < static_cast<int>(shop_id_list.size()); ++i) GenerateCard(i, shop_id_list[static_cast<size_t>(i)]);
}

GameObject* IAPGenerateUI::GenerateCard(int index, const std::string& id) {
    GameObject* card = world().Instantiate(cardPrefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), contentTransform.Get());
    if (!card) {
        Debug::LogError("The store card template '" + cardPrefab + "' does not exist.");
        return nullptr;
    }
    // Card 0 sits at y = 0, card 1 at -100 and card 2 at -200.
    const glm::vec3 place(0.0f, -kCardSpacing * static_cast<float>(index), 0.0f);
    card->transform().SetLocalPosition(place);
    // A card on a canvas is placed by its layout rectangle: from the middle of the content, as the
    // local position would place it.
    if (UiRect* rect = card->GetComponent<UiRect>()) rect->anchoredPosition = glm::vec2(place);
    card->transform().SetLocalScale(glm::vec3(1.0f));
    card->SetName(At(name, index));
    cards_.emplace_back(card);

    GameObject* buy = ChildAt(*card, 1);
    consumableScript = buy ? buy->GetComponent<BuyingConsumables>() : nullptr;
    if (GameObject* badge = ChildAt(*card, 3)) badge->SetActive(At(newProduct, index));
    SetLabel(ChildAt(*card, 4), At(name, index));
    SetLabel(ChildAt(*card, 5), At(quantity, index));
    SetLabel(ChildAt(*card, 2), At(price, index));

    if (!imageShop.empty()) {
        GameObject* holder = ChildAt(*card, 0);
        // GenerateCardImage reads imgPrefabs, so it has to be set for this card first.
        imgPrefabs = holder ? ChildAt(*holder, 1) : nullptr;
        GenerateCardImage(index);
    } else {
        Debug::LogWarning("Aucune image n'est mis dans le store !");
    }

    Button* button = buy ? buy->GetComponent<Button>() : nullptr;
    BuyingConsumables* listener = consumableScript.Get();
    if (id == "powerup" && button && listener) {
        // The handler keeps a Ref instead of the raw pointer and looks it up on each click, so a
        // click after the listener is gone does nothing. It captures this card's listener, not
        // consumableScript, which the next card overwrites.
        button->onClick.AddListener([target = Ref<BuyingConsumables>(listener)] {
            if (BuyingConsumables* card = target.Get()) card->BuyPowerUp1();
        });
    } else if (id == "powerup2" && button && listener) {
        button->onClick.AddListener([target = Ref<BuyingConsumables>(listener)] {
            if (BuyingConsumables* card = target.Get()) card->BuyPowerUp2();
        });
    } else if (id != "powerup" && id != "powerup2") {
        Debug::LogWarning("Le produit demandé n'existe pas");
    }
    return card;
}

void IAPGenerateUI::GenerateCardImage(int index) {
    // A missing picture or holder leaves the card without a picture.
    GameObject* holder = imgPrefabs.Get();
    if (!holder || index < 0 || index >= static_cast<int>(imageShop.size())) return;
    if (Image* image = holder->GetComponent<Image>()) image->sprite = imageShop[static_cast<size_t>(index)];
}
