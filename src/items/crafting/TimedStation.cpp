/*
 * Times a batch with a coroutine and shows it on the loading bar. StartBatch sets running_ and the
 * timers and starts RunBatch, which adds frame time until recipeTime is reached, then ends the
 * batch and calls the finish callback. OnDisable stops the coroutine first, so the callback does
 * not run for an interrupted batch.
 */
#include "items/crafting/TimedStation.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/log/Log.h"

using namespace platform;

std::string TimedStation::StationName() const { return "Station '" + gameObject().GetName() + "'"; }

bool TimedStation::RefuseWhileBusy() {
    if (!running_) return false;
    if (!refusalLogged_) Debug::Log(StationName() + " is still busy; the press is ignored.");
    refusalLogged_ = true;
    return true;
}

bool TimedStation::StartBatch(float seconds, std::function<void()> finish) {
    if (RefuseWhileBusy()) return false;
    running_ = true;
    refusalLogged_ = false;
    recipeTime = seconds;
    recipeTimer = 0.0f;
    batch_ = StartCoroutine(RunBatch(std::move(finish)));
    // Without a coroutine nothing would clear running_, and later presses would be refused, so a
    // failed start is undone here.
    if (!batch_) {
        running_ = false;
        ShowBusy(false);
        return false;
    }
    return true;
}

Routine TimedStation::RunBatch(std::function<void()> finish) {
    ShowBusy(true);
    while (recipeTimer < recipeTime) {
        recipeTimer += world().DeltaTime();
        if (Image* bar = loadingBar.Get()) bar->SetFillAmount(std::min(recipeTimer / recipeTime, 1.0f));
        NextFrame next;
        co_await next;
    }
    // The state is cleared before the callback, so finish already finds the station idle.
    EndBatch();
    finish();
    NextFrame last;
    co_await last;
}

void TimedStation::OnDisable() {
    if (!running_) return;
    StopCoroutine(batch_);
    EndBatch();
    Debug::Log(StationName() + " was closed during a batch; nothing was made or taken.");
}

void TimedStation::EndBatch() {
    running_ = false;
    recipeTimer = 0.0f;
    ShowBusy(false);
}

void TimedStation::ShowBusy(bool busy) {
    if (!busy) {
        if (Image* fill = loadingBar.Get()) fill->SetFillAmount(0.0f);
    }
    if (GameObject* shown = loadingBarParent.Get()) shown->SetActive(busy);
    if (GameObject* cover = blockInput.Get()) cover->SetActive(busy);
}
