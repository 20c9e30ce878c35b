#pragma once

#include "content/GameOverScreen.h"
#include "content/PlayerMenus.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Selectable.h"

class FixedTouchField;
class GlobalItemDescription;
class Inventory1;
class InventorySlot1;
class OnShootDown;
class ScoreUIManager;
class WavesUI;

namespace platform {
class World;
}

namespace content {

// Everything of the owner's screen that the character's components point at.
struct PlayerHud {
    platform::GameObject* canvas = nullptr;    // the personal screen, hidden on remote copies
    platform::GameObject* controls = nullptr;  // the on-screen controls, hidden while a menu blocks
    FixedTouchField* touchField = nullptr;
    platform::Joystick* joystick = nullptr;
    OnShootDown* fire = nullptr;
    platform::Button* use = nullptr;
    platform::Button* jump = nullptr;
    platform::Button* sword = nullptr;
    platform::Button* shield = nullptr;
    platform::Button* consume = nullptr;  // the hotbar's selected item: eaten, drunk or used
    platform::Button* drop = nullptr;     // dropped in front, or a turret placed through its ghost
    platform::Image* healthBar = nullptr;
    platform::Text* healthText = nullptr;
    platform::Image* hungerBar = nullptr;  // each need bar sits in its own frame, hidden as a whole
    platform::Image* thristBar = nullptr;
    platform::Image* experienceBar = nullptr;
    platform::Text* levelText = nullptr;
    WavesUI* waveLabel = nullptr;
    WavesUI* enemiesLabel = nullptr;
    platform::Button* startWave = nullptr;       // shown to the master client until the fight starts
    GlobalItemDescription* itemPanel = nullptr;  // descriptions, the drop and consume popup, ghost tints
    platform::Button* popupConsume = nullptr;
    platform::Button* popupEquip = nullptr;
    platform::Button* popupDrop = nullptr;
    platform::GameObject* shopPanel = nullptr;
    platform::Text* shopPrice = nullptr;
    platform::Text* shopHint = nullptr;
    Inventory1* hotbar = nullptr;
    Inventory1* handSlot = nullptr;
    ScoreUIManager* scoreList = nullptr;  // the room's players with their scores
    PlayerMenus menus;                    // personal crafting (P), building (B), the invite
    GameOverScreen gameOver;              // its own canvas, beside the personal screen
};

inline constexpr int kHotbarSlots = 8;
inline constexpr const char* kHudSlotTemplate = "HudSlot";
inline constexpr const char* kHudSlotIconTemplate = "HudSlotIcon";

// A slot on `root`: its background, and its amount label as its first child; the icon object it shows
// an item with comes from the HUD's icon template.
InventorySlot1* BuildSlot(platform::GameObject& root, float size);

// The slot and icon templates of the hotbar and the hand slot.
void RegisterHudTemplates(platform::World& world);

// Builds the personal screen under `root` (the character) for a 1280 x 720 screen. The buttons are
// bound by the character template, which knows the components they drive.
PlayerHud BuildPlayerHud(platform::Transform& root);

}  // namespace content
