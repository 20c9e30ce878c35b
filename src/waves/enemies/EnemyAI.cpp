/*
 * Drives one enemy: the master picks a target, moves and attacks, while hits, attacks and removal
 * reach all clients as remote calls. A shot enters through Interact, which sends OnEnemyHit; each
 * client then lowers its own copy of the health and marks the enemy dead below zero. The master's
 * Update sees isDead, triggers the death animation and reports the kill to the wave director. Once
 * that animation has run far enough it sends DestroyResource, which hides the body and schedules
 * RemoveBody three seconds later.
 */
#include "waves/enemies/EnemyAI.h"

#include <cstdint>
#include <limits>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/net/client/NetworkClient.h"
#include "player/interaction/TestCharacterController.h"
#include "ui/effects/ObjPooler.h"
#include "waves/director/MasterCalls.h"
#include "waves/director/RoomCache.h"
#include "waves/director/WaveSpawner.h"
#include "waves/shops/GunID.h"

using namespace platform;
using platform::net::CallTarget;
using platform::net::NetworkClient;

void EnemyAI::Awake() {
    Item1::Awake();
    RegisterMethod("EnemyAttack", &EnemyAI::EnemyAttack);
    RegisterMethod("OnEnemyHit", &EnemyAI::OnEnemyHit);
    RegisterMethod("DestroyResource", &EnemyAI::DestroyResource);
    RegisterMethod("RemoveBody", &EnemyAI::RemoveBody);
    client_ = &world().GetService<NetworkClient>();
    // References that are already set are kept; the lookups only fill the gaps. Those still null
    // afterwards are checked where they are used.
    if (!view) view = GetComponent<net::NetworkView>();
    if (!agent) agent = GetComponent<NavMeshAgent>();
    if (!animator) animator = GetComponentInChildren<Animator>();
    if (!collider) collider = GetComponent<Collider>();
}

void EnemyAI::Start() {
    Item1::Start();
    waveSpawner = world().FindObjectOfType<WaveSpawner>();
    if (!waveSpawner) {
        Debug::LogError("The enemy '" + gameObject().GetName() +
                        "' found no wave director: it has no targets and its kill is not reported.");
        directorMissingLogged_ = true;
        return;
    }
    // Every client's turrets aim at the enemies that client holds.
    if (!isRemovedFromWave) waveSpawner->AddEnemyInPlay(*this);
}

// IncreaseWave may have dropped this enemy from the list already; removing it a second time does
// nothing.
void EnemyAI::OnDisable() {
    if (WaveSpawner* director = waveSpawner.Get()) director->RemoveEnemyInPlay(*this);
}

// ---------------------------------------------------------------------------------------------
// The master's frame

void EnemyAI::Update() {
    if (!client_->IsMasterClient()) return;
    Animator* anim = animator.Get();

    // This check stands above the isDead branch because that branch returns, and the death
    // animation plays while the enemy is dead. hasCalledFunction keeps the call from being sent on
    // each later frame.
    if (!hasCalledFunction && anim) {
        const AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo(0);
        // The state name is tested too, since the progress value alone could belong to another
        // animation.
        if (state.IsName(kDeathState) && state.normalizedTime >= normalizedEndTime) {
            hasCalledFunction = true;
            if (view) view->RPC("DestroyResource", CallTarget::All);
        }
    }

    if (isDead) {
        if (isRemovedFromWave) return;
        WaveSpawner* director = waveSpawner.Get();
        if (!director || !view) {
            // Update comes back here every frame while the enemy is dead and unreported, so the
            // flag limits the error to one log line.
            if (!directorMissingLogged_) {
                Debug::LogError("The enemy '" + gameObject().GetName() +
                                "' has no wave director or network view; its kill is not reported.");
                directorMissingLogged_ = true;
            }
            return;
        }
        if (anim) anim->SetTrigger("Die");
        director->OnEnemyKilled(view->ViewId());
        // Set once the report is sent, so later frames return at the top of this branch. A new
        // master finds it set as well, through IncreaseWave.
        isRemovedFromWave = true;
        return;
    }

    FindClosestTarget();
    if (player) Move();
}

