/*
 * Turns a press of the share button into a screenshot and a text for the system's share sheet.
 * ShareBestScore starts the coroutine, which waits for the frame to end, reads the screen, encodes
 * it as PNG, writes it to the temporary cache and shares that file. A failure at any of these
 * steps ends it before the sheet opens.
 */
#include "identity/sharing/Share.h"

#include "platform/core/World.h"
#include "platform/data/Files.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkRoom.h"
#include "platform/net/client/Player.h"
#include "platform/render/RgbImage.h"
#include "platform/render/Screen.h"
#include "platform/system/ShareSheet.h"

using namespace platform;
using net::NetworkClient;
using net::NetworkRoom;
using net::Player;

void Share::Awake() { RegisterMethod("ShareBestScore", &Share::ShareBestScore); }

// With score 120, room "Nova" and best 300, the text names 120 in Nova and ends with 300 and the
// hashtags.
std::string Share::ShareText(int score, const std::string& roomName, int best) {
    std::string text = "I just achieved an outstanding score of ";
    text.append(std::to_string(score));
    text.append(" in ");
    text.append(roomName);
    text.append("!  \U0001F680\U0001F30C Can you beat it? \U0001F320 The best score is :  ");
    text.append(std::to_string(best));
    text.append(" #Pellindor #HighScore #GamingJourney");
    return text;
}

void Share::ShareBestScore() { StartCoroutine(TakeScreenShotAndShare()); }

Routine Share::TakeScreenShotAndShare() {
    // The frame must be fully drawn before it is read.
    co_await WaitForEndOfFrame{};
    NetworkClient& network = world().GetService<NetworkClient>();
    NetworkRoom* room = network.CurrentRoom();
    // Fetched after the wait, because the room may be left before the frame ends. No suspension
    // follows, so the checked pointers are used within the same step.
    Player* player = network.LocalPlayer();
    if (!network.InRoom() || !room || !player) co_return;  // the score and the room belong to a match

    const Screen& screen = world().GetService<Screen>();
    RgbImage image(screen.Width(), screen.Height());
    if (!image.ReadPixels(screen, 0, 0, screen.Width(), screen.Height(), 0, 0, world().GetLog())) co_return;
    const std::vector<uint8_t> png = image.EncodeToPng(world().GetLog());
    if (png.empty()) co_return;
    // The name is fixed, so later shares write to the same path.
    const auto file = world().TemporaryCachePath() / kImageFile;
    std::error_code error;
    if (!Files::WriteAllBytes(file, png, &error)) {
        world().GetLog().Error("The screenshot could not be written: " + error.message());
        co_return;
    }
    world().GetService<ShareSheet>().Share(
        {file, kSubject, ShareText(player->Score(), room->Name(), bestScore)});
}
