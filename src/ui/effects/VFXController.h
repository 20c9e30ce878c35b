#pragma once

#include "platform/core/Component.h"

// Stops or clears the particle systems carried by the direct children of its object (children
// without one are skipped).
class VFXController : public platform::Component {
public:
    void Awake() override;

    void ClearAllParticles();
    void StopParticleSystems();
    void StopAndClearParticles();
};
