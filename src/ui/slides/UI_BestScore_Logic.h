#pragma once

#include "platform/ui/Graphic.h"
#include "ui/panels/UI_Base.h"

// The game-over slide comparing the wave reached in this match with the stored best wave.
class UI_BestScore_Logic : public UI_Base {
public:
    platform::Ref<platform::Text> TitleText;
    platform::Ref<platform::Text> LastScoreText;  // optional
    platform::Ref<platform::Text> MaxScoreText;   // optional
    int iCachedLastWave = 0;                      // counted from 0, shown plus 1
    int iCachedMaxWave = 0;
    static constexpr const char* kUnknownBestTitle = "Best wave unknown";

    void UpdateScoreAfterGame();
    void UpdateMaxScore();
    void UpdateTitle();

protected:
    platform::Task<void> UpdateUI() override;

private:
    bool bestKnown_ = false;  // no best was loaded or saved in this run: nothing to compare with
};
