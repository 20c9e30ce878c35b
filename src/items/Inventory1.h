#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Material.h"
#include "platform/ui/Graphic.h"

class IItemCarrier;
class InventorySlot1;
class Item1;

// Adds exactly `units` of `item` first-fit into `slots`, as far as they fit; the units placed.
int StoreUnitsIn(const std::vector<platform::Ref<InventorySlot1>>& slots, Item1& item, int units);

// An ordered list of slots. Adding is first-fit: the slots are walked in order and each takes what it
// has room for, so a pickup is either placed whole or not at all. Items are matched by `id` only.
//
// With `canUseScroll` the inventory is the player's hotbar: it has a selected slot (mouse wheel, taps,
// the equip button), consumes (key C, the consume button), drops one unit in front of the player
// (key G, the drop buttons) and places turrets through a ghost copy that follows the aim.
class Inventory1 : public platform::net::NetworkedComponent {
public:
    static constexpr float kDropReach = 4.0f;  // drops and the placement ray are this far ahead
    // Where a ghost goes before it is destroyed, so that its colliders leave the place at once.
    static constexpr glm::vec3 kGhostParking{100.0f, 100.0f, -100.0f};

    std::string inventorySlotGO;  // template of one slot, for generated slots
    int slotsAmount = 0;
    bool generateSlotsOnRuntime = true;
    std::vector<platform::Ref<InventorySlot1>> slots;  // authored first, generated appended
    std::vector<platform::Ref<platform::Image>> bgImages;
    int selectedSlot = 0;
    platform::Ref<platform::Transform> player;  // the owning player's object
    bool canUseScroll = false;                  // marks the player's hotbar
    bool isInit = false;
    bool dropStarted = false;
    bool canDrop = false;
    platform::Ref<platform::GameObject> ghostObj;
    bool dropPressedUI = false;
    platform::Ref<Item1> itemToDrop;
    platform::Ref<Item1> toConsume;

    // One-time set-up; -1 keeps `slotsAmount`.
    void Init(int _slotAmount);
    void Start() override;

    // True when one pickup of the item does not fit whole; logs "Cant add material" per refusing slot.
    bool IsInventoryFull(const Item1& itemToAdd) const;
    // Whether one pickup of the item fits whole; no logging.
    bool CanAdd(const Item1& item) const;
    // Adds one pickup of `material` and refreshes the tool in hand; false when nothing was added.
    bool AddMaterial(Item1& material);
    // Adds one pickup of `material` first-fit, without the tool-in-hand refresh.
    bool StackMaterial(Item1& material);
    // Adds exactly `units` of `item` first-fit, as far as they fit; the units placed.
    int StoreUnits(Item1& item, int units) { return StoreUnitsIn(slots, item, units); }
    // Moves what fits from `other` here, unit by unit; the rest stays there.
    void AddInventory(Inventory1& other);
    bool HasItem(const Item1& item) const;
    // Whether a slot refers to exactly this item object.
    bool Holds(const Item1& item) const;

    // Position of a slot in `slots`, or -1.
    int IndexOf(const InventorySlot1& slot) const;

    // ---- hotbar ----
    void Awake() override;
    // Wheel, key C, key G and the ghost, on the hotbar only.
    void Update() override;
    // Selection with wrap-around: the new slot's background turns red, the old one white; a ghost goes
    // unless the new slot holds a turret or nothing; the hand shows the new slot's gun.
    void SelectSlot(int index);
    // Selects the first slot that refers to exactly this item object; nothing when none does.
    void SetSlotSelectionToItem(const Item1& itemToSelect);
    void Equip();
    // The consume button: what key C does; the popup closes with the slot's last unit.
    void Consume();
    // One unit of the selected slot back into the world, in front of the player or where the ghost stands.
    void DropItem();
    // The on-screen drop: drops at once, or for a turret shows the ghost and then places it.
    void ItemDropUI();
    // The popup's drop button.
    void DropItemUI();
    // One unit of the given slot as a local copy in front of the player.
    void DropMaterial(int slotIndex);
    void DestroyGhostObject();
    // Tests the ghost's place and tints it; true when something blocks it.
    bool CheckBoundsCollision(platform::GameObject& obj);
    static void SetMaterialsRecursively(platform::Transform& root,
                                        const std::shared_ptr<platform::Material>& mat);

    // The selected slot, or nullptr when the selection is out of range.
    InventorySlot1* SelectedSlot() const;

    // Shows the selected slot's gun in the hand, or empties the hand.
    void RefreshToolInHand();

    // `units` of `original` were dropped for the whole room as `copy`, which the room may still refuse
    // (its cache of objects full); refused, the units come back into this inventory as soon as it has
    // room. With `releaseWhenKept`, `original` leaves the room once the copy is kept. False when the
    // copy is no network object (nothing to wait for).
    bool AwaitRoomAnswer(const platform::GameObject& copy, Item1& original, int units, bool releaseWhenKept);
    // The room's answer to such a drop.
    void OnInstantiationAccepted(int viewId) override;
    void OnInstantiationRefused(int viewId, platform::net::ErrorCode code, const std::string& message) override;

private:
    // Units dropped for the whole room, their item kept aside until the room answers for the copy.
    struct RoomDrop {
        int viewId = 0;
        platform::Ref<Item1> item;
        int units = 1;
        bool releaseWhenKept = false;
    };
    void ClearLostItems();
    // Puts refused drops back, as room frees up for them.
    void BringBackRefusedDrops();
    int RoomFor(const Item1& item, bool logRefusals) const;
    bool PlaceUnits(Item1& item, int units);

    IItemCarrier* Carrier() const;
    void HideHand();
    // Uses the selected consumable once: one unit, or one level of a container.
    void ConsumeSelected();
    void StartGhost(const char* startedLog);
    // One step of a shown ghost; true when the turret was placed.
    bool FollowWithGhost(bool placePressed);
    bool CastPlacementRay(glm::vec3& point) const;
    // In front of the player along the main camera's view over the ground, one unit up; false without
    // a player.
    bool DropPoint(glm::vec3& point) const;
    bool PlayerJumped() const;
    void StripGhost(platform::GameObject& ghost);
    static void DestroyEmptyChildren(platform::Transform& parent);
    void TakeDroppedUnit(InventorySlot1& slot, bool hidePopup);
    // Takes `dropped` out of the room when it is a network object that no slot here holds any more.
    void ReleaseFromTheRoom(Item1& dropped);

    std::vector<RoomDrop> roomDrops_;            // waiting for the room's answer
    std::vector<RoomDrop> returning_;             // refused, waiting for room
};
