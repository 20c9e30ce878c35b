#pragma once

class GameSettings;
class GlobalItemDescription;

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace content {

// The in-game settings panel on the personal screen (volume, mute, particle effects, quality), hidden
// at first, with the SETTINGS button that opens it through the item panel. `controls` are the
// on-screen controls the panel hides while it is open.
GameSettings* BuildSettingsPanel(platform::Transform& canvas, GlobalItemDescription& itemPanel,
                                 platform::GameObject& controls);

}  // namespace content
