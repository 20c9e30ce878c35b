#pragma once

#include <memory>

#include "platform/animation/Animator.h"
#include "platform/async/Routine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/net/client/NetworkView.h"
#include "platform/ui/Graphic.h"
#include "player/interaction/InteractionKinds.h"

class EnemyAI;
class WaveSpawner;

// A placed defence owned by the player who dropped it. While enabled it is a target for the enemies;
// every copy aims at the nearest enemy its client holds and fires, and the owner's shots hit. Enemies
// touching it wear its health down. The health is shared by "UpdateHealth"; at zero it goes.
class Turret : public platform::Component, public InteractionKindOf<InteractionKind::Turret> {
public:
    // Argument: the turret's object.
    using EnableDisableEvent = platform::StaticEvent<platform::GameObject*>;
    inline static const EnableDisableEvent OnEnableTurret;
    inline static const EnableDisableEvent OnDisableTurret;

    static constexpr const char* kShootState = "shoot";

    platform::Ref<platform::Transform> cannon;  // the turning part; its forward is the aim
    float attackRange = 10.0f;
    float attackInterval = 1.0f;  // seconds between timed target searches
    float collisionDamage = 3.0f;  // per physics step of contact with an enemy
    float maxHealth = 100.0f;
    float currentHealth = 0.0f;  // authored on the template, normally equal to maxHealth
    platform::Ref<platform::Image> healthbar;
    platform::Ref<platform::net::NetworkView> view;
    float shotTimer = 0.0f;
    float shotDuration = 0.5f;     // least time between shots
    float detectionAngle = 60.0f;  // full opening of the firing cone, degrees
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::AudioSource> attackSoundManage;
    std::shared_ptr<platform::AudioClip> attackSound;
    platform::Ref<WaveSpawner> waveSpawner;
    int interval = 5;  // frames between per-frame target searches
    platform::Ref<EnemyAI> closestEnemy;
    float closestDistance = 0.0f;

    // Loses health and shares the new value with every copy.
    void TakeDamage(float damage);
    // Shares a health carried over from the inventory when the turret was dropped.
    void SavePreviousHealth(float health);
    // Remote-call receiver: the health any copy has reached.
    void UpdateHealth(float newHealth);

    void FindClosestEnemy();
    void MoveAndShoot();
    bool IsEnemyInFront(const EnemyAI& enemy) const;
    platform::Routine AttackCoroutine();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnCollisionStay(const platform::Collision& collision) override;

private:
    void Fire(EnemyAI& target);
    void TurnCannonToward(const EnemyAI& target);
    void RemoveDeadTurret();
    void SendHealth(float health);

    bool removalRequested_ = false;
};
