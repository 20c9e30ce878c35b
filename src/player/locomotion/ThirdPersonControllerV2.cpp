/*
 * Sets up a player's character on each client, splits its work by ownership, and turns local
 * actions into remote calls for the room. Awake registers the callable methods and finds the
 * network view; on the owner's copy, Start then schedules the starter gun, zeroes the score and
 * announces the skin. The starter gun goes into the equipment component's hotbar, and its view id
 * is kept until the room accepts or refuses it. Gun, shot and power-up senders go through the
 * view, while score and nickname are written to this client's local network player.
 */
#include "player/locomotion/ThirdPersonControllerV2.h"

#include <algorithm>

#include "waves/director/WaveSpawner.h"

#include "items/Inventory1.h"
#include "items/Item1.h"
#include "match/profile/TheGameManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/physics/Physics.h"
#include "player/interaction/GunShopAreas.h"
#include "player/interaction/TestCharacterController.h"
#include "player/stats/PlayerStatsAsset.h"

using namespace platform;
using platform::net::CallTarget;
using platform::net::NetworkClient;

// Shared by all characters on this client, so a subscriber tells them apart by the view id that
// Use raises it with.
const ThirdPersonControllerV2::InteractDungeonEvent ThirdPersonControllerV2::OnInteractDungeon;

// A character without a view counts as a remote copy.
bool ThirdPersonControllerV2::IsOwnersCopy() const {
    const net::NetworkView* v = view.Get();
    return v && v->IsMine();
}

// Not a pure read: when the hotbar shows no gun, the equipment's HasGun also writes the animator's
// "hasGun" flag.
bool ThirdPersonControllerV2::HasGun() const {
    TestCharacterController* equipment = testCharController.Get();
    return equipment && equipment->HasGun();
}

