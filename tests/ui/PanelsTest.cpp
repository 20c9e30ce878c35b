/*
 * Checks when panels appear and how a row of slides moves through them. WaitingPanel holds its
 * refresh open until the test completes it, so a test can look at a panel before, during and after
 * loading. PanelsTest covers a single panel; SlidesTest builds on it with three such panels, a
 * back button and a container whose events are collected in order. A completed refresh takes
 * effect once the World is stepped, which is why a Step follows SetResult.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/Selectable.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"
#include "ui/panels/UI_Base.h"
#include "ui/panels/UI_Slides_Logic.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

// A panel whose refresh waits for the test to finish it, and counts itself.
class WaitingPanel : public UI_Base {
public:
    int refreshes = 0;
    // Belongs to the latest refresh only, so SetResult must come after the refresh it is meant for
    // has begun.
    TaskCompletionSource<void> pending;
    bool failNext = false;

protected:
    Task<void> UpdateUI() override {
        // Counted before the failure below, so failed refreshes count too.
        ++refreshes;
        if (failNext) {
            // Cleared first, so that only one refresh fails and the next one waits as usual.
            failNext = false;
            throw std::runtime_error("load failed");
        }
        // A new source each time: the old one is already completed and would let a second refresh
        // through at once.
        pending = TaskCompletionSource<void>();
        co_await pending.GetTask();
    }
};

class PanelsTest : public test_support::WorldFixture {
protected:
    WaitingPanel* MakePanel(const std::string& name, Transform* parent = nullptr) {
        GameObject* go = world.CreateGameObject(name, parent);
        // Inactive from the start, so that a panel found active was shown by the code under test.
        go->SetActive(false);
        return go->AddComponent<WaitingPanel>();
    }
};

TEST_F(PanelsTest, APanelIsShownAfterItsRefreshAndRefreshedOnceUnlessDynamic) {
    WaitingPanel* panel = MakePanel("panel");
    std::vector<std::string> heard;
    panel->OnUIOpened.Add([&] { heard.push_back("opened"); });
    panel->OnUIClosed.Add([&] { heard.push_back("closed"); });

    panel->UpdateAndShowUI();
    Step();
    EXPECT_FALSE(panel->gameObject().activeSelf()) << "hidden until the refresh finished";
    panel->pending.SetResult();
    Step();
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_FALSE(panel->IsDirty());

    // Hiding leaves the panel clean, so the next show needs neither a refresh nor a step.
    panel->HideUI();
    panel->UpdateAndShowUI();
    EXPECT_TRUE(panel->gameObject().activeSelf()) << "clean and not dynamic: shown at once";
    EXPECT_EQ(panel->refreshes, 1);
    EXPECT_THAT(heard, ElementsAre("opened", "closed", "opened"));

    panel->bIsDynamic = true;
    panel->HideUI();
    panel->UpdateAndShowUI();
    // A dynamic panel refreshes even though it is clean. The refresh begins inside
    // UpdateAndShowUI, so it is counted without a step.
    EXPECT_EQ(panel->refreshes, 2);
}

TEST_F(PanelsTest, AFailedRefreshLeavesThePanelHiddenAndDirty) {
    WaitingPanel* panel = MakePanel("panel");
    panel->failNext = true;
    panel->UpdateAndShowUI();
    Step();
    EXPECT_FALSE(panel->gameObject().activeSelf());
    // Still dirty, so the failed load does not pass for a finished one.
    EXPECT_TRUE(panel->IsDirty());
    EXPECT_THAT(log(), test_support::HasLogEntry(LogLevel::Exception, "load failed"));
}

class SlidesTest : public PanelsTest {
protected:
    void SetUp() override {
        GameObject* screen = world.CreateGameObject("GameOver");
        // Kept inactive while slides, button and listeners are put in place, so that the container
        // starts with all of them and "started" is heard.
        screen->SetActive(false);
        for (int i = 0; i < 3; ++i) {
            WaitingPanel* slide = MakePanel("slide " + std::to_string(i), &screen->transform());
            // Once refreshed, a slide then shows at once, which the tests rely on when they go
            // back.
            slide->bIsDynamic = false;
            slides.push_back(slide);
        }
        back = world.CreateGameObject("Back")->AddComponent<Button>();
        container = screen->AddComponent<UI_Slides_Logic>();
        container->BackButton = back;
        container->OnSlidePassedForward.Add([this] { heard.push_back("forward"); });
        container->OnSlidePassedBackward.Add([this] { heard.push_back("backward"); });
        container->OnSlideStarted.Add([this] { heard.push_back("started"); });
        container->OnSlideEnd.Add([this] { heard.push_back("end"); });
        screen->SetActive(true);
        Step();  // StartSlides before the first frame
        FinishRefresh(0);
    }
    void FinishRefresh(int i) {
        // Skips a refresh that is already complete, so that it is not completed twice. The step
        // then lets the waiting panel carry on.
        if (!slides[static_cast<size_t>(i)]->pending.IsDone()) slides[static_cast<size_t>(i)]->pending.SetResult();
        Step();
    }
    bool Shown(int i) const { return slides[static_cast<size_t>(i)]->gameObject().activeSelf(); }

    std::vector<WaitingPanel*> slides;
    Button* back = nullptr;
    UI_Slides_Logic* container = nullptr;
    std::vector<std::string> heard;
};

TEST_F(SlidesTest, ForwardToTheEndAndBackToTheStart) {
    EXPECT_EQ(container->iNumSlides, 3);
    EXPECT_TRUE(Shown(0));
    // There is nothing before slide 0, so the back button is hidden there and returns on slide 1.
    EXPECT_FALSE(back->gameObject().activeSelf());

    container->ShowNextSlide();
    FinishRefresh(1);
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(back->gameObject().activeSelf());

    container->ShowPrevSlide();
    EXPECT_TRUE(Shown(0)) << "slide 0 is clean now: shown at once";
    EXPECT_FALSE(back->gameObject().activeSelf());

    // Slide 1 is clean by now and passes at once, so only slide 2 has a refresh to finish.
    container->ShowNextSlide();
    container->ShowNextSlide();
    FinishRefresh(2);
    container->ShowNextSlide();
    // One past the last index, 2: the slides are over and none is shown. That last call is heard
    // as "end" alone, without a "forward".
    EXPECT_EQ(container->iCurrentSlide, 3);
    EXPECT_FALSE(Shown(0) || Shown(1) || Shown(2));
    EXPECT_THAT(heard, ElementsAre("started", "forward", "backward", "forward", "forward", "end"));

    // Starting over works from past the end too, and slide 0 is clean, so no step is needed.
    container->StartSlides();
    EXPECT_EQ(container->iCurrentSlide, 0);
    EXPECT_TRUE(Shown(0));
}

// A refresh that ends after its slide was left must not bring the slide up over the current one.
// Its result still counts, so the slide is clean when it is reached again.
TEST_F(SlidesTest, ASlideLeftWhileItRefreshesStaysHidden) {
    container->ShowNextSlide();  // slide 1 starts its refresh
    container->ShowPrevSlide();  // and is left before it ends
    FinishRefresh(1);
    EXPECT_FALSE(Shown(1));
    EXPECT_TRUE(Shown(0));

    container->ShowNextSlide();  // refreshed now: shown at once
    EXPECT_TRUE(Shown(1));
    container->ShowNextSlide();  // slide 2 refreshes while the slides start over
    // Leaves slide 2 in the middle of its refresh by a jump to the start instead of a step back;
    // the late result must be ignored in the same way.
    container->StartSlides();
    FinishRefresh(2);
    EXPECT_FALSE(Shown(2));
    EXPECT_TRUE(Shown(0));
}

}  // namespace
