#include "player/interaction/TestCharacterController.h"

bool TestCharacterController::HasGun() {
    if (hasGunWindows) return true;
    // The hand slot of the equipment inventory can hold a gun only once the inventory exists on the
    // character; until then it is empty, which answers no gun.
    if (platform::Animator* a = animator.Get()) a->SetBool("hasGun", false);
    return false;
}
