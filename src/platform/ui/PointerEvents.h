#pragma once

#include <glm/glm.hpp>

#include "platform/core/Object.h"

namespace platform {

class GameObject;

enum class PointerButton { Left, Right, Middle };

// What a pointer handler is told. Objects are held by Ref: a handler that destroys one of them
// (the dragged icon, say) leaves the others reading empty, never dangling.
struct PointerEventData {
    int pointerId = -1;  // touches from 0 upward, the mouse below 0
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    Ref<GameObject> pointerCurrentRaycast;  // the topmost raycast target under the pointer
    Ref<GameObject> pointerPress;           // the object that took the pointer down
    Ref<GameObject> rawPointerPress;        // the raycast target hit when the pointer went down
    Ref<GameObject> pointerDrag;            // the object being dragged
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    bool used = false;

    void Use() { used = true; }
};

// Pointer handlers: a component that derives from one of these receives that event when the
// event system routes it to the component's object.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};

}  // namespace platform
