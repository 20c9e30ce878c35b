#pragma once

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "support/WorldFixture.h"

namespace ui_test {

// A World with an 800x600 screen and one canvas; widgets are placed by their screen rectangle.
class UiFixture : public test_support::WorldFixture {
protected:
    UiFixture() {
        world.GetService<platform::Screen>().SetResolution(800, 600);
        canvas = MakeCanvas("Canvas", 0);
    }

    platform::Canvas* MakeCanvas(const std::string& name, int sortingOrder) {
        auto* go = world.CreateGameObject(name);
        go->AddComponent<platform::UiRect>();
        auto* c = go->AddComponent<platform::Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    // An object whose rectangle covers (x, y, w, h) of the screen, under `parent`.
    platform::GameObject* MakeRect(const std::string& name, platform::Transform* parent, float x, float y, float w,
                                   float h) {
        auto* go = world.CreateGameObject(name, parent);
        auto* rect = go->AddComponent<platform::UiRect>();
        rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
        rect->pivot = glm::vec2(0.0f);
        const platform::Rect parentRect = rect->ParentRect();
        rect->anchoredPosition = glm::vec2(x, y) - parentRect.Min();
        rect->size = glm::vec2(w, h);
        return go;
    }
    platform::GameObject* MakeImage(const std::string& name, platform::Transform* parent, float x, float y, float w,
                                    float h) {
        auto* go = MakeRect(name, parent, x, y, w, h);
        go->AddComponent<platform::Image>();
        return go;
    }

    platform::Input& input() { return world.GetService<platform::Input>(); }
    // A tap: down and up at one place, each routed in its own frame.
    void Tap(glm::vec2 at, int pointer = 0) {
        input().PointerDown(pointer, at);
        Step();
        input().PointerUp(pointer, at);
        Step();
    }

    platform::Canvas* canvas = nullptr;
};

}  // namespace ui_test
