#include "items/Item1.h"

#include "items/IItemCarrier.h"
#include "items/Inventory1.h"
#include "items/ItemDrop.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "waves/director/RoomCache.h"

using namespace platform;

void Item1::Awake() {
    RegisterMethod("UpdateGO", &Item1::UpdateGO);
    // Looked up here as well as in Start: a contact can pick an item up in its first physics step,
    // before its Start, and the hiding must still reach every client.
    view = GetComponent<net::NetworkView>();
}

void Item1::Start() {
    auto* outline = gameObject().AddComponent<Outline>();
    outline->outlineMode = OutlineMode::VisibleOnly;
    outline->SetOutlineWidth(3.2f);
    outline->SetEnabled(false);  // the player's aim switches it on
    outlineEffect = outline;
    view = GetComponent<net::NetworkView>();
}

void Item1::Interact(GameObject& go) {
    auto* carrier = go.GetComponent<IItemCarrier>();
    Inventory1* inventory = carrier ? carrier->CarriedInventory() : nullptr;
    if (!inventory) {
        Debug::LogError("'" + go.GetName() + "' has no inventory to pick '" + gameObject().GetName() +
                        "' up into.");
        return;
    }
    // Once picked up the object is inactive: a second use in the same moment must not add it again.
    if (!gameObject().activeInHierarchy()) {
        Debug::LogWarning("'" + gameObject().GetName() + "' was already picked up.");
        return;
    }
    if (inventory->IsInventoryFull(*this)) return;

    Debug::Log("Interacing ITEM");
    if (IsKeptByTheRoom(gameObject())) {
        TakeFromTheRoom(*inventory);
        return;
    }
    if (!inventory->AddMaterial(*this)) return;

    // A local copy of a networked template has a view that was never given an id: it hides here only.
    if (!view || view->ViewId() == 0) {
        Debug::Log("No view, normal hiding item");
        gameObject().SetActive(false);
        return;
    }
    Debug::Log("Hiding gun1");
    view->RPC("UpdateGO", net::CallTarget::All, false);
    // Hidden here at once too, so the object cannot be used again before the call comes back.
    gameObject().SetActive(false);
}

// The room keeps a network object for later joiners for as long as it exists, so a picked-up one
// must not stay behind hidden: the hotbar carries a local copy, and the object leaves the room, removed
// by its owner (here, or on its owner's client when "UpdateGO" arrives there).
void Item1::TakeFromTheRoom(Inventory1& inventory) {
    GameObject* carried = CarriedCopyOf(world(), *this);
    if (!carried) return;  // logged; the item stays where it is
    if (!inventory.AddMaterial(*carried->GetComponent<Item1>())) {
        world().Destroy(carried);
        return;
    }
    gameObject().SetActive(false);  // at once: it cannot be taken twice here
    if (RemoveFromRoom(gameObject())) return;
    Debug::Log("Hiding gun1");
    view->RPC("UpdateGO", net::CallTarget::All, false);
}

void Item1::EnableGO(bool enable) {
    if (!view) {
        Debug::LogError("'" + gameObject().GetName() + "' has no network view; UpdateGO not sent.");
        return;
    }
    view->RPC("UpdateGO", net::CallTarget::All, enable);
}

void Item1::UpdateGO(bool enable) {
    Debug::Log("Hiding gun2");
    gameObject().SetActive(enable);
    // Another player took it and carries a copy of its own.
    if (!enable && IsKeptByTheRoom(gameObject()) && view && view->IsMine()) RemoveFromRoom(gameObject());
}
