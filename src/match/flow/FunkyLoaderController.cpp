#include "match/flow/FunkyLoaderController.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

using namespace platform;

PerWorld<Ref<FunkyLoaderController>> FunkyLoaderController::_instance;

FunkyLoaderController* FunkyLoaderController::Instance() {
    Ref<FunkyLoaderController>& registered = _instance.Get();
    if (registered) return registered.Get();
    World* world = World::Current();
    if (!world) return nullptr;
    if (FunkyLoaderController* live = world->FindObjectOfType<FunkyLoaderController>()) {
        registered = live;
        return live;
    }
    return nullptr;
}

void FunkyLoaderController::Awake() {
    Ref<FunkyLoaderController>& registered = _instance.Get();
    // The newer overlay wins: the older controller goes, its object stays among the kept ones.
    if (FunkyLoaderController* older = registered.Get(); older && older != this) world().Destroy(older);
    registered = this;
    world().DontDestroyOnLoad(&gameObject());
    sceneSubscription_ = world().ActiveSceneChanged().Add(
        [this](const std::string&, const std::string& newScene) { OnActiveSceneChanged(newScene); }, this);
}

void FunkyLoaderController::OnDestroy() {
    world().ActiveSceneChanged().Remove(sceneSubscription_);
    sceneSubscription_ = 0;
}

void FunkyLoaderController::OnEnable() {
    if (GameObject* robot = Robot.Get()) {
        robot->transform().SetPositionAndRotation(
            glm::vec3(kRobotPosition[0], kRobotPosition[1], kRobotPosition[2]),
            glm::quat(kRobotRotation[3], kRobotRotation[0], kRobotRotation[1], kRobotRotation[2]));
    }
}

void FunkyLoaderController::SetFunkyLoaderVisibility(bool bNewVisibility) {
    gameObject().SetActive(bNewVisibility);
}

void FunkyLoaderController::OnActiveSceneChanged(const std::string& newScene) {
    // A controller that was taken over waits for its removal at the end of the frame, deaf.
    if (Instance() != this) return;
    bool visible = false;
    for (const std::string& entry : loadingScenes) {
        if (entry.empty()) {
            // A list entry that names no scene: the visibility is left as it was.
            Debug::LogError(
                "The loading overlay lists an entry that names no scene; its visibility is unchanged.");
            return;
        }
        if (entry == newScene) {
            visible = true;
            break;
        }
    }
    SetFunkyLoaderVisibility(visible);
}
