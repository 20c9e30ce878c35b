#include "content/GameContent.h"

#include "content/GameScene.h"
#include "content/MenuScenes.h"
#include "content/PlayerTemplate.h"
#include "content/SandboxScene.h"
#include "content/SignInScene.h"
#include "content/StoreWindow.h"
#include "platform/core/World.h"

namespace content {

void RegisterGameContent(platform::World& world) {
    // Each area of the game registers its own scenes and templates here.
    RegisterSignInScene(world);
    RegisterMenuScenes(world);
    RegisterStoreTemplates(world);
    RegisterGameScene(world);
    RegisterPlayerTemplates(world);
    RegisterSandboxScene(world);
}

}  // namespace content
