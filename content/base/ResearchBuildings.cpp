// The research centre: a building that opens the scene's tech tree, with its robot seats' chairs.
#include "base/research/ResearchBuilding.h"
#include "content/WorldTemplates.h"
#include "content/base/BuildingShell.h"
#include "content/base/BuildingTemplates.h"
#include "platform/core/World.h"

using namespace platform;
using namespace content::hud;
using namespace content::base_ui;
using content::catalogue::BuildingEntry;
using content::catalogue::GameCatalogue;

namespace content::base {

namespace {

// Left of the tech tree, which opens on the right while the centre is used.
const Placement kResearchMenu{kCentre, kCentre, glm::vec2(-330.0f, 10.0f), glm::vec2(420.0f, 320.0f)};
constexpr int kChairs = 3;

// A chair in front of the building for each research seat, with the robot that sits in it, hidden
// until a robot is seated.
GameObject* BuildChair(GameObject& root, int index, const BuildingEntry& entry) {
    World& w = root.world();
    const float x = (static_cast<float>(index) - 1.0f) * 1.2f;
    const float z = entry.size.z * 0.5f + 0.9f;
    AddShape(w, "Chair" + std::to_string(index), PrimitiveType::Box, &root.transform(),
             glm::vec3(x, 0.25f, z), glm::vec3(0.6f, 0.5f, 0.6f), Color(0.35f, 0.3f, 0.28f, 1.0f));
    GameObject* robot =
        AddShape(w, "SeatedRobot" + std::to_string(index), PrimitiveType::Capsule, &root.transform(),
                 glm::vec3(x, 0.95f, z), glm::vec3(0.5f, 0.45f, 0.5f), Color(0.75f, 0.78f, 0.82f, 1.0f));
    robot->SetActive(false);
    return robot;
}

}  // namespace

void BuildResearchCentre(GameObject& root, const BuildingEntry& entry, const GameCatalogue& catalogue) {
    BuildingShell shell = BuildBuildingShell(root, entry, catalogue, true, kResearchMenu);
    Transform& menu = shell.main->transform();
    Label(menu, "Hint",
          "Tap a node of the tech tree to queue it, three at most. Research runs while you stay here, "
          "or while a robot sits in a seat.",
          18.0f, {kTopLeft, kTopLeft, glm::vec2(20.0f, -60.0f), glm::vec2(380.0f, 150.0f)},
          TextAnchor::UpperLeft);

    auto* research = root.AddComponent<ResearchBuilding>();
    research->otherMenu = shell.main;
    research->upgradeMenu = shell.upgrade;
    research->levelToUnlock = entry.level;
    for (int i = 0; i < kChairs; ++i) research->robotsInChairs.emplace_back(BuildChair(root, i, entry));
    // The upgrade menu hides the tree and going back shows it again.
    shell.upgradeButton->onClick.AddCall(research, "Upgrade");
    shell.backButton->onClick.AddCall(research, "GoBack");
}

}  // namespace content::base
