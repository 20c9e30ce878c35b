/*
 * Feeds hand-made SDL events through the bridge and checks what the game then sees in its input
 * service and its on-screen widgets. A frame here means handing over a batch of events, telling
 * the bridge that the batch has ended, and stepping the world, in that order. The fixture sets up
 * a 300-row window and a canvas on which the tests place joysticks and text fields. Window rows
 * run downwards while screen coordinates run upwards, so a row r stands for the height 300 - r.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/desktop/InputBridge.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Graphic.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Window events as SDL delivers them, for a window 400 x 300 (rows counted from the top).
SDL_Event KeyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    // SDL marks the key-down events it generates while a key is held with a nonzero repeat.
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event ButtonEvent(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MotionEvent(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    // The relative motion is given separately from the position, so a test must keep the two
    // consistent itself.
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.state = SDL_BUTTON_LMASK;
    return e;
}
SDL_Event FocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

class InputBridgeTest : public test_support::WorldFixture {
protected:
    InputBridgeTest() : bridge(world.GetService<Input>()) {
        // The bridge needs the height to turn window rows into screen heights. Without it the
        // pointer positions in these tests would miss their widgets.
        bridge.SetScreenHeight(300);
        hud = world.CreateGameObject("HUD");
        hud->AddComponent<UiRect>();
        hud->AddComponent<Canvas>();
    }
    // A widget whose bottom-left corner is at (x, y) on the device's screen.
    GameObject* Widget(float x, float y, glm::vec2 size) {
        GameObject* go = world.CreateGameObject("widget", &hud->transform());
        auto* rect = go->AddComponent<UiRect>();
        // With anchors and pivot all at zero, the anchored position is the offset of the widget's
        // own bottom-left corner from that of the canvas.
        rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0, 0);
        rect->anchoredPosition = glm::vec2(x, y);
        rect->size = size;
        go->AddComponent<Image>();
        return go;
    }
    void Frame(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) bridge.Handle(e);
        // Runs even when the list is empty, so a frame without events still goes through the
        // bridge's end-of-batch work before the world steps.
        bridge.EndOfEvents();
        Step();
    }
    Input& input() { return world.GetService<Input>(); }

    InputBridge bridge;
    GameObject* hud = nullptr;
};

TEST_F(InputBridgeTest, MovementKeysDriveTheAxesWithoutOverwritingWhatOthersFeed) {
    Frame({KeyEvent(SDLK_w, true), KeyEvent(SDLK_d, true)});
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_TRUE(input().GetKey(KeyCode::W));
    // Two releases and a press arrive in one batch. What counts is the state after the last of
    // them: S alone is down, so vertical is -1 and horizontal is back to 0.
    Frame({KeyEvent(SDLK_w, false), KeyEvent(SDLK_d, false), KeyEvent(SDLK_s, true)});
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Vertical"), -1.0f);
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Horizontal"), 0.0f);
    Frame({KeyEvent(SDLK_s, false)});

    // A script holding the stick forward is not undone by keys nobody touches.
    input().SetAxis("Vertical", 0.5f);
    // Idle frames go through the bridge after the script has set the axis. Writing zero for
    // untouched keys would wipe out the 0.5.
    Frame({});
    Frame({});
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Vertical"), 0.5f);
}

TEST_F(InputBridgeTest, TheMousePushesTheOnScreenJoystick) {
    auto* stick = Widget(0, 0, {200, 200})->AddComponent<Joystick>();
    // The stick's middle is at (100, 100) on the screen: window row 300 - 100 = 200.
    Frame({MotionEvent(100, 200, 0, 0), ButtonEvent(true, 100, 200)});
    Frame({MotionEvent(180, 200, 80, 0)});
    EXPECT_GT(stick->Direction().x, 0.7f);
    EXPECT_NEAR(stick->Direction().y, 0.0f, 1e-4f);
    EXPECT_GT(input().GetAxis("Mouse X"), 0.0f);
    // Row 120 is height 300 - 120 = 180, which is 80 above the stick's middle, and x is back at
    // the middle.
    Frame({MotionEvent(100, 120, -80, -80)});
    EXPECT_GT(stick->Direction().y, 0.7f) << "up the window is up the screen";
    Frame({ButtonEvent(false, 100, 120)});
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f));
}

TEST_F(InputBridgeTest, TypingEditsTheFocusedField) {
    auto* field = Widget(0, 0, {200, 40})->AddComponent<InputField>();
    field->ActivateInputField();
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array, and the size given here keeps the copy within it
    // and terminated.
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "abc");
    // The text goes from "abc" to "ab" with the press and to "a" with the repeat.
    Frame({typed, KeyEvent(SDLK_BACKSPACE, true), KeyEvent(SDLK_BACKSPACE, true, true)});
    EXPECT_EQ(field->GetText(), "a") << "backspace deletes, and repeats while held";
    Frame({KeyEvent(SDLK_RETURN, true)});
    EXPECT_FALSE(field->IsFocused()) << "return ends the edit";
}

// While a field is typed in, the letters of a word are not the game's keys and do not walk; Escape
// and the arrows still are.
TEST_F(InputBridgeTest, KeysTypedIntoAFieldAreNotTheGamesKeys) {
    bool typing = true;
    // The test is asked through a reference to the local flag, so changing the flag later takes
    // effect without setting the test again.
    bridge.SetTypingTest([&] { return typing; });
    Frame({KeyEvent(SDLK_e, true), KeyEvent(SDLK_w, true), KeyEvent(SDLK_SPACE, true), KeyEvent(SDLK_UP, true)});
    EXPECT_FALSE(input().GetKeyDown(KeyCode::E));
    EXPECT_FALSE(input().GetKey(KeyCode::Space));
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Vertical"), 1.0f) << "from the arrow, not from the typed w";
    Frame({KeyEvent(SDLK_UP, false), KeyEvent(SDLK_ESCAPE, true)});
    // Letting go of the arrow brings the axis to zero although W was never released, so the typed
    // W left nothing held.
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Vertical"), 0.0f);
    EXPECT_TRUE(input().GetKeyDown(KeyCode::Escape));
    typing = false;
    // E went down while typing and is released first, so that the second event is a fresh press.
    Frame({KeyEvent(SDLK_e, false), KeyEvent(SDLK_e, true)});
    EXPECT_TRUE(input().GetKeyDown(KeyCode::E)) << "out of the field the key is the game's again";
}

TEST_F(InputBridgeTest, LosingTheWindowLetsGoOfEverythingHeld) {
    auto* stick = Widget(0, 0, {200, 200})->AddComponent<Joystick>();
    Frame({KeyEvent(SDLK_w, true), KeyEvent(SDLK_SPACE, true), ButtonEvent(true, 100, 200)});
    Frame({MotionEvent(180, 200, 80, 0)});
    ASSERT_TRUE(stick->IsPressed());
    // The focus event comes alone, without a key or button release, so the bridge itself has to
    // let go of what is held.
    Frame({FocusLost()});
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Vertical"), 0.0f);
    EXPECT_FALSE(input().GetKey(KeyCode::Space));
    EXPECT_FALSE(stick->IsPressed());
    // The releases that come when the window is back are not counted twice.
    Frame({KeyEvent(SDLK_SPACE, false), ButtonEvent(false, 100, 200)});
    // Space was already let go when the focus was lost, so the late release must not show up as a
    // second key-up.
    EXPECT_FALSE(input().GetKeyUp(KeyCode::Space));
}

}  // namespace
