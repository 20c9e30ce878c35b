/*
 * Runs a paid roll as a small state machine with two drivers: a press reaches Interact through
 * OnInteractDungeon, and Update calls Interact and LoopGuns each frame. The flags isFinished,
 * isGunSpawned and gunTaken together hold the stage: idle, rolling, waiting to be taken, or taken.
 * Timers and gunIndex advance only on the client where StartRoll ran; the others receive the box
 * animations and the interacting player's view id. MoveBoxPosition closes the round by clearing
 * the flags and the claim, and no new roll can start before it has run.
 */
#include "waves/shops/RandomGunBox.h"

#include <algorithm>

#include "items/Inventory1.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "waves/shops/ShopPlayer.h"

using namespace platform;
using platform::net::CallTarget;
using platform::net::NetworkClient;

// ---------------------------------------------------------------------------------------------
// Creation and the area

void RandomGunBox::Awake() {
    // SendAnimation and RequestInteractingPlayer reach their receivers by these strings, so a name
    // changed here must change there too.
    RegisterMethod("PlayBoxAnimation", &RandomGunBox::PlayBoxAnimation);
    RegisterMethod("SetInteractingPlayer", &RandomGunBox::SetInteractingPlayer);
    RegisterMethod("MoveBoxPosition", &RandomGunBox::MoveBoxPosition);
    if (!view) view = gameObject().GetComponent<net::NetworkView>();
    if (!animator) animator = gameObject().GetComponent<Animator>();

    boxPositions.clear();
    for (GameObject* position : world().FindGameObjectsWithTag("BoxPosition")) {
        boxPositions.push_back(&position->transform());
    }
    // The check needs the positions collected above. The box is then placed before SpawnObjects,
    // because displays take their position from the box's own.
    broken_ = !CheckAuthored();
    if (!boxPositions.empty()) PlaceAtCurrentPosition();
    if (GameObject* panel = UI.Get()) panel->SetActive(false);
    if (!broken_) SpawnObjects();
    interactingPlayerViewID = -1;
    playersInAreaViewID.clear();
}

bool RandomGunBox::CheckAuthored() {
    const std::string box = "The gun box '" + gameObject().GetName() + "'";
    if (prefabsToSpawn.empty()) {
        Debug::LogError(box + " has no display templates; it rolls nothing.");
        return false;
    }
    // gunIndex picks from both lists, so each display needs a gun: with 4 displays and 3 guns,
    // index 3 would read past the end of weapons. Surplus guns are allowed but never rolled.
    if (weapons.size() < prefabsToSpawn.size()) {
        Debug::LogError(box + " has " + std::to_string(weapons.size()) + " guns for " +
                        std::to_string(prefabsToSpawn.size()) + " displays; it rolls nothing.");
        return false;
    }
    if (boxPositions.empty()) {
        Debug::LogError(box + " found no object tagged \"BoxPosition\"; it rolls nothing.");
        return false;
    }
    return true;
}

void RandomGunBox::OnEnable() {
    // Registered with this as owner, which is what lets OnDisable remove the handler again.
    ThirdPersonControllerV2::OnInteractDungeon.Add([this](int viewID) { OnInteractDungeon(viewID); }, this);
}

void RandomGunBox::OnDisable() { ThirdPersonControllerV2::OnInteractDungeon.RemoveOwner(this); }

void RandomGunBox::ActivateWallGun(TestCharacterController& player) {
    Debug::Log("Player in area");
    playerController = &player;
    playerInsideArea = true;
    ThirdPersonControllerV2* character = player.mainController.Get();
    // Interact accepts a claim only from ids in this list, so a character without a view can enter
    // the area but cannot claim the box by pressing.
    if (character && character->view) playersInAreaViewID.push_back(character->view->ViewId());
    UpdateUIPriceText();
    if (GameObject* panel = UI.Get()) panel->SetActive(true);
}

void RandomGunBox::DeactivateWallGun(TestCharacterController& player) {
    Debug::Log("Player left area");
    playerController = nullptr;
    playerInsideArea = false;
    if (GameObject* panel = UI.Get()) panel->SetActive(false);
    // The panel is already hidden by now, so it closes even for a player without a character or
    // view.
    ThirdPersonControllerV2* character = player.mainController.Get();
    if (!character || !character->view) return;
    auto it = std::find(playersInAreaViewID.begin(), playersInAreaViewID.end(), character->view->ViewId());
    if (it != playersInAreaViewID.end()) playersInAreaViewID.erase(it);
}

void RandomGunBox::UpdateUIPriceText() {
    if (Text* text = priceText.Get()) text->text = std::to_string(pointsPrice) + " points";
}

// ---------------------------------------------------------------------------------------------
// The interacting player and the animations, shared with every client

void RandomGunBox::RequestInteractingPlayer(int myViewID) {
    // The first claim holds until MoveBoxPosition sets the id back to -1. The field is not written
    // here but in SetInteractingPlayer, when the call arrives.
    if (interactingPlayerViewID != -1) return;
    if (!view) {
        Debug::LogError("The gun box has no network view; the interacting player is not sent.");
        return;
    }
    view->RPC("SetInteractingPlayer", CallTarget::All, myViewID);
}

