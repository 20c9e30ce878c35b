// The robot's movement, mining and unloading.
#include <glm/glm.hpp>

#include "base/buildings/Building.h"
#include "base/robot/AICharacters.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/mining/Resource.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "player/interaction/TestCharacterController.h"

using namespace platform;

// The distance is in 3D, so a height difference counts towards every range check that uses it.
float AICharacters::DistanceTo(const Transform& other) const {
    return glm::distance(transform().GetPosition(), other.GetPosition());
}

// Walks while the target is farther than minDistance and within chaseRadius, and otherwise stands.
// With the defaults 3 and 10, a target at 3 or at 12 makes the robot stand, and one at 7 makes it
// walk. Meant to be called again each frame, since it sets a velocity and not a path.
void AICharacters::Follow(Transform& followTarget) {
    const glm::vec3 from = transform().GetPosition();
    const glm::vec3 to = followTarget.GetPosition();
    const float d = glm::distance(from, to);
    if (minDistance < d && d <= chaseRadius) {
        PlayState("RobotWalkAnim2");
        const glm::vec3 offset = to - from;
        const float length = glm::length(offset);
        // Normalised in 3D: a target above or below slows the walk on the ground.
        const glm::vec3 direction = length > 1e-5f ? offset / length : glm::vec3(0.0f);
        if (Rigidbody* body = enemyRigidbody.Get()) {
            // Clearing first lifts the full rotation freeze that MineTick sets. Freezing X and Z
            // again keeps the robot upright while it can still turn about Y.
            body->SetConstraints(kConstraintsNone);
            body->SetConstraints(kFreezeRotationX | kFreezeRotationZ);
            // With moveSpeed 5 and an offset of (3, 4, 0), the length is 5 and direction.x is 0.6,
            // so the robot moves at 3 along X.
            body->SetVelocity(glm::vec3(direction.x * moveSpeed, 0.0f, direction.z * moveSpeed));
            body->SetAngularVelocity(glm::vec3(0.0f));
        }
    } else {
        Stop();
    }
    // Runs when standing too, so the robot keeps facing its target. Zeroing the X angle afterwards
    // removes the tilt LookAt gives for a target above or below.
    transform().LookAt(followTarget);
    const glm::vec3 euler = transform().GetEulerAngles();
    transform().SetEulerAngles(glm::vec3(0.0f, euler.y, euler.z));
}

