/*
 * Burns fuel and turns inputs into products, advanced once per frame by Run. Run compares the
 * products of the coming cycle with the output's room, moves the timer and the bars, and calls
 * CompleteCycle when the burn time has passed. CompleteCycle adds each product before it removes
 * the unit that paid for it. The slot lists gathered in Awake are what the counting, burning and
 * upgrading code works on, so Awake has to come first.
 */
#include "items/furnace/Furnace.h"

#include "base/buildings/Building.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/StockMove.h"
#include "items/crafting/Crafting.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {
constexpr const char* kTurnOn = "Turn ON";
constexpr const char* kTurnOff = "Turn OFF";

bool Holds(const InventorySlot1* slot) { return slot && slot->item && slot->amount > 0; }

Item1* ByProductOf(const InventorySlot1* slot) {
    return slot && slot->item ? slot->item->byProduct.Get() : nullptr;
}
}  // namespace

void Furnace::Awake() {
    RegisterMethod("TurnOnOff", &Furnace::TurnOnOff);
    RegisterMethod("Upgrade", &Furnace::Upgrade);
    RegisterMethod("GoBack", &Furnace::GoBack);

    if (ParticleSystem* fire = fireVFX.Get()) fire->Stop();
    if (Text* caption = turnOnOffText.Get()) caption->text = kTurnOn;
    if (Inventory1* fuel = inventoryFuel.Get()) fuel->Init(nfuelSlots);
    if (Inventory1* input = inventoryInput.Get()) input->Init(ninputSlots);
    if (Inventory1* output = inventoryOutput.Get()) output->Init(noutputSlots);
    CollectSlots(fuelSlotsParent.Get(), fuelSlots);
    CollectSlots(inputSlotsParent.Get(), inputSlots);
    CollectSlots(outputSlotsParent.Get(), outputSlots);
    if (!inventoryOutput)
        Debug::LogError("The furnace '" + gameObject().GetName() + "' has no output inventory.");
}

// Rebuilds the list from the direct children of the parent, in child order, skipping children
// without a slot component. A null parent leaves the list empty. Slots added under the parent
// afterwards are not picked up.
void Furnace::CollectSlots(Transform* parent, std::vector<Ref<InventorySlot1>>& slots) {
    slots.clear();
    if (!parent) return;
    for (Transform* child : parent->Children()) {
        if (auto* slot = child->gameObject().GetComponent<InventorySlot1>()) slots.emplace_back(slot);
    }
}

void Furnace::OnEnable() {
    // Registered with this furnace as the owner, which is the key OnDisable removes it by. Left
    // registered, the lambda would keep a pointer to a furnace that may be gone.
    Crafting::buildingUpgradeEvent.Add(
        [this](GameObject* current, GameObject* upgrade) { BuildingUpgrade(current, upgrade); }, this);
}

void Furnace::OnDisable() { Crafting::buildingUpgradeEvent.RemoveOwner(this); }

void Furnace::Update() { Run(); }

bool Furnace::HasFuel() const {
    for (const auto& ref : fuelSlots) {
        const InventorySlot1* slot = ref.Get();
        if (slot && slot->item && slot->item->amount > 0) return true;
    }
    return false;
}

InventorySlot1* Furnace::FirstInputHolding(const Item1& ingredient) const {
    for (const auto& ref : inputSlots) {
        InventorySlot1* slot = ref.Get();
        if (Holds(slot) && slot->item->id == ingredient.id) return slot;
    }
    return nullptr;
}

// True when both ingredients lie somewhere in the inputs, in either order, compared by id. A true
// result also guarantees that all three alloy references are set, which CountProducts relies on
// when it dereferences steelAlloy.
bool Furnace::IsAlloyCycle() const {
    const Item1* first = exceptionAlloy1.Get();
    const Item1* second = exceptionAlloy2.Get();
    // Without an authored product the ingredients smelt like anything else.
    if (!first || !second || !steelAlloy) return false;
    bool hasFirst = false;
    bool hasSecond = false;
    for (const auto& ref : inputSlots) {
        const InventorySlot1* slot = ref.Get();
        if (!slot || !slot->item) continue;
        hasFirst = hasFirst || slot->item->id == first->id;
        hasSecond = hasSecond || slot->item->id == second->id;
    }
    return hasFirst && hasSecond;
}

