#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

class BuyingConsumables;

// Builds the store's cards from authored lists indexed by card number. A card template has six
// children: 0 the picture holder (its child 1 shows the picture), 1 the buy button with the card's own
// store listener, 2 the price, 3 the new-product badge, 4 the name, 5 the quantity.
class IAPGenerateUI : public platform::Component {
public:
    static constexpr float kCardSpacing = 100.0f;

    std::vector<std::string> shop_id_list;  // also the number of cards
    std::vector<std::shared_ptr<platform::Sprite>> imageShop;
    std::vector<bool> newProduct;
    std::vector<std::string> name;
    std::vector<std::string> price;
    std::vector<std::string> quantity;
    std::string cardPrefab;  // template name
    platform::Ref<platform::Transform> contentTransform;

    // Working fields of the card being built.
    platform::Ref<BuyingConsumables> consumableScript;
    platform::Ref<platform::GameObject> imgPrefabs;

    void Start() override;

    platform::GameObject* GenerateCard(int index, const std::string& id);
    void GenerateCardImage(int index);

    // The cards made, in order.
    const std::vector<platform::Ref<platform::GameObject>>& Cards() const { return cards_; }

private:
    std::vector<platform::Ref<platform::GameObject>> cards_;
};
