#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class Canvas;
class Dropdown;
class Graphic;
class TextMeasurer;

// Routes the pointer events of the frame's input step to UI widgets. The pointer hits the topmost
// raycast target under it (drawn last: later siblings over earlier ones, canvases by sorting order),
// and each event goes to the nearest object, from that target up through its parents, that handles
// it. Drag and drop follow the usual order: begin drag once the pointer has moved past the drag
// threshold, drag on every move, and on release: up, then click (released over the pressed object,
// not dragged off it) or drop (on the handler under the pointer), then end drag.
class EventSystem {
public:
    explicit EventSystem(World& world);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    float dragThreshold = 10.0f;  // pixels

    void RegisterCanvas(Canvas* canvas);
    // Every visible graphic in drawing order, bottom first: what the front end draws.
    std::vector<Graphic*> DrawList() const;
    // The same, canvas by canvas: the visible root canvases bottom first, and the graphics of one.
    std::vector<Canvas*> RootCanvasesInDrawingOrder() const;
    void AppendGraphics(Canvas& root, std::vector<Graphic*>& list) const;
    // The topmost raycast target's object at a screen position, or nullptr.
    GameObject* Raycast(glm::vec2 screenPosition) const;
    // Whether the pointer (mouse below 0, touches from 0) is over a raycast target.
    bool IsPointerOverGameObject(int pointerId = kMouseLeftPointer) const;

    GameObject* CurrentSelectedGameObject() const { return selected_.Get(); }
    // A focused input field that loses the selection ends its edit.
    void SetSelectedGameObject(GameObject* object);

    // The dropdown whose list is open: it takes every pointer press until it closes.
    Dropdown* OpenDropdown() const;
    void SetOpenDropdown(Dropdown* dropdown);

    // How text labels are measured for layout; tests plug in fixed sizes.
    const TextMeasurer& GetTextMeasurer() const { return *measurer_; }
    void SetTextMeasurer(std::shared_ptr<TextMeasurer> measurer);

    // Finds the nearest object from `start` up its parents with an active and enabled handler H.
    template <class H>
    static GameObject* FindHandler(GameObject* start) {
        for (GameObject* go = start; go; go = go->ParentObject()) {
            if (HasHandler<H>(*go)) return go;
        }
        return nullptr;
    }
    // Calls every active and enabled handler H on the object; each runs as its component's step.
    template <class H, class F>
    static bool Execute(GameObject* target, F&& call) {
        if (!target || !target->IsAlive()) return false;
        std::vector<Ref<Component>> handlers;
        for (H* h : target->GetComponents<H>()) {
            if (auto* c = dynamic_cast<Component*>(h)) handlers.emplace_back(c);
        }
        bool any = false;
        for (auto& ref : handlers) {
            Component* c = ref.Get();
            if (!c || !c->isActiveAndEnabled()) continue;
            any = true;
            H* handler = dynamic_cast<H*>(c);
            c->world().RunAs(c, [&] { call(*handler); });
        }
        return any;
    }
    template <class H, class F>
    static GameObject* ExecuteHierarchy(GameObject* start, F&& call) {
        GameObject* target = FindHandler<H>(start);
        if (target) Execute<H>(target, call);
        return target;
    }

private:
    struct PointerState {
        PointerEvent data;
        bool immediateDrag = false;
        Ref<Dropdown> list;  // pressed while this dropdown's list was open
    };
    template <class H>
    static bool HasHandler(const GameObject& go) {
        for (H* h : go.GetComponents<H>()) {
            auto* c = dynamic_cast<Component*>(h);
            if (c && c->isActiveAndEnabled()) return true;
        }
        return false;
    }
    void OnPointer(const PointerInput& input);
    void PointerDown(const PointerInput& input);
    void PointerMove(PointerState& state, glm::vec2 position);
    void PointerUp(PointerState& state, glm::vec2 position);
    void OnText(const std::string& text);

    World& world_;
    std::vector<Ref<Canvas>> canvases_;
    std::map<int, PointerState> pointers_;
    Ref<GameObject> selected_;
    Ref<Dropdown> openDropdown_;
    std::shared_ptr<TextMeasurer> measurer_;
};

}  // namespace platform
