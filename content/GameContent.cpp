#include "content/GameContent.h"

#include "content/SignInScene.h"
#include "platform/core/World.h"

namespace content {

void RegisterGameContent(platform::World& world) {
    // Each area of the game registers its own scenes and templates here.
    RegisterSignInScene(world);
}

}  // namespace content
