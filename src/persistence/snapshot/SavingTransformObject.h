#pragma once

#include <glm/vec3.hpp>

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Pellindor::Saving {

// Records where the active objects tagged "SavingObject" stand, into the snapshot root on the same
// object, when `checkSavingObject` is set.
class SavingTransformObject : public platform::Component {
public:
    static constexpr const char* kTag = "SavingObject";

    std::vector<platform::Ref<platform::GameObject>> objsSaving;
    std::vector<glm::vec3> position;
    std::vector<glm::vec3> rotation;  // Euler angles in degrees, each in [0, 360)
    bool checkSavingObject = false;

    void Update() override;
    void SavingObject();

private:
    std::vector<platform::Ref<platform::GameObject>> allObjects;
};

}  // namespace Pellindor::Saving