void EnemyAI::FindClosestTarget() {
    // Cleared first, so that with no director or no live target the enemy ends up without one and
    // Update skips Move.
    player = nullptr;
    const WaveSpawner* director = waveSpawner.Get();
    if (!director) return;
    const glm::vec3 here = transform().GetPosition();
    float best = std::numeric_limits<float>::infinity();
    for (const auto& entry : director->targets) {
        GameObject* target = entry.Get();
        if (!target) continue;  // gone since it was added
        const glm::vec3 offset = target->transform().GetPosition() - here;
        // Squared distances order targets the same way without a square root: offsets of 3 and 4
        // compare as 9 and 16. On a tie the earlier entry in the list wins.
        const float squared = glm::dot(offset, offset);
        if (squared < best) {
            best = squared;
            player = target;
        }
    }
}

void EnemyAI::Move() {
    GameObject* target = player.Get();
    if (!target) return;
    const glm::vec3 here = transform().GetPosition();
    const glm::vec3 there = target->transform().GetPosition();
    const float distance = glm::distance(here, there);
    // Works as an upper limit: for a target at this distance or farther, the rest of the method is
    // skipped.
    if (distance >= minMoveDistance) return;

    Animator* anim = animator.Get();
    if (distance < attackDistance) {
        bool hittingMoment = false;
        if (anim) {
            anim->SetBool("Move", false);
            anim->SetTrigger("Attack");
            const AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo(0);
            // True only in a short window of the swing: progress 0.51 counts as the hit, 0.49 and
            // 0.52 do not.
            hittingMoment = state.IsName(kAttackState) && state.normalizedTime >= 0.5f && state.normalizedTime < 0.52f;
        }
        if (hittingMoment) Debug::Log("Animation is in the middle");
        // Sent on every frame within attack range, with false outside the window; that false is
        // what switches the hit box off again.
        if (view) view->RPC("EnemyAttack", CallTarget::All, hittingMoment);
    } else {
        if (anim) anim->SetBool("Move", true);
        if (NavMeshAgent* a = agent.Get()) a->SetDestination(there);
    }

    glm::vec3 look = there - here;
    // Dropping the height keeps the enemy upright when its target stands higher or lower.
    look.y = 0.0f;
    // A target straight above or below leaves no direction to face, so the rotation is left as it
    // is.
    if (glm::dot(look, look) > 1e-12f) {
        const glm::quat facing = LookRotation(look);
        transform().SetRotation(Lerp(transform().GetRotation(), facing, rotationSpeed * world().DeltaTime()));
    }
}

// ---------------------------------------------------------------------------------------------
// Being shot (the shooter's client)

void EnemyAI::Interact(GameObject* go) {
    if (isDead) return;
    if (!go) {
        Debug::LogError("A shot at '" + gameObject().GetName() + "' came from no object; ignored.");
        return;
    }
    Debug::Log("Enemy hit");
    if (auto* equipment = go->GetComponent<TestCharacterController>()) {
        // A character without a gun deals no damage, so nothing is sent.
        if (!equipment->HasGun()) return;
        for (const auto& entry : equipment->gunsInHandle) {
            const GunID* gun = entry.Get();
            // Guns that are held but inactive are passed over, so the damage comes from one that
            // is active.
            if (gun && gun->gameObject().activeInHierarchy()) damageToTake = gun->gunDMG * equipment->extraDamage;
        }
    } else {
        damageToTake = 1;  // a turret's shot
    }
    if (!hitVFX || !view) return;
    const net::Player* local = client_->LocalPlayer();
    // The user id travels with the hit so that Pay can tell whom the kill belongs to.
    view->RPC("OnEnemyHit", CallTarget::All, damageToTake, local ? local->UserId() : std::string());
}

// ---------------------------------------------------------------------------------------------
// Remote calls (every client)

