#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/Joystick.h"
#include "platform/ui/Selectable.h"
#include "support/LogMatchers.h"
#include "UiTestSupport.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

class EventSystemTest : public ui_test::UiFixture {
protected:
    EventSystemTest() {
        buttonObject = MakeImage("Button", &canvas->transform(), 100, 100, 200, 50);
        button = buttonObject->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }

    GameObject* buttonObject = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(EventSystemTest, BlockingOverlayStopsTheClickUntilHidden) {
    GameObject* overlay = MakeImage("Overlay", &canvas->transform(), 0, 0, 800, 600);  // later sibling: drawn on top
    EventSystem& events = world.GetService<EventSystem>();
    EXPECT_EQ(events.Raycast({150, 120}), overlay);
    Tap({150, 120});
    EXPECT_EQ(clicks, 0);
    input().SetMousePosition({150, 120});
    Step();
    EXPECT_TRUE(events.IsPointerOverGameObject());

    overlay->SetActive(false);
    Tap({150, 120});
    EXPECT_EQ(clicks, 1);

    // An overlay that does not catch rays lets the click through.
    overlay->SetActive(true);
    overlay->GetComponent<Image>()->raycastTarget = false;
    Tap({150, 120});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, CanvasesStackBySortingOrderAndADisabledCanvasTakesNothing) {
    Canvas* top = MakeCanvas("Popup", 5);
    Canvas* below = MakeCanvas("Background", -1);
    MakeImage("Dim", &top->transform(), 0, 0, 800, 600);
    MakeImage("Backdrop", &below->transform(), 0, 0, 800, 600);  // under the button's canvas

    Tap({150, 120});
    EXPECT_EQ(clicks, 0);  // the popup canvas draws over the button's

    top->SetEnabled(false);
    Tap({150, 120});
    EXPECT_EQ(clicks, 1);

    canvas->SetEnabled(false);
    Tap({150, 120});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ClickNeedsReleaseOverThePressedObjectAndAnInteractableButton) {
    input().PointerDown(0, {150, 120});
    Step();
    input().PointerUp(0, {150, 300});  // released elsewhere
    Step();
    EXPECT_EQ(clicks, 0);

    button->interactable = false;
    Tap({150, 120});
    EXPECT_EQ(clicks, 0);
    button->interactable = true;

    // A click on the button's label reaches the button above it.
    GameObject* label = MakeRect("Label", &buttonObject->transform(), 110, 110, 50, 20);
    label->AddComponent<Text>()->text = "Play";
    Tap({120, 115});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(world.GetService<EventSystem>().CurrentSelectedGameObject(), buttonObject);
}

// An inventory-like pair: icons are dragged from slot to slot; slots take drops.
struct Journal {
    std::vector<std::string> lines;
};

struct Icon : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    explicit Icon(Journal* j) : journal(j) {}
    Journal* journal;
    Transform* parentAfterDrag = nullptr;
    void OnBeginDrag(PointerEvent&) override {
        journal->lines.push_back("begin " + name());
        parentAfterDrag = transform().GetParent();
        // Drawn above every slot while dragged, and no longer catching the pointer.
        auto& rect = *gameObject().GetComponent<UiRect>();
        rect.SetParent(&transform().Root()->GetChild(0)->transform(), true);
        transform().SetAsLastSibling();
        gameObject().GetComponent<Image>()->raycastTarget = false;
    }
    void OnDrag(PointerEvent& e) override {
        journal->lines.push_back("drag");
        gameObject().GetComponent<UiRect>()->SetScreenPosition(e.position);
    }
    void OnEndDrag(PointerEvent&) override {
        journal->lines.push_back("end " + name());
        gameObject().GetComponent<UiRect>()->SetParent(parentAfterDrag, false);
        gameObject().GetComponent<Image>()->raycastTarget = true;
    }
};

