#pragma once

#include <glm/glm.hpp>

#include "platform/core/Object.h"

namespace platform {

class GameObject;

enum class PointerButton { Left, Right, Middle };

// What a pointer handler is told. Objects are held by Ref: a handler that destroys one of them
// (the dragged icon, say) leaves the others reading empty, never dangling.
struct PointerEvent {
    int pointerId = -1;  // touches from 0 upward, the mouse below 0
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    Ref<GameObject> hovered;   // the topmost raycast target under the pointer
    Ref<GameObject> pressed;   // the object that took the pointer down
    Ref<GameObject> pressHit;  // the raycast target hit when the pointer went down
    Ref<GameObject> dragged;   // the object being dragged
    bool dragging = false;
    bool clickPending = false;  // released over `pressed` (and not dragged off it), it is a click
};

// Pointer handlers: a component that derives from one of these receives that event when the
// event system routes it to the component's object.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEvent& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEvent& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEvent& eventData) = 0;
};
// A drag handler that also derives from this drags from the first move, with no threshold
// (sticks and sliders follow the finger at once).
class IImmediateDrag {
public:
    virtual ~IImmediateDrag() = default;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEvent& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEvent& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEvent& eventData) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEvent& eventData) = 0;
};

}  // namespace platform
