#pragma once

#include <string>

#include "platform/core/Component.h"

// The world's story and description, told to every NPC's model as context.
class WorldInfo : public platform::Component {
public:
    std::string gameStory;
    std::string gameWold;  // the world description

    // "Game Story: ...\nGame World: ...\n"
    std::string GetPrompt() const;
};
