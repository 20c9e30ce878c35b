/*
 * Builds the menus beside the HUD on the player's screen and keeps the building menu's mode and
 * preview tint up to date while it is shown. BuildPlayerMenus makes the widgets once, leaves the
 * crafting panel, the cost panel and the building menu hidden, and returns pointers for the caller
 * to wire. Activating or deactivating the building menu object drives BuildingMenuState through
 * OnEnable and OnDisable. The part ring, the mode buttons and the preview tint share one
 * BuildingPlacer, while the one GlobalItemDescription ties the ring to the cost panel.
 */
#include "content/PlayerMenus.h"

#include "base/buildings/BuildingHooks.h"
#include "content/PlayerTemplate.h"
#include "content/base/BaseUi.h"
#include "content/base/BuildingShell.h"
#include "content/catalogue/Catalogue.h"
#include "identity/sharing/CopyToClipboard.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/crafting/Crafting.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/building/BuildingPlacer.h"
#include "platform/core/World.h"
#include "platform/ui/UiRect.h"

using namespace platform;
using namespace platform::building;
using namespace content::hud;
using namespace content::base_ui;

namespace content {

namespace {

constexpr float kRingRadius = 160.0f;  // between the wave labels and the hand slot
constexpr int kCostSlots = 4;          // the longest part cost
const Placement kCostMenu{kCentre, kCentre, glm::vec2(-420.0f, 80.0f), glm::vec2(330.0f, 190.0f)};

// Returns the panel hidden and hands the close button back through the reference, since the
// component that answers it does not exist yet when the screen is built.
GameObject* BuildPersonalCrafting(Transform& canvas, Inventory1& hotbar, Button*& close) {
    World& w = canvas.gameObject().world();
    GameObject* panel = MenuPanel(canvas, "PersonalCrafting", "Crafting");
    Transform& p = panel->transform();
    Label(p, "Uses", "Crafts from what you carry in your hotbar and puts what it makes there. Escape closes.",
          18.0f, {kTopLeft, kTopLeft, glm::vec2(380.0f, -56.0f), glm::vec2(320.0f, 120.0f)},
          TextAnchor::UpperLeft);
    const StationWidgets widgets = BuildStationWidgets(p, "MAKE (tap one)", "CRAFT", &hotbar, 0);
    close = CloseButton(p);
    auto* station = panel->AddComponent<Crafting>();
    std::vector<std::string> craftables;
    // Without a catalogue the list stays empty and the station is still wired, so the panel has
    // nothing to make.
    if (const auto data = catalogue::Load(w)) craftables = data->personalCrafting;
    WireCraftingStation(*station, widgets, base::ItemsOf(w, craftables));
    panel->SetActive(false);
    return panel;
}

// The part ring: one button per part of the building menu, in the catalogue's order, round a caption.
void BuildPartRing(Transform& ring, BuildingCostPartMenu& menu) {
    Label(ring, "Caption", "Tap a part", 24.0f,
          {kCentre, kCentre, glm::vec2(0.0f), glm::vec2(200.0f, 40.0f)});
    const auto data = catalogue::Load(ring.gameObject().world());
    if (!data) return;
    const size_t count = data->parts.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = data->parts[i].name;
        // Starts at the top and goes clockwise. With 8 parts, part 0 is at 90 degrees and lands at
        // (0, 160), and part 2 is at 0 degrees and lands at (160, 0). An empty list never enters
        // the loop, so count is not zero in the division.
        const float angle = glm::radians(90.0f - 360.0f * static_cast<float>(i) / static_cast<float>(count));
        const glm::vec2 at(std::cos(angle) * kRingRadius, std::sin(angle) * kRingRadius);
        MenuButton(ring, name, name, {kCentre, kCentre, at, glm::vec2(150.0f, 48.0f)})
            ->onClick.AddCall(&menu, "SelectBuildingPart", {Value(name)});
    }
}

// The building-cost menu: the tapped part's materials, and the build button that selects it.
void BuildCostMenu(Transform& menu, GlobalItemDescription& itemPanel) {
    GameObject* cost = MenuPanel(menu, "BuildingCost", "Cost", kCostMenu);
    itemPanel.buildingMenuCrafting = SlotGrid(cost->transform(), "CostSlots", kCostSlots, kCostSlots,
                                              glm::vec2(20.0f, -56.0f), kDisplaySlotTemplate);
    MenuButton(cost->transform(), "BuildPartButton", "BUILD",
               {kBottom, kBottom, glm::vec2(0.0f, 14.0f), glm::vec2(200.0f, 48.0f)}, kActionColour)
        ->onClick.AddCall(&itemPanel, "SelectBuildingPart");
    cost->SetActive(false);
    itemPanel.buildingMenu = cost;
}

void BuildBuildBar(Transform& menu, ChargedBuildButtons& buttons, BuildingCostPartMenu& parts) {
    GameObject* bar =
        Widget(menu, "BuildBar", {kTop, kTop, glm::vec2(0.0f, -240.0f), glm::vec2(780.0f, 56.0f)});
    AddImage(*bar, kPanelColour, true);
    struct Mode {
        const char* name;
        const char* caption;
        Component* target;
        const char* method;
    };
    // Methods are given as text, so the compiler does not catch a renamed one; change the string
    // along with the method.
    const Mode modes[] = {{"PartsButton", "PARTS", &parts, "Open"},
                          {"PlaceModeButton", "PLACE", &buttons, "PlacementMode"},
                          {"RemoveModeButton", "REMOVE", &buttons, "DestructionMode"},
                          {"EditModeButton", "EDIT", &buttons, "EditionMode"},
                          {"CancelModeButton", "CANCEL", &buttons, "CancelMode"}};
    // Five buttons 110 wide and 116 apart start at 8, 124, 240, 356 and 472, so the last ends at
    // 582. The validate button covers 592 to 772 of the 780 wide bar; a sixth mode needs a wider
    // bar.
    float x = 8.0f;
    for (const Mode& mode : modes) {
        MenuButton(bar->transform(), mode.name, mode.caption,
                   {kTopLeft, kTopLeft, glm::vec2(x, -6.0f), glm::vec2(110.0f, 44.0f)})
            ->onClick.AddCall(mode.target, mode.method);
        x += 116.0f;
    }
    MenuButton(bar->transform(), "ValidateButton", "BUILD HERE",
               {kTopRight, kTopRight, glm::vec2(-8.0f, -6.0f), glm::vec2(180.0f, 44.0f)}, kActionColour)
        ->onClick.AddCall(&buttons, "VirtualValidateBuildingAction");
}

PlayerMenus BuildBuildingMenu(Transform& canvas, Inventory1& hotbar, GlobalItemDescription& itemPanel) {
    PlayerMenus m;
    GameObject* menu = Stretched(canvas, "BuildingMenu");
    m.buildingMenu = menu;
    auto* placer = menu->AddComponent<BuildingPlacer>();
    // Parts stand on what the centre of the view meets, never on the player or on trigger areas.
    placer->surfaceLayers = ~((1u << layers::kPlayer) | (1u << layers::kIgnoreRaycast));
    m.placer = placer;

    GameObject* ring = Stretched(menu->transform(), "PartRing");
    // The component sits on the menu and only points at the ring, so the ring object can be hidden
    // without switching off the component that opens it.
    auto* parts = menu->AddComponent<BuildingCostPartMenu>();
    parts->placer = placer;
    parts->menu = ring;
    BuildPartRing(ring->transform(), *parts);
    itemPanel.circularMenu = parts;
    BuildCostMenu(menu->transform(), itemPanel);

    auto* buttons = menu->AddComponent<ChargedBuildButtons>();
    buttons->placer = placer;
    buttons->playerInventory = &hotbar;
    BuildBuildBar(menu->transform(), *buttons, *parts);
    Label(menu->transform(), "Hint", "B closes the building menu", 16.0f,
          {kTop, kTop, glm::vec2(0.0f, -298.0f), glm::vec2(400.0f, 22.0f)});

    // Sits on the menu object itself, so that showing and hiding that object runs its OnEnable and
    // OnDisable. Those check each reference, so they may run before the fields below are set.
    auto* state = menu->AddComponent<BuildingMenuState>();
    state->itemPanel = &itemPanel;
    state->placer = placer;
    state->partMenu = parts;
    menu->SetActive(false);
    return m;
}

void BuildInviteButton(Transform& canvas) {
    Button* invite =
        MenuButton(canvas, "InviteButton", CopyToClipboard::kCaption,
                   {kTopRight, kTopRight, glm::vec2(-190.0f, -200.0f), glm::vec2(160.0f, 48.0f)});
    auto* copy = invite->gameObject().AddComponent<CopyToClipboard>();
    copy->copyButton = invite;
    // The first child must be the button's caption, since its Text is the one handed over.
    copy->textToCopy = invite->transform().GetChild(0)->gameObject().GetComponent<Text>();
}

}  // namespace

