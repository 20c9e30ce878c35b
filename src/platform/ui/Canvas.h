#pragma once

#include "platform/core/Component.h"
#include "platform/render/Camera.h"

namespace platform {

// The root of a UI tree drawn over the screen. Widgets under it are drawn in hierarchy order (later
// siblings on top); canvases by sorting order, then by creation. A disabled canvas draws nothing and
// takes no pointer events, and neither does anything under it. A canvas with a camera of its own
// shows the 3D shapes under it too, seen from that camera, over its pictures.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    Ref<Camera> worldCamera;

    void Awake() override;
    // The outermost enabled-or-not canvas above (or on) this one.
    Canvas* RootCanvas() const;
};

}  // namespace platform