// There is no dead zone: 0.01 gives 1, -0.01 gives -1, and only a value that is neither above nor
// below zero gives 0.
int ThirdPersonControllerV2::MapToSign(float v) {
    if (v > 0.0f) return 1;
    if (v < 0.0f) return -1;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Creation and start

void ThirdPersonControllerV2::Awake() {
    // These strings are the names that Invoke and the view's RPC calls use, so a renamed entry
    // must change at its callers too.
    RegisterMethod("GiveStarterGun", &ThirdPersonControllerV2::GiveStarterGun);
    RegisterMethod("OnMove", &ThirdPersonControllerV2::OnMove);
    RegisterMethod("SetSkin", &ThirdPersonControllerV2::SetSkin);
    RegisterMethod("SetGunHandle", &ThirdPersonControllerV2::SetGunHandle);
    RegisterMethod("PlayGunVFX", &ThirdPersonControllerV2::PlayGunVFX);
    RegisterMethod("PlayShotSound", &ThirdPersonControllerV2::PlayShotSound);
    RegisterMethod("ActivatePowerUp", &ThirdPersonControllerV2::ActivatePowerUp);

    if (!mainCamera) Debug::LogError("Main camera missing in scene!");
    // Must come before the ownership test below, which reads the view; while it is unset, the
    // owner's character would be set up as a remote copy.
    view = GetComponent<net::NetworkView>();
    waveSpawner = world().FindObjectOfType<WaveSpawner>();

    GameObject* camera = myCam.Get();
    if (!camera) {
        Debug::LogError("The character '" + gameObject().GetName() + "' has no camera object.");
    } else {
        Debug::Log("Camera id: " + std::to_string(camera->GetInstanceID()));
    }
    if (IsOwnersCopy()) {
        // The camera rig moves the camera on its own.
        if (camera) camera->transform().SetParent(nullptr);
    } else {
        // On a remote copy the camera stays attached but switched off. Gravity goes off as well,
        // or this client's physics would pull the body down independently of its owner.
        if (camera) camera->SetActive(false);
        if (GameObject* screen = personalUI.Get()) screen->SetActive(false);
        if (auto* body = GetComponent<Rigidbody>()) body->SetUseGravity(false);
    }
    if (camera) Debug::Log("Camera id: " + std::to_string(camera->GetInstanceID()));
}

void ThirdPersonControllerV2::Start() {
    Debug::Log("Spawn weapon123123");
    if (IsOwnersCopy()) {
        Debug::Log("Spawn weapon");
        Invoke("GiveStarterGun", 1.0f);
        SetScore(0);
        AnnounceSkin();
        // Read once: modifiers added later do not change this match's movement speed.
        Speed = SO_PlayerStats::Instance().PlayerStats()[CustomEnums::PlayerStats::Speed];
        // Without a speed stat, moveSpeed keeps the value it already had.
        if (Speed) moveSpeed = Speed->GetStat();
    }
    if (AudioSource* step = soundStep.Get()) soundStep = step->gameObject().GetComponent<AudioSource>();
}

// Sends the material as its index in skinsMaterials, since a pointer means nothing on another
// client; the list therefore needs the same order everywhere. A material at index 2 sends 2, and
// one missing from the list sends -1. The view is used unchecked, which holds because Start calls
// this only on the owner's copy.
void ThirdPersonControllerV2::AnnounceSkin() {
    TheGameManager* profile = TheGameManager::Instance();
    if (!profile) {
        Debug::LogError("No player profile on this device; the character keeps the template's look.");
        return;
    }
    // With no material chosen nothing is sent, not even the selected character.
    if (!profile->materialSkin) return;
    for (size_t i = 0; i < skinsMaterials.size(); ++i) {
        if (skinsMaterials[i] == profile->materialSkin) {
            Debug::Log("Skin + material");
            view->RPC("SetSkin", CallTarget::AllBuffered, profile->characterSelected, static_cast<int>(i));
            return;
        }
    }
    Debug::Log("Skin only");
    view->RPC("SetSkin", CallTarget::AllBuffered, profile->characterSelected, -1);
}

void ThirdPersonControllerV2::GiveStarterGun() {
    GameObject* gun =
        world().GetService<NetworkClient>().Instantiate(starterGun, glm::vec3(100.0f), glm::quat(1, 0, 0, 0));
    if (!gun) return;
    gun->SetActive(false);
    // Remembered before the hotbar is checked, so that a later refusal can be matched to this gun.
    if (const auto* gunView = gun->GetComponent<net::NetworkView>()) starterGunView_ = gunView->ViewId();
    // Into the hotbar, which also puts it in the hand.
    auto* item = gun->GetComponent<Item1>();
    TestCharacterController* equipment = testCharController.Get();
    Inventory1* hotbar = equipment ? equipment->inventory.Get() : nullptr;
    if (!item || !hotbar) {
        Debug::LogError("The starter gun '" + starterGun + "' " + (item ? "has no hotbar to go into." : "is no item."));
        return;
    }
    hotbar->AddMaterial(*item);
}

// Zero means that no starter gun is awaiting an answer.
void ThirdPersonControllerV2::OnInstantiationAccepted(int viewId) {
    if (viewId == starterGunView_) starterGunView_ = 0;
}

// Without a gun a player cannot earn the points to buy one: a refused starter gun is asked for again,
// waiting twice as long each time (up to 16 s) so that a full room is not flooded.
void ThirdPersonControllerV2::OnInstantiationRefused(int viewId, net::ErrorCode, const std::string&) {
    // The test for 0 keeps a refusal without an id from matching the "none awaited" value.
    if (viewId == 0 || viewId != starterGunView_) return;
    starterGunView_ = 0;
    Debug::LogWarning("The room refused the starter gun; it is asked for again in " +
                      std::to_string(static_cast<int>(starterGunRetry_)) + " s.");
    Invoke("GiveStarterGun", starterGunRetry_);
    // Doubled only after the current wait was used: 8 s is followed by 16 s, and 16 s by 16 s
    // again.
    starterGunRetry_ = std::min(starterGunRetry_ * 2.0f, 16.0f);
}

// ---------------------------------------------------------------------------------------------
// Score and nickname

void ThirdPersonControllerV2::SetScore(int value) {
    // This is the client's own player, whichever character the method is called on.
    net::Player* me = world().GetService<NetworkClient>().LocalPlayer();
    if (!me) return;
    me->SetScore(value);
    ApplyNickName();
}

void ThirdPersonControllerV2::AddScore(int delta) {
    net::Player* me = world().GetService<NetworkClient>().LocalPlayer();
    if (!me) return;
    me->AddScore(delta);
    ApplyNickName();
}

void ThirdPersonControllerV2::ApplyNickName() {
    net::Player* me = world().GetService<NetworkClient>().LocalPlayer();
    if (!me) return;
    TheGameManager* profile = TheGameManager::Instance();
    if (profile && !profile->playerName.empty()) {
        me->SetNickName(profile->playerName);
    } else {
        // Actor number 3, for example, becomes "Player3".
        me->SetNickName(std::string("Player").append(std::to_string(me->ActorNumber())));
    }
}

// ---------------------------------------------------------------------------------------------
// Menus, buttons and the senders of the character's remote calls

void ThirdPersonControllerV2::BlockMovement() {
    auto& input = world().GetService<Input>();
    input.SetCursorLockState(CursorLockMode::None);
    input.SetCursorVisible(true);
    canMove = false;
    if (GameObject* controls = mobileUI.Get()) controls->SetActive(false);
}

void ThirdPersonControllerV2::UnblockMovement() {
    world().GetService<Input>().SetCursorVisible(false);
    canMove = true;
    if (GameObject* controls = mobileUI.Get()) controls->SetActive(true);
}

void ThirdPersonControllerV2::OnMove(float x, float y) {
    if (!IsOwnersCopy()) return;
    // Storing zero while blocked, instead of returning early, keeps the last direction from
    // carrying on under an open menu.
    currentInput = canMove ? glm::vec2(x, y) : glm::vec2(0.0f);
}

// Type 0 is the sword and 1 the shield. Other values are rejected before a button is hidden or a
// call is buffered for later joiners.
void ThirdPersonControllerV2::SetPowerUP(int type) {
    if (type != 0 && type != 1) {
        Debug::LogError("Unknown power-up " + std::to_string(type) + "; nothing is sent.");
        return;
    }
    if (TestCharacterController* equipment = testCharController.Get()) {
        GameObject* button = (type == 1 ? equipment->useShieldButton : equipment->useSwordButton).Get();
        if (button) button->SetActive(false);
    }
    if (view) view->RPC("ActivatePowerUp", CallTarget::AllBuffered, type);
}

void ThirdPersonControllerV2::AttachGun(int gunID) {
    // A later joiner needs only the gun in hand now, not one call per switch.
    if (view) view->RPC("SetGunHandle", CallTarget::AllBufferedReplace, gunID);
}

void ThirdPersonControllerV2::DetachGun() {
    // No gun model has this number, so every copy hides them all.
    AttachGun(kNoGun);
}

// `index` is a position in the equipment's gunsInHandle, unlike AttachGun's `gunID`, which is a
// GunID number.
void ThirdPersonControllerV2::GunVFX(int index) {
    // One buffered muzzle effect per character is enough for a later joiner, not one per shot.
    if (view && GunAt(index, "PlayGunVFX")) view->RPC("PlayGunVFX", CallTarget::AllBufferedReplace, index);
}

void ThirdPersonControllerV2::PlayShot(int index) {
    // Not buffered, since a later joiner would otherwise hear shots fired before joining.
    if (view && GunAt(index, "PlayShotSound")) view->RPC("PlayShotSound", CallTarget::All, index);
}

void ThirdPersonControllerV2::Use() {
    if (OnInteractDungeon.HasSubscribers() && view) OnInteractDungeon.Raise(view->ViewId());
    if (TestCharacterController* equipment = testCharController.Get()) equipment->TryInteract(true);
}

void ThirdPersonControllerV2::SetInteractingPlayer(IGunBoxInteraction& box) {
    if (!view) {
        Debug::LogError("'" + gameObject().GetName() + "' has no network view to name itself to the gun box.");
        return;
    }
    box.RequestInteractingPlayer(view->ViewId());
}

void ThirdPersonControllerV2::StartGameWaves() {
    auto& client = world().GetService<NetworkClient>();
    // Returning before startRequested_ is set lets this client still start the waves if it becomes
    // master later.
    if (!client.IsMasterClient()) return;
    // Once only: a second press must neither reopen the room nor start the fight again.
    if (startRequested_) return;
    startRequested_ = true;
    // The room closes before the first wave starts, so that nobody joins a fight already under
    // way.
    if (net::NetworkRoom* room = client.CurrentRoom()) {
        room->SetIsOpen(false);
        room->SetIsVisible(false);
    }
    Debug::Log("Room is now locked.");
    if (WaveSpawner* director = world().FindObjectOfType<WaveSpawner>()) {
        director->StartWave();
    } else {
        Debug::LogError("There is no wave director in the scene; no wave starts.");
    }
}

// ---------------------------------------------------------------------------------------------
// Leaving

void ThirdPersonControllerV2::OnDestroy() {
    // The shield's maximum-health modifiers end with the character that added them.
    if (shieldStat_) shieldStat_->RemoveAllStatModifiersWithContext(this);
    shieldStat_.reset();
}
