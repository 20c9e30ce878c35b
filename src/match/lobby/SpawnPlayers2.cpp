/*
 * Start creates the character over the network at this object's own position, then stores that
 * position as the movement component's defaultPos. A character without that component still stays
 * in the scene, and an error is logged.
 */
#include "match/lobby/SpawnPlayers2.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "player/locomotion/ThirdPersonControllerV2.h"

void SpawnPlayers2::Start() {
    const glm::vec3 position = transform().GetPosition();
    platform::GameObject* character = Network().Instantiate(playerPrefab, position);
    if (!character) return;  // the network client logged why
    if (auto* controller = character->GetComponent<ThirdPersonControllerV2>()) {
        controller->defaultPos = position;
    } else {
        platform::Debug::LogError("The spawned character '" + playerPrefab +
                                  "' has no movement component to respawn with.");
    }
}
