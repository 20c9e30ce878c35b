#pragma once

#include <string>

#include "platform/async/Routine.h"
#include "platform/core/Component.h"

// Shares the player's match score from inside a room: a screenshot, a subject and a text naming the
// score, the room and a best score, through the system's share sheet.
class Share : public platform::Component {
public:
    static constexpr const char* kImageFile = "sharedImage.png";
    static constexpr const char* kSubject = "Pellindor: My Exceptional Score!";

    int bestScore = 0;

    void Awake() override;

    // The share button.
    void ShareBestScore();
    platform::Routine TakeScreenShotAndShare();

    static std::string ShareText(int score, const std::string& roomName, int bestScore);
};
