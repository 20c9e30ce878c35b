#pragma once

#include "platform/core/Component.h"
#include "platform/core/PerWorld.h"
#include "platform/ui/Graphic.h"

// The device's experience and level, with a bar and a level label. Experience comes from the key I.
class ExperienceSystem : public platform::Component {
public:
    int level = 1;
    int experience = 0;
    int experienceToNextLevel = 100;
    platform::Ref<platform::Image> expBar;
    platform::Ref<platform::Text> levelText;

    static ExperienceSystem* Instance();

    void Awake() override;
    void Update() override;

    void GiveExperience(int minExperience, int maxExperience);
    void LevelUp();
    int CalculateNextLevelExperience() const;

private:
    void Refresh();
    static platform::PerWorld<platform::Ref<ExperienceSystem>> instance_;
};
