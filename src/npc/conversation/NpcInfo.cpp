/*
 * Builds the identity text one labelled line at a time and ends it with a newline, so more text
 * can follow.
 */
#include "npc/conversation/NpcInfo.h"

std::string NpcInfo::GetPrompt() const {
    std::string prompt;
    prompt.append("NPC Name: ").append(npcName);
    prompt.append("\nNPC Occupation: ").append(NameOf(npcOccupation));
    prompt.append("\nNPC Talent: ").append(NameOf(npcTalents));
    prompt.append("\nNPC Personality: ").append(NameOf(npcPersonality));
    prompt.append("\n");
    return prompt;
}
