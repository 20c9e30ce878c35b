/*
 * Drives a game world from its menus into play and finds the objects a test wants to act on.
 * PlayThroughMenus alternates scripted taps with the caller's step function, which advances the
 * game, and uses the character lookup to tell when it has arrived.
 */
#include "support/GameJourney.h"

#include "platform/core/World.h"
#include "platform/desktop/ScriptedPlayer.h"
#include "platform/net/client/NetworkView.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

using namespace platform;

namespace test_support {

namespace {
GameObject* Character(World& world, bool own) {
    for (GameObject* player : world.FindGameObjectsWithTag("Player")) {
        auto* view = player->GetComponent<net::NetworkView>();
        // Players without a view, or whose view id is still 0, are passed over whichever side is
        // asked for.
        if (view && view->ViewId() != 0 && view->IsMine() == own) return player;
    }
    return nullptr;
}
}  // namespace

GameObject* OwnCharacter(World& world) { return Character(world, true); }
GameObject* OtherCharacter(World& world) { return Character(world, false); }

bool PlayThroughMenus(World& world, const std::function<void()>& step, int maxFrames) {
    ScriptedPlayer player;
    player.TapInTurn({"AnonymousSignInButton", "PlayButton"});
    for (int frame = 0; frame < maxFrames; ++frame) {
        // Both must hold, since the scene can be active before the character exists.
        if (world.ActiveSceneName() == "MainSceneTest" && OwnCharacter(world)) return true;
        player.Feed(world);
        step();
    }
    return false;
}

Button* FindButton(World& world, const std::string& text) {
    for (Button* button : world.FindObjectsOfType<Button>()) {
        if (!button->IsInteractable()) continue;
        // The object's name is tried before the label, button by button.
        if (button->gameObject().GetName() == text) return button;
        const Text* label = button->GetComponentInChildren<Text>();
        if (label && label->text == text) return button;
    }
    return nullptr;
}

}  // namespace test_support
