#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"

namespace platform {

class UiRect;

// A scroll view: a content rectangle moved inside a viewport (its own rectangle unless set). The
// normalised position is 0 at the bottom (left) end of the content and 1 at the top (right) end;
// the content never moves past its ends. Dragging moves the content with the pointer.
class ScrollView : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Ref<UiRect> content;
    Ref<UiRect> viewport;
    bool horizontal = true;
    bool vertical = true;
    UiEvent<glm::vec2> onValueChanged;

    glm::vec2 GetNormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    float GetVerticalNormalizedPosition() const { return GetNormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value);
    float GetHorizontalNormalizedPosition() const { return GetNormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float value);

    void OnBeginDrag(PointerEvent& eventData) override;
    void OnDrag(PointerEvent& eventData) override;
    void OnEndDrag(PointerEvent& eventData) override;

private:
    float Normalized(int axis) const;
    void SetNormalized(int axis, float value);
    UiRect* View() const;
};

}  // namespace platform
