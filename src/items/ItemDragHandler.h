#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

class InventorySlot1;

// The drag handle on a slot's icon: while dragged the icon follows the pointer above every slot and
// lets the pointer through to the slot under it; at the end it returns to `parentAfterDrag`.
class ItemDragHandler : public platform::Component,
                        public platform::IBeginDragHandler,
                        public platform::IDragHandler,
                        public platform::IEndDragHandler {
public:
    platform::Ref<platform::Transform> parentAfterDrag;
    platform::Ref<InventorySlot1> mySlot;
    platform::Ref<platform::Image> image;

    void Start() override;
    void OnBeginDrag(platform::PointerEvent& eventData) override;
    void OnDrag(platform::PointerEvent& eventData) override;
    void OnEndDrag(platform::PointerEvent& eventData) override;

    bool IsDragging() const { return dragging_; }

private:
    void Resolve();
    bool dragging_ = false;  // display-only slots never start a drag
};
