/*
 * Checks how experience turns into levels: the growth of the thresholds, the effect of an award on
 * level, bar, label and log, and the key that grants a random amount. The first test feeds each
 * threshold back into the calculation, the others go through awards or input. It also checks that
 * a second system does not survive beside the first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "player/vitals/ExperienceSystem.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class ExperienceSystemTest : public test_support::WorldFixture {};

TEST_F(ExperienceSystemTest, ThresholdsGrowBySixPercentRoundedToEven) {
    auto* system = world.CreateGameObject("experience")->AddComponent<ExperienceSystem>();
    std::vector<int> thresholds;
    for (int i = 0; i < 10; ++i) {
        // Each result becomes the base of the next, so the rounding adds up: 100 gives 106, then
        // 112.36 becomes 112 and 118.72 becomes 119. Growing the unrounded value would end at 179
        // instead of 180.
        system->experienceToNextLevel = system->CalculateNextLevelExperience();
        thresholds.push_back(system->experienceToNextLevel);
    }
    EXPECT_EQ(thresholds, (std::vector<int>{106, 112, 119, 126, 134, 142, 151, 160, 170, 180}));
}

TEST_F(ExperienceSystemTest, AnAwardRaisesOneLevelAtMost) {
    GameObject* go = world.CreateGameObject("experience");
    auto* bar = world.CreateGameObject("bar")->AddComponent<Image>();
    auto* label = world.CreateGameObject("label")->AddComponent<Text>();
    // Inactive while the bar and label are assigned, so the system finds both when it wakes; the
    // label is already filled in on activation, without a frame.
    go->SetActive(false);
    auto* system = go->AddComponent<ExperienceSystem>();
    system->expBar = bar;
    system->levelText = label;
    go->SetActive(true);
    EXPECT_EQ(label->text, "1");

    system->experience = 99;
    // Equal bounds take the chance out of the award: 99 + 8 = 107, of which 100 pays for the level
    // and 7 remains towards 106.
    system->GiveExperience(8, 8);
    EXPECT_EQ(system->level, 2);
    EXPECT_EQ(system->experience, 7);
    EXPECT_EQ(system->experienceToNextLevel, 106);
    EXPECT_EQ(label->text, "2");
    EXPECT_FLOAT_EQ(bar->GetFillAmount(), 7.0f / 106.0f);
    EXPECT_THAT(log(), test_support::HasLogEntry(LogLevel::Info, "Gained 8 experience!"));
    EXPECT_THAT(log(), test_support::HasLogEntry(LogLevel::Info, "Leveled up! Current Level: 2"));

    // 7 + 300 = 307 would cover both 106 and the following 112, yet the level rises from 2 to 3.
    system->GiveExperience(300, 300);  // far past the next threshold: still one level
    EXPECT_EQ(system->level, 3);
}

TEST_F(ExperienceSystemTest, KeyIGivesThreeToEightAndOneSystemPerDevice) {
    auto* system = world.CreateGameObject("experience")->AddComponent<ExperienceSystem>();
    world.CreateGameObject("second")->AddComponent<ExperienceSystem>();
    Step();
    EXPECT_EQ(world.FindObjectsOfType<ExperienceSystem>().size(), 1u);
    // The system created first is the one that stays.
    EXPECT_EQ(ExperienceSystem::Instance(), system);
    world.GetService<Input>().PressKey(KeyCode::I);
    Step();
    // The amount is random, so the test checks its bounds and no exact value.
    EXPECT_GE(system->experience, 3);
    EXPECT_LE(system->experience, 8);
}

}  // namespace
