#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "items/IInteractable.h"
#include "items/IItemCarrier.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/Outline.h"
#include "waves/shops/GunID.h"

class Inventory1;
class ThirdPersonControllerV2;
class IItemDescriptionPanel;

// The character's interaction and equipment component, on a child of the character. On the owner's
// copy it aims from the screen's centre, highlights and uses what it aims at, fires the gun in hand,
// shows the hotbar's or the hand slot's tool in the hand, picks items up by contact, refills drinks in
// water, pulls dropped resources in and spends the sword and shield boosts. The companion robot uses
// the same component with `isAI`: then only the position pin and the pull of dropped items run.
class TestCharacterController : public platform::Component, public IItemCarrier {
public:
    static constexpr float kAimReach = 15.0f;       // the aim ray's length
    static constexpr float kHighlightReach = 3.0f;  // highlights only this close to the component
    static constexpr float kFlyToMeRate = 4.0f;     // fraction of the remaining way per second

    platform::Ref<Inventory1> inventory;       // the hotbar; its selectedSlot is the selection
    platform::Ref<Inventory1> otherInventory;  // equipment; slot 0 is the tool in hand
    platform::Ref<ThirdPersonControllerV2> mainController;
    platform::Ref<platform::net::NetworkView> view;  // the character's; taken from the parents if unset
    bool isAI = false;                               // the component serves a companion robot
    bool canMove = true;                             // false while a menu is open
    uint32_t IgnoreMe = 0;                           // layers the aim and shot rays pass through
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::Transform> handle;  // the hand; its children are the models shown in it

    // The gun models in the hand, in the same order on every client: shot remote calls carry indexes
    // into this list. They sit outside this component's object, which is inactive on remote copies.
    std::vector<platform::Ref<GunID>> gunsInHandle;
    bool hasItemHandle = false;  // the hand slot's item is shown in the hand
    bool hasGunWindows = false;  // the selected hotbar slot's gun is shown in the hand
    int extraDamage = 1;         // factor on this character's gun damage; 2 with the sword power-up

    // The outline the aim switched on last (kept, switched off, until another replaces it) and the
    // use button's target: a component of the aimed object that implements IInteractable.
    platform::Ref<platform::Outline> currentOutlineInteraction;
    platform::Ref<platform::Component> currentInteractable;

    bool isShooting = false;
    float shootDuration = 0.3f;  // the shooting pose lasts this long after the last shot
    float shootTimer = 0.0f;

    std::vector<platform::Ref<platform::Transform>> flyToMeItems;  // dropped items pulled toward us
    platform::Ref<platform::Component> assignedRobot;              // the robot chosen to be seated, or none
    glm::vec3 defaultPos{0.0f, -0.145f, 0.0f};                     // local position, put back every frame

    platform::Ref<platform::GameObject> personalCrafting;
    platform::Ref<platform::GameObject> buildingUI;
    platform::Ref<platform::GameObject> mobileUI;
    platform::Ref<platform::GameObject> powerUP;  // the sword visual
    platform::Ref<platform::GameObject> useSwordButton;
    platform::Ref<platform::GameObject> useShieldButton;

    // true: uses the current target; false: fires the gun in hand (a player only).
    void TryInteract(bool isUse);
    // Whether a gun is held. The hotbar's gun answers at once; otherwise the hand slot decides and the
    // animator learns the answer.
    bool HasGun();
    // Shows the right model in the hand: from the hotbar selection (true) or the hand slot (false).
    void AttachToolToCharacter(bool isMouseWheel) override;
    Inventory1* CarriedInventory() const override { return inventory.Get(); }

    void OpenCraftingMenu();
    void CloseCraftingMenu();
    void UseSword();
    void UseShield();
    void ActivatePowerUp();
    // Destroys every collider below `parent` (not its own), child by child, each child's before its
    // children's.
    void RemoveCollidersRecursively(platform::Transform& parent);

    // The use button's target as its interface, or nullptr.
    IInteractable* CurrentInteractable() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerStay(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    bool IsRemoteCopy() const;
    bool HandlesContacts() const;
    void ReadMenuKeys();
    void UpdateShootingPose();
    void Aim();
    void HighlightAimed(platform::GameObject& hit, bool show);
    void SwitchOutline(bool on);
    void Use();
    void Fire();
    int FirstShownGun() const;
    bool CastFromScreenCentre(float reach, platform::RaycastHit& hit);
    platform::Camera* MainCamera();
    IItemDescriptionPanel* DescriptionPanel();
    void ShowGunFromHotbar();
    void ShowItemFromHandSlot();
    void HideHandModels();  // on this client only
    void ShowGunToRoom(ThirdPersonControllerV2& controller, int gunID);
    void ShowEmptyHandToRoom();
    void SetAnimatorBool(const char* name, bool value);
    void PlayAnimatorState(const char* state);
    void SpendBoost(int type);
    void FlyToMe(float dt);
    void RefillDrinks();

    platform::Ref<platform::Camera> camera_;  // the main camera, looked up when it changes
    static constexpr double kPanelSearchInterval = 1.0;
    platform::Ref<platform::Component> descriptionPanel_;  // the HUD panel, kept once found
    double nextPanelSearch_ = 0.0;                         // unscaled time of the next search
    bool reportedNoCamera_ = false;
    bool gunShownToRoom_ = false;  // the last hand announced to the room holds a gun
};
