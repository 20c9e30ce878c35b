#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/ui/Graphic.h"

// Quick join: once the connection is ready, join any open room, or make one when none is free, and
// load the quick-join game scene with the bought upgrades applied. Connecting is left to a connection
// component in the same scene.
class LoadingMap : public platform::net::NetworkedComponent {
public:
    static constexpr const char* kGameScene = "MainSceneTest";

    platform::Ref<platform::Image> loadingProgressBar;  // keeps its authored fill

    void Start() override;
    void OnReadyForMatchmaking() override;
    void OnJoinRandomFailed(platform::net::ErrorCode code, const std::string& message) override;
    void OnRoomJoined() override;
};
