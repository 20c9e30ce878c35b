/*
 * Assembles a turret under a given root object and supplies the animation controller it uses. The
 * turret component comes last, because it is handed the cannon, the fill image and the animator
 * made before it. The fill image is shared: the turret component and the health bar both refer to
 * it.
 */
#include "waves/turrets/TurretTemplate.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "waves/turrets/Turret.h"
#include "waves/turrets/TurretHealthBar.h"

using namespace platform;

std::shared_ptr<const AnimatorController> TurretAnimatorController() {
    // Built at the first call and shared by the later ones; handed out as const, so one turret
    // cannot change the states of another.
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Turret");
        c->AddState("idle", 1.0f, true);
        c->AddState(Turret::kShootState, 0.5f, false).AddTransition("idle").AtExitTime(1.0f);
        return c;
    }();
    return controller;
}

void BuildTurret(GameObject& root) {
    World& w = root.world();
    root.AddComponent<net::NetworkView>();
    auto* animator = root.AddComponent<Animator>(TurretAnimatorController());
    auto* source = root.AddComponent<AudioSource>();
    source->playOnAwake = false;
    // Raising the centre by half the height puts the bottom of the box at the root's origin: it
    // spans 0 to 1.5, where the cannon sits.
    root.AddComponent<BoxCollider>(glm::vec3(1.0f, 1.5f, 1.0f), glm::vec3(0.0f, 0.75f, 0.0f));
    // Contacts are reported only where one side is simulated; the turret itself never moves.
    auto* body = root.AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetConstraints(kFreezePosition | kFreezeRotation);

    GameObject* cannon = w.CreateGameObject("Cannon", &root.transform());
    cannon->transform().SetLocalPosition(glm::vec3(0.0f, 1.5f, 0.0f));

    GameObject* bar = w.CreateGameObject("HealthBar", &root.transform());
    bar->transform().SetLocalPosition(glm::vec3(0.0f, 2.2f, 0.0f));
    bar->AddComponent<Canvas>()->SetEnabled(false);
    auto* fill = w.CreateGameObject("Fill", &bar->transform())->AddComponent<Image>();
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->raycastTarget = false;
    bar->AddComponent<TurretHealthBar>()->fill = fill;

    auto* turret = root.AddComponent<Turret>();
    turret->cannon = &cannon->transform();
    turret->currentHealth = turret->maxHealth;
    turret->healthbar = fill;
    turret->animator = animator;
}
