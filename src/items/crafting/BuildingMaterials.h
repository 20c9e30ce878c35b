#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Item1;
class Inventory1;

// The material cost of one building part: shown in the building-cost menu, charged from the player's
// inventory before the part is placed.
class BuildingMaterials : public platform::Component {
public:
    struct Recipe {
        platform::Ref<Item1> material;
        int amount = 0;
    };

    std::vector<Recipe> recipe;

    // Takes the whole cost from `inventory`, slot by slot in order; when any material is short,
    // takes nothing and answers false.
    bool UseMaterials(Inventory1& inventory) const;
};
