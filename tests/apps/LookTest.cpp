#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "ClientTestKit.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "player/camera/MyCamera.h"

using namespace platform;

namespace {

class LookTest : public client_test::GameWindowTest {};

// The window's mouse, as SDL hands it over: rows counted from the top of the 720-row window.
void PushMouse(Uint32 type, int x, int y, int dx = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// Dragging the mouse 100 pixels right across the window turns the camera by the desktop's 0.25
// degrees a pixel; a finger dragged 10 pixels on the same touch field still turns it 80 degrees.
TEST_F(LookTest, AMouseDragTurnsByTheDesktopSensitivityAndATouchDragByEightDegreesAPixel) {
    ASSERT_TRUE(PlayIntoTheGame());
    Frames(30);
    MyCamera* camera = nullptr;
    for (MyCamera* rig : world.FindObjectsOfType<MyCamera>()) camera = rig;
    ASSERT_NE(camera, nullptr);

    // In the open middle of the screen, where only the touch field lies.
    const float start = camera->yAxis;
    PushMouse(SDL_MOUSEMOTION, 540, 420);
    PushMouse(SDL_MOUSEBUTTONDOWN, 540, 420);
    Frame();
    for (int x = 560; x <= 640; x += 20) {
        PushMouse(SDL_MOUSEMOTION, x, 420, 20);
        Frame();
    }
    PushMouse(SDL_MOUSEBUTTONUP, 640, 420);
    Frame();
    EXPECT_NEAR(camera->yAxis - start, 100.0f * Input::kDefaultMouseLookSensitivity, 1e-3f);

    Input& input = world.GetService<Input>();
    const float before = camera->yAxis;
    input.SetTouch(0, {540.0f, 300.0f});
    input.PointerDown(0, {540.0f, 300.0f});
    Frame();
    input.SetTouch(0, {550.0f, 300.0f});
    Frame();
    input.EndTouch(0);
    input.PointerUp(0, {550.0f, 300.0f});
    Frame();
    EXPECT_NEAR(camera->yAxis - before, 80.0f, 1e-3f);
}

}  // namespace
