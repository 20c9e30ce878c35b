/*
 * Assembles an enemy object from its settings and supplies the state machine that animates it.
 * BuildEnemy puts the networking, movement, collision and sound components on the root, hangs the
 * attack trigger and the hit marker below it, then hands those parts to EnemyAI as references.
 * Walking travels as a synchronised bool, while the Attack and Die triggers are not tracked here.
 * The controller is shared, so differences between enemies come from the settings.
 */
#include "waves/enemies/EnemyTemplate.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/sync/NetworkParameterSync.h"
#include "platform/net/sync/NetworkTransformSync.h"
#include "platform/physics/Collider.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/enemies/SetEnemyDie.h"

using namespace platform;

std::shared_ptr<const AnimatorController> EnemyAnimatorController() {
    // Built on the first call and then shared, so a state or transition changed here changes for
    // each enemy that uses it.
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Enemy");
        c->AddBool("Move").AddTrigger("Attack").AddTrigger("Die");
        AnimatorState& idle = c->AddState("Idle", 1.0f, true);
        AnimatorState& walk = c->AddState("walk", 1.0f, true);
        c->AddState(EnemyAI::kAttackState, 1.0f, false).AddTransition("Idle").AtExitTime(1.0f);
        // The event name must match the method that SetEnemyDie registers. No transition leads out
        // of this state, so a dead enemy does not fall back to "Idle" or "walk".
        c->AddState(EnemyAI::kDeathState, 2.0f, false).AddEvent(0.5f, "OnEnemyDie");
        idle.AddTransition(EnemyAI::kAttackState).When("Attack");
        walk.AddTransition(EnemyAI::kAttackState).When("Attack");
        idle.AddTransition("walk").When("Move");
        walk.AddTransition("Idle").When("Move", ConditionMode::IfNot);
        c->AddAnyStateTransition(EnemyAI::kDeathState).When("Die");
        return c;
    }();
    return controller;
}

void BuildEnemy(GameObject& root, const EnemyTemplateSettings& settings) {
    World& w = root.world();
    root.transform().SetLocalScale(glm::vec3(settings.scale));
    root.AddComponent<net::NetworkView>();
    root.AddComponent<net::NetworkTransformSync>();
    auto* animator = root.AddComponent<Animator>(EnemyAnimatorController());
    // The walk is streamed by the master; the attack and death follow the remote calls on every client.
    auto* parameters = root.AddComponent<net::NetworkParameterSync>();
    // Both lambdas hold a Ref, not the raw pointer: once the animator is gone, the reader reports
    // false and the writer does nothing.
    Ref<Animator> streamed(animator);
    parameters->Track(
        "Move", [streamed] { return Value(streamed ? streamed->GetBool("Move") : false); },
        [streamed](const Value& v) {
            if (streamed && std::holds_alternative<bool>(v)) streamed->SetBool("Move", std::get<bool>(v));
        });
    auto* body = root.AddComponent<CapsuleCollider>(0.5f, 2.0f, 1, glm::vec3(0, 1, 0));
    auto* swing = root.AddComponent<AudioSource>();
    swing->playOnAwake = false;
    swing->clip = settings.attackSound;
    auto* agent = root.AddComponent<NavMeshAgent>();
    agent->SetSpeed(settings.speed);
    agent->updateRotation = false;  // the enemy turns itself toward its target

    // As a child of the root it takes on the root's scale: at scale 2, the local offset (0, 1, 1)
    // lies 2 units up and 2 ahead, and the unit box spans 2.
    GameObject* hitBox = w.CreateGameObject("Damage", &root.transform());
    hitBox->SetTag("Damage");
    hitBox->transform().SetLocalPosition(glm::vec3(0, 1, 1));
    hitBox->AddComponent<BoxCollider>(glm::vec3(1, 1, 1))->SetIsTrigger(true);
    hitBox->SetActive(false);
    GameObject* hitMarker = w.CreateGameObject("HitVFX", &root.transform());
    hitMarker->SetActive(false);

    auto* enemy = root.AddComponent<EnemyAI>();
    enemy->health = settings.health;
    enemy->damage = settings.damage;
    enemy->animator = animator;
    enemy->collider = body;
    enemy->agent = agent;
    enemy->damageCollider = hitBox;
    enemy->hitVFX = hitMarker;
    enemy->attackSound = swing;
    root.AddComponent<SetEnemyDie>()->enemyAI = enemy;
}
