#pragma once

#include "platform/async/Task.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

class CharacterSelectionController;

// The custom-match screen: opening it hides the loading overlay, applies the permanent upgrades and
// shows the character of the player's upgrade level; its room buttons only work on names of more
// than three characters; its back button returns to the main menu, still connected.
class UI_CustomMatch_Logic : public platform::Component {
public:
    static constexpr const char* kMenuScene = "MenuMain";
    static constexpr size_t kMinNameLength = 4;

    UI_CustomMatch_Logic();

    platform::Ref<platform::Text> CreateRoomText;  // what the create field shows
    platform::Ref<platform::Text> JoinRoomText;    // what the join field shows
    platform::Ref<platform::Button> CreateRoomButton;
    platform::Ref<platform::Button> JoinRoomButton;
    platform::Ref<CharacterSelectionController> characterSelectionController;

    void OnEnable() override;
    void Update() override;

    void OnBackButtonPressed();
    platform::Task<void> LoadCharacter();

private:
    platform::Task<void> OpenScreen();
};