// Asked every frame, so it logs nothing; the furnace tells once when it stops for lack of room.
bool Furnace::OutputRefuses(const Item1& product) const {
    const Inventory1* output = inventoryOutput.Get();
    return !output || !output->CanAdd(product);
}

// Each product that the output could not take on its own costs one slot of room; a cycle burns only
// while it has fewer products than room, so nothing it makes can be lost.
void Furnace::CountProducts(bool alloy, int& products, int& room) const {
    // With three output slots and two different inputs that have by-products, two products against
    // a room of 3 may burn. If the output refuses one of them, room drops to 2, and 2 < 2 stops
    // the furnace.
    auto count = [&](const std::vector<Ref<InventorySlot1>>& slots) {
        for (const auto& ref : slots) {
            const Item1* product = ByProductOf(ref.Get());
            if (!product) continue;
            if (OutputRefuses(*product)) --room;
            ++products;
        }
    };
    if (alloy) {
        if (OutputRefuses(*steelAlloy)) --room;
        // Steel replaces what the inputs would give by themselves, so only the fuel's by-products
        // are added to this one.
        products = 1;
        count(fuelSlots);
        return;
    }
    count(inputSlots);
    count(fuelSlots);
    const InventorySlot1* a = inputSlots.size() > 1 ? inputSlots[0].Get() : nullptr;
    const InventorySlot1* b = inputSlots.size() > 1 ? inputSlots[1].Get() : nullptr;
    // Two inputs of the same item give the same by-product and count as one product, so 2 becomes
    // 1.
    if (a && b && a->item && b->item && a->item->id == b->item->id) --products;
}

void Furnace::Run() {
    int room = static_cast<int>(outputSlots.size());
    int products = 0;
    if (isRunning) {
        const bool alloy = IsAlloyCycle();
        CountProducts(alloy, products, room);
        if (HasFuel() && products < room) {
            burnTimer += world().DeltaTime();
            SetBars(burnTimer / burnDuration);
            // Time beyond the burn duration is dropped: at 10.02 of 10 seconds the cycle completes
            // and the next one starts from 0.
            if (burnTimer > burnDuration) {
                CompleteCycle(alloy);
                burnTimer = 0.0f;
            }
        }
    } else {
        // Progress does not survive a stop: a furnace switched off six seconds into a burn starts
        // again from zero once this has run.
        burnTimer = 0.0f;
        products = 0;
    }
    // Fuel is asked for again because the cycle above may have used some. The product and room
    // counts are still those from before that cycle, so an output it filled is noticed on the next
    // frame.
    if (!HasFuel() || products >= room) {
        if (isRunning && HasFuel()) Debug::Log("Cant add material");  // stopped for the output's room
        isRunning = false;
        ShowStopped();
    }
    Building* building = GetComponent<Building>();
    if (building && !building->interacting) {
        if (GameObject* canvas = upgradeCanvas.Get()) canvas->SetActive(false);
    }
}

void Furnace::BurnFuel() {
    Inventory1* output = inventoryOutput.Get();
    // Fuel without a by-product is skipped and not used up, although HasFuel still counts it.
    for (const auto& ref : fuelSlots) {
        InventorySlot1* slot = ref.Get();
        Item1* product = ByProductOf(slot);
        if (!Holds(slot) || !product || !output) continue;
        // A unit is used only once its product found room: the room count is per product, so two
        // products can still compete for the last slot.
        if (output->AddMaterial(*product)) slot->RemoveOne();
    }
}

