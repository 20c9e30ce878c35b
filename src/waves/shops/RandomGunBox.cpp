/*
 * Runs a shop box that sells a random gun: a paid roll flips through display models, the last one
 * waits to be taken for a limited time, and the box then closes and moves on. Each client runs its
 * own roll in LoopGuns and reports its start and end through AnnounceRoll. The controlling client
 * counts the open rolls and tells all clients when to open or close, which they apply in
 * ApplyBoxState. The gun itself passes through handOver_, whose roll ends only when the room
 * accepts it. A refusal puts the gun back on display, with a refund if its time then runs out.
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
    // The first two names must match the strings passed to view->RPC below, or the calls find no
    // receiver.
    RegisterMethod("PlayBoxAnimation", &RandomGunBox::PlayBoxAnimation);
    RegisterMethod("SetInteractingPlayer", &RandomGunBox::SetInteractingPlayer);
    RegisterMethod("MoveBoxPosition", &RandomGunBox::MoveBoxPosition);
    if (!view) view = gameObject().GetComponent<net::NetworkView>();
    if (!animator) animator = gameObject().GetComponent<Animator>();

    // Each client steps its own index through this list, so the boxes stay together only while the
    // clients hold the positions in the same order.
    boxPositions.clear();
    for (GameObject* position : world().FindGameObjectsWithTag("BoxPosition")) {
        boxPositions.push_back(&position->transform());
    }
    broken_ = !CheckAuthored();
    // Placed before SpawnObjects, because the displays take their position and rotation from the
    // box.
    if (!boxPositions.empty()) PlaceAtCurrentPosition();
    if (GameObject* panel = UI.Get()) panel->SetActive(false);
    if (!broken_) SpawnObjects();
    interactingPlayerViewID = -1;
    playersInAreaViewID.clear();
}

// Checks what later code relies on without looking again: gunIndex picks from both prefabsToSpawn
// and weapons, and the wrap-around divides by the number of displays or positions. With 5 displays
// and 4 guns, a roll ending on index 4 would read past the guns. Surplus guns are accepted but
// never rolled.
bool RandomGunBox::CheckAuthored() {
    const std::string box = "The gun box '" + gameObject().GetName() + "'";
    if (prefabsToSpawn.empty()) {
        Debug::LogError(box + " has no display templates; it rolls nothing.");
        return false;
    }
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
    // The lambda captures this, so the subscription must not outlive the box; passing this as the
    // owner lets OnDisable remove it.
    ThirdPersonControllerV2::OnInteractDungeon.Add([this](int viewID) { OnInteractDungeon(viewID); }, this);
}

void RandomGunBox::OnDisable() { ThirdPersonControllerV2::OnInteractDungeon.RemoveOwner(this); }

void RandomGunBox::ActivateWallGun(TestCharacterController& player) {
    Debug::Log("Player in area");
    playerController = &player;
    playerInsideArea = true;
    ThirdPersonControllerV2* character = player.mainController.Get();
    // No check for duplicates is made, and leaving erases one entry, so enter and leave calls have
    // to come in pairs.
    if (character && character->view) playersInAreaViewID.push_back(character->view->ViewId());
    UpdateUIPriceText();
    UpdateHint();
    if (GameObject* panel = UI.Get()) panel->SetActive(true);
}

void RandomGunBox::DeactivateWallGun(TestCharacterController& player) {
    Debug::Log("Player left area");
    playerController = nullptr;
    playerInsideArea = false;
    // The panel and flags are reset before the early return, so a character without a view still
    // leaves properly. A roll in progress is not stopped; its timers run on in Update.
    if (GameObject* panel = UI.Get()) panel->SetActive(false);
    ThirdPersonControllerV2* character = player.mainController.Get();
    if (!character || !character->view) return;
    auto it = std::find(playersInAreaViewID.begin(), playersInAreaViewID.end(), character->view->ViewId());
    if (it != playersInAreaViewID.end()) playersInAreaViewID.erase(it);
}

void RandomGunBox::UpdateUIPriceText() {
    if (Text* text = priceText.Get()) text->text = std::to_string(pointsPrice) + " points";
}

void RandomGunBox::UpdateHint() {
    if (Text* hint = hintText.Get()) hint->text = GunWaiting() ? kTakeHint : kRollHint;
}

// Gives -1 when the player, the character or its view is missing, the same value that stands for
// nobody in interactingPlayerViewID.
int RandomGunBox::LocalPlayerViewId() const {
    const TestCharacterController* player = playerController.Get();
    const ThirdPersonControllerV2* character = player ? player->mainController.Get() : nullptr;
    return character && character->view ? character->view->ViewId() : -1;
}

// ---------------------------------------------------------------------------------------------
// The interacting player, shared with every client

void RandomGunBox::RequestInteractingPlayer(int myViewID) {
    if (interactingPlayerViewID != -1) return;
    if (!view) {
        Debug::LogError("The gun box has no network view; the interacting player is not sent.");
        return;
    }
    // The field is not set here but when the call arrives in SetInteractingPlayer.
    view->RPC("SetInteractingPlayer", CallTarget::All, myViewID);
}

// A peer may name only a character of its own.
void RandomGunBox::SetInteractingPlayer(int viewID) {
    const NetworkClient& client = world().GetService<NetworkClient>();
    const net::NetworkView* named = client.FindView(viewID);
    if (!named || named->OwnerActor() != client.CurrentCallSender()) {
        Debug::LogError("The gun box refused view " + std::to_string(viewID) + " from actor " +
                        std::to_string(client.CurrentCallSender()) + ": not a view of the sender.");
        return;
    }
    interactingPlayerViewID = viewID;
}

// Names the player on this client alone, without a call, and only if the box is free and the view
// is listed as being in the area. True means that somebody is named, not necessarily viewID. The
// name holds until the box moves or SetInteractingPlayer replaces it.
bool RandomGunBox::NameInteractingPlayer(int viewID) {
    if (interactingPlayerViewID == -1 && std::find(playersInAreaViewID.begin(), playersInAreaViewID.end(),
                                                   viewID) != playersInAreaViewID.end()) {
        interactingPlayerViewID = viewID;
    }
    return interactingPlayerViewID != -1;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing: the controlling client follows the rolls of every player

bool RandomGunBox::Controls() const { return view && view->IsMine(); }

// An owner of 0 means that no player owns the view, and the room's master then stands in. With no
// room either, the result is 0. PlayBoxAnimation compares this with the sender to tell a box state
// from a roll.
int RandomGunBox::ControllerActor() const {
    if (view && view->OwnerActor() != 0) return view->OwnerActor();
    NetworkClient& client = world().GetService<NetworkClient>();
    const net::NetworkRoom* room = client.CurrentRoom();
    return room ? room->MasterActor() : 0;
}

void RandomGunBox::AnnounceRoll(bool open) {
    // The controller must count its own roll directly: receivers read a PlayBoxAnimation call from
    // the controller as an order to the box, not as a roll.
    if (Controls()) {
        CountRoll(world().GetService<NetworkClient>().LocalActorNumber(), open);
        return;
    }
    SendAnimation(open ? kOpenState : kCloseState);
}

void RandomGunBox::CountRoll(int actor, bool open) {
    if (open) {
        rolls_.Open(actor);
    } else if (!rolls_.Close(actor)) {
        Debug::LogError("The gun box ignored a close from actor " + std::to_string(actor) +
                        ", who has no roll open.");
    }
}

// Sends only when the answer changes. With two players rolling, the count going 0 to 1 sends open,
// 1 to 2 and 2 to 1 send nothing, and 1 to 0 sends close. askedOpen_ is updated before the call
// goes out, so later frames do not repeat it.
void RandomGunBox::FollowRolls() {
    const bool open = rolls_.AnyOpen();
    if (open == askedOpen_) return;
    askedOpen_ = open;
    SendAnimation(open ? kOpenState : kCloseState);
}

void RandomGunBox::PlayBoxAnimation(std::string animationName) {
    if (animationName != kOpenState && animationName != kCloseState) {
        Debug::LogError("The gun box refused to play the animation '" + animationName + "'.");
        return;
    }
    const bool open = animationName == kOpenState;
    const int sender = world().GetService<NetworkClient>().CurrentCallSender();
    // Only the controlling client opens and closes the box; from anyone else it is a roll of theirs.
    if (sender == ControllerActor()) {
        ApplyBoxState(open);
    } else {
        CountRoll(sender, open);
    }
}

// Applies the controller's order on the receiving client. The controller leaves askedOpen_ alone,
// since FollowRolls may already have asked for a newer state than the one arriving.
void RandomGunBox::ApplyBoxState(bool open) {
    Animator* box = animator.Get();
    if (open) {
        // Opened again before the closing animation moved it: it moves now, as on every other client.
        if (movePending_) MoveBoxPosition();
        if (box) box->Play(kOpenState);
    } else {
        if (box) box->Play(kCloseState);
        // Stays set until MoveBoxPosition runs; meanwhile OnInteractDungeon starts no new roll.
        movePending_ = true;
    }
    // A client that becomes the controller carries on from the last state it saw.
    if (!Controls()) askedOpen_ = open;
}

void RandomGunBox::SendAnimation(const char* state) {
    if (!view) {
        Debug::LogError(std::string("The gun box has no network view; '").append(state).append("' is not sent."));
        return;
    }
    view->RPC("PlayBoxAnimation", CallTarget::All, std::string(state));
}

// If these were the last open rolls, the controller's next FollowRolls sends the close.
void RandomGunBox::OnPlayerLeft(const net::Player& player) { rolls_.Drop(player.ActorNumber()); }

// ---------------------------------------------------------------------------------------------
// Rolling and taking

// Paid once, when a roll starts: taking the rolled gun is free, and presses while a roll runs change
// nothing.
void RandomGunBox::OnInteractDungeon(int viewID) {
    if (!playerInsideArea || broken_) return;
    if (handOver_.Pending()) return;  // the gun taken may yet come back to wait
    if (!NameInteractingPlayer(viewID)) return;
    // Tested before the price, so that a player with too few points left can still take a gun
    // already paid for.
    if (GunWaiting()) {
        TakeGun();
        return;
    }
    if (!isFinished) return;
    if (movePending_) return;  // closing: it rolls again at its next position
    // A score equal to the price is enough: 950 points at a price of 950 start a roll and leave 0.
    if (shop_player::Score(world()) < pointsPrice) return;
    shop_player::AddScore(world(), -pointsPrice);
    // Kept so that a refund returns what was paid, whatever pointsPrice is by then.
    paidForRoll_ = pointsPrice;
    StartRoll();
}

void RandomGunBox::Update() {
    if (broken_) return;
    // Polled each frame, so a client that takes over control carries on without a separate step. A
    // roll started further down is picked up on the next frame.
    if (Controls()) FollowRolls();
    const Input& input = world().GetService<Input>();
    if (playerInsideArea && (input.GetKeyDown(KeyCode::E) || input.GetKeyDown(KeyCode::R))) {
        // Should the controller event fire for the same key press too, the second call changes
        // nothing: isFinished is already false after a start, and a take leaves handOver_ pending.
        OnInteractDungeon(LocalPlayerViewId());
    }
    LoopGuns(world().GetTime().deltaTime);
}

void RandomGunBox::StartRoll() {
    if (AudioSource* roll = randomSoundManage.Get()) roll->Play();
    gunTaken = false;
    refusedThisRoll_ = false;
    // Picks where the flipping starts, not the final gun. LoopGuns steps on from here: with 4
    // displays, a start at 3 and 6 steps end on (3 + 6) % 4 = 1.
    gunIndex = world().GetRandom().Range(0, static_cast<int>(spawnedObjects.size()));
    isFinished = false;
    loopTimer = openBoxDelayTimer = showGunTimer = 0.0f;
    AnnounceRoll(true);
    UpdateHint();
}

// A gun that cannot be given stays waiting, and the player is told why. A given gun's roll ends once
// the room has kept the gun.
void RandomGunBox::TakeGun() {
    Inventory1* hotbar = playerController ? playerController->inventory.Get() : nullptr;
    std::string why = "You have no hotbar to carry it.";
    Debug::Log("Last gun spawned33: " + std::to_string(gunIndex));
    // The display and the gun share gunIndex, so the player gets the gun that was shown. Without a
    // hotbar, Give is not reached and the text preset in why is used.
    if (!hotbar || !handOver_.Give(world(), weapons[static_cast<size_t>(gunIndex)], *hotbar,
                                   GunHandOver::OldGuns::Replace, why)) {
        shop_player::Tell(hintText.Get(), why + " The gun waits.");
        return;
    }
    gunTaken = true;
    isGunSpawned = false;
    doOnce = false;
    DestroyShownGun();
    HideGuns();
    UpdateHint();
}

void RandomGunBox::OnInstantiationAccepted(int viewId) {
    // Accepted returns false for any view but the waiting gun, so other objects' answers close no
    // roll here.
    if (handOver_.Accepted(viewId)) AnnounceRoll(false);
}

// The room refused the gun taken: it waits for the player again, its full time, where the box stands
// now. Its roll was never announced closed, so the box stays open for it.
void RandomGunBox::OnInstantiationRefused(int viewId, net::ErrorCode code, const std::string&) {
    if (!handOver_.Refused(viewId)) return;
    // Makes LoopGuns give the points back if the gun's renewed wait runs out.
    refusedThisRoll_ = true;
    gunTaken = false;
    isGunSpawned = true;
    spawnedGunTimer = 0.0f;
    DestroyShownGun();
    latestObject = MakeDisplay(prefabsToSpawn[static_cast<size_t>(gunIndex)], glm::quat(1, 0, 0, 0));
    if (GameObject* shown = latestObject.Get()) shown->SetActive(true);
    shop_player::Tell(hintText.Get(), handOver_.RefusalText(code) + " The gun waits.");
}

void RandomGunBox::RefundRefusedRoll() {
    // The flag and the amount are both cleared, so one payment is returned once; the amount is
    // zeroed last because the message still needs it.
    refusedThisRoll_ = false;
    shop_player::AddScore(world(), paidForRoll_);
    shop_player::Tell(hintText.Get(), "The room had no space for the gun in time: your " +
                                          std::to_string(paidForRoll_) + " points are given back.");
    paidForRoll_ = 0;
}

// Advances two separate stages: a rolled gun waiting to be taken, then a roll still flipping. The
// waiting stage runs with isFinished true, so after its timeout the function returns before the
// rolling code.
void RandomGunBox::LoopGuns(float dt) {
    if (GunWaiting()) {
        spawnedGunTimer += dt;
        if (spawnedGunTimer > spawnedGunDuration) {
            Debug::Log("Destroying gun");
            DestroyShownGun();
            spawnedGunTimer = 0.0f;
            HideGuns();
            isGunSpawned = false;
            openBoxDelayTimer = 0.0f;
            doOnce = false;
            // An unclaimed gun ends its roll here, a taken one in OnInstantiationAccepted. The
            // count must get one close for each open, or the box would stay open.
            AnnounceRoll(false);
            UpdateHint();
            // Comes after UpdateHint because both write to hintText, and the refund message would
            // otherwise be replaced at once.
            if (refusedThisRoll_) RefundRefusedRoll();
        }
    }
    if (isFinished) return;

    loopTimer += dt;
    if (loopTimer > loopGunDuration) {
        loopTimer = 0.0f;
        HideGuns();
        Debug::Log("Last gun spawned: " + std::to_string(gunIndex));
        // The gun shown at the end is a fresh copy kept in latestObject, apart from the reusable
        // displays that HideGuns has just switched off.
        latestObject = MakeDisplay(prefabsToSpawn[static_cast<size_t>(gunIndex)], glm::quat(1, 0, 0, 0));
        if (GameObject* shown = latestObject.Get()) shown->SetActive(true);
        isFinished = true;
        isGunSpawned = true;
        spawnedGunTimer = 0.0f;  // every rolled gun waits its full time
        openBoxDelayTimer = 0.0f;
        UpdateHint();
    } else {
        openBoxDelayTimer += dt;
        // This timer is not reset during the roll, so once past the delay each further frame feeds
        // showGunTimer. If loopGunDuration is no longer than the delay, nothing flips and the
        // starting index wins.
        if (openBoxDelayTimer > openBoxDelayDuration) {
            showGunTimer += dt;
            if (showGunTimer > showGunDuration) {
                HideGuns();
                // Wraps to the first display: with 3 of them, index 2 gives (2 + 1) % 3 = 0. A
                // display that could not be created leaves its step blank but still counts.
                gunIndex = (gunIndex + 1) % static_cast<int>(spawnedObjects.size());
                if (GameObject* shown = spawnedObjects[static_cast<size_t>(gunIndex)].Get()) shown->SetActive(true);
                showGunTimer = 0.0f;
            }
        }
    }
    // Sounds once in a roll; doOnce is rearmed when the gun is taken or its time runs out.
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

void RandomGunBox::DestroyShownGun() {
    if (GameObject* shown = latestObject.Get()) {
        // Hidden first, so it is out of sight at once, whenever Destroy takes effect.
        shown->SetActive(false);
        world().Destroy(shown);
    }
    latestObject = nullptr;
}

glm::vec3 RandomGunBox::DisplayPosition() const {
    return transform().GetPosition() + glm::vec3(0.0f, kDisplayHeight, 0.0f);
}

GameObject* RandomGunBox::MakeDisplay(const std::string& templateName, const glm::quat& rotation) {
    // Created through the world, not the network client, so a display exists on this client alone;
    // the real gun comes from handOver_.
    GameObject* display = world().Instantiate(templateName, DisplayPosition(), rotation);
    if (!display) {
        Debug::LogError("The gun box's display '" + templateName + "' could not be created.");
        return nullptr;
    }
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

// Needs a non-empty list, which both callers check. If the marker object is gone, the box stays
// put, though MoveBoxPosition has already advanced the index.
void RandomGunBox::PlaceAtCurrentPosition() {
    const Transform* at = boxPositions[static_cast<size_t>(currentBoxPos)].Get();
    if (!at) {
        Debug::LogError("The gun box's position " + std::to_string(currentBoxPos) + " is gone; it stays.");
        return;
    }
    transform().SetPosition(at->GetPosition());
    transform().SetRotation(at->GetRotation());
}

// A roll of this client's that is still running or waiting goes along with the box (the box closes
// over one only when another client's close crossed this client's new roll); a waiting gun then
// waits its full time again at the new place.
void RandomGunBox::MoveBoxPosition() {
    movePending_ = false;
    if (GunWaiting()) {
        // Three cases follow from here: a waiting gun gets its full time again, a finished roll
        // has its leftovers cleared, and a roll still flipping keeps its timers untouched.
        spawnedGunTimer = 0.0f;
    } else if (isFinished) {
        gunTaken = false;
        isGunSpawned = false;
        DestroyShownGun();
    }
    if (!boxPositions.empty()) {
        // With 3 positions the index runs 0, 1, 2 and back to 0.
        currentBoxPos = (currentBoxPos + 1) % static_cast<int>(boxPositions.size());
        PlaceAtCurrentPosition();
        // The displays are created without a parent, so they do not follow the box and must be
        // moved one by one.
        for (const auto& display : spawnedObjects) {
            if (GameObject* go = display.Get()) go->transform().SetPosition(DisplayPosition());
        }
        if (GameObject* shown = latestObject.Get()) shown->transform().SetPosition(DisplayPosition());
    }
    // Frees the box, so that the next player to interact at the new position can be named.
    interactingPlayerViewID = -1;
    UpdateHint();
}
