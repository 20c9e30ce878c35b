#pragma once

#include "platform/core/GameObject.h"

class UI_Slides_Logic;

namespace content {

struct GameOverScreen {
    platform::GameObject* screen = nullptr;  // hidden until the owner's health reaches zero
    UI_Slides_Logic* slides = nullptr;       // the best-score slide, then the upgrade-points slide
};

// The game-over screen over the whole of `canvas`: a dark cover that blocks the controls under it,
// the slides, and the back and next buttons. Passing the last slide ends the slides, and the vitals
// then store the match and leave the room.
GameOverScreen BuildGameOverScreen(platform::Transform& canvas);

}  // namespace content
