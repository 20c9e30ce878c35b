/*
 * Registers canvases for drawing and pointer hits, and finds the outermost one of a tree.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/EventSystem.h"

namespace platform {

void Canvas::Awake() { world().GetService<EventSystem>().RegisterCanvas(this); }

Canvas* Canvas::RootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // Walks to the very top: the last canvas found wins, enabled or not.
    for (GameObject* go = gameObject().ParentObject(); go; go = go->ParentObject()) {
        if (auto* canvas = go->GetComponent<Canvas>()) root = canvas;
    }
    return root;
}

}  // namespace platform
