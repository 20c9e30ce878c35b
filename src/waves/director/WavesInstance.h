#pragma once

#include <string>

#include "platform/net/client/NetworkedComponent.h"

// Makes the wave director as a room object on the client that creates the room. Placed in the game
// scene instead (`makeOnSceneStart`), it makes the director when the scene starts on the master
// client and the room has none yet, so the room gets one whichever scene it was created from.
class WavesInstance : public platform::net::NetworkedComponent {
public:
    std::string wavesScript = "WaveSpawner";  // the director's template
    bool makeOnSceneStart = false;

    void OnRoomCreated() override;
    void Start() override;

private:
    void MakeDirector();
};
