/*
 * Rebuilds the whole text from the current room on each update, so joins, leaves and score changes
 * need no events; outside a room the label holds a single space.
 */
#include "ui/score/ScoreUIManager.h"

#include <string>

#include "platform/net/client/NetworkClient.h"

using namespace platform;

void ScoreUIManager::Update() {
    Text* label = playersScoreText.Get();
    if (!label) return;
    std::string list(" ");
    if (net::NetworkRoom* room = Network().CurrentRoom()) {
        for (const net::Player* player : room->Players()) {
            list.append(player->NickName()).append("  -  ").append(std::to_string(player->Score())).append("\n");
        }
    }
    label->text = std::move(list);
}

void ScoreUIManager::UpdateText(int newValue) {
    if (Text* label = playersScoreText.Get()) label->text = std::to_string(newValue);
}
