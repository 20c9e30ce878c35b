#pragma once

#include <string>

#include "platform/net/client/NetworkedComponent.h"

// Makes the wave director as a room object on the client that creates the room.
class WavesInstance : public platform::net::NetworkedComponent {
public:
    std::string wavesScript = "WaveSpawner";  // the director's template

    void OnRoomCreated() override;
};
