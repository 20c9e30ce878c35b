/*
 * Applies clear or stop to the particle systems found one level below its object. The three public
 * methods are registered by name in Awake and share one helper that visits the children; deeper
 * descendants are not reached.
 */
#include "ui/effects/VFXController.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;

namespace {
template <class F>
void ForEachChildSystem(Transform& parent, F&& f) {
    // Loops over a copy of the child list, so the loop stays valid if f changes the children.
    for (Transform* child : std::vector<Transform*>(parent.Children())) {
        if (auto* system = child->gameObject().GetComponent<ParticleSystem>()) f(*system);
    }
}
}  // namespace

void VFXController::Awake() {
    RegisterMethod("ClearAllParticles", &VFXController::ClearAllParticles);
    RegisterMethod("StopParticleSystems", &VFXController::StopParticleSystems);
    RegisterMethod("StopAndClearParticles", &VFXController::StopAndClearParticles);
}

void VFXController::ClearAllParticles() {
    ForEachChildSystem(transform(), [](ParticleSystem& system) { system.Clear(); });
}

void VFXController::StopParticleSystems() {
    ForEachChildSystem(transform(), [](ParticleSystem& system) { system.Stop(); });
}

void VFXController::StopAndClearParticles() {
    ClearAllParticles();
    StopParticleSystems();
}