// A peer may name only a character of its own.
void RandomGunBox::SetInteractingPlayer(int viewID) {
    const NetworkClient& client = world().GetService<NetworkClient>();
    const net::NetworkView* named = client.FindView(viewID);
    // An unknown view and a view owned by another actor are both refused, and the earlier claim
    // stays as it was.
    if (!named || named->OwnerActor() != client.CurrentCallSender()) {
        Debug::LogError("The gun box refused view " + std::to_string(viewID) + " from actor " +
                        std::to_string(client.CurrentCallSender()) + ": not a view of the sender.");
        return;
    }
    interactingPlayerViewID = viewID;
}

void RandomGunBox::PlayBoxAnimation(std::string animationName) {
    // The name arrives over the network, so only the two states this class sends are played.
    if (animationName != kOpenState && animationName != kCloseState) {
        Debug::LogError("The gun box refused to play the animation '" + animationName + "'.");
        return;
    }
    if (Animator* box = animator.Get()) box->Play(animationName);
}

void RandomGunBox::SendAnimation(const char* state) {
    if (!view) {
        Debug::LogError(std::string("The gun box has no network view; '").append(state).append("' is not sent."));
        return;
    }
    // Passed as std::string to match the parameter type of PlayBoxAnimation.
    view->RPC("PlayBoxAnimation", CallTarget::All, std::string(state));
}

// ---------------------------------------------------------------------------------------------
// Rolling and taking

// Paid once, when a roll starts; taking the rolled gun is free, and presses while a roll runs or
// while the taken gun waits for the box to move change nothing.
void RandomGunBox::OnInteractDungeon(int viewID) {
    if (!playerInsideArea || broken_) return;
    // Only two stages let a press through: a gun waiting to be taken, and an idle box. A running
    // roll stops at the isFinished test, a taken gun at the isGunSpawned test after it.
    const bool gunWaiting = isGunSpawned && !gunTaken;
    if (!gunWaiting && !isFinished) return;
    if (!gunWaiting && isGunSpawned) return;
    interacting = true;
    Interact(viewID, true);
}

void RandomGunBox::Update() {
    if (broken_) return;
    // The frame's call carries no player and no press, so it cannot start a roll; it can still
    // take a waiting gun with key R.
    Interact(-1, false);
    LoopGuns(world().GetTime().deltaTime);
}

void RandomGunBox::Interact(int viewID, bool pressed) {
    if (interactingPlayerViewID == -1 &&
        std::find(playersInAreaViewID.begin(), playersInAreaViewID.end(), viewID) != playersInAreaViewID.end()) {
        // A press by a player in the area claims a free box on this client without waiting for the
        // network call.
        interactingPlayerViewID = viewID;
    }
    if (!playerInsideArea || interactingPlayerViewID == -1) return;
    if (!isGunSpawned) {
        const bool rollRequested = pressed && interacting && isFinished;
        // Cleared before the checks, so a press that fails them is not kept for a later frame.
        interacting = false;
        if (!rollRequested) return;
        // Outside a room Score gives -1, which fails for any price of zero or more. A score equal
        // to the price is enough.
        if (shop_player::Score(world()) < pointsPrice) return;
        shop_player::AddScore(world(), -pointsPrice);
        StartRoll();
    } else if (!gunTaken && (interacting || world().GetService<Input>().GetKeyDown(KeyCode::R))) {
        TakeGun();
        interacting = false;
        gunTaken = true;
        doOnce = false;
    }
}

void RandomGunBox::StartRoll() {
    if (AudioSource* roll = randomSoundManage.Get()) roll->Play();
    SendAnimation(kOpenState);
    // This draw sets only where the cycling starts. LoopGuns steps on from here, so the gun won is
    // the index reached when the roll's time runs out.
    gunIndex = world().GetRandom().Range(0, static_cast<int>(spawnedObjects.size()));
    // Hands control to LoopGuns, which advances the roll from the next call on.
    isFinished = false;
}

void RandomGunBox::TakeGun() {
    Inventory1* hotbar = playerController ? playerController->inventory.Get() : nullptr;
    if (!hotbar) {
        Debug::LogError("The player at the gun box has no hotbar; the gun stays.");
        return;
    }
    // Old guns go first: RemoveGuns empties every slot holding a gun and would take the new one as
    // well.
    shop_player::RemoveGuns(*hotbar);
    Debug::Log("Last gun spawned33: " + std::to_string(gunIndex));
    // gunIndex still names the displayed gun, because stepping stops when the roll ends and no new
    // roll starts while isGunSpawned is set.
    shop_player::GiveGun(world(), weapons[static_cast<size_t>(gunIndex)], *hotbar);
    if (GameObject* shown = latestObject.Get()) shown->SetActive(false);
    HideGuns();
    SendAnimation(kCloseState);
}

