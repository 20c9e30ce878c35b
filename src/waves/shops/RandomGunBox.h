#pragma once

#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/ui/Graphic.h"
#include "player/interaction/GunShopAreas.h"
#include "player/interaction/TestCharacterController.h"
#include "waves/shops/GunBoxRolls.h"
#include "waves/shops/GunHandOver.h"

// The random gun box, a room object. For its price the local player inside its area rolls a gun: the
// displays change on the roller's client until the roll ends on one gun, which waits its full time to
// be taken. Players on several clients may roll at once: the box opens everywhere with the first roll
// and closes, moving on to the next box position, only when the last roll has ended. The client that
// controls the box (the master, for the room object) alone opens and closes it; every other client's
// "PlayBoxAnimation" is its player's roll beginning or ending.
class RandomGunBox : public platform::net::NetworkedComponent,
                     public IGunShopArea,
                     public IGunBoxInteraction {
public:
    static constexpr const char* kOpenState = "openTreasureChest";
    static constexpr const char* kCloseState = "closeTreasureChest";
    static constexpr float kDisplayHeight = 1.5f;  // displays float this far above the box
    static constexpr float kDisplayShrink = 6.5f;  // displays are the gun templates scaled down
    static constexpr const char* kRollHint = "USE (E) or R to roll a gun";
    static constexpr const char* kTakeHint = "USE (E) or R to take the gun";

    std::vector<std::string> prefabsToSpawn;  // display templates, one per gun
    std::vector<platform::Ref<platform::GameObject>> spawnedObjects;
    platform::Ref<platform::GameObject> UI;  // the price panel
    platform::Ref<platform::Text> priceText;
    platform::Ref<platform::Text> hintText;  // on the price panel: the keys, or why a take failed
    std::vector<std::string> weapons;  // network gun templates; weapons[i] is shown by prefabsToSpawn[i]
    platform::Ref<TestCharacterController> playerController;
    bool playerInsideArea = false;
    int pointsPrice = 0;
    std::vector<platform::Ref<platform::Transform>> boxPositions;
    int currentBoxPos = 0;
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::net::NetworkView> view;
    std::vector<int> playersInAreaViewID;
    int interactingPlayerViewID = -1;
    platform::Ref<platform::AudioSource> randomSoundManage;  // the roll sound
    platform::Ref<platform::AudioSource> source;             // played once per roll
    bool gunTaken = false;
    float loopGunDuration = 4.2f;
    float loopTimer = 0.0f;
    float showGunTimer = 0.0f;
    float showGunDuration = 0.12f;
    int gunIndex = 0;
    bool isFinished = true;     // no roll is running
    bool isGunSpawned = false;  // the rolled gun is shown and waits to be taken
    float spawnedGunTimer = 0.0f;
    float spawnedGunDuration = 5.0f;
    platform::Ref<platform::GameObject> latestObject;
    float openBoxDelayTimer = 0.0f;
    float openBoxDelayDuration = 0.5f;
    bool doOnce = false;

    void ActivateWallGun(TestCharacterController& player) override;
    void DeactivateWallGun(TestCharacterController& player) override;
    void RequestInteractingPlayer(int myViewID) override;
    // The use button of the player with this view id; keys E and R at the box do the same.
    void OnInteractDungeon(int viewID);
    // Bound to the closing animation: on to the next box position.
    void MoveBoxPosition();

    // Remote-call receivers.
    void PlayBoxAnimation(std::string animationName);
    void SetInteractingPlayer(int viewID);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPlayerLeft(const platform::net::Player& player) override;
    void OnInstantiationAccepted(int viewId) override;
    void OnInstantiationRefused(int viewId, platform::net::ErrorCode code,
                                const std::string& message) override;

private:
    bool CheckAuthored();
    bool GunWaiting() const { return isGunSpawned && !gunTaken; }
    int LocalPlayerViewId() const;
    // The first press of a player in the area names it the interacting player; true once there is one.
    bool NameInteractingPlayer(int viewID);
    void StartRoll();
    void TakeGun();
    void RefundRefusedRoll();
    void LoopGuns(float dt);
    void HideGuns();
    void DestroyShownGun();
    void SpawnObjects();
    void UpdateUIPriceText();
    void UpdateHint();
    void PlaceAtCurrentPosition();
    glm::vec3 DisplayPosition() const;
    platform::GameObject* MakeDisplay(const std::string& templateName, const glm::quat& rotation);

    // ---- opening and closing ----
    bool Controls() const;
    int ControllerActor() const;
    // This client's roll began or ended: counted here on the controlling client, asked for elsewhere.
    void AnnounceRoll(bool open);
    void CountRoll(int actor, bool open);
    // On the controlling client: opens the box for the first open roll, closes it after the last.
    void FollowRolls();
    void ApplyBoxState(bool open);
    void SendAnimation(const char* state);

    bool broken_ = false;  // authored wrongly: logged once, never rolls
    GunBoxRolls rolls_;
    // The taken gun until the room keeps it: its roll is announced closed only then.
    GunHandOver handOver_;
    // What this client paid for its current roll, and whether the room refused the gun it took: a
    // refused gun that then runs out its time is paid back, since the player did come to take it.
    int paidForRoll_ = 0;
    bool refusedThisRoll_ = false;
    // What this client asked for as the controller, or else the last state the controller sent.
    bool askedOpen_ = false;
    bool movePending_ = false;  // closed, and the closing animation has not moved it yet
};
