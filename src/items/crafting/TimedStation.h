#pragma once

#include <functional>
#include <string>

#include "platform/async/Routine.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

// A station whose work takes time: the crafting station and the upgrade station. One batch runs at a
// time; while it runs its loading bar fills and `blockInput` covers the controls. What a batch makes
// and what it costs is settled when the timer ends, from what the station holds then. A station that
// is switched off (its menu closed) during a batch ends it: nothing is made and nothing is taken.
class TimedStation : public platform::Component {
public:
    platform::Ref<platform::GameObject> loadingBarParent;
    platform::Ref<platform::Image> loadingBar;
    platform::Ref<platform::GameObject> blockInput;
    float recipeTime = 0.0f;   // length of the running batch
    float recipeTimer = 0.0f;  // time spent on it

    bool BatchRunning() const { return running_; }

    void OnDisable() override;

protected:
    // Starts a batch of `seconds`; `finish` runs when they have passed. While a batch runs, a new one
    // is refused (logged once per batch) and false is returned.
    bool StartBatch(float seconds, std::function<void()> finish);
    // True while a batch runs: the press that asks is ignored (logged once per batch).
    bool RefuseWhileBusy();
    // How the station names itself in the log.
    virtual std::string StationName() const;

private:
    platform::Routine RunBatch(std::function<void()> finish);
    void EndBatch();
    void ShowBusy(bool busy);

    platform::RoutineHandle batch_;
    bool running_ = false;
    bool refusalLogged_ = false;
};
