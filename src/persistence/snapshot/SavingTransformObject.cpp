/*
 * Captures the position and rotation of the tagged scene objects on request and copies them into
 * the DataGeneralSaving on the same GameObject. The capture runs to its end within one Update. It
 * has to come before SavingData serialises that record for the new placements to be in the
 * snapshot.
 */
#include "persistence/snapshot/SavingTransformObject.h"

#include <cmath>

#include "persistence/snapshot/DataGeneralSaving.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace Pellindor::Saving {

namespace {

float Wrap360(float degrees) {
    // std::fmod keeps the sign of its input: 725 gives 5, but -90 stays -90 and needs the added
    // turn to become 270.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    if (wrapped >= 360.0f) wrapped = 0.0f;  // -0.00001 wraps to 360 in float
    return wrapped;
}

}  // namespace

void SavingTransformObject::Update() {
    if (!checkSavingObject) return;
    SavingObject();
    checkSavingObject = false;
}

void SavingTransformObject::SavingObject() {
    // Emptied first, so that a repeated capture replaces the earlier one.
    allObjects.clear();
    objsSaving.clear();
    position.clear();
    rotation.clear();
    for (platform::Transform* t : world().FindObjectsOfType<platform::Transform>()) {
        platform::GameObject& object = t->gameObject();
        allObjects.emplace_back(&object);
        // `allObjects` takes each object found, the other three lists just the tagged ones. Those
        // three grow together, so one index means the same object in all of them.
        if (!object.CompareTag(kTag)) continue;
        objsSaving.emplace_back(&object);
        position.push_back(t->GetPosition());
        const glm::vec3 euler = t->GetEulerAngles();
        rotation.emplace_back(Wrap360(euler.x), Wrap360(euler.y), Wrap360(euler.z));
    }
    auto* root = gameObject().GetComponent<DataGeneralSaving>();
    if (!root) {
        platform::Debug::LogError("SavingTransformObject on '" + gameObject().GetName() +
                                  "' has no DataGeneralSaving beside it; the capture is not stored.");
        return;
    }
    root->objAllPositionWithTag.objWithInstanceId = objsSaving;
    root->objAllPositionWithTag.position = position;
    root->objAllPositionWithTag.rotation = rotation;
}

}  // namespace Pellindor::Saving
