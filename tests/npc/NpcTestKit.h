#pragma once

#include <string>

#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiRect.h"

namespace npc_test {

// A chat bubble as the panel expects it: a rectangle sized to its text, the label at child 0 of
// child 0. 200 pixels wide, so long lines wrap and make the bubble taller.
inline void RegisterBubble(platform::World& world, const std::string& name) {
    using namespace platform;
    world.Templates().Register(name, [](GameObject& root) {
        auto* rect = root.AddComponent<UiRect>();
        rect->size = glm::vec2(200.0f, 0.0f);
        rect->anchorMin = rect->anchorMax = glm::vec2(0.0f, 1.0f);
        rect->pivot = glm::vec2(0.0f, 1.0f);
        root.AddComponent<VerticalLayout>()->controlChildHeight = true;
        root.AddComponent<FitToContent>()->verticalFit = FitMode::Preferred;
        GameObject* frame = root.world().CreateGameObject("Frame", &root.transform());
        frame->AddComponent<UiRect>();
        frame->AddComponent<VerticalLayout>()->controlChildHeight = true;
        GameObject* label = root.world().CreateGameObject("Label", &frame->transform());
        label->AddComponent<UiRect>();
        label->AddComponent<Text>();
    });
}

inline platform::Text* LabelOf(platform::GameObject& bubble) {
    return bubble.transform().GetChild(0)->GetChild(0)->GetComponent<platform::Text>();
}

}  // namespace npc_test
