/*
 * Builds the character's own screen in code: BuildPlayerHud makes a canvas under the character,
 * runs one builder per area and returns a PlayerHud of pointers to the widgets that other
 * components drive. The builders fill that struct as they go and later steps read it, so their
 * order matters: the item panel needs the controls, and the click calls, settings panel and menus
 * need the hotbar, the item panel or the controls. The order also decides what lies on top, since
 * later siblings cover earlier ones. RegisterHudTemplates has to run first, because the slot rows
 * name their slots' template.
 */
#include "content/PlayerHud.h"

#include <string>

#include "content/HudWidgets.h"
#include "content/SettingsPanel.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/ItemDragHandler.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "player/camera/FixedTouchField.h"
#include "ui/score/ScoreUIManager.h"
#include "waves/shops/OnShootDown.h"
#include "waves/ui/WavesUI.h"

using namespace platform;

namespace content {

namespace {

using namespace hud;

constexpr Color kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr Color kStickBase{1.0f, 1.0f, 1.0f, 0.18f};
constexpr Color kStickKnob{1.0f, 1.0f, 1.0f, 0.55f};
constexpr Color kFireColour{0.8f, 0.2f, 0.15f, 0.85f};
constexpr Color kActionColour{0.2f, 0.3f, 0.45f, 0.85f};
constexpr Color kBoostColour{0.55f, 0.4f, 0.1f, 0.9f};
constexpr Color kItemColour{0.25f, 0.35f, 0.3f, 0.9f};
constexpr Color kCloseColour{0.35f, 0.35f, 0.4f, 0.95f};
constexpr Color kStartColour{0.15f, 0.55f, 0.25f, 0.95f};
constexpr Color kPanelColour{0.05f, 0.06f, 0.1f, 0.8f};
constexpr Color kHealthColour{0.8f, 0.15f, 0.15f, 1.0f};
constexpr Color kHungerColour{0.85f, 0.55f, 0.1f, 1.0f};
constexpr Color kThirstColour{0.15f, 0.5f, 0.9f, 1.0f};
constexpr Color kExperienceColour{0.6f, 0.35f, 0.85f, 1.0f};
constexpr Color kIconColour{1.0f, 1.0f, 1.0f, 1.0f};  // the item's own picture, untinted
constexpr Color kAmountColour{0.05f, 0.05f, 0.05f, 1.0f};

constexpr float kSlotSize = 72.0f;
// Distance from one slot's left edge to the next: with slots of 72 a gap of 6 stays between
// neighbours.
constexpr float kSlotSpacing = 78.0f;

// The controls hang from one stretched object, so a single SetActive hides them together, and that
// object is what the item panel and the settings panel are given. Consume and drop get their click
// calls in BuildPlayerHud; jump, use, sword and shield are left for the character template to
// bind.
void BuildControls(PlayerHud& hud, Transform& canvas) {
    GameObject* controls = Stretched(canvas, "MobileUI");
    hud.controls = controls;
    Transform& t = controls->transform();

    GameObject* stick =
        Widget(t, "Joystick", {kBottomLeft, kBottomLeft, glm::vec2(40.0f, 40.0f), glm::vec2(220.0f)});
    AddImage(*stick, kStickBase, true);
    hud.joystick = stick->AddComponent<Joystick>();
    GameObject* knob =
        Widget(stick->transform(), "Knob", {kCentre, kCentre, glm::vec2(0.0f), glm::vec2(90.0f)});
    AddImage(*knob, kStickKnob, false);
    hud.joystick->handle = knob->GetComponent<UiRect>();

    GameObject* fire =
        Widget(t, "FireButton", {kBottomRight, kBottomRight, glm::vec2(-40.0f, 40.0f), glm::vec2(150.0f)});
    AddImage(*fire, kFireColour, true);
    hud.fire = fire->AddComponent<OnShootDown>();
    Label(fire->transform(), "Caption", "FIRE", 30.0f);

    // Offsets count from the bottom right corner. The outer column goes up in clear steps: fire 40
    // to 190, use 210 to 300, consume 320 to 380, drop 390 to 450. The inner column starts at 210,
    // which is 20 past the fire button's far edge.
    hud.jump = AddButton(t, "JumpButton", "JUMP",
                         {kBottomRight, kBottomRight, glm::vec2(-210.0f, 40.0f), glm::vec2(110.0f)},
                         kActionColour, 24.0f);
    hud.use = AddButton(t, "UseButton", "USE (E)",
                        {kBottomRight, kBottomRight, glm::vec2(-40.0f, 210.0f), glm::vec2(150.0f, 90.0f)},
                        kActionColour, 24.0f);
    hud.consume = AddButton(t, "ConsumeButton", "CONSUME (C)",
                            {kBottomRight, kBottomRight, glm::vec2(-40.0f, 320.0f), glm::vec2(150.0f, 60.0f)},
                            kItemColour, 20.0f);
    hud.drop = AddButton(t, "DropButton", "DROP (G)",
                         {kBottomRight, kBottomRight, glm::vec2(-40.0f, 390.0f), glm::vec2(150.0f, 60.0f)},
                         kItemColour, 20.0f);
    hud.sword = AddButton(t, "SwordButton", "SWORD",
                          {kBottomRight, kBottomRight, glm::vec2(-210.0f, 170.0f), glm::vec2(110.0f, 60.0f)},
                          kBoostColour, 20.0f);
    hud.shield = AddButton(t, "ShieldButton", "SHIELD",
                           {kBottomRight, kBottomRight, glm::vec2(-210.0f, 240.0f), glm::vec2(110.0f, 60.0f)},
                           kBoostColour, 20.0f);
}

void BuildVitals(PlayerHud& hud, Transform& canvas) {
    // The rows add up to the panel's height of 116: health 0 to 34, level and experience 42 to 60,
    // hunger 66 to 88, thirst 94 to 116. A taller row has to push down the ones below it and
    // stretch the panel.
    GameObject* vitals =
        Widget(canvas, "Vitals", {kTopLeft, kTopLeft, glm::vec2(20.0f, -20.0f), glm::vec2(340.0f, 116.0f)});
    Transform& t = vitals->transform();
    hud.healthBar =
        Bar(t, "HealthBar", {kTopLeft, kTopLeft, glm::vec2(0.0f), glm::vec2(340.0f, 34.0f)}, kHealthColour);
    // Bar returns the fill image, whose parent is the bar's frame. The text goes on the frame,
    // beside the fill, and the need bars' captions do the same, so hiding a need's frame takes its
    // caption along.
    hud.healthText =
        Label(hud.healthBar->gameObject().ParentObject()->transform(), "HealthText", "100 / 100", 20.0f);
    hud.hungerBar =
        Bar(t, "HungerBar", {kTopLeft, kTopLeft, glm::vec2(0.0f, -66.0f), glm::vec2(340.0f, 22.0f)},
            kHungerColour);
    Label(hud.hungerBar->gameObject().ParentObject()->transform(), "Caption", "HUNGER", 16.0f);
    hud.thristBar =
        Bar(t, "ThirstBar", {kTopLeft, kTopLeft, glm::vec2(0.0f, -94.0f), glm::vec2(340.0f, 22.0f)},
            kThirstColour);
    Label(hud.thristBar->gameObject().ParentObject()->transform(), "Caption", "THIRST", 16.0f);
    Label(t, "LevelCaption", "LV", 16.0f,
          {kTopLeft, kTopLeft, glm::vec2(0.0f, -42.0f), glm::vec2(30.0f, 18.0f)}, TextAnchor::MiddleLeft);
    hud.levelText =
        Label(t, "Level", "1", 16.0f, {kTopLeft, kTopLeft, glm::vec2(28.0f, -42.0f), glm::vec2(36.0f, 18.0f)},
              TextAnchor::MiddleLeft);
    hud.experienceBar =
        Bar(t, "ExperienceBar", {kTopLeft, kTopLeft, glm::vec2(66.0f, -42.0f), glm::vec2(274.0f, 18.0f)},
            kExperienceColour);
    hud.experienceBar->SetFillAmount(0.0f);
}

void BuildWaves(PlayerHud& hud, Transform& canvas) {
    // Makes a line at the top of the screen, in a box 1.4 times its font size, and returns the
    // WavesUI put on it. The wave label, size 34 at -16, ends at -63.6, just above the enemies
    // label at -64, so a larger font means moving the next line down.
    auto label = [&](const std::string& name, const std::string& text, float y, float size, bool waves) {
        Text* shown =
            Label(canvas, name, text, size, {kTop, kTop, glm::vec2(0.0f, y), glm::vec2(420.0f, size * 1.4f)});
        auto* ui = shown->gameObject().AddComponent<WavesUI>();
        ui->isWavesData = waves;
        return ui;
    };
    hud.waveLabel = label("WaveLabel", "WAVE: -", -16.0f, 34.0f, true);
    hud.enemiesLabel = label("EnemiesLabel", "", -64.0f, 22.0f, false);
    hud.startWave =
        AddButton(canvas, "StartWaveButton", "START WAVE",
                  {kTop, kTop, glm::vec2(0.0f, -104.0f), glm::vec2(240.0f, 64.0f)}, kStartColour, 26.0f);
    // Starts hidden; whoever shows it decides by the master client and the state of the fight.
    hud.startWave->gameObject().SetActive(false);
}

void BuildShopPanel(PlayerHud& hud, Transform& canvas) {
    GameObject* panel =
        Widget(canvas, "ShopPanel", {kBottom, kBottom, glm::vec2(0.0f, 140.0f), glm::vec2(420.0f, 96.0f)});
    AddImage(*panel, kPanelColour, false);
    hud.shopPrice = Label(panel->transform(), "Price", "0 points", 30.0f,
                          {kTop, kTop, glm::vec2(0.0f, -8.0f), glm::vec2(400.0f, 44.0f)});
    hud.shopHint = Label(panel->transform(), "Hint", "USE (E) or R to buy", 20.0f,
                         {kBottom, kBottom, glm::vec2(0.0f, 8.0f), glm::vec2(400.0f, 30.0f)});
    // The price and hint stay reachable through their pointers while the panel is hidden, so they
    // can be set before it is shown.
    panel->SetActive(false);
    hud.shopPanel = panel;
}

// The item panel: a description card at the left edge, and the drop and consume popup in the middle.
void BuildItemPanel(PlayerHud& hud, Transform& canvas) {
    GameObject* holder = Stretched(canvas, "ItemPanel");
    // The component goes on the holder, which stays active, while the card and the popup under it
    // are what get hidden. On either of those it would go inactive with them.
    auto* panel = holder->AddComponent<GlobalItemDescription>();
    hud.itemPanel = panel;

    GameObject* card = Widget(
        holder->transform(), "Description",
        {glm::vec2(0.0f, 0.5f), glm::vec2(0.0f, 0.5f), glm::vec2(20.0f, 40.0f), glm::vec2(320.0f, 200.0f)});
    AddImage(*card, kPanelColour, false);
    GameObject* icon =
        Widget(card->transform(), "Icon", {kTopLeft, kTopLeft, glm::vec2(12.0f, -12.0f), glm::vec2(64.0f)});
    panel->icon = AddImage(*icon, Color(1.0f), false);
    panel->itemName = Label(card->transform(), "Name", "", 24.0f,
                            {kTopLeft, kTopLeft, glm::vec2(88.0f, -12.0f), glm::vec2(220.0f, 64.0f)},
                            TextAnchor::MiddleLeft);
    panel->itemDescription = Label(card->transform(), "Text", "", 18.0f,
                                   {kTopLeft, kTopLeft, glm::vec2(12.0f, -88.0f), glm::vec2(296.0f, 100.0f)},
                                   TextAnchor::UpperLeft);
    card->SetActive(false);
    panel->parent = card;

    GameObject* popup = Widget(holder->transform(), "DropConsumePopup",
                               {kCentre, kCentre, glm::vec2(0.0f, 40.0f), glm::vec2(460.0f, 230.0f)});
    AddImage(*popup, kPanelColour, true);
    Transform& p = popup->transform();
    panel->itemName2 =
        Label(p, "Name", "", 28.0f, {kTop, kTop, glm::vec2(0.0f, -12.0f), glm::vec2(430.0f, 40.0f)});
    panel->itemDescription2 =
        Label(p, "Text", "", 18.0f, {kTop, kTop, glm::vec2(0.0f, -56.0f), glm::vec2(430.0f, 80.0f)},
              TextAnchor::UpperCenter);
    // Four buttons of 100 at a step of 110 leave gaps of 10 and span -215 to 215, which fits the
    // popup's width of 460.
    const glm::vec2 buttonSize(100.0f, 56.0f);
    hud.popupConsume =
        AddButton(p, "ConsumeButton", "CONSUME", {kBottom, kBottom, glm::vec2(-165.0f, 16.0f), buttonSize},
                  kItemColour, 18.0f);
    hud.popupEquip = AddButton(p, "EquipButton", "EQUIP",
                               {kBottom, kBottom, glm::vec2(-55.0f, 16.0f), buttonSize}, kItemColour, 18.0f);
    hud.popupDrop = AddButton(p, "DropButton", "DROP",
                              {kBottom, kBottom, glm::vec2(55.0f, 16.0f), buttonSize}, kItemColour, 18.0f);
    Button* close = AddButton(p, "CloseButton", "CLOSE",
                              {kBottom, kBottom, glm::vec2(165.0f, 16.0f), buttonSize}, kCloseColour, 18.0f);
    // The method is named by a string, here and in BuildPlayerHud, so the compiler does not catch
    // a renamed method.
    close->onClick.AddCall(panel, "HideMobileDropUI");
    panel->mobileConsumeButton = &hud.popupConsume->gameObject();
    panel->mobileEquipButton = &hud.popupEquip->gameObject();
    popup->SetActive(false);
    panel->mobileDropConsumeUI = popup;

    // The turret ghost is tinted by whether its place is free.
    panel->canBuildMaterial = Material::Create("GhostFree", Color(0.2f, 0.9f, 0.3f, 0.45f));
    panel->cantBuildMaterial = Material::Create("GhostBlocked", Color(0.95f, 0.2f, 0.15f, 0.45f));
    panel->mobileUI = hud.controls;
}

Inventory1* SlotRow(Transform& canvas, const std::string& name, int slots, const Placement& at) {
    GameObject* row = Widget(canvas, name, at);
    auto* inventory = row->AddComponent<Inventory1>();
    // Template and count have to be set before Init, which fills the slots. The loop then goes by
    // the slots that exist, not by the number asked for.
    inventory->inventorySlotGO = kHudSlotTemplate;
    inventory->slotsAmount = slots;
    inventory->Init(-1);
    for (int i = 0; i < static_cast<int>(inventory->slots.size()); ++i) {
        auto* rect = inventory->slots[static_cast<size_t>(i)]->GetComponent<UiRect>();
        // Anchors and pivot at the left middle make the x offset the slot's left edge: in the
        // hotbar slot 0 starts at 0, and slot 7 starts at 546 and ends at 618 of the row's 624.
        rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0.0f, 0.5f);
        rect->anchoredPosition = glm::vec2(kSlotSpacing * static_cast<float>(i), 0.0f);
    }
    return inventory;
}

void BuildSlots(PlayerHud& hud, Transform& canvas) {
    const float width = kSlotSpacing * kHotbarSlots;
    hud.hotbar = SlotRow(canvas, "Hotbar", kHotbarSlots,
                         {kBottom, kBottom, glm::vec2(0.0f, 20.0f), glm::vec2(width, kSlotSize)});
    hud.hotbar->canUseScroll = true;
    // The hand and the back above the hotbar's first slots, clear of the stick and the buttons.
    const float aboveHotbar = 20.0f + kSlotSize + 26.0f;
    // Centre of the hotbar's first slot, counted from the middle of the screen: (72 - 624) / 2 =
    // -276. The back slot adds one spacing and lands at -198, over the second slot. Both sit at 20
    // + 72 + 26 = 118, which is 26 above the hotbar's top edge.
    const float firstSlot = (kSlotSize - width) * 0.5f;
    hud.handSlot = SlotRow(canvas, "HandSlot", 1,
                           {kBottom, kBottom, glm::vec2(firstSlot, aboveHotbar), glm::vec2(kSlotSize)});
    Label(hud.handSlot->transform(), "Caption", "HAND", 16.0f,
          {kTop, kBottom, glm::vec2(0.0f, 2.0f), glm::vec2(kSlotSize, 20.0f)});
    // Worn on the back: only a backpack goes in.
    Inventory1* back =
        SlotRow(canvas, "BackSlot", 1,
                {kBottom, kBottom, glm::vec2(firstSlot + kSlotSpacing, aboveHotbar), glm::vec2(kSlotSize)});
    // front() relies on the row having been made with one slot. The back row has no field in
    // PlayerHud, unlike the hotbar and the hand slot.
    InventorySlot1* worn = back->slots.front().Get();
    worn->wearableOnly = true;
    worn->weareableTypeAllowed = Weareable::WeareableType::backpack;
    Label(back->transform(), "Caption", "BACK", 16.0f,
          {kTop, kBottom, glm::vec2(0.0f, 2.0f), glm::vec2(kSlotSize, 20.0f)});
}

void BuildScoreList(PlayerHud& hud, Transform& canvas) {
    GameObject* list = Widget(canvas, "ScoreList",
                              {kTopRight, kTopRight, glm::vec2(-20.0f, -20.0f), glm::vec2(300.0f, 170.0f)});
    AddImage(*list, kPanelColour, false);
    Label(list->transform(), "Title", "SCORES", 22.0f,
          {kTop, kTop, glm::vec2(0.0f, -6.0f), glm::vec2(280.0f, 30.0f)});
    // Four players at most: four lines under the title.
    Text* lines =
        Label(list->transform(), "Players", "", 20.0f,
              {kTop, kTop, glm::vec2(0.0f, -40.0f), glm::vec2(280.0f, 124.0f)}, TextAnchor::UpperLeft);
    // The manager is given one text for the whole list, not a label per player. The title ends at
    // 36 and the text runs from 40 to 164 within the list's 170.
    hud.scoreList = list->AddComponent<ScoreUIManager>();
    hud.scoreList->playersScoreText = lines;
}

}  // namespace

