#pragma once

#include "platform/ui/Graphic.h"
#include "ui/panels/UI_Base.h"

// The game-over slide showing the upgrade points this match earned and the stored total.
class UI_UpgradePoints_Logic : public UI_Base {
public:
    platform::Ref<platform::Text> UpgradePointsTotalText;  // optional
    platform::Ref<platform::Text> UpgradePointsNewText;    // optional

    void UpdateScoreAfterGame();
    void UpdateMaxScore();

protected:
    platform::Task<void> UpdateUI() override;
};
