#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/ui/Graphic.h"
#include "player/interaction/GunShopAreas.h"
#include "player/interaction/TestCharacterController.h"
#include "waves/shops/GunHandOver.h"

// A wall rack that sells one gun (or a turret), or one power-up when it has no gun, for match score.
// Only the local player inside its trigger area buys: the use button, key E or key R arms a request
// that completes at once, or by itself once the score covers the price. A gun the room refuses is
// paid back.
class WallGuns : public platform::net::NetworkedComponent, public IGunShopArea {
public:
    static constexpr int kSwordBoost = 0;   // double damage
    static constexpr int kShieldBoost = 1;  // double maximum health
    static constexpr const char* kBuyHint = "USE (E) or R to buy";

    platform::Ref<platform::GameObject> UI;  // the price panel
    platform::Ref<platform::Text> priceText;
    platform::Ref<platform::Text> hintText;  // on the price panel: the keys, or why nothing was sold
    // Network template of the gun sold, or the template of a turret item; empty: the rack sells
    // `boostType`.
    std::string weapon;
    int pointsPrice = 0;
    bool playerInsideArea = false;
    platform::Ref<TestCharacterController> playerController;
    int boostType = kSwordBoost;
    platform::Ref<platform::AudioSource> cashSoundManage;
    std::shared_ptr<platform::AudioClip> cashSound;
    bool interacting = false;  // a purchase request is armed

    void ActivateWallGun(TestCharacterController& player) override;
    void DeactivateWallGun(TestCharacterController& player) override;
    // The use button of the player with this view id.
    void OnInteractDungeon(int viewID);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnInstantiationAccepted(int viewId) override;
    void OnInstantiationRefused(int viewId, platform::net::ErrorCode code,
                                const std::string& message) override;

private:
    void ShowPrice();
    // True when the sale happened and is to be paid.
    bool SellWeapon(Inventory1& hotbar);
    bool SellBoost();
    void Purchase();
    bool sellsNothing_ = false;  // neither a gun nor a known power-up: logged once, never sells
    GunHandOver handOver_;       // the gun sold, until the room keeps it
    int paidForPending_ = 0;     // what it cost, paid back should the room refuse it
};
