#include "waves/director/WavesInstance.h"

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"

using namespace platform;

void WavesInstance::OnRoomCreated() {
    if (world().Find(wavesScript + "(Clone)")) return;
    const GameObject* prototype = world().Prototype(wavesScript);
    if (!prototype) {
        Debug::LogError("No wave director template '" + wavesScript + "'; the room has no waves.");
        return;
    }
    const Transform& at = prototype->transform();
    world().GetService<net::NetworkClient>().InstantiateRoomObject(wavesScript, at.GetPosition(), at.GetRotation());
}
