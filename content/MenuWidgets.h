#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Color.h"

namespace platform {
class GameObject;
class World;
class Button;
class Image;
class InputField;
class Text;
class Toggle;
}  // namespace platform

// Stand-ins for the menus' art: coloured rectangles and labels on screen, laid out for a 1280 x 720
// screen around its centre (x from -640 to 640, y from -360 to 360).
namespace content::widgets {

inline const platform::Color kPanelColour{0.08f, 0.10f, 0.16f, 0.92f};
inline const platform::Color kButtonColour{0.20f, 0.45f, 0.85f, 1.0f};
inline const platform::Color kBackColour{0.45f, 0.45f, 0.50f, 1.0f};
inline const platform::Color kFieldColour{0.95f, 0.95f, 0.97f, 1.0f};
inline const platform::Color kTextColour{1.0f, 1.0f, 1.0f, 1.0f};
inline const platform::Color kFieldTextColour{0.05f, 0.05f, 0.08f, 1.0f};

// A root canvas covering the screen.
platform::GameObject* MakeCanvas(platform::World& world, const std::string& name, int sortingOrder = 0);
// A rectangle centred at `at` (from the parent's centre) of `size`.
platform::GameObject* MakeRect(platform::GameObject& parent, const std::string& name, glm::vec2 at,
                               glm::vec2 size);
// A rectangle covering its whole parent.
platform::GameObject* MakeFill(platform::GameObject& parent, const std::string& name);
platform::Image* MakePanel(platform::GameObject& parent, const std::string& name, glm::vec2 at,
                           glm::vec2 size, platform::Color colour = kPanelColour);
platform::Text* MakeLabel(platform::GameObject& parent, const std::string& name, const std::string& text,
                          glm::vec2 at, glm::vec2 size, float fontSize = 22.0f);
// A button with a centred caption; greyed while it is not interactable.
platform::Button* MakeButton(platform::GameObject& parent, const std::string& name,
                             const std::string& caption, glm::vec2 at, glm::vec2 size = {260.0f, 56.0f},
                             platform::Color colour = kButtonColour);
// A one-line text field with a caption above it.
platform::InputField* MakeField(platform::GameObject& parent, const std::string& name,
                                const std::string& caption, glm::vec2 at, glm::vec2 size = {320.0f, 48.0f});
// A toggle box with its caption on the right.
platform::Toggle* MakeToggle(platform::GameObject& parent, const std::string& name,
                             const std::string& caption, glm::vec2 at);

// Shows a button's state on its picture: its colour while interactable, grey otherwise.
class InteractableTint : public platform::Component {
public:
    platform::Color colour = kButtonColour;

    void LateUpdate() override;
};

// Lays out its rectangle's children (a list that grows at run time) at the end of every frame.
class KeepLaidOut : public platform::Component {
public:
    void LateUpdate() override;
};

}  // namespace content::widgets
