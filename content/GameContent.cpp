#include "content/GameContent.h"

#include "content/GameScene.h"
#include "platform/core/World.h"

namespace content {

void RegisterGameContent(platform::World& world) {
    // Each area of the game registers its own scenes and templates here.
    RegisterGameScene(world);
}

}  // namespace content