void RegisterHudTemplates(World& world) {
    world.Templates().Register(kHudSlotIconTemplate, [](GameObject& root) {
        root.AddComponent<UiRect>()->size = glm::vec2(50.0f);
        root.AddComponent<Image>()->color = kIconColour;
        root.AddComponent<ItemDragHandler>();
    });
    world.Templates().Register(kHudSlotTemplate, [](GameObject& root) {
        BuildSlot(root, kSlotSize);
        // Added by the template and not by BuildSlot, so a slot made by calling BuildSlot directly
        // comes without it.
        root.AddComponent<HotbarSlotCard>();  // a tap on a hotbar slot shows the item's card and popup
    });
}

// Only the slot's own rectangle follows `size`. The amount label stays 24 by 18 and the icon
// template 50 by 50, so a slot smaller than 50 would be smaller than its icon.
InventorySlot1* BuildSlot(GameObject& root, float size) {
    root.AddComponent<UiRect>()->size = glm::vec2(size);
    root.AddComponent<Image>();
    auto* slot = root.AddComponent<InventorySlot1>();
    slot->itemUI = kHudSlotIconTemplate;
    // The amount label is the slot's first child; the icon is made after it.
    Text* amount = Label(root.transform(), "Amount", "", 16.0f,
                         {kBottomRight, kBottomRight, glm::vec2(-3.0f, 2.0f), glm::vec2(24.0f, 18.0f)},
                         TextAnchor::LowerRight);
    amount->color = kAmountColour;
    slot->itemsAmount = amount;
    return slot;
}

