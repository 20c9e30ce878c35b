/*
 * Turns pointer and text input into calls on UI handlers. Each pressed pointer has an entry in
 * pointers_ from its down to its up, and the moves in between work on that entry; a press made
 * while a dropdown list is open is bound to that list and skips the usual routing. Hits are found
 * by walking the draw list backwards, so drawing and hit testing share one order. Handlers may
 * destroy objects, so targets are held in Refs and read again between calls.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

namespace platform {

EventSystem::EventSystem(World& world) : world_(world), measurer_(std::make_shared<FixedWidthTextMeasurer>()) {
    Input& input = world_.GetService<Input>();
    input.PointerEvents().Add([this](const PointerInput& p) { OnPointer(p); });
    input.TextEvents().Add([this](const std::string& text) { OnText(text); });
}

// Services live as long as their World and go with it, so the subscriptions to Input are never
// raised after this; the World's service table must not be touched while it is being cleared.
EventSystem::~EventSystem() = default;

void EventSystem::RegisterCanvas(Canvas* canvas) {
    // Canvases do not unregister: destroyed ones read as empty Refs and are dropped here. There is
    // no check for duplicates, so a canvas must register once or its graphics enter the draw list
    // twice.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& c) { return !c; }),
                    canvases_.end());
    canvases_.emplace_back(canvas);
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* previous = selected_.Get();
    // Stored before the old field ends its edit, so a listener called by that already reads the
    // new selection.
    selected_.Reset(object);
    if (!previous || previous == object) return;
    if (auto* field = previous->GetComponent<InputField>()) field->DeactivateInputField();
}

Dropdown* EventSystem::OpenDropdown() const { return openDropdown_.Get(); }
void EventSystem::SetOpenDropdown(Dropdown* dropdown) { openDropdown_.Reset(dropdown); }

void EventSystem::SetTextMeasurer(std::shared_ptr<TextMeasurer> measurer) {
    // Null is ignored, which keeps measurer_ set for GetTextMeasurer to dereference.
    if (measurer) measurer_ = std::move(measurer);
}

namespace {
void CollectGraphics(GameObject& go, std::vector<Graphic*>& out) {
    if (!go.activeInHierarchy()) return;
    // A disabled nested canvas cuts off its whole subtree, whereas a disabled graphic below only
    // leaves out itself.
    if (auto* nested = go.GetComponent<Canvas>(); nested && !nested->enabled()) return;
    for (Graphic* g : go.GetComponents<Graphic>()) {
        if (g->enabled()) out.push_back(g);
    }
    for (Transform* child : go.transform().Children()) CollectGraphics(child->gameObject(), out);
}
}  // namespace

std::vector<Canvas*> EventSystem::RootCanvasesInDrawingOrder() const {
    std::vector<Canvas*> roots;
    for (const auto& ref : canvases_) {
        Canvas* canvas = ref.Get();
        // Nested canvases are left out because CollectGraphics reaches them through their root;
        // listing them here would draw them twice.
        if (canvas && canvas->RootCanvas() == canvas && canvas->isActiveAndEnabled()) roots.push_back(canvas);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return roots;
}

void EventSystem::AppendGraphics(Canvas& root, std::vector<Graphic*>& list) const {
    CollectGraphics(root.gameObject(), list);
}

std::vector<Graphic*> EventSystem::DrawList() const {
    std::vector<Graphic*> list;
    for (Canvas* canvas : RootCanvasesInDrawingOrder()) AppendGraphics(*canvas, list);
    return list;
}

GameObject* EventSystem::Raycast(glm::vec2 position) const {
    const std::vector<Graphic*> list = DrawList();
    // Last drawn is first hit. A graphic without raycastTarget lets the pointer through to what
    // lies below it.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Graphic* g = *it;
        if (g->raycastTarget && g->rectTransform().ScreenRect().Contains(position)) return &g->gameObject();
    }
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    // A pressed pointer answers from its last routed position; an unpressed one needs Input. Any
    // negative id then means the mouse, and a touch that Input does not list is over nothing.
    if (it != pointers_.end()) return Raycast(it->second.data.position) != nullptr;
    const Input& input = world_.GetService<Input>();
    if (pointerId < 0) return Raycast(input.MousePosition()) != nullptr;
    for (const Touch& t : input.Touches()) {
        if (t.fingerId == pointerId) return Raycast(t.position) != nullptr;
    }
    return false;
}

// ---- pointer routing ----

void EventSystem::OnPointer(const PointerInput& input) {
    if (input.action == PointerAction::Down) {
        PointerDown(input);
        return;
    }
    auto it = pointers_.find(input.pointerId);
    if (it == pointers_.end()) return;  // moving or releasing a pointer that is not pressed: nothing to route
    if (input.action == PointerAction::Move) {
        PointerMove(it->second, input.position);
    } else {
        // Any action other than Down and Move ends the press. The entry is erased only afterwards,
        // because PointerUp and its handlers work on it by reference.
        PointerUp(it->second, input.position);
        pointers_.erase(input.pointerId);
    }
}

void EventSystem::PointerDown(const PointerInput& input) {
    if (pointers_.count(input.pointerId)) {
        world_.GetLog().Warning("Pointer " + std::to_string(input.pointerId) + " went down while already down; ignored.");
        return;
    }
    // Map entries stay in place when others are added or removed, so this reference holds while
    // handlers run.
    PointerState& state = pointers_[input.pointerId];
    PointerEvent& data = state.data;
    data.pointerId = input.pointerId;
    Dropdown* open = openDropdown_.Get();
    if (open && open->IsExpanded() && open->isActiveAndEnabled()) {
        state.list.Reset(open);  // the open list lies over everything: nothing under it hears this press
        data.position = data.pressPosition = input.position;
        return;
    }
    data.button = input.pointerId == kMouseRightPointer    ? PointerButton::Right
                  : input.pointerId == kMouseMiddlePointer ? PointerButton::Middle
                                                           : PointerButton::Left;
    data.position = data.pressPosition = input.position;
    data.clickPending = true;
    GameObject* hit = Raycast(input.position);
    data.hovered.Reset(hit);
    data.pressHit.Reset(hit);

    Selectable* selectable = hit ? hit->GetComponentInParent<Selectable>() : nullptr;
    // A press on empty space or on something not selectable clears the selection, which ends the
    // edit of a focused input field. This happens before the down handlers run.
    SetSelectedGameObject(selectable ? &selectable->gameObject() : nullptr);

    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    hit = data.pressHit.Get();  // a handler may have destroyed it
    // With no down handler, the click handler's object counts as pressed, so that the release can
    // compare against it. Pressing a label inside a button thus records the button.
    if (!pressed) pressed = FindHandler<IPointerClickHandler>(hit);
    data.pressed.Reset(pressed);

    GameObject* drag = FindHandler<IDragHandler>(hit);
    data.dragged.Reset(drag);
    state.immediateDrag = drag && HasHandler<IImmediateDrag>(*drag);
}

void EventSystem::PointerMove(PointerState& state, glm::vec2 position) {
    PointerEvent& data = state.data;
    if (state.list) {
        data.position = position;
        return;
    }
    // Measured from the previous position, so it must come before that is overwritten.
    data.delta = position - data.position;
    data.position = position;
    data.hovered.Reset(Raycast(position));
    if (!data.dragged) return;
    if (!data.dragging) {
        // Distance counts from the press point, not from the last move: with the threshold at 10,
        // a move of (6, 8) is exactly 10 long and starts the drag.
        const bool past = state.immediateDrag || glm::length(position - data.pressPosition) >= dragThreshold;
        if (!past) return;
        Execute<IBeginDragHandler>(data.dragged.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
        // Dragged off something else than what was pressed: that press ends here, with no click.
        if (data.pressed != data.dragged) {
            Execute<IPointerUpHandler>(data.pressed.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            data.clickPending = false;
            data.pressed.Reset();
        }
    }
    // The move that begins a drag also delivers its first drag event.
    Execute<IDragHandler>(data.dragged.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::PointerUp(PointerState& state, glm::vec2 position) {
    PointerEvent& data = state.data;
    if (Dropdown* list = state.list.Get()) {
        const int entry = list->EntryAt(position);
        // A choice needs press and release on the same entry; sliding to another one, or off the
        // list, only closes it.
        if (entry >= 0 && entry == list->EntryAt(data.pressPosition)) {
            list->world().RunAs(list, [&] { list->SelectOption(entry); });
        } else {
            list->Hide();
        }
        return;
    }
    // A release at a new position counts as a last move first, so a drag can even begin here.
    if (position != data.position) PointerMove(state, position);
    data.hovered.Reset(Raycast(position));

    Execute<IPointerUpHandler>(data.pressed.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* hit = data.hovered.Get();  // read again: an up handler may have destroyed it
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
    // The test for an empty pressed matters: with no click handler under the pointer, clickTarget
    // is null too and the two could match.
    if (data.clickPending && data.pressed && data.pressed == clickTarget) {
        Execute<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    } else if (data.dragging) {
        // Delivered even when the dragged object is gone by now: the handler reads dragged empty.
        ExecuteHierarchy<IDropHandler>(hit, [&](IDropHandler& h) { h.OnDrop(data); });
    }
    // A drop handler may have destroyed the dragged object; the Ref then reads empty.
    if (data.dragging && data.dragged) {
        Execute<IEndDragHandler>(data.dragged.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    data.dragging = false;
}

void EventSystem::OnText(const std::string& text) {
    GameObject* selected = selected_.Get();
    InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
    // Being selected is not enough to receive typing: the field must also be focused and active.
    if (field && field->isActiveAndEnabled() && field->IsFocused()) field->ProcessTyping(text);
}

}  // namespace platform
