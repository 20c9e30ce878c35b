/*
 * Moves its object by random offsets each frame until shakeDuration has passed, then restores the
 * position recorded in Start.
 */
#include "ui/effects/ScreenShake.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"

using namespace platform;

void ScreenShake::Awake() { RegisterMethod("Shake", &ScreenShake::Shake); }

void ScreenShake::Start() { originalPosition = transform().GetLocalPosition(); }

void ScreenShake::Shake() { StartCoroutine(ShakeRoutine()); }

Routine ScreenShake::ShakeRoutine() {
    float elapsed = 0.0f;
    while (elapsed < shakeDuration) {
        Random& random = world().GetRandom();
        const float x = random.Range(-1.0f, 1.0f) * shakeMagnitude;
        const float y = random.Range(-1.0f, 1.0f) * shakeMagnitude;
        // Offsets are added to the recorded position, not the current one, so they do not add up;
        // a magnitude of 0.4 keeps x and y within 0.4 of it.
        transform().SetLocalPosition(glm::vec3(originalPosition.x + x, originalPosition.y + y, originalPosition.z));
        elapsed += world().DeltaTime();
        co_await NextFrame{};
    }
    transform().SetLocalPosition(originalPosition);
}
