/*
 * Copies ground, jump and speed state from the movement component on the same object into the
 * animator every frame. Awake looks up that component and the view; without either, or without an
 * animator, no parameter is written.
 */
#include "player/locomotion/TPCAnimator.h"

#include "player/locomotion/ThirdPersonControllerV2.h"

void TPCAnimator::Awake() {
    tpc = GetComponent<ThirdPersonControllerV2>();
    view = GetComponent<platform::net::NetworkView>();
}

void TPCAnimator::Update() {
    const platform::net::NetworkView* v = view.Get();
    if (!v || !v->IsMine() || !CharacterAnimator) return;
    UpdateAnimations();
}

void TPCAnimator::UpdateAnimations() {
    ThirdPersonControllerV2* controller = tpc.Get();
    if (!controller) return;
    platform::Animator& a = *CharacterAnimator;
    a.SetBool("Grounded", controller->isGrounded());
    a.SetBool("Jump", controller->jumped());
    a.SetFloat("Speed", controller->currentSpeed());
    a.SetFloat("MotionSpeed", kMotionSpeed);
}
