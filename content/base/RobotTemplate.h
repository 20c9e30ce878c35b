#pragma once

#include "content/catalogue/CatalogueData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class AICharacters;

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace content::base {

inline constexpr const char* kRobotTemplate = "Robot";
// The tool the robot starts with in its hand.
inline constexpr const char* kRobotToolTemplate = "Axe";

// The companion robot: its body, its menus, its own inventories with an axe in its hand, and the
// resource kinds of the catalogue to choose from.
void BuildRobot(platform::GameObject& root, const catalogue::GameCatalogue& catalogue);

// The robot menu's line saying what the robot is doing.
class RobotStatus : public platform::Component {
public:
    platform::Ref<AICharacters> robot;
    platform::Ref<platform::Text> text;

    void LateUpdate() override;
};

}  // namespace content::base
