#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

// The prototype shooter's launcher: "Fire1" throws a copy of the projectile template out of the
// fire point. The object carrying it is spent against a "Zombie" it runs into, together with the
// zombie.
class PlayerShoot : public platform::Component {
public:
    std::string bulletPrefab;  // template name; the copy needs a rigid body
    platform::Ref<platform::Transform> firePoint;
    float bulletForce = 20.0f;

    void Update() override;
    void Shoot();
    void OnCollisionEnter(const platform::Collision& collision) override;
};
