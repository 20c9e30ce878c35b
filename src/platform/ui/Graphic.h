#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace platform {

class Canvas;
class UiRect;

// A picture for images: shared and compared by identity.
struct Sprite {
    std::string name;
    std::string texture;  // resource path of the texture
    glm::vec2 size{0.0f};

    static std::shared_ptr<Sprite> Create(std::string name, glm::vec2 size = glm::vec2(0.0f));
};

// Something drawn in a canvas. A graphic with raycastTarget set catches the pointer over its
// rectangle: it takes events for its object and blocks everything drawn below it.
class Graphic : public Component {
public:
    Color color{1.0f};
    bool raycastTarget = true;

    UiRect& rectTransform() const;
    // The nearest canvas above (or on) its object, or nullptr.
    Canvas* canvas() const;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;

    float GetFillAmount() const { return fillAmount_; }
    // Kept in [0, 1]; a value that is not a number is refused with an error.
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1.0f;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A text label.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;  // lines wrap at the rectangle's width
};

}  // namespace platform
