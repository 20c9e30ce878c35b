#pragma once

#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/net/client/NetworkView.h"
#include "platform/ui/Graphic.h"
#include "player/interaction/GunShopAreas.h"
#include "player/interaction/TestCharacterController.h"

// The random gun box, a room object. For its price the local player inside its area rolls a gun: the
// box opens everywhere, the displays change on the roller's client until the roll ends on one gun,
// which waits to be taken; taken or expired, the box closes everywhere and its closing animation
// moves it on to the next box position.
class RandomGunBox : public platform::Component, public IGunShopArea, public IGunBoxInteraction {
public:
    static constexpr const char* kOpenState = "openTreasureChest";
    static constexpr const char* kCloseState = "closeTreasureChest";
    static constexpr float kDisplayHeight = 1.5f;  // displays float this far above the box
    static constexpr float kDisplayShrink = 6.5f;  // displays are the gun templates scaled down

    std::vector<std::string> prefabsToSpawn;  // display templates, one per gun
    std::vector<platform::Ref<platform::GameObject>> spawnedObjects;
    platform::Ref<platform::GameObject> UI;  // the price panel
    platform::Ref<platform::Text> priceText;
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
    bool interacting = false;
    bool gunTaken = false;
    float loopGunDuration = 4.2f;
    float loopTimer = 0.0f;
    float showGunTimer = 0.0f;
    float showGunDuration = 0.12f;
    int gunIndex = 0;
    bool isFinished = true;   // no roll is running
    bool isGunSpawned = false;
    float spawnedGunTimer = 0.0f;
    float spawnedGunDuration = 5.0f;
    platform::Ref<platform::GameObject> latestObject;
    float openBoxDelayTimer = 0.0f;
    float openBoxDelayDuration = 0.5f;
    bool doOnce = false;

    void ActivateWallGun(TestCharacterController& player) override;
    void DeactivateWallGun(TestCharacterController& player) override;
    void RequestInteractingPlayer(int myViewID) override;
    // The use button of the player with this view id.
    void OnInteractDungeon(int viewID);
    // Bound to the closing animation: on to the next box position, idle again.
    void MoveBoxPosition();

    // Remote-call receivers.
    void PlayBoxAnimation(std::string animationName);
    void SetInteractingPlayer(int viewID);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool CheckAuthored();
    // A press (`pressed`) or the frame's run; rolls, takes the gun or advances the roll.
    void Interact(int viewID, bool pressed);
    void StartRoll();
    void TakeGun();
    void LoopGuns(float dt);
    void HideGuns();
    void SpawnObjects();
    void UpdateUIPriceText();
    void SendAnimation(const char* state);
    void PlaceAtCurrentPosition();
    glm::vec3 DisplayPosition() const;
    platform::GameObject* MakeDisplay(const std::string& templateName, const glm::quat& rotation);

    bool broken_ = false;  // authored wrongly: logged once, never rolls
};
