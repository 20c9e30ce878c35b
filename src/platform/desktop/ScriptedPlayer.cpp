/*
 * Plays scripted input into the World's input service, one step per frame. A tap takes two calls:
 * one presses a button's centre, the next releases it at the same point and starts the settling
 * pause. The axis is written only when the held state changes.
 */
#include "platform/desktop/ScriptedPlayer.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

namespace platform {

void ScriptedPlayer::TapInTurn(std::vector<std::string> buttonNames) {
    names_ = std::move(buttonNames);
    pressing_ = false;
}

void ScriptedPlayer::Feed(World& world) {
    Input& input = world.GetService<Input>();
    if (forward_ != wasForward_) input.SetAxis("Vertical", forward_ ? 1.0f : 0.0f);
    wasForward_ = forward_;
    if (names_.empty()) return;
    if (pressing_) {
        input.PointerUp(kMouseLeftPointer, at_);
        pressing_ = false;
        nextTap_ = world.TimeNow() + kSettleSeconds;
        if (lastTap_) names_.clear();
        return;
    }
    if (world.TimeNow() < nextTap_) return;
    // Names are tried in list order and not crossed off, so an earlier button that is still usable
    // is tapped again before a later one.
    for (size_t i = 0; i < names_.size(); ++i) {
        for (Button* button : world.FindObjectsOfType<Button>()) {
            if (button->gameObject().GetName() != names_[i] || !button->IsInteractable()) continue;
            at_ = RectOf(button->gameObject()).ScreenRect().Center();
            input.SetMousePosition(at_);
            input.PointerDown(kMouseLeftPointer, at_);
            pressing_ = true;
            lastTap_ = i + 1 == names_.size();
            return;
        }
    }
}

}  // namespace platform
