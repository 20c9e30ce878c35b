#pragma once

#include <glm/glm.hpp>

namespace platform {

class UiRect;

// The screen point in the rectangle's own space: pixels from its pivot, x right, y up. Canvases
// here are screen overlays, so no camera takes part; the conversion fails (false, localPoint left
// as it was) only for a point that is not a finite position.
bool ScreenPointToLocalPointInRectangle(const UiRect& rect, glm::vec2 screenPoint, glm::vec2* localPoint);

}  // namespace platform
