/*
 * Creates the menu widgets by stacking small steps: a rectangle is made under a parent, a panel
 * adds an image to it, and buttons, fields and toggles add their behaviour to a panel. Positions
 * are offsets between centres, so a child at zero sits in the middle of its parent. The two
 * components then keep widgets up to date each frame, one by colour and one by layout.
 */
#include "content/MenuWidgets.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

using namespace platform;

namespace content::widgets {

namespace {
const Color kDisabledColour{0.35f, 0.35f, 0.38f, 1.0f};
}  // namespace

GameObject* MakeCanvas(World& world, const std::string& name, int sortingOrder) {
    GameObject* go = world.CreateGameObject(name);
    go->AddComponent<UiRect>();
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
}

GameObject* MakeRect(GameObject& parent, const std::string& name, glm::vec2 at, glm::vec2 size) {
    GameObject* go = parent.world().CreateGameObject(name, &parent.transform());
    UiRect& rect = RectOf(*go);
    rect.anchoredPosition = at;
    rect.size = size;
    return go;
}

GameObject* MakeFill(GameObject& parent, const std::string& name) {
    GameObject* go = MakeRect(parent, name, glm::vec2(0.0f), glm::vec2(0.0f));
    UiRect& rect = RectOf(*go);
    // With the anchors on opposite corners the rectangle follows the parent, and the size of zero
    // from above adds nothing to it.
    rect.anchorMin = glm::vec2(0.0f);
    rect.anchorMax = glm::vec2(1.0f);
    return go;
}

Image* MakePanel(GameObject& parent, const std::string& name, glm::vec2 at, glm::vec2 size, Color colour) {
    auto* image = MakeRect(parent, name, at, size)->AddComponent<Image>();
    image->color = colour;
    return image;
}

Text* MakeLabel(GameObject& parent, const std::string& name, const std::string& text, glm::vec2 at,
                glm::vec2 size, float fontSize) {
    auto* label = MakeRect(parent, name, at, size)->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = TextAnchor::MiddleCenter;
    label->color = kTextColour;
    label->raycastTarget = false;  // the widget under it takes the pointer
    return label;
}

Button* MakeButton(GameObject& parent, const std::string& name, const std::string& caption, glm::vec2 at,
                   glm::vec2 size, Color colour) {
    Image* face = MakePanel(parent, name, at, size, colour);
    GameObject& go = face->gameObject();
    auto* button = go.AddComponent<Button>();
    go.AddComponent<InteractableTint>()->colour = colour;
    MakeLabel(go, "Caption", caption, glm::vec2(0.0f), size, 24.0f);
    return button;
}

InputField* MakeField(GameObject& parent, const std::string& name, const std::string& caption, glm::vec2 at,
                      glm::vec2 size) {
    // For a box 48 high the caption's centre lies 40 above the box's; being 28 high, it ends 2
    // above the box's top edge.
    MakeLabel(parent, name + "Caption", caption, at + glm::vec2(0.0f, size.y * 0.5f + 16.0f),
              glm::vec2(size.x, 28.0f), 20.0f);
    Image* box = MakePanel(parent, name, at, size, kFieldColour);
    auto* field = box->gameObject().AddComponent<InputField>();
    // Being 16 narrower than the box, the text keeps a margin of 8 on each side.
    Text* shown =
        MakeLabel(box->gameObject(), "Text", "", glm::vec2(0.0f), size - glm::vec2(16.0f, 0.0f), 22.0f);
    shown->alignment = TextAnchor::MiddleLeft;
    shown->color = kFieldTextColour;
    field->textComponent = shown;
    field->characterLimit = 24;
    return field;
}

Toggle* MakeToggle(GameObject& parent, const std::string& name, const std::string& caption, glm::vec2 at) {
    Image* box = MakePanel(parent, name, at, glm::vec2(40.0f), kFieldColour);
    auto* toggle = box->gameObject().AddComponent<Toggle>();
    Image* check = MakePanel(box->gameObject(), "Check", glm::vec2(0.0f), glm::vec2(24.0f), kButtonColour);
    check->raycastTarget = false;
    toggle->graphic = check;
    toggle->SetIsOnWithoutNotify(false);
    // The caption's centre is 130 to the right and it is 200 wide, so its left edge falls at 30,
    // 10 past the edge of the 40 wide box.
    Text* label = MakeLabel(parent, name + "Caption", caption, at + glm::vec2(130.0f, 0.0f),
                            glm::vec2(200.0f, 40.0f), 22.0f);
    label->alignment = TextAnchor::MiddleLeft;
    return toggle;
}

// Sets the colour every frame, so one written straight to the image is lost; change the colour
// field instead. Without a Button or an Image beside it, it does nothing.
void InteractableTint::LateUpdate() {
    const Button* button = GetComponent<Button>();
    if (Image* face = GetComponent<Image>(); face && button)
        face->color = button->interactable ? colour : kDisabledColour;
}

// No check for changes is made, so code that adds or removes rows need not ask for a new layout.
void KeepLaidOut::LateUpdate() { RebuildLayoutNow(RectOf(gameObject())); }

}  // namespace content::widgets
