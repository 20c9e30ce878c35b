#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/PerWorld.h"
#include "platform/render/Material.h"
#include "platform/ui/InputField.h"

// The device's player profile: nickname, character, skin and skin material. The first one created
// stays for the rest of the run (kept across scene loads); a later one removes its own object.
class TheGameManager : public platform::Component {
public:
    // The registered profile, or nullptr; nothing is searched or created.
    static TheGameManager* Instance();

    TheGameManager();

    std::string playerName;                        // empty until the nickname field reports one
    platform::Ref<platform::InputField> inputField;  // the lobby's nickname field
    int characterSelected = 0;                     // the upgrade level whose model the player shows
    int skinSelected = 0;                          // index of the chosen skin in the lobby's materials
    std::shared_ptr<platform::Material> materialSkin;  // the chosen skin material, or none

    void Awake() override;

    // Takes the nickname field's text as the nickname and saves it to the cloud store (not awaited).
    void UpdatePlayerName();

private:
    static platform::PerWorld<platform::Ref<TheGameManager>> _instance;
};
