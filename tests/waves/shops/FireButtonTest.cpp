#include "platform/ui/Canvas.h"
#include "player/camera/FixedTouchField.h"
#include "player/interaction/InteractionTestKit.h"
#include "support/LogMatchers.h"
#include "waves/shops/OnShootDown.h"

namespace {

using namespace interaction_test;

// A player holding a gun (no model in the hand, so every shot logs "NO GUN ID FOUND") and the fire
// button wired to its interaction component and to a camera touch field.
class FireButtonTest : public InteractionFixture {
protected:
    FireButtonTest() {
        dt = 1.0f / 60.0f;
        hand->AddMaterial(*MakeTool(world, "rifle", ToolStats::ToolType::gun, 7));
        field = world.CreateGameObject("TouchField")->AddComponent<FixedTouchField>();
        button = world.CreateGameObject("FireButton")->AddComponent<OnShootDown>();
        button->fixedTouchField = field;
        button->characterController = controller;
        Step();
    }
    size_t Shots() {
        size_t n = 0;
        for (const LogEntry& e : world.GetLog().Entries()) n += e.text == "NO GUN ID FOUND";
        return n;
    }
    // The frames (1-based, from now) on which a shot fell.
    std::vector<int> ShotFrames(int frames) {
        std::vector<int> at;
        for (int f = 1; f <= frames; ++f) {
            const size_t before = Shots();
            Step();
            if (Shots() > before) at.push_back(f);
        }
        return at;
    }
    PointerEvent Pointer() {
        PointerEvent e;
        e.pointerId = 0;
        e.position = glm::vec2(300, 200);
        return e;
    }

    FixedTouchField* field = nullptr;
    OnShootDown* button = nullptr;
};

TEST_F(FireButtonTest, HeldAtSixtyFramesItFiresEveryEighthFrameAndANewPressFiresAtOnce) {
    EXPECT_FLOAT_EQ(button->shootInterval, 0.1f);
    PointerEvent down = Pointer();
    button->OnPointerDown(down);
    EXPECT_TRUE(field->Pressed);
    EXPECT_EQ(field->PointerId, 0);
    EXPECT_EQ(ShotFrames(24), (std::vector<int>{8, 16, 24}));

    PointerEvent up = Pointer();
    button->OnPointerUp(up);
    EXPECT_FALSE(field->Pressed);
    EXPECT_TRUE(ShotFrames(30).empty());

    button->OnPointerDown(down);
    EXPECT_EQ(ShotFrames(9), (std::vector<int>{1, 9}));
}

}  // namespace