void Furnace::CompleteCycle(bool alloy) {
    Inventory1* output = inventoryOutput.Get();
    if (!output) return;
    if (alloy) {
        Debug::Log("Making alloy!!");
        // Fuel goes first and so takes its output room before the steel does.
        BurnFuel();
        Item1* steel = steelAlloy.Get();
        // Both ingredient slots are found before the steel is added: it may not land in either.
        InventorySlot1* first = FirstInputHolding(*exceptionAlloy1);
        InventorySlot1* second = FirstInputHolding(*exceptionAlloy2);
        // IsAlloyCycle checks only that a slot has an item, while FirstInputHolding also wants a
        // positive amount, so either slot can be null here. The ingredients are removed only after
        // the output has taken the steel.
        if (!steel || !first || !second || !output->AddMaterial(*steel)) return;
        first->RemoveOne();
        second->RemoveOne();
        return;
    }
    BurnFuel();
    for (const auto& ref : inputSlots) {
        InventorySlot1* slot = ref.Get();
        Item1* product = ByProductOf(slot);
        if (!Holds(slot) || !product) continue;  // what has no by-product stays
        if (output->AddMaterial(*product)) slot->RemoveOne();
    }
}

void Furnace::SetBars(float fill) {
    auto set = [fill](const std::vector<Ref<InventorySlot1>>& slots) {
        for (const auto& ref : slots) {
            InventorySlot1* slot = ref.Get();
            // The bar is the child at index 1, so a slot needs at least two children to have one.
            if (!slot || slot->transform().ChildCount() <= kBarChild) continue;
            if (auto* bar = slot->transform().GetChild(kBarChild)->gameObject().GetComponent<Image>())
                bar->SetFillAmount(slot->item ? fill : 0.0f);
        }
    };
    set(fuelSlots);
    set(inputSlots);
}

// Changes only what is shown; the callers set isRunning themselves.
void Furnace::ShowStopped() {
    if (Text* caption = turnOnOffText.Get()) caption->text = kTurnOn;
    if (ParticleSystem* fire = fireVFX.Get()) fire->Stop();
    SetBars(0.0f);
}

void Furnace::TurnOnOff() {
    // Missing fuel blocks only switching on; a running furnace can still be switched off.
    if (!HasFuel() && !isRunning) return;
    isRunning = !isRunning;
    if (!isRunning) {
        ShowStopped();
        return;
    }
    if (Text* caption = turnOnOffText.Get()) caption->text = kTurnOff;
    if (ParticleSystem* fire = fireVFX.Get()) fire->Play();
}

void Furnace::Upgrade() {
    if (GameObject* canvas = furnaceCanvas.Get()) canvas->SetActive(false);
    if (GameObject* canvas = upgradeCanvas.Get()) canvas->SetActive(true);
}

void Furnace::GoBack() {
    if (GameObject* canvas = furnaceCanvas.Get()) canvas->SetActive(true);
    if (GameObject* canvas = upgradeCanvas.Get()) canvas->SetActive(false);
}

void Furnace::BuildingUpgrade(GameObject* currentBuilding, GameObject* upgradeBuilding) {
    // The event reaches each enabled furnace, and only the one on the building being upgraded goes
    // on.
    if (currentBuilding != &gameObject()) return;
    Debug::Log("Upgrading building: " + gameObject().GetName());
    Furnace* next = upgradeBuilding ? upgradeBuilding->GetComponent<Furnace>() : nullptr;
    // What the new furnace has no room for goes to the player using the building, or beside it.
    const Building* building = GetComponent<Building>();
    Inventory1* player = building ? building->UserInventory() : nullptr;
    const glm::vec3 dropAt = transform().GetPosition() + glm::vec3(0.0f, 1.0f, 0.0f);
    const std::vector<Ref<InventorySlot1>> none;
    if (!next) Debug::Log("The upgraded building has no furnace; the furnace's contents go elsewhere.");
    // Each list moves to its counterpart, so fuel is not offered to the new input slots. Without a
    // new furnace the target list is empty.
    MoveIntoReplacement(world(), fuelSlots, next ? next->fuelSlots : none, player, dropAt);
    MoveIntoReplacement(world(), inputSlots, next ? next->inputSlots : none, player, dropAt);
    MoveIntoReplacement(world(), outputSlots, next ? next->outputSlots : none, player, dropAt);
}
