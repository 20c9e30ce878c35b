/*
 * Works out payments and storage on a copy of the slots' contents, so a batch can be tried without
 * touching the real inventory. Pay and Store change only the held entries, and Commit writes them
 * back. AffordableBatch uses a new plan for each count it tries.
 */
#include "items/crafting/StockPlan.h"

#include <algorithm>
#include <map>

#include "items/InventorySlot1.h"
#include "platform/log/Log.h"

using namespace platform;

StockPlan::StockPlan(const std::vector<Ref<InventorySlot1>>& slots) : slots_(slots) {
    held_.reserve(slots.size());
    for (const auto& ref : slots) {
        Held held;
        const InventorySlot1* slot = ref.Get();
        if (slot && slot->item) {
            held.object = slot->item;
            held.id = slot->item->id;
            held.maxAmountStack = slot->item->maxAmountStack;
            held.amount = slot->amount;
        }
        // Null and empty slots get a blank entry too, because held_ and slots_ share one index.
        held_.push_back(std::move(held));
    }
}

int StockPlan::RoomFor(const Held& held, const Item1& kind) {
    if (held.id.empty() && held.amount <= 0) return std::max(kind.maxAmountStack, 1);
    // A slot that still names an item at amount 0 is not free for another kind.
    if (held.id != kind.id) return 0;
    return std::max(held.maxAmountStack - held.amount, 0);
}

bool StockPlan::Place(const Item1& kind, Item1* object, int units) {
    for (size_t i = 0; i < held_.size() && units > 0; ++i) {
        if (!slots_[i]) continue;
        Held& held = held_[i];
        const int placed = std::min(RoomFor(held, kind), units);
        if (placed <= 0) continue;
        if (held.amount <= 0) {
            held.id = kind.id;
            held.maxAmountStack = kind.maxAmountStack;
        }
        held.object = object;  // a slot refers to what was added last
        held.amount += placed;
        units -= placed;
    }
    return units <= 0;
}

bool StockPlan::Pay(const std::vector<Item1::Recipe>& recipe, int count) {
    if (count <= 0) return true;
    // Needs per material, in recipe order: two lines of one material cannot pass on the same units.
    std::vector<std::pair<std::string, int>> needs;
    for (const Item1::Recipe& line : recipe) {
        if (!line.material) return false;
        auto at = std::find_if(needs.begin(), needs.end(),
                               [&](const auto& n) { return n.first == line.material->id; });
        if (at == needs.end()) at = needs.insert(needs.end(), {line.material->id, 0});
        at->second += line.amount * count;
    }
    // All totals are checked before anything is taken, so a shortage leaves the plan as it was.
    for (const auto& [id, need] : needs) {
        int total = 0;
        for (const Held& held : held_) total += held.id == id ? held.amount : 0;
        if (total < need) return false;
    }
    for (const auto& [id, need] : needs) {
        int total = 0;
        Ref<Item1> first;
        // Empties every slot of the material, then puts the rest back from the first slot with
        // room. Stacks of 8 and 7 with 9 to pay leave 6 in one slot and free the other.
        for (Held& held : held_) {
            if (held.id != id) continue;
            if (!first) first = held.object;
            total += held.amount;
            held = Held{};
        }
        Item1* object = first.Get();
        if (total > need && (!object || !Place(*object, object, total - need))) return false;
    }
    return true;
}

bool StockPlan::Store(const Item1& kind, int units) {
    storedOutputs_ = true;
    return Place(kind, nullptr, units);
}

void StockPlan::Commit() const {
    // Store places units without an object, and the loop below would clear such slots.
    if (storedOutputs_) {
        Debug::LogError("A stock plan with planned outputs is not written back.");
        return;
    }
    for (size_t i = 0; i < held_.size(); ++i) {
        InventorySlot1* slot = slots_[i].Get();
        const Held& held = held_[i];
        if (!slot) continue;
        if (held.amount <= 0 || !held.object) {
            if (slot->item) slot->Clear();
            continue;
        }
        if (slot->item.Get() == held.object.Get() && slot->amount == held.amount) continue;
        slot->item = held.object;
        slot->amount = held.amount;
        slot->UpdateUI();
    }
}

int AffordableBatch(const std::vector<Ref<InventorySlot1>>& stock, const std::vector<Item1::Recipe>& recipe,
                    const Item1& output, int requested) {
    // Counts down because a smaller batch can fail where a larger one fits. With one slot of 6
    // units at 2 each, making 3 empties the slot for the output, while making 2 leaves it
    // occupied.
    for (int count = requested; count > 0; --count) {
        StockPlan plan(stock);
        if (plan.Pay(recipe, count) && plan.Store(output, count)) return count;
    }
    return 0;
}
