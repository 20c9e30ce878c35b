/*
 * Keeps a list of enabled animators and evaluates them from a World frame hook. Each animator
 * points back to its system, and both sides clear that link when they go.
 */
#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/core/World.h"

namespace platform {

AnimationSystem::AnimationSystem(World& world) : world_(world) {
    hook_ = world_.AddFrameHook(FramePhase::Animation, [this] { Evaluate(world_.DeltaTime()); });
}

AnimationSystem::~AnimationSystem() {
    world_.RemoveFrameHook(hook_);
    for (Animator* animator : animators_) animator->system_ = nullptr;
}

void AnimationSystem::Register(Animator& animator) {
    if (animator.system_ == this) return;
    animators_.push_back(&animator);
    animator.system_ = this;
}

void AnimationSystem::Unregister(Animator& animator) {
    animators_.erase(std::remove(animators_.begin(), animators_.end(), &animator), animators_.end());
    animator.system_ = nullptr;
}

void AnimationSystem::Evaluate(float deltaTime) {
    // Animation events can enable, disable or destroy animators during the loop, so it walks a
    // copy and checks each entry again; an animator added meanwhile waits for the next evaluation.
    std::vector<Ref<Animator>> snapshot(animators_.begin(), animators_.end());
    for (auto& ref : snapshot) {
        Animator* animator = ref.Get();
        if (!animator || animator->system_ != this || !animator->isActiveAndEnabled()) continue;
        world_.RunAs(animator, [&] { animator->Evaluate(deltaTime); });
    }
}

}  // namespace platform
