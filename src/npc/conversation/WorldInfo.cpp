/*
 * Joins both texts under labels; an empty text still leaves its label.
 */
#include "npc/conversation/WorldInfo.h"

std::string WorldInfo::GetPrompt() const {
    std::string prompt;
    prompt.append("Game Story: ").append(gameStory);
    prompt.append("\nGame World: ").append(gameWold);
    prompt.append("\n");
    return prompt;
}
