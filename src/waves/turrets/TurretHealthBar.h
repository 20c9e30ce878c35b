#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/ui/Graphic.h"

// The turret's health as players see it: a flat bar above the turret, filled as far as the turret's
// health image is and turned to face the main camera. The image itself stays on a disabled canvas,
// since a canvas is drawn over the whole screen, not above one turret. The bar is made when the
// turret starts, so a carried turret or a placement ghost has none.
class TurretHealthBar : public platform::Component {
public:
    platform::Ref<platform::Image> fill;  // the turret's health image, read every frame
    float width = 1.0f;

    void Start() override;
    void LateUpdate() override;

private:
    platform::Ref<platform::Transform> level_;  // the filled part, scaled along its x axis
};
