#pragma once

#include "platform/net/client/NetworkedComponent.h"
#include "platform/ui/Graphic.h"

// The room's score list: every frame, one line per player of the room, in room order, with the
// nickname and the score the multiplayer service holds for that player.
class ScoreUIManager : public platform::net::NetworkedComponent {
public:
    platform::Ref<platform::Text> playersScoreText;

    void Update() override;

    // Shows one number instead of the list (until the next frame's list).
    void UpdateText(int newValue);
};
