#pragma once

#include "platform/core/GameObject.h"

class UI_Slides_Logic;

namespace content {

struct GameOverScreen {
    platform::GameObject* screen = nullptr;  // hidden until the owner's health reaches zero
    UI_Slides_Logic* slides = nullptr;       // the best-score slide, then the upgrade-points slide
};

// The game-over screen, a canvas of its own under `character`, drawn over every other screen: a dark
// cover that blocks everything under it (the scene's buttons too), the slides, and the back and next
// buttons. Passing the last slide ends the slides, and the vitals then store the match and leave the
// room. Only the owner's vitals ever show it.
GameOverScreen BuildGameOverScreen(platform::Transform& character);

}  // namespace content
