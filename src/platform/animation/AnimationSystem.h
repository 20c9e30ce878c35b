#pragma once

#include <vector>

namespace platform {

class Animator;
class World;

// Evaluates the World's enabled animators in the animation phase of each frame, in the order they
// were enabled. Reached with world.GetService<AnimationSystem>().
class AnimationSystem {
public:
    explicit AnimationSystem(World& world);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void Register(Animator& animator);
    void Unregister(Animator& animator);
    void Evaluate(float deltaTime);

private:
    World& world_;
    std::vector<Animator*> animators_;
    int hook_ = 0;
};

}  // namespace platform
