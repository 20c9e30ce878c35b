/*
 * Start caches the network view, and Update moves the cube only where that view is owned locally,
 * so other copies ignore their own device's axes. Without a view the cube stays put.
 */
#include "player/prototypes/CubeMovement.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/net/client/NetworkView.h"

using namespace platform;

void CubeMovement::Start() { view = GetComponent<net::NetworkView>(); }

void CubeMovement::Update() {
    const net::NetworkView* own = view.Get();
    if (!own || !own->IsMine()) return;
    const auto& input = world().GetService<Input>();
    const float dt = world().DeltaTime();
    glm::vec3 position = transform().GetPosition();
    position.x -= input.GetAxis("Horizontal") * speed * dt;
    position.z -= input.GetAxis("Vertical") * speed * dt;
    transform().SetPosition(position);
}
