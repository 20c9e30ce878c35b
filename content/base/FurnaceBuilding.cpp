// The furnace: fuel, input and output slots, the on/off button and the fire.
#include "content/base/BuildingShell.h"
#include "content/base/BuildingTemplates.h"
#include "content/catalogue/Catalogue.h"
#include "items/Inventory1.h"
#include "items/furnace/Furnace.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;
using namespace content::hud;
using namespace content::base_ui;
using content::catalogue::BuildingEntry;
using content::catalogue::GameCatalogue;

namespace content::base {

namespace {

// A row of furnace slots. The furnace makes them when it is created, so the row only names the template.
Inventory1* FurnaceRow(Transform& menu, const std::string& name, const std::string& caption, int slots,
                       glm::vec2 topLeft) {
    // The caption stands at the given offset and the row 24 below it, so both move together when
    // the offset changes.
    Caption(menu, caption, topLeft, 180.0f);
    Transform* row = SlotList(menu, name, slots, 1, topLeft + glm::vec2(0.0f, -24.0f));
    auto* inventory = row->gameObject().AddComponent<Inventory1>();
    // No slot is made here. The inventory holds the template's name, and the furnace's counts
    // decide how many slots are created.
    inventory->inventorySlotGO = kFurnaceSlotTemplate;
    return inventory;
}

}  // namespace

// Builds the shell with its upgrade menu, adds the furnace component, then makes the rows and
// hands them to it.
void BuildFurnace(GameObject& root, const BuildingEntry& entry, const GameCatalogue& catalogue) {
    World& w = root.world();
    BuildingShell shell = BuildBuildingShell(root, entry, catalogue, true);
    Transform& menu = shell.main->transform();

    auto* furnace = root.AddComponent<Furnace>();
    furnace->burnDuration = entry.burnDuration;
    // The component has to exist before the rows, because its own slot counts set how many columns
    // each row gets. A changed count widens the row, so check that it still ends before the next
    // one starts at x = 150 or 350.
    furnace->inventoryFuel = FurnaceRow(menu, "Fuel", "FUEL", furnace->nfuelSlots, glm::vec2(20.0f, -56.0f));
    furnace->inventoryInput =
        FurnaceRow(menu, "Input", "TO SMELT", furnace->ninputSlots, glm::vec2(150.0f, -56.0f));
    furnace->inventoryOutput =
        FurnaceRow(menu, "Output", "MADE", furnace->noutputSlots, glm::vec2(350.0f, -56.0f));
    // Each slot parent is the very transform that carries the matching inventory, so slots made
    // under it fall into that row's layout.
    furnace->fuelSlotsParent = &furnace->inventoryFuel->transform();
    furnace->inputSlotsParent = &furnace->inventoryInput->transform();
    furnace->outputSlotsParent = &furnace->inventoryOutput->transform();
    // The alloy's two ingredients and its product are named by the catalogue, so another alloy
    // needs no change here.
    furnace->exceptionAlloy1 = catalogue::ItemOf(w, catalogue.alloyIngredient1);
    furnace->exceptionAlloy2 = catalogue::ItemOf(w, catalogue.alloyIngredient2);
    furnace->steelAlloy = catalogue::ItemOf(w, catalogue.alloyProduct);
    // The furnace is given the two panels, not the canvas that holds them both.
    furnace->furnaceCanvas = shell.main;
    furnace->upgradeCanvas = shell.upgrade;

    Label(menu, "Hint",
          "Wood burns and leaves charcoal; charcoal burns for as long as it lies in the fuel slot. Iron ore "
          "smelts into ingots, and an iron ingot with coal makes steel.",
          18.0f, {kTopLeft, kTopLeft, glm::vec2(20.0f, -190.0f), glm::vec2(660.0f, 90.0f)},
          TextAnchor::UpperLeft);
    Button* power = MenuButton(
        menu, "TurnOnOffButton", "Turn ON",
        {kBottomRight, kBottomRight, glm::vec2(-20.0f, 20.0f), glm::vec2(180.0f, 56.0f)}, kActionColour);
    power->onClick.AddCall(furnace, "TurnOnOff");
    // The caption is the button's first child; the furnace keeps it so that the text can follow
    // its state.
    furnace->turnOnOffText = power->transform().GetChild(0)->gameObject().GetComponent<Text>();

    GameObject* fire = w.CreateGameObject("Fire", &root.transform());
    // The building's collider ends 0.1 above its height, so the fire starts 0.1 above that.
    fire->transform().SetLocalPosition(glm::vec3(0.0f, entry.size.y + 0.2f, 0.0f));
    auto* flames = fire->AddComponent<ParticleSystem>();
    flames->startLifetime = 0.8f;
    // At 25 particles a second, each living 0.8 seconds, about 20 are alive at a time.
    flames->emissionRate = 25.0f;
    furnace->fireVFX = flames;
}

}  // namespace content::base
