/*
 * Creates shared sprites, finds a graphic's rectangle and canvas through its object, and keeps an
 * image's fill amount in range.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

namespace platform {

std::shared_ptr<Sprite> Sprite::Create(std::string name, glm::vec2 size) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->size = size;
    return sprite;
}

UiRect& Graphic::rectTransform() const { return RectOf(gameObject()); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(true); }

void Image::SetFillAmount(float amount) {
    // Tested apart because NaN compares false with both bounds and would pass through the clamp.
    // Ordinary values are clamped: 1.7 becomes 1.
    if (std::isnan(amount)) {
        world().GetLog().Error("Image \"" + name() + "\": a fill amount that is not a number was refused.");
        return;
    }
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace platform
