#include "waves/director/WavesInstance.h"

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"

using namespace platform;

void WavesInstance::OnRoomCreated() { MakeDirector(); }

// The scene starts after the messages held by its load were handled, so a director the room already
// has is here by now.
void WavesInstance::Start() {
    if (!makeOnSceneStart) return;
    const auto& client = world().GetService<net::NetworkClient>();
    if (client.InRoom() && client.IsMasterClient()) MakeDirector();
}

void WavesInstance::MakeDirector() {
    if (world().Find(wavesScript + "(Clone)")) return;
    const GameObject* prototype = world().Prototype(wavesScript);
    if (!prototype) {
        Debug::LogError("No wave director template '" + wavesScript + "'; the room has no waves.");
        return;
    }
    const Transform& at = prototype->transform();
    world().GetService<net::NetworkClient>().InstantiateRoomObject(wavesScript, at.GetPosition(), at.GetRotation());
}
