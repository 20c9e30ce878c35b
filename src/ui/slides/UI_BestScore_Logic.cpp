#include "ui/slides/UI_BestScore_Logic.h"

#include <optional>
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
    // After a failed load the best known in this run stands in; with none, no number is made up.
    CloudSave* store = CloudSave::Instance();
    const std::optional<int> best = store ? store->lastKnownMaxWave : std::nullopt;
    bestKnown_ = best.has_value();
    if (Text* label = MaxScoreText.Get()) label->text = best ? std::to_string(*best + 1) : "-";
    if (best) iCachedMaxWave = *best;
}

void UI_BestScore_Logic::UpdateTitle() {
    Text* title = TitleText.Get();
    if (!title) {
        Debug::LogError("The best-score slide has no title label.");
        return;
    }
    if (!bestKnown_) {
        title->text = kUnknownBestTitle;
        return;
    }
    title->text = iCachedLastWave < iCachedMaxWave ? "Ouch... Good Luck Next Time!" : "Congratulations!";
}
