/*
 * Waits for the stored best wave, then fills in the last score, the best score and the title. That
 * order matters, because the title compares the two values cached by the score methods. A failed
 * load is caught here, since an exception leaving UpdateUI would keep the base class from showing
 * the panel.
 */
#include "ui/slides/UI_BestScore_Logic.h"

#include <string>

#include "persistence/CloudSave.h"
#include "platform/core/World.h"
#include "waves/director/WaveSpawner.h"

using namespace platform;

Task<void> UI_BestScore_Logic::UpdateUI() {
    // The slide stands on the death road: a failed load is logged and the slide shows what it has.
    if (CloudSave* store = CloudSave::Instance()) {
        try {
            co_await store->GetMaxWave();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("The best wave could not be loaded: ").append(e.what()));
        }
    } else {
        Debug::LogError("No cloud store client: the best wave is not known.");
    }
    UpdateScoreAfterGame();
    UpdateMaxScore();
    UpdateTitle();
}

void UI_BestScore_Logic::UpdateScoreAfterGame() {
    WaveSpawner* director = world().FindObjectOfType<WaveSpawner>();
    if (!director) {
        if (Text* label = LastScoreText.Get()) label->gameObject().SetActive(false);
        return;
    }
    if (Text* label = LastScoreText.Get()) label->text = std::to_string(director->currentWave + 1);
    iCachedLastWave = director->currentWave;
}

void UI_BestScore_Logic::UpdateMaxScore() {
    CloudSave* store = CloudSave::Instance();
    const int best = store ? store->maxWave : 0;
    // Waves count from 0, so a best of 4 is shown as 5, and without a store client the label shows
    // 1.
    if (Text* label = MaxScoreText.Get()) label->text = std::to_string(best + 1);
    iCachedMaxWave = best;
}

void UI_BestScore_Logic::UpdateTitle() {
    Text* title = TitleText.Get();
    if (!title) {
        Debug::LogError("The best-score slide has no title label.");
        return;
    }
    // A tie counts as a success: a last wave of 4 against a best of 4 gives the congratulation.
    title->text = iCachedLastWave < iCachedMaxWave ? "Ouch... Good Luck Next Time!" : "Congratulations!";
}
