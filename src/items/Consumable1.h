#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

class Item1;

// Food, drink or potion beside an item. A drink container shows one icon per consumed level and is
// refilled in water.
class Consumable1 : public platform::Component {
public:
    enum class ConsumableType { food = 0, drink = 1, potion = 2 };

    std::vector<std::shared_ptr<platform::Sprite>> icons;  // entry 0: the full container
    platform::Ref<Item1> myItem;
    bool canConsume = true;
    int currentConsumedLevel = 0;
    ConsumableType type = ConsumableType::food;
    float amount = 0.0f;  // what one use restores

    void Start() override;
    // Uses up one level of a drink container; the last level empties it.
    void ConsumeDrink();
    // Fills the container again; the caller redraws the slot.
    void Refill();

private:
    void ShowLevelIcon();
};