void RandomGunBox::LoopGuns(float dt) {
    // This part runs from the end of a roll until MoveBoxPosition clears isGunSpawned, and so also
    // after the gun was taken.
    if (isGunSpawned) {
        spawnedGunTimer += dt;
        // Reset only here: the waiting time of a taken gun carries over to the next shown gun.
        if (spawnedGunTimer > spawnedGunDuration) {
            Debug::Log("Destroying gun");
            if (GameObject* shown = latestObject.Get()) {
                shown->SetActive(false);
                // Only the extra copy made for the result is destroyed; the displays in
                // spawnedObjects are hidden and reused by later rolls.
                world().Destroy(shown);
            }
            latestObject = nullptr;
            spawnedGunTimer = 0.0f;
            HideGuns();
            SendAnimation(kCloseState);
            openBoxDelayTimer = 0.0f;
            doOnce = false;
        }
    }
    if (isFinished) return;

    loopTimer += dt;
    // The frame that passes loopGunDuration does no further step, so the result is the index last
    // reached. It is shown as a fresh copy with no rotation, while the cycling displays are
    // hidden.
    if (loopTimer > loopGunDuration) {
        loopTimer = 0.0f;
        HideGuns();
        Debug::Log("Last gun spawned: " + std::to_string(gunIndex));
        latestObject = MakeDisplay(prefabsToSpawn[static_cast<size_t>(gunIndex)], glm::quat(1, 0, 0, 0));
        if (GameObject* shown = latestObject.Get()) shown->SetActive(true);
        isFinished = true;
        isGunSpawned = true;
        openBoxDelayTimer = 0.0f;
    } else {
        openBoxDelayTimer += dt;
        // Cycling waits until the box has been opening for openBoxDelayDuration, so with the
        // defaults about 3.7 of the 4.2 seconds show changing guns.
        if (openBoxDelayTimer > openBoxDelayDuration) {
            showGunTimer += dt;
            // The timer restarts from zero, so steps fall on whole frames: at 0.05 seconds a
            // frame, 0.12 is first passed after three frames, giving one step every 0.15 seconds.
            if (showGunTimer > showGunDuration) {
                HideGuns();
                // Wraps at the end: with four displays, index 3 is followed by (3 + 1) % 4 = 0.
                gunIndex = (gunIndex + 1) % static_cast<int>(spawnedObjects.size());
                if (GameObject* shown = spawnedObjects[static_cast<size_t>(gunIndex)].Get()) shown->SetActive(true);
                showGunTimer = 0.0f;
            }
        }
    }
    // Reached only while a roll runs, so the sound starts on its first frame. Taking the gun or
    // letting it expire clears doOnce for the next roll.
    if (!doOnce) {
        if (AudioSource* once = source.Get()) once->Play();
        doOnce = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Displays and positions

void RandomGunBox::HideGuns() {
    for (const auto& display : spawnedObjects) {
        if (GameObject* go = display.Get()) go->SetActive(false);
    }
}

glm::vec3 RandomGunBox::DisplayPosition() const {
    return transform().GetPosition() + glm::vec3(0.0f, kDisplayHeight, 0.0f);
}

GameObject* RandomGunBox::MakeDisplay(const std::string& templateName, const glm::quat& rotation) {
    // Created through the world, not the network client as GiveGun does. The caller decides
    // whether the copy is active.
    GameObject* display = world().Instantiate(templateName, DisplayPosition(), rotation);
    if (!display) {
        Debug::LogError("The gun box's display '" + templateName + "' could not be created.");
        return nullptr;
    }
    // Divides the template's own scale, so its proportions stay: a scale of 1 becomes about 0.15.
    display->transform().SetLocalScale(display->transform().GetLocalScale() / kDisplayShrink);
    return display;
}

void RandomGunBox::SpawnObjects() {
    spawnedObjects.clear();
    for (const std::string& name : prefabsToSpawn) {
        GameObject* display = MakeDisplay(name, transform().GetRotation());
        if (display) display->SetActive(false);
        // Kept even when missing, so that display i still stands for weapons[i].
        spawnedObjects.push_back(display);
    }
}

void RandomGunBox::PlaceAtCurrentPosition() {
    // Callers make sure boxPositions is not empty. The entry itself may be gone, in which case the
    // box keeps its place.
    const Transform* at = boxPositions[static_cast<size_t>(currentBoxPos)].Get();
    if (!at) {
        Debug::LogError("The gun box's position " + std::to_string(currentBoxPos) + " is gone; it stays.");
        return;
    }
    transform().SetPosition(at->GetPosition());
    transform().SetRotation(at->GetRotation());
}

void RandomGunBox::MoveBoxPosition() {
    // Clearing both flags makes the box idle again; until then OnInteractDungeon turns presses
    // away after a taken gun.
    gunTaken = false;
    isGunSpawned = false;
    if (!boxPositions.empty()) {
        // Each client steps its own index, as no position is sent: with three positions the order
        // is 0, 1, 2, 0.
        currentBoxPos = (currentBoxPos + 1) % static_cast<int>(boxPositions.size());
        PlaceAtCurrentPosition();
        for (const auto& display : spawnedObjects) {
            // Displays were created at a world position, so they are moved along after the box
            // itself has been placed.
            if (GameObject* go = display.Get()) go->transform().SetPosition(DisplayPosition());
        }
    }
    interactingPlayerViewID = -1;
}
