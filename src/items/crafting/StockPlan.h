#pragma once

#include <string>
#include <vector>

#include "items/Item1.h"
#include "platform/core/Object.h"

class InventorySlot1;

// A station's stock worked out on paper before anything is taken: what each slot would hold after
// paying for a batch and storing what the batch makes. Units are exact (what one pickup of a material
// is worth plays no part) and storing follows the slots' first-fit rule, so a batch sized on a plan
// fits for real, and a plan that paid can be written back to the slots it was made from.
class StockPlan {
public:
    explicit StockPlan(const std::vector<platform::Ref<InventorySlot1>>& slots);

    // Takes the recipe `count` times: per material, every slot holding it is emptied and what is left
    // goes back first-fit, as the stock's own object. False when the stock does not pay for it.
    bool Pay(const std::vector<Item1::Recipe>& recipe, int count);
    // Plans `units` of `kind` stored first-fit; false when they do not all fit. A plan that stored
    // something is for sizing only and is not written back.
    bool Store(const Item1& kind, int units);
    // Writes a plan that only paid back into its slots.
    void Commit() const;

private:
    struct Held {
        platform::Ref<Item1> object;  // what the slot refers to; empty for a planned output
        std::string id;
        int maxAmountStack = 0;
        int amount = 0;
    };
    // The units of `kind` (held as `object`) that `held` can still take, as InventorySlot1::RoomFor.
    static int RoomFor(const Held& held, const Item1& kind);
    bool Place(const Item1& kind, Item1* object, int units);

    std::vector<platform::Ref<InventorySlot1>> slots_;
    std::vector<Held> held_;
    bool storedOutputs_ = false;
};

// How many of `requested` batches (at most) `stock` pays for and can then hold the output of: the
// largest count that works, 0 when none does.
int AffordableBatch(const std::vector<platform::Ref<InventorySlot1>>& stock,
                    const std::vector<Item1::Recipe>& recipe, const Item1& output, int requested);
