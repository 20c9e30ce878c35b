#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/render/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

// Small builders for the screens authored in code: every widget is placed by an anchor point of its
// parent (0..1 on each axis), the pivot on the widget itself, an offset in pixels and a size, the
// layout of a 1280 x 720 screen.
namespace content::hud {

struct Placement {
    glm::vec2 anchor{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 offset{0.0f};
    glm::vec2 size{100.0f};
};

inline constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr glm::vec2 kBottomRight{1.0f, 0.0f};
inline constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
inline constexpr glm::vec2 kTopRight{1.0f, 1.0f};
inline constexpr glm::vec2 kTop{0.5f, 1.0f};
inline constexpr glm::vec2 kBottom{0.5f, 0.0f};
inline constexpr glm::vec2 kCentre{0.5f, 0.5f};

// A UI object placed in its parent.
platform::GameObject* Widget(platform::Transform& parent, const std::string& name, const Placement& at);
// A UI object covering its parent, inset by `inset` pixels on every side.
platform::GameObject* Stretched(platform::Transform& parent, const std::string& name, float inset = 0.0f);

// A plain coloured image; it catches the pointer only when `catchesPointer`.
platform::Image* AddImage(platform::GameObject& object, platform::Color color, bool catchesPointer);
// A label covering its parent; labels never catch the pointer, so the widget under them gets it.
platform::Text* Label(platform::Transform& parent, const std::string& name, const std::string& text,
                      float fontSize, platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
platform::Text* Label(platform::Transform& parent, const std::string& name, const std::string& text,
                      float fontSize, const Placement& at,
                      platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
// A button: a coloured image that takes clicks, with its caption on top.
platform::Button* AddButton(platform::Transform& parent, const std::string& name, const std::string& caption,
                            const Placement& at, platform::Color color, float fontSize = 24.0f);

// A horizontal bar: a dark frame with the fill image (filled from the left) inside it. Returns the fill.
platform::Image* Bar(platform::Transform& parent, const std::string& name, const Placement& at,
                     platform::Color fill);

}  // namespace content::hud
