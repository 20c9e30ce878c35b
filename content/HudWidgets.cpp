/*
 * Small builders for the parts of a screen, each making a child object in its parent's world.
 * Widget gives a rect of fixed size at one anchor and Stretched gives one that follows the
 * parent's size; labels, buttons and bars are put together from these two and AddImage.
 */
#include "content/HudWidgets.h"

#include "platform/core/World.h"

using namespace platform;

namespace content::hud {

namespace {
constexpr Color kFrameColour{0.05f, 0.05f, 0.08f, 0.75f};
constexpr float kFramePadding = 3.0f;
}  // namespace

GameObject* Widget(Transform& parent, const std::string& name, const Placement& at) {
    GameObject* go = parent.gameObject().world().CreateGameObject(name, &parent);
    auto* rect = go->AddComponent<UiRect>();
    // With both anchors at one point, size is the widget's real size and does not change with the
    // parent's.
    rect->anchorMin = rect->anchorMax = at.anchor;
    rect->pivot = at.pivot;
    rect->anchoredPosition = at.offset;
    rect->size = at.size;
    return go;
}

GameObject* Stretched(Transform& parent, const std::string& name, float inset) {
    GameObject* go = parent.gameObject().world().CreateGameObject(name, &parent);
    auto* rect = go->AddComponent<UiRect>();
    rect->anchorMin = glm::vec2(0.0f);
    rect->anchorMax = glm::vec2(1.0f);
    // Between stretched anchors, size is the difference from the parent's size: an inset of 3
    // gives -6, so a 200 by 20 parent holds a 194 by 14 child.
    rect->size = glm::vec2(-2.0f * inset);
    return go;
}

Image* AddImage(GameObject& object, Color color, bool catchesPointer) {
    auto* image = object.AddComponent<Image>();
    image->color = color;
    image->raycastTarget = catchesPointer;
    return image;
}

Text* Label(Transform& parent, const std::string& name, const std::string& text, float fontSize,
            TextAnchor alignment) {
    auto* label = Stretched(parent, name)->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = alignment;
    // Text lets the pointer through, so a caption does not take the clicks meant for its button.
    label->raycastTarget = false;
    return label;
}

Text* Label(Transform& parent, const std::string& name, const std::string& text, float fontSize,
            const Placement& at, TextAnchor alignment) {
    auto* label = Widget(parent, name, at)->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = alignment;
    label->raycastTarget = false;
    return label;
}

Button* AddButton(Transform& parent, const std::string& name, const std::string& caption, const Placement& at,
                  Color color, float fontSize) {
    GameObject* go = Widget(parent, name, at);
    AddImage(*go, color, true);
    auto* button = go->AddComponent<Button>();
    // The caption is the button's first child, and the game-over screen fetches it by that index.
    Label(go->transform(), "Caption", caption, fontSize);
    return button;
}

// Returns the inner fill image, not the frame, so the caller can change how much of it is drawn
// while the rect keeps its size.
Image* Bar(Transform& parent, const std::string& name, const Placement& at, Color fill) {
    GameObject* frame = Widget(parent, name, at);
    AddImage(*frame, kFrameColour, false);
    GameObject* inner = Stretched(frame->transform(), "Fill", kFramePadding);
    Image* image = AddImage(*inner, fill, false);
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Horizontal;
    return image;
}

}  // namespace content::hud
