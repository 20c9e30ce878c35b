#pragma once

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace platform {

enum class OutlineMode { OutlineAll, OutlineVisible, OutlineHidden, OutlineAndSilhouette, SilhouetteOnly };

// The highlight drawn around an object's renderers while the component is enabled.
class Outline : public Component {
public:
    OutlineMode outlineMode = OutlineMode::OutlineAll;
    Color outlineColor{1.0f};
    float outlineWidth = 2.0f;  // pixels

    void SetOutlineWidth(float width) { outlineWidth = width < 0.0f ? 0.0f : width; }
};

}  // namespace platform
