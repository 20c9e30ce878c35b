#pragma once

#include <string>

#include "npc/conversation/NpcIdentity.h"
#include "platform/core/Component.h"

// The identity of a talking NPC, as the conversation prompt tells it to the model.
class NpcInfo : public platform::Component {
public:
    std::string npcName;
    Occupation npcOccupation = Occupation::Electrician;
    Talent npcTalents = Talent::Painting;
    Personality npcPersonality = Personality::Cynical;

    // "NPC Name: ...\nNPC Occupation: ...\nNPC Talent: ...\nNPC Personality: ...\n"
    std::string GetPrompt() const;
};