void BuildingMenuState::OnEnable() {
    if (GlobalItemDescription* panel = itemPanel.Get()) panel->SetBuildingMode(true);
    if (auto* parts = dynamic_cast<CircularPartMenu*>(partMenu.Get())) parts->Open();
}

void BuildingMenuState::OnDisable() {
    if (GlobalItemDescription* panel = itemPanel.Get()) {
        panel->SetBuildingMode(false);
        // The cost panel keeps its own active flag while its parent is hidden, so without this it
        // would reappear with the next opening.
        if (GameObject* cost = panel->buildingMenu.Get()) cost->SetActive(false);
    }
}

void BuildingMenuState::LateUpdate() {
    const BuildingPlacer* p = placer.Get();
    const GlobalItemDescription* panel = itemPanel.Get();
    GameObject* preview = p ? p->Preview() : nullptr;
    if (!preview || !panel) return;
    const bool free = p->CanPlace();
    // Recolouring walks the whole preview, so it is done only when the preview object or the
    // result changes. Picking another part while the place stays free still tints, as tinted_ no
    // longer matches.
    if (tinted_.Get() == preview && tintedFree_ == free) return;
    Inventory1::SetMaterialsRecursively(preview->transform(),
                                        free ? panel->canBuildMaterial : panel->cantBuildMaterial);
    tinted_ = preview;
    tintedFree_ = free;
}

// The slot needs an item and a parent row with an Inventory1 whose canUseScroll is on; otherwise
// the tap does nothing. The row is looked up on the parent object, so slots must stay its direct
// children.
void HotbarSlotCard::OnPointerClick(PointerEvent&) {
    const auto* slot = GetComponent<InventorySlot1>();
    const GameObject* row = gameObject().ParentObject();
    const auto* inventory = row ? row->GetComponent<Inventory1>() : nullptr;
    GlobalItemDescription* panel = GlobalItemDescription::Instance();
    if (!slot || !slot->item || !inventory || !inventory->canUseScroll || !panel) return;
    panel->SetItemUI(*slot->item);
    panel->ShowMobileDropUI(*slot->item);
}

PlayerMenus BuildPlayerMenus(Transform& canvas, Inventory1& hotbar, GlobalItemDescription& itemPanel) {
    PlayerMenus menus = BuildBuildingMenu(canvas, hotbar, itemPanel);
    menus.personalCrafting = BuildPersonalCrafting(canvas, hotbar, menus.closeCrafting);
    BuildInviteButton(canvas);
    return menus;
}

}  // namespace content
