#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <string>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "player/camera/FixedTouchField.h"
#include "player/camera/MyCamera.h"
#include "support/WorldFixture.h"

namespace camera_test {

// A character with its orbit camera and an 800x600 screen whose left half is the touch field.
class CameraRigFixture : public test_support::WorldFixture {
protected:
    CameraRigFixture() {
        world.GetService<platform::Screen>().SetResolution(800, 600);
        auto* canvasObject = world.CreateGameObject("Screen");
        canvasObject->AddComponent<platform::UiRect>();
        canvas = canvasObject->AddComponent<platform::Canvas>();
        field = MakeImage("TouchField", 0, 0, 400, 600)->AddComponent<FixedTouchField>();

        character = world.CreateGameObject("Player");
        camera = world.CreateGameObject("PlayerCamera");
        rig = camera->AddComponent<MyCamera>();
        rig->target = &character->transform();
        rig->touchField = field;
        rig->enableMobileInputs = true;
    }

    // Places the camera at `offset` from the character and runs the start step.
    void Place(const glm::vec3& characterAt, const glm::vec3& offset) {
        character->transform().SetPosition(characterAt);
        camera->transform().SetPosition(characterAt + offset);
        Step();
    }

    // An image covering (x, y, w, h) of the screen, taking pointer presses.
    platform::GameObject* MakeImage(const std::string& name, float x, float y, float w, float h) {
        auto* go = world.CreateGameObject(name, &canvas->transform());
        auto* rect = go->AddComponent<platform::UiRect>();
        rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
        rect->pivot = glm::vec2(0.0f);
        rect->anchoredPosition = glm::vec2(x, y) - rect->ParentRect().Min();
        rect->size = glm::vec2(w, h);
        go->AddComponent<platform::Image>();
        return go;
    }

    platform::Input& input() { return world.GetService<platform::Input>(); }
    float Distance() const {
        return glm::length(camera->transform().GetPosition() - character->transform().GetPosition());
    }
    // The angle in degrees between the camera's view and the direction to the character.
    float LookError() const {
        const glm::vec3 toCharacter =
            character->transform().GetPosition() - camera->transform().GetPosition();
        const glm::vec3 forward = camera->transform().Forward();
        // atan2 of sine and cosine stays exact for small angles, where acos does not.
        return glm::degrees(
            std::atan2(glm::length(glm::cross(toCharacter, forward)), glm::dot(toCharacter, forward)));
    }

    platform::Canvas* canvas = nullptr;
    FixedTouchField* field = nullptr;
    platform::GameObject* character = nullptr;
    platform::GameObject* camera = nullptr;
    MyCamera* rig = nullptr;
};

}  // namespace camera_test
