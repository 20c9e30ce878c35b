/*
 * Runs a rack's sale as a request that is armed first and completed later. The use event or a key
 * sets `interacting`, and Update tries the sale on each frame while the player stands in the area,
 * until the score covers the price and no earlier gun is pending. SellWeapon or SellBoost then
 * delivers, and only their success leads to Purchase, which takes the points. A gun handed over
 * through `handOver_` stays pending until the room accepts or refuses it, and a refusal returns
 * the recorded price.
 */
#include "waves/shops/WallGuns.h"

#include "items/Inventory1.h"
#include "items/Item1.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "waves/shops/GunID.h"
#include "waves/shops/ShopPlayer.h"
#include "waves/turrets/Turret.h"
#include "waves/turrets/TurretItem.h"

using namespace platform;

void WallGuns::Start() {
    ShowPrice();
    if (GameObject* panel = UI.Get()) panel->SetActive(false);
    cashSoundManage = gameObject().GetComponent<AudioSource>();
    // An empty `weapon` selects the power-up, so `boostType` matters only then: with no gun, 0 and
    // 1 sell, while 2 shuts the rack for good.
    if (weapon.empty() && boostType != kSwordBoost && boostType != kShieldBoost) {
        sellsNothing_ = true;
        Debug::LogError("The rack '" + gameObject().GetName() + "' has no gun and no power-up " +
                        std::to_string(boostType) + "; it sells nothing.");
    }
}

void WallGuns::OnEnable() {
    // The callback captures a bare `this`, so it is registered under this rack as owner for
    // OnDisable to remove it by the same key.
    ThirdPersonControllerV2::OnInteractDungeon.Add([this](int viewID) { OnInteractDungeon(viewID); }, this);
}

void WallGuns::OnDisable() { ThirdPersonControllerV2::OnInteractDungeon.RemoveOwner(this); }

void WallGuns::ShowPrice() {
    if (Text* text = priceText.Get()) text->text = std::to_string(pointsPrice) + " points";
    if (Text* hint = hintText.Get()) hint->text = kBuyHint;
}

void WallGuns::ActivateWallGun(TestCharacterController& player) {
    Debug::Log("Player in area");
    playerInsideArea = true;
    playerController = &player;
    // Also replaces a refusal text left on the hint from an earlier visit.
    ShowPrice();
    if (GameObject* panel = UI.Get()) panel->SetActive(true);
}

// Leaving keeps an armed request: it completes when the player comes back with the score.
void WallGuns::DeactivateWallGun(TestCharacterController&) {
    Debug::Log("Player left area");
    playerController = nullptr;
    playerInsideArea = false;
    if (GameObject* panel = UI.Get()) panel->SetActive(false);
}

void WallGuns::OnInteractDungeon(int) {
    if (!playerInsideArea || sellsNothing_) return;
    Debug::Log("Player inside area");
    interacting = true;
}

void WallGuns::Update() {
    TestCharacterController* player = playerController.Get();
    if (!playerInsideArea || !player || sellsNothing_) return;
    // The keys do what the use button does.
    const Input& input = world().GetService<Input>();
    // The view id is ignored by the handler, so -1 merely fills the parameter.
    if (input.GetKeyDown(KeyCode::E) || input.GetKeyDown(KeyCode::R)) OnInteractDungeon(-1);
    if (!interacting) return;
    // Below the price, or while the last gun sold waits for the room, the request stays armed and is
    // tried again next frame.
    if (handOver_.Pending()) return;
    const int score = shop_player::Score(world());
    // With a price of 500, a score of 450 returns here with the request still armed; at 500 the
    // sale goes on.
    if (score < pointsPrice) return;
    // Disarmed before the attempt, so a sale that fails below needs a new press instead of being
    // retried and logged every frame.
    interacting = false;

    bool sold = false;
    if (weapon.empty()) {
        sold = SellBoost();
    } else if (Inventory1* hotbar = player->inventory.Get()) {
        sold = SellWeapon(*hotbar);
    } else {
        Debug::LogError("The player at the rack '" + gameObject().GetName() + "' has no hotbar.");
    }
    if (!sold) return;
    Purchase();
    // Nothing was pending when this sale began, so a pending gun here is the one just sold.
    // Turrets and power-ups bypass `handOver_` and record no price.
    if (handOver_.Pending()) paidForPending_ = pointsPrice;
}

void WallGuns::OnInstantiationAccepted(int viewId) { handOver_.Accepted(viewId); }

void WallGuns::OnInstantiationRefused(int viewId, net::ErrorCode code, const std::string&) {
    // Points go back only when the hand-over recognises the refusal as its own.
    if (!handOver_.Refused(viewId)) return;
    shop_player::AddScore(world(), paidForPending_);
    const std::string paidBack = " Your " + std::to_string(paidForPending_) + " points are back.";
    shop_player::Tell(hintText.Get(), handOver_.RefusalText(code) + paidBack);
}

// Nothing is charged for what the hotbar did not get; the player is told why.
bool WallGuns::SellWeapon(Inventory1& hotbar) {
    const GameObject* prototype = world().Prototype(weapon);
    const Item1* sold = prototype ? prototype->GetComponent<Item1>() : nullptr;
    if (!sold) {
        Debug::LogError("The rack's gun '" + weapon + "' is no item template; nothing is sold.");
        return false;
    }
    std::string why;
    // Turrets branch off before the duplicate check, so holding one does not by itself block
    // buying another here.
    if (prototype->GetComponent<Turret>()) {
        // Carried as a local copy: the turret becomes a room object only where it is placed.
        if (CarryTurret(world(), weapon, hotbar, why)) return true;
        shop_player::Tell(hintText.Get(), why);
        return false;
    }
    if (shop_player::HoldsGun(hotbar, sold->id)) {
        Debug::Log("CANT PURCHASE!");
        return false;
    }
    auto oldGuns = GunHandOver::OldGuns::Replace;
    if (!prototype->GetComponent<GunID>()) {
        Debug::LogError("Weapon " + weapon + "does not have a GunID");
        // A template without gun data is still sold, but the hand-over is told to keep the old
        // guns rather than replace them.
        oldGuns = GunHandOver::OldGuns::Keep;
    }
    Debug::Log("Purchase happen");
    if (handOver_.Give(world(), weapon, hotbar, oldGuns, why)) return true;
    shop_player::Tell(hintText.Get(), why);
    return false;
}

bool WallGuns::SellBoost() {
    ThirdPersonControllerV2* character = playerController ? playerController->mainController.Get() : nullptr;
    if (!character) {
        Debug::LogError("The player at the rack '" + gameObject().GetName() + "' has no character.");
        return false;
    }
    // Start has ruled out other values for a rack without a gun, so anything but the sword boost
    // is the shield.
    const Ref<GameObject>& visual = boostType == kSwordBoost ? character->powerUP : character->powerUP2;
    // An active visual means the power-up is running: it is not sold twice.
    if (visual && visual->activeSelf()) return false;
    character->SetPowerUP(boostType);
    return true;
}

void WallGuns::Purchase() {
    if (AudioSource* source = cashSoundManage.Get()) {
        source->clip = cashSound;
        source->PlayOneShot(cashSound);
    }
    shop_player::AddScore(world(), -pointsPrice);
    if (Text* hint = hintText.Get()) hint->text = kBuyHint;  // what an earlier refusal said is over
    Debug::Log("Spawning gun");
}
