/*
 * Steps a container through its icons as it is drunk and puts the matching icon on the Item1 that
 * Start found on the same object.
 */
#include "items/Consumable1.h"

#include "items/Item1.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

void Consumable1::Start() { myItem = GetComponent<Item1>(); }

void Consumable1::ConsumeDrink() {
    if (!canConsume) return;
    ++currentConsumedLevel;
    // With three icons, the first two drinks show entries 1 and 2. The third reaches 3, so the
    // level goes back to 2 and canConsume blocks further drinks until Refill.
    if (currentConsumedLevel >= static_cast<int>(icons.size())) {
        canConsume = false;
        currentConsumedLevel = static_cast<int>(icons.size()) - 1;
    }
    platform::Debug::Log("here1233");
    ShowLevelIcon();
}

void Consumable1::Refill() {
    canConsume = true;
    currentConsumedLevel = 0;
    ShowLevelIcon();
}

void Consumable1::ShowLevelIcon() {
    const int level = currentConsumedLevel;
    // An empty icons list ends here, as ConsumeDrink then sets the level to -1.
    if (level < 0 || level >= static_cast<int>(icons.size())) {
        platform::Debug::LogError("'" + gameObject().GetName() + "' has no icon for consumed level " +
                                  std::to_string(level) + "; icon unchanged.");
        return;
    }
    if (!myItem) {
        platform::Debug::LogError("'" + gameObject().GetName() +
                                  "' has no item to show the consumed level on.");
        return;
    }
    myItem->icon = icons[level];
}
