/*
 * Launches a projectile on each press of the fire button and handles collisions of the object that
 * carries the component. The two parts share no state, so a collision has its effect whether or
 * not anything was fired.
 */
#include "waves/prototype/PlayerShoot.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

using namespace platform;

void PlayerShoot::Update() {
    if (world().GetService<Input>().GetButtonDown("Fire1")) Shoot();
}

void PlayerShoot::Shoot() {
    const Transform* point = firePoint.Get();
    if (!point) {
        world().GetLog().Error("PlayerShoot on \"" + name() + "\" has no fire point; nothing was shot.");
        return;
    }
    GameObject* bullet = world().Instantiate(bulletPrefab, point->GetPosition(), point->GetRotation());
    if (!bullet) return;  // the registry has logged the unknown template
    Rigidbody* body = bullet->GetComponent<Rigidbody>();
    if (!body) {
        world().GetLog().Error("PlayerShoot: the projectile \"" + bulletPrefab + "\" has no rigid body to push.");
        return;
    }
    // An impulse is applied once and divided by the mass: with the default force of 20, a body of
    // mass 2 gains a speed of 10.
    body->AddForce(point->Forward() * bulletForce, ForceMode::Impulse);
}

void PlayerShoot::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject();
    if (!other || !other->CompareTag("Zombie")) return;
    world().Destroy(other);
    world().Destroy(&gameObject());
}
