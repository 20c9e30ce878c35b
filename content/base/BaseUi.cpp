/*
 * Supplies the slot templates and menu parts that the base's station screens are put together
 * from. Small helpers place panels, captions, buttons, slot grids and sliders; BuildStationWidgets
 * combines them into one station panel and returns pointers to its parts, which
 * WireCraftingStation then hands to a Crafting component. RegisterBaseSlotTemplates has to run
 * before slots are made from its names, and SlotGrid makes its slots at once. Panels are laid out
 * from the top left corner with y pointing up, so offsets down the panel are negative.
 */
#include "content/base/BaseUi.h"

#include "content/MenuWidgets.h"
#include "content/PlayerHud.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/crafting/Crafting.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiRect.h"

using namespace platform;
using namespace content::hud;

namespace content::base_ui {

namespace {

constexpr Color kTrackColour{0.15f, 0.17f, 0.22f, 1.0f};
constexpr Color kTrackFill{0.3f, 0.55f, 0.85f, 1.0f};
constexpr Color kBarFill{0.3f, 0.8f, 0.4f, 1.0f};
constexpr Color kBlockerColour{0.0f, 0.0f, 0.0f, 0.35f};
constexpr Color kLockColour{0.05f, 0.05f, 0.08f, 0.8f};
constexpr Color kIconColour{1.0f, 1.0f, 1.0f, 1.0f};  // the kind's own picture, untinted

InventorySlot1* PlainSlot(GameObject& root) { return BuildSlot(root, kCell); }

}  // namespace

void RegisterBaseSlotTemplates(World& world) {
    TemplateRegistry& templates = world.Templates();
    // The templates start from the same plain slot, and the flag set on it is what tells the kinds
    // apart.
    templates.Register(kRecipeSlotTemplate, [](GameObject& root) { PlainSlot(root)->isCrafting = true; });
    templates.Register(kDisplaySlotTemplate, [](GameObject& root) { PlainSlot(root)->displayOnly = true; });
    // A furnace slot: the amount, then the cycle's progress along its bottom edge; the icon comes third.
    templates.Register(kFurnaceSlotTemplate, [](GameObject& root) {
        InventorySlot1* slot = PlainSlot(root);
        slot->isFurnace = true;
        GameObject* bar = Widget(root.transform(), "Progress",
                                 {kBottom, kBottom, glm::vec2(0.0f, 2.0f), glm::vec2(kCell - 8.0f, 6.0f)});
        Image* fill = AddImage(*bar, kBarFill, false);
        // The fill amount only has an effect on a Filled image, so the type is set first. Starting
        // at zero shows an idle furnace with an empty bar.
        fill->type = ImageType::Filled;
        fill->SetFillAmount(0.0f);
    });
    // A robot's resource: the amount, the icon (authored, not made), and the lock over it until that
    // kind has been mined once.
    templates.Register(kRobotResourceSlotTemplate, [](GameObject& root) {
        InventorySlot1* slot = PlainSlot(root);
        slot->isRobot = true;
        GameObject* icon =
            Widget(root.transform(), "Icon", {kCentre, kCentre, glm::vec2(0.0f), glm::vec2(50.0f)});
        AddImage(*icon, kIconColour, false);
        // Made after the icon so that it is drawn over it; swapping the two would leave a locked
        // resource's icon in plain view.
        GameObject* lock = Stretched(root.transform(), "Lock");
        AddImage(*lock, kLockColour, false);
        Label(lock->transform(), "Caption", "LOCKED", 12.0f);
    });
}

// The canvas comes back inactive, so callers can fill it before anything is seen and must activate
// it to show it. As a child of the owner it is destroyed along with it.
GameObject* HiddenCanvas(GameObject& owner, const std::string& name, int sortingOrder) {
    GameObject* canvas = owner.world().CreateGameObject(name, &owner.transform());
    canvas->AddComponent<UiRect>();
    canvas->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    canvas->SetActive(false);
    return canvas;
}

GameObject* MenuPanel(Transform& parent, const std::string& name, const std::string& title,
                      const Placement& at) {
    GameObject* panel = Widget(parent, name, at);
    AddImage(*panel, kPanelColour, true);
    // Taking 260 off the panel's width leaves 130 on each side of the centred title, enough for
    // the 110 wide close button and its margin of 12. A 900 wide panel gives a 640 wide title; a
    // 300 wide one would give 40 and gets the minimum of 120.
    Label(panel->transform(), "Title", title, 28.0f,
          {kTop, kTop, glm::vec2(0.0f, -10.0f), glm::vec2(std::max(120.0f, at.size.x - 260.0f), 40.0f)});
    return panel;
}

Text* Caption(Transform& parent, const std::string& text, glm::vec2 topLeft, float width) {
    return Label(parent, text + "Caption", text, 18.0f,
                 {kTopLeft, kTopLeft, topLeft, glm::vec2(width, 22.0f)}, TextAnchor::MiddleLeft);
}

Button* MenuButton(Transform& parent, const std::string& name, const std::string& caption,
                   const Placement& at, Color color) {
    Button* button = AddButton(parent, name, caption, at, color, 20.0f);
    button->gameObject().AddComponent<widgets::InteractableTint>()->colour = color;
    return button;
}

Button* CloseButton(Transform& panel, const std::string& caption) {
    return MenuButton(panel, "CloseButton", caption,
                      {kTopRight, kTopRight, glm::vec2(-12.0f), glm::vec2(110.0f, 40.0f)}, kCloseColour);
}

// The size of a grid without outer margins. Six cells in 4 columns need (6 + 3) / 4 = 2 rows, so
// the result is 4 cells and 3 gaps wide, 2 cells and 1 gap high. Zero cells still give the size of
// one. Columns must be at least 1, since it is the divisor.
glm::vec2 GridSize(int cells, int columns) {
    const int across = std::max(1, std::min(cells, columns));
    const int rows = std::max(1, (cells + columns - 1) / columns);
    return glm::vec2(kCell * across + kGap * (across - 1), kCell * rows + kGap * (rows - 1));
}

Transform* SlotList(Transform& parent, const std::string& name, int columns, int rows, glm::vec2 topLeft) {
    GameObject* list = Widget(parent, name, {kTopLeft, kTopLeft, topLeft, GridSize(columns * rows, columns)});
    // The layout uses the same cell size and gap as GridSize, so a full list fits its rectangle
    // exactly; change them in both places or in neither.
    auto* grid = list->AddComponent<GridLayout>();
    grid->columns = columns;
    grid->cellSize = glm::vec2(kCell);
    grid->spacing = glm::vec2(kGap);
    list->AddComponent<widgets::KeepLaidOut>();
    return &list->transform();
}

Inventory1* SlotGrid(Transform& parent, const std::string& name, int slots, int columns, glm::vec2 topLeft,
                     const std::string& slotTemplate) {
    // Rounded up so that a partly filled last row still gets its space: 10 slots in 4 columns take
    // 3 rows.
    const int rows = (slots + columns - 1) / columns;
    Transform* list = SlotList(parent, name, columns, rows, topLeft);
    auto* inventory = list->gameObject().AddComponent<Inventory1>();
    // Init works from the template name and the slot count, so both are set before it. The layout
    // is rebuilt only after it, when there are slots to place.
    inventory->inventorySlotGO = slotTemplate;
    inventory->slotsAmount = slots;
    inventory->Init(-1);  // made now: a storage the robot unloads into may never have been opened
    RebuildLayoutNow(RectOf(list->gameObject()));
    return inventory;
}

// The bar starts 24 below the top of the 22 high caption, which leaves a gap of 2 between them.
// Only the bar is returned, empty, for the caller to fill.
Image* CaptionedBar(Transform& parent, const std::string& name, const std::string& caption, glm::vec2 topLeft,
                    float width, Color fill) {
    Caption(parent, caption, topLeft, width);
    Image* bar = Bar(parent, name,
                     {kTopLeft, kTopLeft, topLeft + glm::vec2(0.0f, -24.0f), glm::vec2(width, 18.0f)}, fill);
    bar->SetFillAmount(0.0f);
    return bar;
}

Slider* TrackSlider(Transform& parent, const std::string& name, const Placement& at) {
    GameObject* track = Widget(parent, name, at);
    AddImage(*track, kTrackColour, true);
    auto* slider = track->AddComponent<Slider>();
    GameObject* inner = Stretched(track->transform(), "Fill", 3.0f);
    Image* fill = AddImage(*inner, kTrackFill, false);
    fill->type = ImageType::Filled;
    // The slider isn't given the fill image; SliderFill carries the value across, and so has to
    // know both.
    auto* follow = track->AddComponent<SliderFill>();
    follow->slider = slider;
    follow->fill = fill;
    return slider;
}

// Running after the frame's Update calls, this shows a value changed there within the same frame.
// If either the slider or the image is gone it does nothing.
void SliderFill::LateUpdate() {
    const Slider* s = slider.Get();
    Image* image = fill.Get();
    if (!s || !image) return;
    // A slider from 1 to 5 standing at 3 fills half the track. When minimum and maximum are equal
    // there is no range to measure against, and the track is shown empty.
    image->SetFillAmount(s->GetMaxValue() > s->GetMinValue() ? s->GetNormalizedValue() : 0.0f);
}

StationWidgets BuildStationWidgets(Transform& panel, const std::string& listCaption,
                                   const std::string& actionCaption, Inventory1* materials, int materialSlots,
                                   bool withCount) {
    StationWidgets w;
    constexpr int kColumns = 4;
    Caption(panel, listCaption, glm::vec2(20.0f, -56.0f));
    w.list = SlotList(panel, "Items", kColumns, 2, glm::vec2(20.0f, -80.0f));
    Caption(panel, "NEEDS", glm::vec2(20.0f, -226.0f));
    w.recipe = SlotList(panel, "Recipe", kColumns, 1, glm::vec2(20.0f, -250.0f));
    // A station given an existing inventory draws on that one: no grid is built here and
    // materialSlots is ignored.
    if (materials) {
        w.materials = materials;
    } else {
        Caption(panel, "MATERIALS (drag them in)", glm::vec2(380.0f, -56.0f));
        w.materials = SlotGrid(panel, "Materials", materialSlots, kColumns, glm::vec2(380.0f, -80.0f));
    }
    // Without a count, slider and count keep their StationWidgets defaults, and for that reason
    // WireCraftingStation tests the slider before using it.
    if (withCount) {
        Caption(panel, "HOW MANY", glm::vec2(20.0f, -330.0f), 120.0f);
        w.slider = TrackSlider(panel, "Count",
                               {kTopLeft, kTopLeft, glm::vec2(20.0f, -356.0f), glm::vec2(240.0f, 30.0f)});
        w.slider->SetWholeNumbers(true);
        w.count = Label(panel, "CountValue", "1", 24.0f,
                        {kTopLeft, kTopLeft, glm::vec2(270.0f, -352.0f), glm::vec2(60.0f, 36.0f)});
    }
    w.action = MenuButton(panel, "ActionButton", actionCaption,
                          {kBottomRight, kBottomRight, glm::vec2(-20.0f, 20.0f), glm::vec2(180.0f, 56.0f)},
                          kActionColour);

    // Caption and bar share this parent so that one SetActive call shows or hides both. It is
    // shifted 90 to the left, half the action button's width, to make room for the button at the
    // bottom right.
    GameObject* barParent =
        Widget(panel, "Progress", {kBottom, kBottom, glm::vec2(-90.0f, 24.0f), glm::vec2(320.0f, 40.0f)});
    Label(barParent->transform(), "Caption", "WORKING...", 16.0f,
          {kTop, kTop, glm::vec2(0.0f), glm::vec2(320.0f, 18.0f)});
    w.bar = Bar(barParent->transform(), "Bar", {kBottom, kBottom, glm::vec2(0.0f), glm::vec2(320.0f, 18.0f)},
                kBarFill);
    w.bar->SetFillAmount(0.0f);
    barParent->SetActive(false);
    w.barParent = barParent;

    // Made last so that it covers the widgets above while it is active. Whatever is added to the
    // panel afterwards lies over it and isn't covered.
    GameObject* blocker = Stretched(panel, "Blocker");
    AddImage(*blocker, kBlockerColour, true);
    blocker->SetActive(false);
    w.blocker = blocker;
    return w;
}

void WireCraftingStation(Crafting& station, const StationWidgets& w, const std::vector<Item1*>& craftables) {
    // Items are appended, so wiring the same station twice would list each craftable twice and
    // also run Craft twice per click.
    for (Item1* item : craftables) station.items.emplace_back(item);
    station.inventorySlotGO = kRecipeSlotTemplate;
    station.itemSlotsParent = w.list;
    station.recipeSlotsParent = w.recipe;
    station.inventory = w.materials;
    station.slider = w.slider;
    station.currentCraftAmount = w.count;
    station.loadingBarParent = w.barParent;
    station.loadingBar = w.bar;
    station.blockInput = w.blocker;
    // Craft and UpdateTextOnSlider are looked up by name on the station, so these strings must
    // follow any renaming there.
    w.action->onClick.AddCall(&station, "Craft");
    if (w.slider) w.slider->onValueChanged.AddCall(&station, "UpdateTextOnSlider", {});
}

}  // namespace content::base_ui
