/*
 * Keeps one experience counter per world and turns awards into levels. GiveExperience adds a
 * random amount and either redraws the bar or passes on to LevelUp, which carries the surplus over
 * and raises the next threshold. Refresh copies the current numbers to the label and bar, both of
 * which may be absent.
 */
#include "player/vitals/ExperienceSystem.h"

#include <string>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"

using namespace platform;

PerWorld<Ref<ExperienceSystem>> ExperienceSystem::instance_;

ExperienceSystem* ExperienceSystem::Instance() { return instance_.Get().Get(); }

void ExperienceSystem::Awake() {
    Ref<ExperienceSystem>& registered = instance_.Get();
    // A second instance removes its whole object and leaves the registered one untouched.
    if (registered && registered.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    registered = this;
    if (!gameObject().ParentObject()) world().DontDestroyOnLoad(&gameObject());
    Refresh();
}

void ExperienceSystem::Update() {
    if (world().GetService<Input>().GetKeyDown(KeyCode::I)) GiveExperience(3, 8);
}

void ExperienceSystem::GiveExperience(int minExperience, int maxExperience) {
    const int amount = world().GetRandom().RangeInclusive(minExperience, maxExperience);
    experience += amount;
    Debug::Log("Gained " + std::to_string(amount) + " experience!");
    if (experience < experienceToNextLevel) {
        Refresh();
    } else {
        LevelUp();  // one award raises one level at most
    }
}

void ExperienceSystem::LevelUp() {
    level += 1;
    // The old threshold is subtracted before it is replaced: 103 experience at a threshold of 100
    // leaves 3 towards the next 106.
    experience -= experienceToNextLevel;
    experienceToNextLevel = CalculateNextLevelExperience();
    Refresh();
    Debug::Log("Leveled up! Current Level: " + std::to_string(level));
}

int ExperienceSystem::CalculateNextLevelExperience() const {
    // Growth builds on the rounded threshold: 100, 106, then 112.36 becomes 112.
    return RoundToInt(static_cast<float>(experienceToNextLevel) * 1.06f);  // halves go to the even neighbour
}

void ExperienceSystem::Refresh() {
    if (Text* label = levelText.Get()) label->text = std::to_string(level);
    if (Image* bar = expBar.Get()) {
        bar->SetFillAmount(experienceToNextLevel > 0
                               ? static_cast<float>(experience) / static_cast<float>(experienceToNextLevel)
                               : 0.0f);
    }
}