// Ends the motion but leaves robotAction and secondaryAction as they are, so Follow can call it on
// arrival without ending the gathering.
void AICharacters::Stop() {
    PlayState("RobotIdle");
    if (Rigidbody* body = enemyRigidbody.Get()) {
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
}

// One frame of gathering, with secondaryAction choosing the phase. The fullness test follows the
// work in the same frame, so a hit that fills the robot sends it to storage at once.
void AICharacters::Gather() {
    if (secondaryAction == RobotAction::gather) {
        WorkPhase(world().DeltaTime());
        if (robotAction != RobotAction::gather) return;  // no resource left: stopped
    }
    // During the storage phase the test is skipped, so the building chosen when the robot became
    // full stays the target.
    if (secondaryAction != RobotAction::storage && !FullnessTest()) return;
    StoragePhase();
}

// Spends the frame on one thing: finding a resource, walking to it or mining it. A newly found
// resource is approached from the next frame on.
void AICharacters::WorkPhase(float dt) {
    Transform* resourceAt = targetResource.Get();
    if (!resourceAt) {
        // The resource went away (used up and gone): look for the next one of the kind.
        if (Item1* kind = toFind.Get()) {
            FindResource(*kind);
        } else {
            Halt();
        }
        return;
    }
    // Arrived means within minDistance, as Follow stops there: at exactly minDistance it works.
    if (DistanceTo(*resourceAt) > minDistance) {
        Follow(*resourceAt);
        return;
    }
    if (auto* resource = resourceAt->gameObject().GetComponent<Resource>()) MineTick(*resource, dt);
}

void AICharacters::MineTick(Resource& resource, float dt) {
    Animator* anim = animator.Get();
    // The clip name tells whether mining is already under way, so the turn and the rotation freeze
    // belong to its start and are skipped while the clip plays.
    if (!anim || anim->GetCurrentClipName(0) != "RobotMine") {
        transform().Rotate(glm::vec3(0.0f, kMiningTurnDegrees, 0.0f));
        if (Rigidbody* body = enemyRigidbody.Get()) body->SetConstraints(kFreezeRotation);
    }
    PlayState("RobotMine");
    gatherTimer += dt;
    // With a duration of 0.5 and frames of 0.2, the timer reads 0.2, 0.4, 0.6 and the third frame
    // hits. The reset to zero below drops the extra 0.1.
    if (gatherTimer <= gatherDuration) return;
    HitResource(resource);
    // An amount of 0 still counts as usable; exhausted means below zero. FindResource uses the
    // same test, so the resource just used up is not chosen again.
    if (resource.currentAmount < 0) {
        if (Item1* kind = toFind.Get()) FindResource(*kind);
    }
    if (!toFind) secondaryAction = RobotAction::storage;
    gatherTimer = 0.0f;
}

void AICharacters::HitResource(Resource& resource) {
    if (GameObject* interactor = Interactor()) {
        resource.Interact(*interactor);
    } else {
        Debug::LogError("The robot '" + gameObject().GetName() +
                        "' has no interaction component to mine with.");
    }
}

// Needs an interactable target, but the hit goes to targetResource; FindResource points both at
// the same object. The timer is shared with MineTick.
void AICharacters::Interactions() {
    Transform* aimed = target.Get();
    Transform* resourceAt = targetResource.Get();
    if (!aimed || !resourceAt || !aimed->gameObject().GetComponent<IInteractable>()) return;
    auto* resource = resourceAt->gameObject().GetComponent<Resource>();
    if (!resource) return;
    gatherTimer += world().DeltaTime();
    if (gatherTimer <= gatherDuration) return;
    HitResource(*resource);
    gatherTimer = 0.0f;
}

// More than a test: when it returns true it has also picked targetStorage and switched to the
// storage phase. The pick may be null, and StoragePhase then halts. A missing material or
// inventory counts as not full.
bool AICharacters::FullnessTest() {
    // The material is the target resource's drop, chosen with the resource.
    const Item1* material = gatheringItem.Get();
    TestCharacterController* own = controller.Get();
    Inventory1* carried = own ? own->inventory.Get() : nullptr;
    if (!material || !carried || !carried->IsInventoryFull(*material)) return false;
    targetStorage = FindStorage();
    Debug::Log("Robot inventory is full");
    secondaryAction = RobotAction::storage;
    return true;
}

void AICharacters::StoragePhase() {
    Transform* storage = targetStorage.Get();
    if (!storage) {
        Halt();
        return;
    }
    // Called before the range check so that on arrival its standing branch has already stopped the
    // robot when unloading begins.
    Follow(*storage);
    if (DistanceTo(*storage) > minDistance) return;
    InteractStorage();
    if (!dropItemsAttempted) return;

    const Item1* material = gatheringItem.Get();
    TestCharacterController* own = controller.Get();
    Inventory1* carried = own ? own->inventory.Get() : nullptr;
    // Room for the gathered material is enough to resume, so the robot need not have been emptied.
    if (material && carried && carried->CanAdd(*material)) {
        secondaryAction = RobotAction::gather;  // back to work
        return;
    }
    auto* building = storage->gameObject().GetComponent<Building>();
    Inventory1* stock = building ? building->inventory.Get() : nullptr;
    if (!stock || !material || !stock->CanAdd(*material)) Debug::Log("INVENTORIES ARE FULL");
    Halt();
}

void AICharacters::InteractStorage() {
    Transform* storage = targetStorage.Get();
    auto* building = storage ? storage->gameObject().GetComponent<Building>() : nullptr;
    if (!building) return;
    Debug::Log("Storage isnt null");
    if (building->buildingType != Building::BuildingType::storage) return;
    Debug::Log("Is storage type");
    // Set before the inventories are checked, so that StoragePhase goes on to its decision even
    // when one is missing, instead of repeating the attempt.
    dropItemsAttempted = true;
    TestCharacterController* own = controller.Get();
    Inventory1* carried = own ? own->inventory.Get() : nullptr;
    Inventory1* stock = building->inventory.Get();
    if (!carried || !stock) {
        Debug::LogError("The robot or the storage '" + storage->gameObject().GetName() +
                        "' has no inventory.");
        return;
    }
    stock->AddInventory(*carried);
}

Transform* AICharacters::FindResource(Item1& resourceToFind) {
    // Stored before the search because WorkPhase and MineTick read it to look for the next
    // resource of the kind.
    toFind = &resourceToFind;
    resourcesInScene.clear();
    Resource* nearest = nullptr;
    float bound = kSearchBound;
    for (Resource* resource : world().FindObjectsOfType<Resource>()) {
        resourcesInScene.emplace_back(resource);
        if (resource->id != resourceToFind.id || resource->currentAmount < 0) continue;
        const float d = DistanceTo(resource->transform());
        // The strict comparison keeps the first of equals: distances 12, 7, 7 select the second
        // resource. One at kSearchBound or beyond is not selected.
        if (d < bound) {
            bound = d;
            nearest = resource;
        }
    }
    if (!nearest) {
        Debug::Log("No resource found");
        Halt();
        return nullptr;
    }
    Debug::Log("Closest resource: " + nearest->gameObject().GetName());
    targetResource = &nearest->transform();
    target = &nearest->transform();
    const GameObject* drop = world().Prototype(nearest->material);
    // A null item makes FullnessTest return false, so the unloading trip depends on this lookup.
    gatheringItem = drop ? drop->GetComponent<Item1>() : nullptr;
    if (!gatheringItem)
        Debug::LogError("The resource '" + nearest->gameObject().GetName() + "' drops no item ('" +
                        nearest->material + "').");
    return &nearest->transform();
}

Transform* AICharacters::FindStorage() {
    buildingsInScene.clear();
    const Item1* material = gatheringItem.Get();
    Building* nearest = nullptr;
    float bound = kSearchBound;
    for (Building* building : world().FindObjectsOfType<Building>()) {
        buildingsInScene.emplace_back(building);
        if (building->buildingType != Building::BuildingType::storage) continue;
        // Without a material yet (the I key before any gathering) any storage building counts.
        const Inventory1* stock = building->inventory.Get();
        if (!stock || (material && !stock->CanAdd(*material))) continue;
        const float d = DistanceTo(building->transform());
        if (d < bound) {
            bound = d;
            nearest = building;
        }
    }
    if (!nearest) {
        Debug::Log("No storage found");
        return nullptr;
    }
    Debug::Log("Closest storage: " + nearest->gameObject().GetName());
    return &nearest->transform();
}
