/*
 * Start locks and hides the cursor; each Update adds the mouse motion to two running angles and
 * eases the target toward the rotation they give.
 */
#include "player/prototypes/MouseLookCamera.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"

using namespace platform;

void MouseLookCamera::Start() {
    auto& input = world().GetService<Input>();
    input.SetCursorLockState(CursorLockMode::Locked);
    input.SetCursorVisible(false);
}

void MouseLookCamera::Update() {
    const auto& input = world().GetService<Input>();
    mouseX += input.GetAxis("Mouse X") * sensitivity;
    mouseY -= input.GetAxis("Mouse Y") * sensitivity;
    // The stored pitch itself is clamped, so motion past the limit does not pile up and turning
    // back acts at once.
    mouseY = Clamp(mouseY, -90.0f, 90.0f);
    if (Transform* target = player.Get()) {
        target->SetRotation(Lerp(target->GetRotation(), Euler(mouseY, mouseX, 0.0f), world().DeltaTime() * 10.0f));
    }
}
