/*
 * Takes one research node from click to finish. Clicking a node that is neither queued nor
 * researched adds it to the tree's queue and makes its successor clickable at once, so a chain can
 * be queued ahead. Unlock then adds up frame time, lifts the cover and reports back to the tree.
 */
#include "base/research/TechTreeButton.h"

#include "base/research/TechTree.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

using namespace platform;

void TechTreeButton::Awake() {
    slot = GetComponent<Image>();
    if (Item1* item = myItem.Get()) {
        techID = item->id;
        if (Image* image = slot.Get()) image->sprite = item->icon;
    } else {
        Debug::LogError("Research node '" + gameObject().GetName() + "' has no item.");
    }
    // Closed first, then reopened if this node starts out researched. A node that no other names
    // as its successor is not closed here.
    OpenSuccessor(false);
    if (isResearched) {
        HideCover();
        OpenSuccessor(true);
    }
}

void TechTreeButton::OpenSuccessor(bool open) {
    TechTreeButton* next = nextToUnlock.Get();
    // The successor's own image, which it may not have found yet.
    if (Image* image = next ? next->GetComponent<Image>() : nullptr) image->raycastTarget = open;
}

void TechTreeButton::HideCover() {
    if (transform().ChildCount() > 0) transform().GetChild(0)->gameObject().SetActive(false);
}

void TechTreeButton::OnPointerClick(PointerEvent& eventData) {
    TechTree* tree = TechTree::Instance();
    if (!tree) {
        Debug::LogError("Research node '" + gameObject().GetName() + "' has no tech tree.");
        return;
    }
    if (isResearched || tree->IsQueued(*this)) return;
    const GameObject* pressed = eventData.pressed.Get();
    Debug::Log("Clicked button: " + (pressed ? pressed->GetName() : gameObject().GetName()));
    if (tree->queueToUnlock.size() >= TechTree::kQueueLength) return;
    tree->AddItemQueue(*this);
    OpenSuccessor(true);
}

void TechTreeButton::Unlock() {
    timer += world().DeltaTime();
    Debug::Log("Unlocking...");
    if (timer <= timeToUnlock) return;
    isResearched = true;
    HideCover();
    if (TechTree* tree = TechTree::Instance()) {
        // The node leaves the queue before the tree is told, and by then it already counts as
        // researched.
        tree->RemoveFromQueue(*this);
        tree->OnItemFinishedUnlock();
    }
}
