// The farm plot: three seed slots with their growth bars, the water slot and bar, and the robot seats.
#include "base/farm/FarmingBuilding.h"
#include "content/PlayerHud.h"
#include "content/base/BuildingShell.h"
#include "content/base/BuildingTemplates.h"
#include "content/catalogue/Catalogue.h"
#include "items/InventorySlot1.h"
#include "platform/core/World.h"

using namespace platform;
using namespace content::hud;
using namespace content::base_ui;
using content::catalogue::BuildingEntry;
using content::catalogue::GameCatalogue;

namespace content::base {

namespace {

constexpr Color kGrowColour{0.35f, 0.8f, 0.3f, 1.0f};
constexpr Color kWaterColour{0.2f, 0.5f, 0.95f, 1.0f};
constexpr const char* kWaterTemplate = "WaterBucket";

// Makes a holder of one cell and puts a slot under it, so the holder fixes the position. Returns
// null when the slot cannot be instantiated, and the callers store that null as it is.
InventorySlot1* LoneSlot(Transform& menu, const std::string& name, glm::vec2 topLeft) {
    GameObject* holder = Widget(menu, name, {kTopLeft, kTopLeft, topLeft, glm::vec2(kCell)});
    GameObject* slot = menu.gameObject().world().Instantiate(kHudSlotTemplate, glm::vec3(0.0f),
                                                             glm::quat(1, 0, 0, 0), &holder->transform());
    return slot ? slot->GetComponent<InventorySlot1>() : nullptr;
}

}  // namespace

// The shell comes first because the widgets below hang on its main menu. It is built without an
// upgrade menu, so the shell's upgrade pointers are null here.
void BuildFarmPlot(GameObject& root, const BuildingEntry& entry, const GameCatalogue& catalogue) {
    World& w = root.world();
    BuildingShell shell = BuildBuildingShell(root, entry, catalogue, false);
    Transform& menu = shell.main->transform();
    auto* farm = root.AddComponent<FarmingBuilding>();
    farm->water = catalogue::ItemOf(w, kWaterTemplate);

    Caption(menu, "SEEDS (drag them in; they grow while there is water)", glm::vec2(20.0f, -56.0f), 600.0f);
    // Each pass adds one slot, one bar and one plant position, so the same index means the same
    // plot in all three lists.
    for (int i = 0; i < FarmingBuilding::kPlots; ++i) {
        // Columns start at x = 20, 170 and 320 for the first three plots.
        const glm::vec2 at(20.0f + 150.0f * static_cast<float>(i), -84.0f);
        farm->seedSlots.emplace_back(LoneSlot(menu, "Seed" + std::to_string(i), at));
        Image* grow =
            Bar(menu, "Growth" + std::to_string(i),
                {kTopLeft, kTopLeft, at + glm::vec2(0.0f, -72.0f), glm::vec2(130.0f, 16.0f)}, kGrowColour);
        // Growth starts at nothing; the farm component gets the bar to show progress on.
        grow->SetFillAmount(0.0f);
        farm->seedGrowBars.emplace_back(grow);
        // Where the plot shows this slot's plant: along the plot's length.
        GameObject* spot = w.CreateGameObject("PlantPosition" + std::to_string(i), &root.transform());
        // Subtracting 1 centres three plots: with a length of 3.0 the plants stand at x = -1, 0
        // and 1. The height is 0.25 below the top of the body.
        spot->transform().SetLocalPosition(
            glm::vec3((static_cast<float>(i) - 1.0f) * entry.size.x / 3.0f, entry.size.y - 0.25f, 0.0f));
        farm->plantPositions.emplace_back(&spot->transform());
    }
    Caption(menu, "WATER (a full bucket)", glm::vec2(480.0f, -56.0f), 220.0f);
    // The third growth bar ends at x = 320 + 130 = 450, so the water column at 480 stays clear of
    // it.
    farm->waterSlot = LoneSlot(menu, "WaterSlot", glm::vec2(480.0f, -84.0f));
    farm->waterBar =
        Bar(menu, "WaterBar", {kTopLeft, kTopLeft, glm::vec2(480.0f, -156.0f), glm::vec2(200.0f, 16.0f)},
            kWaterColour);
    farm->waterBar->SetFillAmount(0.0f);

    Caption(menu, "ROBOT SEATS (assign your robot, then tap a seat)", glm::vec2(20.0f, -230.0f), 600.0f);
    for (int i = 0; i < FarmingBuilding::kSeats; ++i) {
        Button* seat =
            MenuButton(menu, "Seat" + std::to_string(i), "Assign",
                       {kTopLeft, kTopLeft, glm::vec2(20.0f + 150.0f * static_cast<float>(i), -258.0f),
                        glm::vec2(140.0f, 48.0f)});
        // The seat's index travels with the call, which lets one method serve all the seat
        // buttons.
        seat->onClick.AddCall(farm, "Assign", {Value(i)});
        // Takes the button's first child for its caption, so this depends on the order in which
        // MenuButton makes children. The array is indexed, not appended to, and has to hold kSeats
        // entries.
        farm->assignedTexts[static_cast<size_t>(i)] =
            seat->transform().GetChild(0)->gameObject().GetComponent<Text>();
    }
    Label(menu, "Hint", "A grown plant stands on the plot: pick it up to harvest it.", 18.0f,
          {kBottomLeft, kBottomLeft, glm::vec2(20.0f, 24.0f), glm::vec2(500.0f, 40.0f)},
          TextAnchor::MiddleLeft);
}

}  // namespace content::base
