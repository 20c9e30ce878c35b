/*
 * Subtracts the rectangle's pivot position from a screen point; with a null localPoint the result
 * just tells whether the point is finite.
 */
#include "platform/ui/RectUtility.h"

#include <cmath>

#include "platform/ui/UiRect.h"

namespace platform {

bool ScreenPointToLocalPointInRectangle(const UiRect& rect, glm::vec2 screenPoint, glm::vec2* localPoint) {
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return false;
    if (localPoint) *localPoint = screenPoint - rect.ScreenPosition();
    return true;
}

}  // namespace platform