void EnemyAI::EnemyAttack(bool attack) {
    if (!SentByMaster(*this, "EnemyAttack")) return;
    GameObject* hitBox = damageCollider.Get();
    if (!hitBox) return;
    // The sound plays only when the box goes from off to on, so repeated true calls during one
    // swing do not restart it.
    if (attack && !hitBox->activeSelf()) {
        if (AudioSource* swing = attackSound.Get()) swing->Play();
    }
    hitBox->SetActive(attack);
}

Routine EnemyAI::DisableAfterDelay(Ref<GameObject> obj) {
    WaitForSeconds wait{1.0f};
    co_await wait;
    // The reference is resolved again after the wait, because the effect may have been destroyed
    // meanwhile.
    if (GameObject* go = obj.Get()) go->SetActive(false);
}

void EnemyAI::ShowHitEffect() {
    ObjPooler* pool = ObjPooler::instance.Get().Get();
    if (!pool) return;  // no pool in the scene: the hit counts but shows nothing
    GameObject* effect = pool->GetPooledObject();
    if (!effect) return;
    Random& random = world().GetRandom();
    const float x = random.Range(-0.3f, 0.3f);
    const float y = random.Range(0.3f, 0.85f);
    effect->transform().SetPositionAndRotation(transform().GetPosition() + glm::vec3(x, y, 0.0f),
                                               glm::quat(1, 0, 0, 0));
    effect->SetActive(true);
    // The pool runs the return: the enemy may be removed within the second, and its routines with it.
    pool->StartCoroutine(DisableAfterDelay(effect));
}

void EnemyAI::OnEnemyHit(int damgeToTake, std::string localPlayerID) {
    // Negative damage would raise the health in the subtraction below, so it is refused.
    if (damgeToTake < 0) {
        Debug::LogError("Ignored 'OnEnemyHit' on '" + gameObject().GetName() + "' with the negative damage " +
                        std::to_string(damgeToTake) + ".");
        return;
    }
    ShowHitEffect();
    // Taken before the health changes, so that hits still arriving after the killing one cannot
    // pay a second time.
    const bool wasAlive = !isDead;
    // Saturating: no run of hits can take the health past the smallest int.
    const int64_t left = static_cast<int64_t>(health) - damgeToTake;
    health = static_cast<int>(std::max<int64_t>(left, std::numeric_limits<int>::min()));
    // Zero still counts as alive: with health 10, a hit of 10 leaves 0 and the enemy stands; a
    // further hit of 1 gives -1 and kills it.
    if (health >= 0 || !wasAlive) return;  // alive, or already dead: only the killing hit pays
    isDead = true;
    if (Collider* body = collider.Get()) body->SetEnabled(false);
    Pay(localPlayerID);
}

// Runs on every client, but only the one whose local user is named adds the 100 points. The named
// user must also be the sender of the call being handled, so this works only from within a remote
// call.
void EnemyAI::Pay(const std::string& localPlayerID) {
    const net::Player* sender = client_->CurrentCallSenderPlayer();
    if (!sender || sender->UserId() != localPlayerID) {
        Debug::LogError("The killing hit on '" + gameObject().GetName() + "' names the user '" + localPlayerID +
                        "', not its sender's; nobody is paid.");
        return;
    }
    net::Player* local = client_->LocalPlayer();
    if (local && local->UserId() == localPlayerID) local->AddScore(100);
}

void EnemyAI::DestroyResource() {
    if (!SentByMaster(*this, "DestroyResource")) return;
    // A repeated call must not schedule a second RemoveBody for the same object.
    if (removalScheduled_) return;
    removalScheduled_ = true;
    gameObject().SetActive(false);
    Invoke("RemoveBody", 3.0f);  // delayed calls run on inactive objects too
}

// Whoever is master then takes the body out of the room, so that a long match does not fill the
// room with the dead; every other client drops its own copy, unless the master's removal came first.
void EnemyAI::RemoveBody() {
    if (!RemoveFromRoom(gameObject())) world().Destroy(&gameObject());
}
