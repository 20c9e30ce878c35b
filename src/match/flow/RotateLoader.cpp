/*
 * Scales the turn by frame time, so 90 degrees per second over 0.02 seconds gives 1.8 degrees.
 */
#include "match/flow/RotateLoader.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"

void RotateLoader::Update() {
    transform().Rotate(glm::vec3(0.0f, 0.0f, 1.0f), rotationSpeed * world().DeltaTime(),
                       platform::Space::Self);
}
