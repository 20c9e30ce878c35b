/*
 * Checks the slides shown after a game: best wave and upgrade points. Each test sets up up to
 * three sources, namely values in the cloud store, a WaveSpawner holding the wave reached, and
 * labels for the slide to write into. It then shows the slide, steps the World until the slide
 * turns active, and reads the labels. Waves are stored counting from zero and shown counting from
 * one, which explains the expected numbers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "persistence/CloudSave.h"
#include "persistence/PersistenceTestUtil.h"
#include "platform/ui/Graphic.h"
#include "support/LogMatchers.h"
#include "ui/slides/UI_BestScore_Logic.h"
#include "ui/slides/UI_UpgradePoints_Logic.h"
#include "waves/director/WaveSpawner.h"

using namespace platform;

namespace {

class GameOverSlidesTest : public persistence_test::OnlineWorld {
protected:
    void SetUp() override {
        SignIn();
        // The slides' stored values come through this component, which the tests also reach as
        // CloudSave::Instance().
        world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
    }
    Text* Label(const std::string& name) { return world.CreateGameObject(name)->AddComponent<Text>(); }
    template <class Slide>
    Slide* MakeSlide() {
        GameObject* go = world.CreateGameObject("slide");
        // The slide starts hidden, so that turning active is the sign that its refresh has ended.
        go->SetActive(false);
        return go->AddComponent<Slide>();
    }
    // A best-score slide with all three labels.
    UI_BestScore_Logic* BestScoreSlide() {
        auto* slide = MakeSlide<UI_BestScore_Logic>();
        slide->TitleText = Label("title");
        slide->LastScoreText = Label("last");
        slide->MaxScoreText = Label("best");
        return slide;
    }
    void ShowAndWait(UI_Base* slide) {
        slide->UpdateAndShowUI();
        // Gives up silently after 20 frames; the caller has to check activeSelf itself where that
        // matters.
        for (int i = 0; i < 20 && !slide->gameObject().activeSelf(); ++i) Step();
    }
    void Director(int currentWave) {
        auto* director = world.CreateGameObject("Director")->AddComponent<WaveSpawner>();
        director->currentWave = currentWave;
    }
};

// With 5 stored and 3 reached the labels read "6" and "4". Reaching the best again, 5 against 5,
// is congratulated too, and with nothing stored the best shown is "1".
TEST_F(GameOverSlidesTest, BestScoreComparesTheWaveReachedWithTheStoredBest) {
    struct Case {
        std::optional<int> storedBest;
        int reached;
        const char* last;
        const char* best;
        const char* title;
    };
    const Case cases[] = {
        {std::nullopt, 2, "3", "1", "Congratulations!"},  // nothing stored yet: first, the store is shared
        {5, 3, "4", "6", "Ouch... Good Luck Next Time!"},
        {5, 5, "6", "6", "Congratulations!"},
    };
    for (const auto& c : cases) {
        if (c.storedBest) Store({{"MaxWave", CloudValue(std::to_string(*c.storedBest))}});
        // The director of the previous case must be gone before the next is made, or the slide
        // could read the old wave.
        for (auto* old : world.FindObjectsOfType<WaveSpawner>()) world.DestroyImmediate(&old->gameObject());
        Director(c.reached);
        auto* slide = BestScoreSlide();
        ShowAndWait(slide);
        ASSERT_TRUE(slide->gameObject().activeSelf());
        EXPECT_EQ(slide->LastScoreText->text, c.last);
        EXPECT_EQ(slide->MaxScoreText->text, c.best);
        EXPECT_EQ(slide->TitleText->text, c.title);
    }
}

TEST_F(GameOverSlidesTest, AFailedLoadShowsTheBestKnownInThisRunAndNeverCongratulatesOnAGuess) {
    Director(3);
    // The load fails for this key before any best was loaded, so there is nothing to fall back on:
    // "-" is shown and the title takes no side.
    backend->FailKey("MaxWave");
    auto* slide = BestScoreSlide();
    ShowAndWait(slide);
    EXPECT_TRUE(slide->gameObject().activeSelf()) << "the player can still pass the slide";
    EXPECT_EQ(slide->LastScoreText->text, "4");
    EXPECT_EQ(slide->MaxScoreText->text, "-") << "no best was known in this run";
    EXPECT_EQ(slide->TitleText->text, "Best wave unknown");
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "The best wave could not be loaded"));

    // A best loaded earlier in this run (6 shown) stands in for one that fails to load.
    backend->ClearFailures();
    Store({{"MaxWave", CloudValue("5")}});
    // The order matters: the load has to succeed while the key works, so that 5 is remembered, and
    // only then is the key made to fail again.
    auto load = CloudSave::Instance()->GetMaxWave();
    persistence_test::StepUntilDone(world, load);
    backend->FailKey("MaxWave");
    auto* again = BestScoreSlide();
    ShowAndWait(again);
    EXPECT_EQ(again->MaxScoreText->text, "6");
    // The remembered best counts in the comparison as well: 4 reached against 6.
    EXPECT_EQ(again->TitleText->text, "Ouch... Good Luck Next Time!");
}

// Wave 7 is shown as 7000 points for this match. The total is the stored 12500 as it stands; the
// match's points are not added to it.
TEST_F(GameOverSlidesTest, UpgradePointsShowThisMatchAndTheStoredTotal) {
    Store({{"UpgradePoints", CloudValue("12500")}});
    Director(7);
    auto* slide = MakeSlide<UI_UpgradePoints_Logic>();
    slide->UpgradePointsNewText = Label("new");
    slide->UpgradePointsTotalText = Label("total");
    ShowAndWait(slide);
    EXPECT_EQ(slide->UpgradePointsNewText->text, "7000");
    EXPECT_EQ(slide->UpgradePointsTotalText->text, "12500");

    // Without a director the match's label is hidden and the total still shown.
    for (auto* old : world.FindObjectsOfType<WaveSpawner>()) world.DestroyImmediate(&old->gameObject());
    auto* second = MakeSlide<UI_UpgradePoints_Logic>();
    second->UpgradePointsNewText = Label("new2");
    second->UpgradePointsTotalText = Label("total2");
    ShowAndWait(second);
    EXPECT_FALSE(second->UpgradePointsNewText->gameObject().activeSelf());
    EXPECT_EQ(second->UpgradePointsTotalText->text, "12500");
}

// Nothing is stored, no director exists and MaxScoreText is not assigned, so the slide also has to
// get by without that label. The title still congratulates.
TEST_F(GameOverSlidesTest, BestScoreWithoutADirectorHidesTheWaveReached) {
    auto* slide = MakeSlide<UI_BestScore_Logic>();
    slide->TitleText = Label("title");
    Text* last = Label("last");
    slide->LastScoreText = last;
    ShowAndWait(slide);
    EXPECT_FALSE(last->gameObject().activeSelf());
    EXPECT_EQ(slide->TitleText->text, "Congratulations!");
}

}  // namespace
