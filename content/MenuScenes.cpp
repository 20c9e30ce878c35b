/*
 * Builds the main menu, the quick-join and connecting screens and the custom-match lobby in code,
 * plus the templates for room rows and skin buttons. RegisterMenuScenes hands the builders to the
 * World under their names, and the screens lead to one another by those names. The main menu and
 * the lobby share a stage and a character menu, while the two waiting screens share a plain
 * caption screen. Buttons reach their components through method names given as strings, so a
 * renamed method must be renamed here too.
 */
#include "content/MenuScenes.h"

#include <string>
#include <utility>
#include <vector>

#include "content/CharacterLooks.h"
#include "content/CharacterPreview.h"
#include "content/MenuWidgets.h"
#include "content/StoreWindow.h"
#include "match/flow/LevelChange.h"
#include "match/flow/LoadingMap.h"
#include "match/flow/NetworkHandler.h"
#include "match/lobby/ConnectToServer.h"
#include "match/lobby/ConnectToServer2.h"
#include "match/lobby/CreateAndJoinRooms2.h"
#include "match/lobby/JoinServer.h"
#include "match/lobby/RoomListCatchingExample.h"
#include "match/lobby/UI_CustomMatch_Logic.h"
#include "match/profile/CharacterSelectionController.h"
#include "match/profile/CharacterSelectionData.h"
#include "match/profile/TheGameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

using namespace platform;
using namespace content::widgets;

