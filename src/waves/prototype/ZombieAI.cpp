/*
 * Drives a simple chaser that turns to its target and steps forward each frame, and damages
 * whatever "Player" object it runs into.
 */
#include "waves/prototype/ZombieAI.h"

#include "platform/core/World.h"
#include "platform/net/client/LocalObjects.h"
#include "platform/physics/PhysicsTypes.h"
#include "player/prototypes/PlayerHealth.h"

using namespace platform;

// Looked up once: with no player found here, the zombie stands still for good.
void ZombieAI::Start() { player = net::FindLocalWithTag(world(), "Player"); }

void ZombieAI::Update() {
    const GameObject* target = player.Get();
    if (!target) return;
    transform().LookAt(target->transform());
    // Uses the heading just set by LookAt; at speed 2, a 0.02 s frame moves it 0.04 units.
    transform().SetPosition(transform().GetPosition() +
                            transform().Forward() * moveSpeed * world().DeltaTime());
}

void ZombieAI::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject();
    if (!other || !other->CompareTag("Player")) return;
    PlayerHealth* health = other->GetComponent<PlayerHealth>();
    if (!health) {
        world().GetLog().Warning("ZombieAI: \"" + other->GetName() +
                                 "\" is tagged \"Player\" but has no PlayerHealth.");
        return;
    }
    health->TakeDamage(attackDamage);
}
