/*
 * Exercises the UI widgets through their setters and through simulated taps and drags on an
 * 800x600 canvas whose y axis points up. Listeners append to local vectors, so one assertion
 * checks both the values and the number of notifications. Pointer input takes effect in the Step
 * that follows it, while setters and RebuildLayoutNow act at once. Several tests carry a widget's
 * state from one block to the next, so moving or removing a call changes the numbers expected
 * later.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "support/LogMatchers.h"
#include "UiTestSupport.h"

using namespace platform;
using ::testing::ElementsAre;
using test_support::HasLogContaining;

namespace {

class WidgetsTest : public ui_test::UiFixture {};

TEST_F(WidgetsTest, DropdownClampsAndNotifiesOnlyOnChange) {
    auto* go = MakeImage("Quality", &canvas->transform(), 0, 0, 200, 40);
    auto* dropdown = go->AddComponent<Dropdown>();
    auto* caption = MakeRect("Label", &go->transform(), 0, 0, 200, 40)->AddComponent<Text>();
    dropdown->captionText = caption;
    dropdown->AddOptions({"Low", "Medium", "High"});
    std::vector<int> heard;
    dropdown->onValueChanged.AddListener([&](int v) { heard.push_back(v); });

    dropdown->SetValue(2);
    dropdown->SetValue(2);   // no change: no notification
    dropdown->SetValue(7);   // clamps to 2: no change
    dropdown->SetValue(-3);  // clamps to 0
    dropdown->SetValueWithoutNotify(1);
    // From the initial 0, the calls go to 2 (heard), 2, 7 clamped to 2, then -3 clamped to 0
    // (heard). The silent change to 1 adds nothing here but still updates the value and the
    // caption.
    EXPECT_THAT(heard, ElementsAre(2, 0));
    EXPECT_EQ(dropdown->GetValue(), 1);
    EXPECT_EQ(caption->text, "Medium");

    // Three options have the indexes 0 to 2, so 3 is the first one out of range. Unlike SetValue,
    // OptionText does not clamp: it returns an empty optional and logs an error.
    EXPECT_FALSE(dropdown->OptionText(3).has_value());
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "has no option 3"));

    // The player opens the list with a tap and taps an entry; the list covers what lies under it.
    int underneath = 0;
    auto* below = MakeImage("Below", &canvas->transform(), 0, 200, 200, 40)->AddComponent<Button>();
    below->onClick.AddListener([&] { ++underneath; });
    // The value was left at 1, so this is a real change and adds the second 0 to the heard values.
    dropdown->SetValue(0);
    go->GetComponent<UiRect>()->anchoredPosition.y = 300;  // dropdown at y 300..340, entries below it
    Tap({20, 320});
    ASSERT_TRUE(dropdown->IsExpanded());
    // Entries are 40 high and hang downward from the dropdown's lower edge at 300: entry 0 is
    // 260..300, entry 1 is 220..260 and entry 2 is 180..220. The button spans 200..240, so the two
    // overlap.
    const Rect entry = dropdown->EntryRect(2);  // y 180..220, over the button
    EXPECT_FLOAT_EQ(entry.y, 180.0f);
    Tap(entry.Center());
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->GetValue(), 2);
    EXPECT_EQ(underneath, 0);

    Tap({20, 320});
    Tap({700, 500});  // outside the list: it only closes
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->GetValue(), 2);
    // This point lay inside entry 2 while the list was open. With the list closed the same place
    // belongs to the button, which now gets its click.
    Tap({20, 215});
    EXPECT_EQ(underneath, 1);
    // The last two values come from SetValue(0) and from tapping entry 2. Closing the list by
    // tapping outside it notified nobody.
    EXPECT_THAT(heard, ElementsAre(2, 0, 0, 2));
}

TEST_F(WidgetsTest, SliderKeepsItsRangeAndWholeNumbers) {
    auto* slider = MakeImage("Volume", &canvas->transform(), 100, 100, 200, 20)->AddComponent<Slider>();
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    slider->SetValue(0.25f);
    slider->SetValue(0.25f);
    slider->SetValue(3.0f);  // clamps to 1
    slider->SetValueWithoutNotify(0.5f);
    EXPECT_THAT(heard, ElementsAre(0.25f, 1.0f));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);

    // The range is widened before whole numbers are switched on, so the 0.5 left from above is
    // rounded inside 0..10.
    slider->SetMaxValue(10.0f);
    slider->SetWholeNumbers(true);  // halfway rounds away from zero: 0.5 becomes 1
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    slider->SetValue(6.4f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 6.0f);

    // Pressing a quarter of the way along sets a quarter of the range, and dragging follows.
    input().PointerDown(0, {150, 110});
    Step();
    // The slider spans x 100..300, so x 150 is 50 / 200 = 0.25 of the way, or 2.5 of 10, and
    // halfway rounds up to 3.
    EXPECT_FLOAT_EQ(slider->GetValue(), 3.0f);  // 2.5 rounded
    // x 300 is the right end of the slider, hence the full 10. The finger was never lifted, so
    // this continues the same drag.
    input().PointerMove(0, {300, 110});
    Step();
    EXPECT_FLOAT_EQ(slider->GetValue(), 10.0f);
    input().PointerUp(0, {300, 110});
    Step();
}

TEST_F(WidgetsTest, ToggleAndFillAmount) {
    auto* go = MakeImage("Mute", &canvas->transform(), 0, 0, 50, 50);
    auto* toggle = go->AddComponent<Toggle>();
    auto* check = MakeImage("Check", &go->transform(), 0, 0, 50, 50)->GetComponent<Image>();
    // The check mark covers the whole toggle and is its child, so it is taken out of hit testing
    // to leave the tap to the toggle's own image.
    check->raycastTarget = false;
    toggle->graphic = check;
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
    Tap({10, 10});
    toggle->SetIsOnWithoutNotify(false);
    // The silent call has already switched the toggle off, so this is no change and the tap's true
    // stays the only value heard. The check mark follows the silent change as well.
    toggle->SetIsOn(false);
    EXPECT_THAT(heard, ElementsAre(true));
    EXPECT_FALSE(check->enabled());

    struct Case {
        float in, out;
    };
    for (const Case& c : {Case{-0.5f, 0.0f}, Case{0.3f, 0.3f}, Case{1.7f, 1.0f}}) {
        check->SetFillAmount(c.in);
        EXPECT_FLOAT_EQ(check->GetFillAmount(), c.out) << c.in;
    }
    check->SetFillAmount(std::nanf(""));
    // The last case of the loop left the amount at 1, and after the NaN it still reads 1. Ordinary
    // clamping would not catch a NaN, since every comparison with it is false.
    EXPECT_FLOAT_EQ(check->GetFillAmount(), 1.0f);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "fill amount that is not a number"));
}

TEST_F(WidgetsTest, InputFieldTakesTypedTextWhileFocused) {
    auto* field = MakeImage("Line", &canvas->transform(), 0, 0, 300, 40)->AddComponent<InputField>();
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });

    input().TypeText("lost");  // not focused yet
    Tap({10, 10});
    ASSERT_TRUE(field->IsFocused());
    input().TypeText("Hi");
    // The backspace removes the character typed just before it: "Hi!" goes back to "Hi", then "?"
    // makes "Hi?". The listener hears the result of each TypeText call, so "Hi!" is not reported.
    input().TypeText("!\b?");
    Step();
    // The newline ends the edit instead of entering the text: onEndEdit gets "Hi?" without it, and
    // the field loses focus.
    input().TypeText("\n");
    Step();
    EXPECT_THAT(changes, ElementsAre("Hi", "Hi?"));
    EXPECT_THAT(ends, ElementsAre("Hi?"));
    EXPECT_FALSE(field->IsFocused());

    field->SetTextWithoutNotify("");
    EXPECT_EQ(changes.size(), 2u);
    field->characterLimit = 3;
    // The limit also holds for text set from code, which is cut to its first three characters.
    field->SetText("abcdef");
    EXPECT_EQ(field->GetText(), "abc");
}

// Buttons bound in the editor call a component's method by name.
struct Settings : Component {
    std::vector<std::string> calls;
    // AddCall looks methods up by these strings, so each one must match the name used in the
    // binding. The test never steps the world, so the registration has to be done by the time
    // AddComponent returns.
    void Awake() override {
        RegisterMethod("Close", &Settings::Close);
        RegisterMethod("SetVolume", &Settings::SetVolume);
    }
    void Close() { calls.push_back("Close"); }
    // std::to_string prints a float with six decimals, so 0.5 is recorded as "SetVolume 0.500000".
    void SetVolume(float v) { calls.push_back("SetVolume " + std::to_string(v)); }
};

TEST_F(WidgetsTest, AuthoredBindingsCallMethodsByNameWhileTheTargetLives) {
    auto* settingsObject = world.CreateGameObject("Settings");
    auto* settings = settingsObject->AddComponent<Settings>();
    auto* button = MakeImage("Close", &canvas->transform(), 0, 0, 50, 50)->AddComponent<Button>();
    auto* slider = MakeImage("Volume", &canvas->transform(), 100, 0, 50, 50)->AddComponent<Slider>();
    button->onClick.AddCall(settings, "Close");
    slider->onValueChanged.AddCall(settings, "SetVolume");
    button->Press();
    slider->SetValue(0.5f);
    EXPECT_THAT(settings->calls, ElementsAre("Close", "SetVolume 0.500000"));

    // The object is destroyed at once, without waiting for a Step, while the button keeps its
    // binding. From here on the settings pointer must not be dereferenced.
    world.DestroyImmediate(settingsObject);
    button->Press();  // its target is gone: nothing happens
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Error));
}

// Every character is 10 wide and lines are 20 high.
struct FixedMeasurer : TextMeasurer {
    // A maxWidth of zero or less means no wrapping. Otherwise the height grows by whole lines: 38
    // characters are 380 wide, and at a maxWidth of 190 that gives ceil(380 / 190) = 2 lines, or
    // 40 high.
    glm::vec2 Measure(const Text& text, float maxWidth) const override {
        const float width = 10.0f * static_cast<float>(text.text.size());
        if (maxWidth <= 0.0f || width <= maxWidth) return {width, 20.0f};
        return {maxWidth, 20.0f * std::ceil(width / maxWidth)};
    }
};

TEST_F(WidgetsTest, LayoutRebuildSizesABubbleFromItsTextAndTheScrollViewFollows) {
    world.GetService<EventSystem>().SetTextMeasurer(std::make_shared<FixedMeasurer>());
    GameObject* view = MakeImage("Scroll", &canvas->transform(), 0, 0, 300, 100);
    auto* scroll = view->AddComponent<ScrollView>();
    GameObject* contentObject = MakeRect("Content", &view->transform(), 0, 0, 300, 100);
    auto* content = contentObject->GetComponent<UiRect>();
    // The content is stretched across the view's width and hangs from its top edge. With stretched
    // anchors the size is added to the anchored span, so a width of 0 means exactly the view's
    // 300, and a taller content grows downward.
    content->anchorMin = glm::vec2(0.0f, 1.0f);
    content->anchorMax = glm::vec2(1.0f, 1.0f);
    content->pivot = glm::vec2(0.5f, 1.0f);
    content->anchoredPosition = glm::vec2(0.0f);
    content->size = glm::vec2(0.0f, 100.0f);
    scroll->content = content;

    // A bubble: a vertical group sized to its content, holding a panel that holds the label.
    GameObject* bubble = MakeRect("Bubble", &contentObject->transform(), 0, 0, 200, 10);
    auto* group = bubble->AddComponent<VerticalLayout>();
    group->padding = Padding{5, 5, 5, 5};
    bubble->AddComponent<FitToContent>()->verticalFit = FitMode::Preferred;
    GameObject* panel = MakeRect("Panel", &bubble->transform(), 0, 0, 10, 10);
    panel->AddComponent<VerticalLayout>();
    GameObject* label = MakeRect("Label", &panel->transform(), 0, 0, 10, 10);
    label->AddComponent<Text>()->text = std::string(38, 'x');  // 380 wide: two lines at 190

    auto& bubbleRect = *bubble->GetComponent<UiRect>();
    // Widths are settled from the outside in and heights from the inside out. The bubble's 200
    // less 5 + 5 padding gives panel and label 190; the text then wraps to two lines, 40 high,
    // which sets the panel's and finally the bubble's height.
    RebuildLayoutNow(bubbleRect);
    EXPECT_FLOAT_EQ(bubbleRect.ScreenSize().y, 50.0f);  // 5 + 2 x 20 + 5
    EXPECT_FLOAT_EQ(label->GetComponent<UiRect>()->ScreenSize().x, 190.0f);

    // Content taller than the view scrolls; 0 is the bottom end, 1 the top.
    content->size.y = 400.0f;
    // A content of 400 in a view of 100 leaves 300 to scroll. The lower edge of the content is at
    // -300 times the position: -300 at the top, -150 at 0.5 and 0 at the bottom.
    EXPECT_FLOAT_EQ(scroll->GetVerticalNormalizedPosition(), 1.0f);
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(scroll->GetVerticalNormalizedPosition(), 0.0f);
    EXPECT_FLOAT_EQ(content->ScreenRect().y, 0.0f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(content->ScreenRect().y, -150.0f);

    // Dragging the list moves the content with the finger, never past its ends.
    input().PointerDown(0, {150, 50});
    Step();
    input().PointerMove(0, {150, 100});
    Step();
    // The finger moved up by 50, and so did the content: -150 + 50 = -100.
    EXPECT_FLOAT_EQ(content->ScreenRect().y, -100.0f);
    input().PointerMove(0, {150, 600});
    Step();
    // Followed freely, the finger would take the content to -150 + 550 = 400, but it stops at 0,
    // where its lower edge meets the view's.
    EXPECT_FLOAT_EQ(content->ScreenRect().y, 0.0f);
    EXPECT_FLOAT_EQ(scroll->GetVerticalNormalizedPosition(), 0.0f);
    input().PointerUp(0, {150, 600});
    Step();
}

// A grid places its active children row by row from the top left, each at the cell's size, and
// prefers the size of the cells it fills.
TEST_F(WidgetsTest, GridLayoutFillsRowsFromTheTopLeftAndSkipsHiddenChildren) {
    GameObject* list = MakeRect("List", &canvas->transform(), 100, 100, 200, 200);
    auto* grid = list->AddComponent<GridLayout>();
    grid->columns = 2;
    grid->cellSize = glm::vec2(40, 30);
    grid->spacing = glm::vec2(10, 5);
    // The results below show which sides these are: 4 is the left inset, as the first column
    // starts at 104, and 6 the top one, as the first row starts at 294.
    grid->padding = Padding{4, 0, 6, 0};
    std::vector<UiRect*> cells;
    for (int i = 0; i < 6; ++i) {
        cells.push_back(
            MakeRect("Cell" + std::to_string(i), &list->transform(), 0, 0, 5, 5)->GetComponent<UiRect>());
    }
    cells[1]->gameObject().SetActive(false);
    auto& rect = *list->GetComponent<UiRect>();
    RebuildLayoutNow(rect);

    struct Expected {
        int cell;
        float x, top;
    };
    // The list spans x 100..300 and y 100..300; the hidden cell 1 takes no place.
    for (const Expected& e : {Expected{0, 104, 294}, Expected{2, 154, 294}, Expected{3, 104, 259},
                              Expected{4, 154, 259}, Expected{5, 104, 224}}) {
        // Columns are 40 + 10 = 50 apart and rows 30 + 5 = 35. Cell 3 is the third active child,
        // so it opens the second row at x 104 with its top at 294 - 35 = 259; cell 5 opens the
        // third at 224.
        const Rect r = cells[static_cast<size_t>(e.cell)]->ScreenRect();
        EXPECT_FLOAT_EQ(r.x, e.x) << "cell " << e.cell;
        // A rectangle's y is its lower edge, so the top is y plus the height.
        EXPECT_FLOAT_EQ(r.y + r.height, e.top) << "cell " << e.cell;
        EXPECT_FLOAT_EQ(r.width, 40.0f);
        EXPECT_FLOAT_EQ(r.height, 30.0f);
    }
    // Five active cells in two columns need three rows, the last one half filled. That makes 94
    // wide and 106 high, independent of the list's own 200x200.
    EXPECT_FLOAT_EQ(PreferredSize(rect, 0), 4 + 40 + 10 + 40);
    EXPECT_FLOAT_EQ(PreferredSize(rect, 1), 6 + 3 * 30 + 2 * 5);
}

}  // namespace
