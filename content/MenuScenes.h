#pragma once

namespace platform {
class World;
}

namespace content {

inline constexpr const char* kMenuMainScene = "MenuMain";
inline constexpr const char* kQuickJoinScene = "QuickJoin";
inline constexpr const char* kConnectingScene = "Connecting";
inline constexpr const char* kLobbyScene = "Lobby";
// The game scene both roads end in (quick join and custom rooms).
inline constexpr const char* kGameScene = "MainSceneTest";

// Template of one row of the custom lobby's room list, and of one skin button of the character menu.
inline constexpr const char* kRoomRowTemplate = "RoomListRow";
inline constexpr const char* kSkinButtonTemplate = "SkinButton";

// The main menu, quick join, the connecting step and the custom-match lobby, with their templates.
void RegisterMenuScenes(platform::World& world);

}  // namespace content
