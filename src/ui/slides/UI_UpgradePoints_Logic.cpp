/*
 * Waits for the stored points, then fills the two labels independently of each other. A failed
 * load is caught so that the base class still shows the panel. The earned points are worked out
 * here for display only; nothing is written to the store.
 */
#include "ui/slides/UI_UpgradePoints_Logic.h"

#include <string>

#include "match/upgrades/UpgradesManager.h"
#include "persistence/CloudSave.h"
#include "platform/core/World.h"
#include "platform/math/NumberFormat.h"
#include "waves/director/WaveSpawner.h"

using namespace platform;

Task<void> UI_UpgradePoints_Logic::UpdateUI() {
    // Like the best-score slide, a failed load must not keep the player from passing the slide.
    if (CloudSave* store = CloudSave::Instance()) {
        try {
            co_await store->GetUpgradePoints();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("The upgrade points could not be loaded: ").append(e.what()));
        }
    } else {
        Debug::LogError("No cloud store client: the upgrade points are not known.");
    }
    UpdateScoreAfterGame();
    UpdateMaxScore();
}

void UI_UpgradePoints_Logic::UpdateScoreAfterGame() {
    Text* label = UpgradePointsNewText.Get();
    if (!label) return;
    WaveSpawner* director = world().FindObjectOfType<WaveSpawner>();
    if (!director) {
        label->gameObject().SetActive(false);
        return;
    }
    UpgradesManager* upgrades = UpgradesManager::Instance();
    // Without an upgrades manager a wave is worth 1000 points.
    const int perWave = upgrades ? upgrades->iWaveToScore : 1000;
    // The wave counts from 0, so a match that ends in wave 3 shows 3 * 1000 = 3000 and one that
    // ends in wave 0 shows 0. Multiplying as double avoids int overflow.
    label->text = FormatF(static_cast<double>(director->currentWave) * perWave, 0);
}

void UI_UpgradePoints_Logic::UpdateMaxScore() {
    CloudSave* store = CloudSave::Instance();
    if (Text* label = UpgradePointsTotalText.Get()) label->text = std::to_string(store ? store->iUpgradePoints : 0);
}
