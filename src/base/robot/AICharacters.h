#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "items/IInteractable.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "player/interaction/InteractionKinds.h"

class Building;
class InventorySlot1;
class Item1;
class Resource;
class TestCharacterController;

// The companion robot. From its menu the player tells it to follow, stop or gather one kind of
// resource; gathering walks to the nearest resource of that kind, mines it with the tool in the
// robot's hand, picks up the drops, unloads into the nearest storage building when full and goes
// back to work. Only kinds the player has mined once can be chosen. Local to each client.
class AICharacters : public platform::Component,
                     public IInteractable,
                     public InteractionKindOf<InteractionKind::Robot> {
public:
    enum class RobotAction { gather = 0, stop = 1, follow = 2, storage = 3 };

    static constexpr float kSearchBound = 9999.0f;      // nearest-search start distance
    static constexpr float kMiningTurnDegrees = 37.0f;  // the swing turn when mining starts
    static constexpr glm::vec3 kSeatOffset{-1.5f, 0.0f,
                                           1.5f};  // where a seated robot waits, from its building

    platform::Ref<platform::Transform> target;
    platform::Ref<platform::Rigidbody> enemyRigidbody;
    float moveSpeed = 5.0f;
    float chaseRadius = 10.0f;
    float minDistance = 3.0f;
    platform::Ref<TestCharacterController> controller;  // the robot's own inventories
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::GameObject> robotUI;
    platform::Ref<platform::GameObject> robotInventory;
    platform::Ref<platform::GameObject> resourcesMenu;
    RobotAction robotAction = RobotAction::stop;
    RobotAction secondaryAction = RobotAction::stop;  // gather or storage while gathering
    platform::Ref<const Item1> gatheringItem;         // the material being gathered (a template's item)
    platform::Ref<platform::Transform> targetResource;
    platform::Ref<platform::Transform> targetStorage;
    std::vector<platform::Ref<Building>> buildingsInScene;
    bool dropItemsAttempted = false;
    float startGatherRotation = 0.0f;
    bool doOnce = false;
    float gatherTimer = 0.0f;
    float gatherDuration = 0.5f;
    platform::Ref<platform::Transform> interactingPlayer;
    bool isInteracting = false;
    std::vector<platform::Ref<Item1>> resources;  // one kind per resource slot
    std::vector<platform::Ref<InventorySlot1>> resourcesSlots;
    std::string resourceSlotGO;
    platform::Ref<platform::Transform> resourceSlotsParent;
    std::vector<platform::Ref<Resource>> resourcesInScene;
    platform::Ref<Item1> toFind;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

    // Opens the robot's menu for the player whose interaction object is `go`.
    void Interact(platform::GameObject& go) override;

    // ---- menu buttons ----
    void SetActionFollow();
    void SetActionStop();
    void SetActionGather();
    void Assign();
    void OpenRobotStorage();
    void CloseInventoryMenu();
    void OpenResourcesMenu();
    void CloseGatherMenu();
    void CloseRobotMenus();
    void StopInteracting();

    // Seats the robot at `building`: it stops, waits beside the building and is hidden until the seat
    // is freed.
    void SitAt(platform::Transform& building);

    // Unlocks the resource slots of every kind mined so far.
    void NewResourceMined();
    void LoadResources();

    // The nearest unexhausted resource of that kind, which becomes the target; nullptr (and the robot
    // stops) when there is none.
    platform::Transform* FindResource(Item1& resourceToFind);
    // The nearest storage building with room for one unit of the gathered material, or nullptr.
    platform::Transform* FindStorage();
    void InteractStorage();
    void Follow(platform::Transform& followTarget);
    void Stop();
    void Gather();
    // One mining tick against the target resource when the target can be used.
    void Interactions();

private:
    void WorkPhase(float dt);
    // True when the storage phase should run in this frame.
    bool FullnessTest();
    void StoragePhase();
    void MineTick(Resource& resource, float dt);
    void HitResource(Resource& resource);
    platform::GameObject* Interactor() const;
    void ReleasePlayer();
    void PlayState(const char* state);
    void Halt();
    float DistanceTo(const platform::Transform& other) const;
};
