#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Graphic.h"
#include "player/interaction/InteractionKinds.h"

class Inventory1;
class InventorySlot1;
class Item1;

// A furnace on a placed building: fuel, input and output inventories. While it burns, every burn
// cycle turns one unit of each input and each by-product-bearing fuel into its by-product in the
// output; the two alloy ingredients together make steel instead, from one unit of each. It stops by itself
// without fuel or when the output could not take a cycle's products. Local to this client.
class Furnace : public platform::Component, public InteractionKindOf<InteractionKind::Furnace> {
public:
    static constexpr int kBarChild = 1;  // a furnace slot's progress bar

    int nfuelSlots = 1;
    int ninputSlots = 2;  // at least 2
    int noutputSlots = 3;
    std::vector<platform::Ref<InventorySlot1>> fuelSlots;
    std::vector<platform::Ref<InventorySlot1>> inputSlots;
    std::vector<platform::Ref<InventorySlot1>> outputSlots;
    platform::Ref<platform::Transform> fuelSlotsParent;
    platform::Ref<platform::Transform> inputSlotsParent;
    platform::Ref<platform::Transform> outputSlotsParent;
    std::string inventorySlotGO;
    platform::Ref<Inventory1> inventoryFuel;
    platform::Ref<Inventory1> inventoryInput;
    platform::Ref<Inventory1> inventoryOutput;
    float burnTimer = 0.0f;
    float burnDuration = 10.0f;
    bool isRunning = true;
    platform::Ref<platform::Text> turnOnOffText;
    platform::Ref<Item1> exceptionAlloy1;
    platform::Ref<Item1> exceptionAlloy2;
    platform::Ref<Item1> steelAlloy;
    platform::Ref<platform::ParticleSystem> fireVFX;
    platform::Ref<platform::GameObject> furnaceCanvas;
    platform::Ref<platform::GameObject> upgradeCanvas;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // One step of the furnace.
    void Run();
    bool HasFuel() const;
    // The on/off button; a stopped furnace starts only with fuel.
    void TurnOnOff();
    void Upgrade();
    void GoBack();
    // Moves the slots into the furnace of `upgradeBuilding` when `currentBuilding` is this one's.
    void BuildingUpgrade(platform::GameObject* currentBuilding, platform::GameObject* upgradeBuilding);

private:
    bool IsAlloyCycle() const;
    InventorySlot1* FirstInputHolding(const Item1& ingredient) const;
    // Products of this cycle and the output room left for them.
    void CountProducts(bool alloy, int& products, int& room) const;
    void CompleteCycle(bool alloy);
    void BurnFuel();
    void ShowStopped();
    void SetBars(float fill);
    bool OutputRefuses(const Item1& product) const;
    static void CollectSlots(platform::Transform* parent, std::vector<platform::Ref<InventorySlot1>>& slots);
};