struct Slot : Component, IDropHandler {
    explicit Slot(Journal* j) : journal(j) {}
    Journal* journal;
    bool destroySource = false;
    void OnDrop(PointerEvent& e) override {
        GameObject* dragged = e.dragged.Get();
        journal->lines.push_back("drop " + (dragged ? dragged->GetName() : std::string("nothing")) + " on " + name());
        if (dragged && dragged->GetComponent<Icon>()) dragged->GetComponent<Icon>()->parentAfterDrag = &transform();
        if (destroySource && dragged) world().DestroyImmediate(dragged);
    }
};

class DragDropTest : public ui_test::UiFixture {
protected:
    DragDropTest() {
        GameObject* panel = MakeRect("Panel", &canvas->transform(), 0, 0, 800, 600);  // first child of the root
        slotA = MakeImage("SlotA", &panel->transform(), 100, 100, 80, 80);
        slotB = MakeImage("SlotB", &panel->transform(), 300, 100, 80, 80);
        slotA->AddComponent<Slot>(&journal);
        slotB->AddComponent<Slot>(&journal);
        icon = MakeImage("Icon", &slotA->transform(), 110, 110, 60, 60);
        icon->AddComponent<Icon>(&journal);
        Step();
    }
    void DragAToB() {
        input().PointerDown(0, {140, 140});
        Step();
        input().PointerMove(0, {200, 140});
        Step();
        input().PointerMove(0, {330, 140});
        Step();
        input().PointerUp(0, {330, 140});
        Step();
    }

    Journal journal;
    GameObject* slotA = nullptr;
    GameObject* slotB = nullptr;
    GameObject* icon = nullptr;
};

TEST_F(DragDropTest, DragFromOneSlotDropsOnTheOtherInOrder) {
    DragAToB();
    EXPECT_THAT(journal.lines, ElementsAre("begin Icon", "drag", "drag", "drop Icon on SlotB", "end Icon"));
    EXPECT_EQ(icon->transform().GetParent(), &slotB->transform());
}

TEST_F(DragDropTest, MovesBelowTheDragThresholdAreNoDrag) {
    input().PointerDown(0, {140, 140});
    Step();
    input().PointerMove(0, {145, 143});
    Step();
    input().PointerUp(0, {145, 143});
    Step();
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(DragDropTest, DropArrivesWhenTheDraggedObjectIsDestroyedDuringIt) {
    slotB->GetComponent<Slot>()->destroySource = true;
    DragAToB();
    EXPECT_THAT(journal.lines, ElementsAre("begin Icon", "drag", "drag", "drop Icon on SlotB"));
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Exception));
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Error));
}

TEST_F(DragDropTest, DropStillArrivesWhenTheSourceWentAwayMidDrag) {
    input().PointerDown(0, {140, 140});
    Step();
    input().PointerMove(0, {200, 140});
    Step();
    world.DestroyImmediate(icon);
    input().PointerMove(0, {330, 140});
    input().PointerUp(0, {330, 140});
    Step();
    EXPECT_THAT(journal.lines, ElementsAre("begin Icon", "drag", "drop nothing on SlotB"));
}

class JoystickTest : public ui_test::UiFixture {
protected:
    JoystickTest() {
        stickObject = MakeImage("Joystick", &canvas->transform(), 0, 0, 200, 200);  // centre (100, 100), range 100
        stick = stickObject->AddComponent<Joystick>();
        Step();
    }
    GameObject* stickObject = nullptr;
    Joystick* stick = nullptr;
};

TEST_F(JoystickTest, ValueFollowsTheFingerAndResetsWhenReleasedOrHidden) {
    input().PointerDown(0, {150, 100});
    Step();
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
    input().PointerMove(0, {100, 400});  // far outside: kept at length 1
    Step();
    EXPECT_NEAR(stick->Direction().y, 1.0f, 1e-6f);
    EXPECT_NEAR(stick->Direction().x, 0.0f, 1e-6f);
    input().PointerUp(0, {100, 400});
    Step();
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f));

    input().PointerDown(1, {100, 150});
    Step();
    EXPECT_FLOAT_EQ(stick->Vertical(), 0.5f);
    stickObject->SetActive(false);
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f));
    stickObject->SetActive(true);
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f));
}

}  // namespace
