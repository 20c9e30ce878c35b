// The storage box, the workbench and the tool-upgrade station.
#include "base/buildings/Building.h"
#include "base/buildings/ObjectUpgradeBuilding.h"
#include "content/PlayerHud.h"
#include "content/base/BuildingShell.h"
#include "content/base/BuildingTemplates.h"
#include "items/InventorySlot1.h"
#include "items/crafting/Crafting.h"
#include "platform/core/World.h"

using namespace platform;
using namespace content::hud;
using namespace content::base_ui;
using content::catalogue::BuildingEntry;
using content::catalogue::GameCatalogue;

namespace content::base {

// The storage box is the shell plus a grid of entry.slots slots. It gets no crafting component;
// the type set on the shell's building is what marks it as storage.
void BuildStorage(GameObject& root, const BuildingEntry& entry, const GameCatalogue& catalogue) {
    BuildingShell shell = BuildBuildingShell(root, entry, catalogue, false);
    shell.building->buildingType = Building::BuildingType::storage;
    Transform& menu = shell.main->transform();
    Caption(menu, "STORED (drag to and from your hotbar)", glm::vec2(20.0f, -56.0f), 500.0f);
    SlotGrid(menu, "Stored", entry.slots, 8, glm::vec2(20.0f, -80.0f));
}

// The shell comes first because it supplies both the menu that holds the widgets and the canvas
// that holds the crafting component. The component is wired last, once the widgets and the items
// named in the entry's craftables can be handed to it.
void BuildWorkbench(GameObject& root, const BuildingEntry& entry, const GameCatalogue& catalogue) {
    BuildingShell shell = BuildBuildingShell(root, entry, catalogue, false);
    const StationWidgets widgets =
        BuildStationWidgets(shell.main->transform(), "MAKE (tap one)", "CRAFT", nullptr, entry.slots);
    // On the canvas, whose parent is the building: an upgraded building made here replaces it.
    auto* station = shell.canvas->AddComponent<Crafting>();
    WireCraftingStation(*station, widgets, ItemsOf(root.world(), entry.craftables));
}

void BuildUpgradeStation(GameObject& root, const BuildingEntry& entry, const GameCatalogue& catalogue) {
    World& w = root.world();
    BuildingShell shell = BuildBuildingShell(root, entry, catalogue, false);
    Transform& menu = shell.main->transform();
    const StationWidgets widgets =
        BuildStationWidgets(menu, "UPGRADES", "UPGRADE", nullptr, entry.slots, false);

    Caption(menu, "TOOL (drag it in)", glm::vec2(380.0f, -226.0f));
    // The holder fixes where the tool slot sits in the menu. The slot itself is made from the
    // HUD's slot template and hung under the holder with no offset or turn of its own.
    GameObject* holder =
        Widget(menu, "ToolSlot", {kTopLeft, kTopLeft, glm::vec2(380.0f, -250.0f), glm::vec2(kCell)});
    GameObject* slotObject =
        w.Instantiate(kHudSlotTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &holder->transform());

    auto* station = root.AddComponent<ObjectUpgradeBuilding>();
    // The object is asked for its component only when there is one; otherwise the station is left
    // with a null slot.
    station->slot = slotObject ? slotObject->GetComponent<InventorySlot1>() : nullptr;
    for (Item1* item : ItemsOf(w, entry.craftables)) station->items.emplace_back(item);
    station->inventorySlotGO = kDisplaySlotTemplate;
    station->itemSlotsParent = widgets.list;
    station->recipeSlotsParent = widgets.recipe;
    station->inventory = widgets.materials;
    station->loadingBarParent = widgets.barParent;
    station->loadingBar = widgets.bar;
    station->blockInput = widgets.blocker;
    // The method is named by a string, so renaming UpgradeTool means changing this text too.
    widgets.action->onClick.AddCall(station, "UpgradeTool");
}

}  // namespace content::base