namespace content {

namespace {

// Offsets are measured from the middle of the 1280-wide screen. A panel 480 wide at -380 spans
// -620 to -140, which leaves the right side free for the character.
constexpr float kLeftColumn = -380.0f;
const glm::vec3 kCharacterSpot{3.8f, 0.0f, 0.0f};  // right of the menus on screen

// A camera looking at the character spot from the front, and a floor to stand on.
void MakeStage(World& world) {
    GameObject* camera = world.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    camera->transform().SetPosition(glm::vec3(0.0f, 1.6f, -6.0f));
    // The aim is the middle of the stage and not the character, so the figure standing at x 3.8
    // appears beside the menu column.
    camera->transform().LookAt(glm::vec3(0.0f, 1.2f, 0.0f));

    GameObject* floor = world.CreateGameObject("Floor");
    // The plane mesh is 10 x 10, so this makes a floor of 30 x 30.
    floor->transform().SetLocalScale(glm::vec3(3.0f, 1.0f, 3.0f));
    floor->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Plane);
    floor->AddComponent<MeshRenderer>()->SetMaterial(
        Material::Create("Menu Floor", Color(0.25f, 0.28f, 0.32f, 1.0f)));
}

// A button that loads a scene with the ordinary scene load.
Button* MakeSceneButton(GameObject& parent, const std::string& name, const std::string& caption, glm::vec2 at,
                        const std::string& scene) {
    Button* button = MakeButton(parent, name, caption, at);
    // The component sits on the button's own object and carries the target scene, so each such
    // button needs no handler elsewhere.
    auto* change = button->gameObject().AddComponent<LevelChange>();
    change->levelName = scene;
    button->onClick.AddCall(change, "OnChangeLevel");
    return button;
}

// The character models of every upgrade level (level 0 shown), and the character menu over
// `lobbyCanvas`: upgrade points, the upgrade button and one button per skin. The menu starts closed.
CharacterSelectionController* MakeCharacterMenu(World& world, GameObject& lobbyCanvas) {
    // The holder with the models is a separate root object, not a child of the menu, so the
    // character stays in view when the menu is closed. The models must exist before the selection
    // data is filled in, because that data points at the one being shown.
    const auto& skins = looks::SkinMaterials();
    GameObject* holder = world.CreateGameObject("CharacterHolder");
    holder->transform().SetPosition(kCharacterSpot);
    holder->transform().SetEulerAngles(glm::vec3(0.0f, 180.0f, 0.0f));  // facing the camera
    // The profile's character in its skin, as the game will show it.
    const ProfileLook look = CurrentProfileLook();
    // Models are made in level order, so a model's child index under the holder equals its level;
    // the lookup by look.character further down depends on this. That value has to lie below
    // kCharacterModelCount, or no model would be active.
    for (int level = 0; level < looks::kCharacterModelCount; ++level) {
        GameObject* model = looks::MakeCharacterModel(*holder, level, look.material);
        model->SetActive(level == look.character);
    }

    GameObject* menu = MakeCanvas(world, "CharacterMenu", 1);
    MakePanel(*menu, "Backdrop", glm::vec2(kLeftColumn, 0.0f), glm::vec2(480.0f, 720.0f));
    MakeLabel(*menu, "Title", "Character", glm::vec2(kLeftColumn, 310.0f), glm::vec2(440.0f, 50.0f), 36.0f);
    MakeLabel(*menu, "PointsCaption", "Upgrade points", glm::vec2(kLeftColumn, 260.0f),
              glm::vec2(440.0f, 30.0f), 20.0f);
    Text* points =
        MakeLabel(*menu, "Points", "", glm::vec2(kLeftColumn, 225.0f), glm::vec2(440.0f, 40.0f), 30.0f);
    Button* upgrade = MakeButton(*menu, "UpgradeButton", "Upgrade", glm::vec2(kLeftColumn, 160.0f));
    MakeLabel(*menu, "SkinsCaption", "Skins", glm::vec2(kLeftColumn, 100.0f), glm::vec2(440.0f, 30.0f),
              20.0f);
    // The skin buttons are made around this place when the menu first opens: 120 above it, on it,
    // then 120 lower each; each gets a swatch of its skin beside it.
    const glm::vec2 skinPlace(kLeftColumn - 80.0f, -80.0f);
    GameObject* skinButtons = MakeRect(*menu, "SkinButtons", skinPlace, glm::vec2(180.0f, 56.0f));
    Image* skinFrame = MakePanel(*menu, "WornSkinFrame", skinPlace, glm::vec2(54.0f), kTextColour);
    // The frame is only decoration and must not catch clicks meant for what lies under it. At 54
    // against a swatch's 40 it shows a rim of 7 pixels when centred on one.
    skinFrame->raycastTarget = false;
    std::vector<Ref<UiRect>> swatches;
    for (size_t i = 0; i < skins.size(); ++i) {
        // The place is (-460, -80), so the swatches stand at x -310 and at y 40, -80 and -200 for
        // the first three skins, level with the buttons described above.
        const glm::vec2 at = skinPlace + glm::vec2(150.0f, 120.0f - 120.0f * static_cast<float>(i));
        Image* swatch = MakePanel(*menu, "Swatch" + std::to_string(i), at, glm::vec2(40.0f), skins[i]->color);
        // Kept in skin order, so a swatch's index is also the index of its material in the
        // selection data.
        swatches.emplace_back(&swatch->rectTransform());
        // Drops the first five characters of the material's name for the label. A name shorter
        // than five would throw here, and one of exactly five would leave the label empty, so new
        // skins must keep a prefix of that length.
        Text* name = MakeLabel(*menu, "SwatchName" + std::to_string(i), skins[i]->name.substr(5),
                               at + glm::vec2(95.0f, 0.0f), glm::vec2(130.0f, 40.0f), 20.0f);
        name->alignment = TextAnchor::MiddleLeft;
    }

    auto* data = menu->AddComponent<CharacterSelectionData>();
    data->materials = skins;
    Transform* shownModel = holder->transform().GetChild(look.character);
    // The renderer is expected on the first child of the model, so the order of children inside a
    // character model matters here.
    data->meshRenderer = shownModel->GetChild(0)->gameObject().GetComponent<SkinnedMeshRenderer>();
    data->characterID = look.character;
    data->currentMaterialID = look.skin;
    // The buttons themselves are not made here: the data gets the parent to put them under and the
    // name of the template to copy.
    data->canvasParent = skinButtons;
    data->skinButtonPrefab = kSkinButtonTemplate;
    auto* mark = menu->AddComponent<SelectedSkinMark>();
    mark->data = data;
    // The list is handed over and must not be used after this line; the loop above has to have
    // filled it by now.
    mark->swatches = std::move(swatches);
    mark->frame = &skinFrame->rectTransform();

    auto* controller = menu->AddComponent<CharacterSelectionController>();
    controller->characterHolder = &holder->transform();
    controller->lastCharacterSelected = &shownModel->gameObject();
    // This is the caller's canvas, so the same menu works over the main menu and over the lobby.
    controller->lobbyCanvas = &lobbyCanvas;
    controller->charSelectionData = data;
    controller->Upgrade_Button = upgrade;
    controller->UpgradePoints_Text = points;
    upgrade->onClick.AddCall(controller, "OnUpgradeButtonClicked");
    Button* close = MakeButton(*menu, "CloseButton", "Done", glm::vec2(480.0f, -300.0f),
                               glm::vec2(200.0f, 56.0f), kBackColour);
    close->onClick.AddCall(controller, "CloseCharacterSelectionMenu");
    // Closed only after everything is wired. The button that opens it must therefore live on
    // another canvas.
    menu->SetActive(false);
    return controller;
}

// Goes on the caller's canvas, since the menu it opens starts inactive and could not show a button
// of its own.
Button* MakeOpenCharacterButton(GameObject& canvas, CharacterSelectionController& menu, glm::vec2 at) {
    Button* open = MakeButton(canvas, "CharacterButton", "Character", at);
    open->onClick.AddCall(&menu, "OpenCharacterSelectionMenu");
    return open;
}

void BuildMenuMain(World& world) {
    MakeStage(world);
    GameObject* canvas = MakeCanvas(world, "MenuCanvas");
    MakePanel(*canvas, "Backdrop", glm::vec2(kLeftColumn, 0.0f), glm::vec2(480.0f, 720.0f));
    MakeLabel(*canvas, "Title", "Main Menu", glm::vec2(kLeftColumn, 300.0f), glm::vec2(440.0f, 60.0f), 40.0f);

    InputField* nickname = MakeField(*canvas, "NickNameField", "Nickname", glm::vec2(kLeftColumn, 180.0f));
    // The profile lives in the first scene; the menu's field feeds it whenever an edit ends.
    if (TheGameManager* profile = TheGameManager::Instance()) {
        // Only done when a profile exists; without one the field is still shown but is connected
        // to nothing.
        profile->inputField = nickname;
        // Shows the stored name without raising the field's change event, since filling the field
        // is not an edit by the player.
        nickname->SetTextWithoutNotify(profile->playerName);
        nickname->onEndEdit.AddCall(profile, "UpdatePlayerName", {});
    }

    MakeSceneButton(*canvas, "PlayButton", "Play", glm::vec2(kLeftColumn, 70.0f), kQuickJoinScene);
    MakeSceneButton(*canvas, "CustomMatchButton", "Custom match", glm::vec2(kLeftColumn, -10.0f),
                    kConnectingScene);
    // The canvas must be made first because the menu keeps a pointer to it. The button for the
    // menu follows, as it needs the controller returned here.
    CharacterSelectionController* menu = MakeCharacterMenu(world, *canvas);
    MakeOpenCharacterButton(*canvas, *menu, glm::vec2(kLeftColumn, -90.0f));
    AddStoreWindow(*canvas, glm::vec2(kLeftColumn, -170.0f));
}

// Past the main menu, losing the connection (or never getting one) leads back to it.
void MakeDisconnectHandler(World& world) {
    world.CreateGameObject("NetworkHandler")->AddComponent<NetworkHandler>();
}

// A screen with one line of text while the network works.
GameObject* MakeWaitScreen(World& world, const std::string& caption) {
    // No stage is needed: the backdrop covers the whole 1280 x 720 layout, so only a camera is
    // made.
    GameObject* camera = world.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    GameObject* canvas = MakeCanvas(world, "WaitCanvas");
    MakePanel(*canvas, "Backdrop", glm::vec2(0.0f), glm::vec2(1280.0f, 720.0f));
    MakeLabel(*canvas, "Caption", caption, glm::vec2(0.0f, 40.0f), glm::vec2(800.0f, 60.0f), 34.0f);
    // Included here, so the two screens built on this one must not add a handler of their own.
    MakeDisconnectHandler(world);
    return canvas;
}

void BuildQuickJoin(World& world) {
    GameObject* canvas = MakeWaitScreen(world, "Finding a room...");
    MakePanel(*canvas, "ProgressFrame", glm::vec2(0.0f, -40.0f), glm::vec2(520.0f, 28.0f),
              Color(0.2f, 0.2f, 0.25f, 1.0f));
    // The bar is 20 narrower and 12 lower than its frame, leaving an edge of 10 pixels at the
    // sides and 6 above and below.
    Image* bar =
        MakePanel(*canvas, "ProgressBar", glm::vec2(0.0f, -40.0f), glm::vec2(500.0f, 16.0f), kButtonColour);
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    // The fill starts at 0.6, which is 300 of the bar's 500 pixels.
    bar->SetFillAmount(0.6f);

    GameObject* network = world.CreateGameObject("QuickJoin");
    network->AddComponent<ConnectToServer>();
    // The loader is given the bar made above, so the bar has to be built before this object.
    network->AddComponent<LoadingMap>()->loadingProgressBar = bar;
}

void BuildConnecting(World& world) {
    MakeWaitScreen(world, "Connecting...");
    // The lobby's name is given as the scene for this component, in contrast to quick join, which
    // sets no scene name here.
    world.CreateGameObject("Connection")->AddComponent<ConnectToServer2>()->sceneName = kLobbyScene;
}

void BuildLobby(World& world) {
    MakeStage(world);
    MakeDisconnectHandler(world);
    GameObject* canvas = MakeCanvas(world, "LobbyCanvas");
    // Reaches from the screen's left edge at -640 to 320, wider than the main menu's panel because
    // it holds two columns; the character keeps the strip to the right.
    MakePanel(*canvas, "Backdrop", glm::vec2(-160.0f, 0.0f), glm::vec2(960.0f, 720.0f));
    MakeLabel(*canvas, "Title", "Custom match", glm::vec2(-160.0f, 320.0f), glm::vec2(600.0f, 50.0f), 36.0f);

    const float left = -430.0f;
    InputField* createField = MakeField(*canvas, "CreateRoomField", "New room name", glm::vec2(left, 210.0f));
    Toggle* hidden = MakeToggle(*canvas, "PrivateToggle", "Private room", glm::vec2(left - 130.0f, 150.0f));
    Button* create = MakeButton(*canvas, "CreateRoomButton", "Create room", glm::vec2(left, 90.0f));
    InputField* joinField =
        MakeField(*canvas, "JoinRoomField", "Join a room by name", glm::vec2(left, -10.0f));
    Button* join = MakeButton(*canvas, "JoinRoomButton", "Join room", glm::vec2(left, -80.0f));
    Button* back =
        MakeButton(*canvas, "BackButton", "Back", glm::vec2(left, -290.0f), {260.0f, 56.0f}, kBackColour);

    // Kept off the canvas: the screen keeps working (and keeps the chosen skin) while the character
    // menu hides the canvas.
    GameObject* screen = world.CreateGameObject("CustomMatch");
    // Works on the fields, button and toggle made above, so these must exist before it is set up.
    // The game scene is the one named for its rooms.
    auto* rooms = screen->AddComponent<CreateAndJoinRooms2>();
    rooms->createInput = createField;
    rooms->joinInput = joinField;
    rooms->btn = create;
    rooms->toggle = hidden;
    rooms->sceneName = kGameScene;
    create->onClick.AddCall(rooms, "RoomCreate");
    join->onClick.AddCall(rooms, "JoinRoom");

    // The room list of the custom lobby.
    MakeLabel(*canvas, "RoomsCaption", "Rooms", glm::vec2(20.0f, 250.0f), glm::vec2(520.0f, 36.0f), 26.0f);
    Button* showRooms = MakeButton(*canvas, "JoinLobbyButton", "Show rooms", glm::vec2(20.0f, 195.0f));
    Image* viewport = MakePanel(*canvas, "RoomListView", glm::vec2(20.0f, -60.0f), glm::vec2(540.0f, 420.0f),
                                Color(0.12f, 0.14f, 0.20f, 1.0f));
    auto* scroll = viewport->gameObject().AddComponent<ScrollView>();
    // The list scrolls up and down only; the rows are as wide as the content, 520, and so need no
    // sideways movement.
    scroll->horizontal = false;
    GameObject* content =
        MakeRect(viewport->gameObject(), "Content", glm::vec2(0.0f), glm::vec2(520.0f, 400.0f));
    UiRect& contentRect = RectOf(*content);
    // Anchor and pivot are both at the top centre, so the content hangs from the top of the view
    // and a change of height extends it downwards.
    contentRect.anchorMin = contentRect.anchorMax = contentRect.pivot = glm::vec2(0.5f, 1.0f);
    contentRect.anchoredPosition = glm::vec2(0.0f, -10.0f);
    auto* layout = content->AddComponent<VerticalLayout>();
    layout->spacing = 8.0f;
    // Rows keep the height set in their template. At 48 each with gaps of 8, seven rows take 7 *
    // 48 + 6 * 8 = 384 of the 400 the content starts with.
    layout->controlChildHeight = false;
    content->AddComponent<KeepLaidOut>();
    scroll->content = &contentRect;
    // Stands on its own object in the scene, so hiding the canvas does not deactivate it.
    auto* list = world.CreateGameObject("RoomList")->AddComponent<RoomListCatchingExample>();
    list->roomListButton = kRoomRowTemplate;
    list->contentGO = content;
    // Nothing here fills the list when the scene is built; the request to join the lobby is tied
    // to this button.
    showRooms->onClick.AddCall(list, "JoinLobby");

    CharacterSelectionController* menu = MakeCharacterMenu(world, *canvas);
    MakeOpenCharacterButton(*canvas, *menu, glm::vec2(left, -190.0f));

    // Added last because it refers to the fields, the buttons and the character menu, which is
    // created only just above.
    auto* logic = screen->AddComponent<UI_CustomMatch_Logic>();
    // Takes the text object inside the field and not the field itself, unlike the room component
    // above, which holds the whole field.
    logic->CreateRoomText = createField->textComponent;
    logic->JoinRoomText = joinField->textComponent;
    logic->CreateRoomButton = create;
    logic->JoinRoomButton = join;
    logic->characterSelectionController = menu;
    // Leaving goes through this component and not through a plain scene button as in the main
    // menu.
    back->onClick.AddCall(logic, "OnBackButtonPressed");
}

void BuildRoomRow(GameObject& root) {
    UiRect& rect = RectOf(root);
    rect.size = glm::vec2(520.0f, 48.0f);
    root.AddComponent<Image>()->color = kButtonColour;
    auto* button = root.AddComponent<Button>();
    auto* join = root.AddComponent<JoinServer>();
    // The size must be set before this line, since the label reads it back to cover the whole row.
    // The text starts empty and is reached through playersInfoText.
    Text* info = MakeLabel(root, "Info", "", glm::vec2(0.0f), rect.size, 22.0f);
    join->playersInfoText = info;
    // The click goes to the component on the same row, so each copy of the template acts for its
    // own room.
    button->onClick.AddCall(join, "JoinRoom");
}

// Supplies only the look and the button; no click call is bound here, so a copy does nothing on a
// click until one is added.
void BuildSkinButton(GameObject& root) {
    UiRect& rect = RectOf(root);
    rect.size = glm::vec2(180.0f, 56.0f);
    root.AddComponent<Image>()->color = kButtonColour;
    root.AddComponent<Button>();
    root.AddComponent<InteractableTint>();
    MakeLabel(root, "Caption", "Wear skin", glm::vec2(0.0f), rect.size, 22.0f);
}

}  // namespace

// The two templates are named by the character menu and the room list, so they must be registered
// under these same constants before either makes a copy.
void RegisterMenuScenes(World& world) {
    world.Scenes().Register(kMenuMainScene, BuildMenuMain);
    world.Scenes().Register(kQuickJoinScene, BuildQuickJoin);
    world.Scenes().Register(kConnectingScene, BuildConnecting);
    world.Scenes().Register(kLobbyScene, BuildLobby);
    world.Templates().Register(kRoomRowTemplate, BuildRoomRow);
    world.Templates().Register(kSkinButtonTemplate, BuildSkinButton);
}

}  // namespace content
