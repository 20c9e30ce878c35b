/*
 * Lifts an icon out of its slot when a drag starts and puts it under parentAfterDrag when the drag
 * ends. The dragging_ flag gates the later steps, so a refused start leaves the icon untouched.
 * InventorySlot1::OnDrop reads mySlot and IsDragging to find and check the source.
 */
#include "items/ItemDragHandler.h"

#include "items/InventorySlot1.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/UiRect.h"

using namespace platform;

void ItemDragHandler::Start() { Resolve(); }

// Also run at the first drag: pointer events of a frame come before that frame's Start steps.
void ItemDragHandler::Resolve() {
    if (!image) image = GetComponent<Image>();
    if (!mySlot) {
        GameObject* parent = gameObject().ParentObject();
        mySlot = parent ? parent->GetComponent<InventorySlot1>() : nullptr;
    }
}

void ItemDragHandler::OnBeginDrag(PointerEvent& /*eventData*/) {
    Resolve();
    InventorySlot1* slot = mySlot.Get();
    if (!slot || slot->IsDisplayOnly() || slot->IsEmpty()) return;
    dragging_ = true;
    // Recorded before the icon is reparented; afterwards GetParent would give the temporary
    // parent.
    parentAfterDrag = transform().GetParent();
    Transform* root = transform().Root();
    Transform* above = root->ChildCount() > 0 ? root->GetChild(0) : root;
    RectOf(gameObject()).SetParent(above, true);
    transform().SetAsLastSibling();  // drawn above every slot
    if (image) image->raycastTarget = false;
    Debug::Log("Begin drag");
}

void ItemDragHandler::OnDrag(PointerEvent& eventData) {
    if (!dragging_) return;
    Debug::Log("OnDrag");
    RectOf(gameObject()).SetScreenPosition(eventData.position);
}

void ItemDragHandler::OnEndDrag(PointerEvent& /*eventData*/) {
    if (!dragging_) return;
    dragging_ = false;
    Debug::Log("End drag");
    UiRect& rect = RectOf(gameObject());
    // If the home went away during the drag, the icon stays where it was released.
    if (Transform* home = parentAfterDrag.Get()) {
        rect.SetParent(home, false);
        rect.anchoredPosition = glm::vec2(0.0f);
        transform().SetLocalPosition(glm::vec3(0.0f));
    }
    // Without this the icon could not be grabbed again.
    if (image) image->raycastTarget = true;
}
