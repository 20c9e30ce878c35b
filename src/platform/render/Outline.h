#pragma once

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace platform {

// Which parts of the object get the outline: all of it, only what is in view, only what is hidden
// behind other objects, or all of it with the hidden part also filled in.
enum class OutlineMode { All, VisibleOnly, HiddenOnly, AllWithHiddenFill };

// The highlight drawn around an object's renderers while the component is enabled.
class Outline : public Component {
public:
    OutlineMode outlineMode = OutlineMode::All;
    Color outlineColor{1.0f};
    float outlineWidth = 2.0f;  // pixels

    void SetOutlineWidth(float width) { outlineWidth = width < 0.0f ? 0.0f : width; }
};

}  // namespace platform
