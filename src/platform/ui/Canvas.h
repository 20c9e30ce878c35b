#pragma once

#include "platform/core/Component.h"

namespace platform {

// The root of a UI tree drawn over the screen. Widgets under it are drawn in hierarchy order (later
// siblings on top); canvases by sorting order, then by creation. A disabled canvas draws nothing and
// takes no pointer events, and neither does anything under it.
class Canvas : public Component {
public:
    int sortingOrder = 0;

    void Awake() override;
    // The outermost enabled-or-not canvas above (or on) this one.
    Canvas* RootCanvas() const;
};

}  // namespace platform
