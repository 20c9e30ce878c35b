#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/PerWorld.h"

// The loading overlay: one full-screen object kept for the whole run, shown in the listed scenes and
// hidden in all others; the lobby also shows and hides it while rooms are made and joined. A later
// controller takes over from an older one.
class FunkyLoaderController : public platform::Component {
public:
    std::vector<std::string> loadingScenes;     // names of the scenes that show the overlay
    platform::Ref<platform::GameObject> Robot;  // the figure on the overlay

    // Fixed place of the figure whenever the overlay is shown.
    static constexpr float kRobotPosition[3] = {0.0f, 1.6314747f, -7.5733604f};
    static constexpr float kRobotRotation[4] = {0.0f, 0.997966f, 0.0f, 0.06374858f};  // x, y, z, w

    // The registered controller; else the first live one, which is then registered; else nullptr.
    static FunkyLoaderController* Instance();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Activates or deactivates the overlay's own object.
    void SetFunkyLoaderVisibility(bool bNewVisibility);

private:
    static platform::PerWorld<platform::Ref<FunkyLoaderController>> _instance;

    void OnActiveSceneChanged(const std::string& newScene);

    int sceneSubscription_ = 0;
};
