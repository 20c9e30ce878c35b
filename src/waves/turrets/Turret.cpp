#include "waves/turrets/Turret.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/physics/PhysicsTypes.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyAI.h"

using namespace platform;
using platform::net::CallTarget;
using platform::net::NetworkClient;

void Turret::Awake() {
    RegisterMethod("UpdateHealth", &Turret::UpdateHealth);
    if (!view) view = GetComponent<net::NetworkView>();
    if (!animator) animator = GetComponentInChildren<Animator>();
}

// ---------------------------------------------------------------------------------------------
// Announcing the turret as a target

void Turret::OnEnable() {
    // Nobody listening means no director yet: the turret is simply not a target.
    if (!OnEnableTurret.HasSubscribers()) return;
    Debug::Log("turret enabled");
    OnEnableTurret.Raise(&gameObject());
}

void Turret::OnDisable() {
    if (OnDisableTurret.HasSubscribers()) OnDisableTurret.Raise(&gameObject());
}

void Turret::Start() {
    waveSpawner = world().FindObjectOfType<WaveSpawner>();
    Debug::Log("Adding max health");
    attackSoundManage = GetComponent<AudioSource>();
    StartCoroutine(AttackCoroutine());
}

Routine Turret::AttackCoroutine() {
    for (;;) {
        WaitForSeconds wait{attackInterval};
        co_await wait;
        FindClosestEnemy();
    }
}

// ---------------------------------------------------------------------------------------------
// Aiming and shooting

// From the enemies this client holds, so that every copy of every player's turret aims and fires
// (only the owner's shot counts, in Fire).
void Turret::FindClosestEnemy() {
    const WaveSpawner* director = waveSpawner.Get();
    if (!director || director->enemiesInPlay.empty()) return;  // keep whatever target there was
    const std::vector<Ref<EnemyAI>>& enemies = director->enemiesInPlay;
    const glm::vec3 here = transform().GetPosition();
    const auto distanceTo = [&here](const EnemyAI& enemy) {
        return glm::distance(here, enemy.transform().GetPosition());
    };
    // The head of the list is taken as it is, dead or not; a gone one leaves the search open.
    EnemyAI* first = enemies.front().Get();
    closestEnemy = first;
    closestDistance = first ? distanceTo(*first) : std::numeric_limits<float>::infinity();
    for (size_t i = 1; i < enemies.size(); ++i) {
        EnemyAI* enemy = enemies[i].Get();
        if (!enemy || enemy->isDead) continue;
        const float distance = distanceTo(*enemy);
        if (distance < closestDistance) {  // on a tie the earlier entry stays
            closestEnemy = enemy;
            closestDistance = distance;
        }
    }
}

bool Turret::IsEnemyInFront(const EnemyAI& enemy) const {
    const Transform& aim = cannon ? *cannon.Get() : transform();
    const glm::vec3 toEnemy = enemy.transform().GetPosition() - aim.GetPosition();
    // Angle() counts a (nearly) zero direction as straight ahead.
    return Angle(aim.Forward(), toEnemy) <= detectionAngle * 0.5f;
}

void Turret::MoveAndShoot() {
    shotTimer += world().DeltaTime();
    EnemyAI* target = closestEnemy.Get();
    if (!target) return;
    if (IsEnemyInFront(*target) && shotTimer > shotDuration && closestDistance <= attackRange) Fire(*target);
    if (cannon) TurnCannonToward(*target);
}

void Turret::Fire(EnemyAI& target) {
    if (Animator* anim = animator.Get()) anim->Play(kShootState);
    if (AudioSource* source = attackSoundManage.Get()) {
        source->clip = attackSound;
        if (attackSound) source->Play();
    }
    // Only the owner's shot counts: the enemy credits its kill to the client that shot it.
    if (view && view->IsMine()) target.Interact(&gameObject());
    shotTimer = 0.0f;
}

void Turret::TurnCannonToward(const EnemyAI& target) {
    Transform& turning = *cannon.Get();
    const glm::vec3 toTarget = target.transform().GetPosition() - turning.GetPosition();
    if (glm::dot(toTarget, toTarget) < 1e-12f) return;  // the target sits on the cannon: no direction
    turning.SetRotation(Lerp(turning.GetRotation(), LookRotation(toTarget), world().DeltaTime()));
}

void Turret::Update() {
    const int64_t frame = world().GetTime().frameCount;
    if (interval > 0 && frame % interval == 0) FindClosestEnemy();
    MoveAndShoot();
    if (currentHealth <= 0.0f) RemoveDeadTurret();
}

// ---------------------------------------------------------------------------------------------
// Health

void Turret::OnCollisionStay(const Collision& collision) {
    const GameObject* other = collision.gameObject();
    if (other && other->GetComponent<EnemyAI>()) TakeDamage(collisionDamage);
}

void Turret::TakeDamage(float damage) {
    currentHealth -= damage;
    Debug::Log("Taking dmg");
    SendHealth(currentHealth);
    if (currentHealth > 0.0f) return;
    Debug::Log("TURRET DEATH");
    // Only the owner can remove it from the room; the other copies go on their next frame.
    if (view && view->IsMine()) RemoveDeadTurret();
}

void Turret::SavePreviousHealth(float health) { SendHealth(health); }

void Turret::SendHealth(float health) {
    if (!view) {
        Debug::LogError("The turret '" + gameObject().GetName() + "' has no network view; its health is not shared.");
        return;
    }
    view->RPC("UpdateHealth", CallTarget::All, health);
}

void Turret::UpdateHealth(float newHealth) {
    if (currentHealth <= 0.0f) return;  // this copy is dead and on its way out
    if (!std::isfinite(newHealth)) {
        Debug::LogError("Ignored 'UpdateHealth' on '" + gameObject().GetName() + "' with the value " +
                        std::to_string(newHealth) + ", which is not a finite number.");
        return;
    }
    if (newHealth > maxHealth) {
        Debug::LogWarning("'UpdateHealth' on '" + gameObject().GetName() + "' brought " + std::to_string(newHealth) +
                          ", more than its maximum; it is kept at " + std::to_string(maxHealth) + ".");
        newHealth = maxHealth;
    }
    currentHealth = newHealth;
    if (Image* bar = healthbar.Get()) bar->SetFillAmount(newHealth / maxHealth);
}

void Turret::RemoveDeadTurret() {
    if (removalRequested_) return;
    removalRequested_ = true;
    // The owner removes it from the room, so that later joiners get no copy; every other client
    // drops its own copy.
    if (view && view->IsMine()) {
        if (world().GetService<NetworkClient>().Destroy(&gameObject())) return;
    }
    world().Destroy(&gameObject());
}