PlayerHud BuildPlayerHud(Transform& root) {
    PlayerHud hud;
    GameObject* canvas = root.gameObject().world().CreateGameObject("PersonalUI", &root);
    canvas->AddComponent<UiRect>();
    // Lower than the notices' 60, so toasts show over this screen.
    canvas->AddComponent<Canvas>()->sortingOrder = 10;
    hud.canvas = canvas;
    Transform& t = canvas->transform();

    // First, so under everything: a drag anywhere no other control takes turns the camera.
    GameObject* field = Stretched(t, "TouchField");
    AddImage(*field, kClear, true);
    hud.touchField = field->AddComponent<FixedTouchField>();

    BuildVitals(hud, t);
    BuildWaves(hud, t);
    BuildScoreList(hud, t);
    BuildShopPanel(hud, t);
    BuildSlots(hud, t);
    BuildControls(hud, t);
    BuildItemPanel(hud, t);
    // The hotbar's buttons, on the controls and on the popup.
    hud.consume->onClick.AddCall(hud.hotbar, "Consume");
    // The drop button on the controls and the one on the popup are given different methods,
    // ItemDropUI and DropItemUI, while both consume buttons share one.
    hud.drop->onClick.AddCall(hud.hotbar, "ItemDropUI");
    hud.popupConsume->onClick.AddCall(hud.hotbar, "Consume");
    hud.popupEquip->onClick.AddCall(hud.hotbar, "Equip");
    hud.popupDrop->onClick.AddCall(hud.hotbar, "DropItemUI");
    BuildSettingsPanel(t, *hud.itemPanel, *hud.controls);
    hud.menus = BuildPlayerMenus(t, *hud.hotbar, *hud.itemPanel);
    // Built under the character and not under `canvas`, so hiding the personal screen does not
    // hide it.
    hud.gameOver = BuildGameOverScreen(root);
    // The struct goes out by value but holds bare pointers: it owns nothing, and they are good
    // only while the widgets exist.
    return hud;
}

}  // namespace content
