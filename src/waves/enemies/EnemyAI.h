#pragma once

#include "items/Item1.h"
#include "player/interaction/InteractionKinds.h"
#include <string>

#include "platform/animation/Animator.h"
#include "platform/async/Routine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/physics/Collider.h"

class WaveSpawner;
namespace platform::net {
class NetworkClient;
}

// A networked enemy, a room object spawned by the wave director. The master client runs it: it picks
// the nearest target, walks to it over the navigation mesh, attacks it up close and reports its death.
// Every client applies its remote calls: the attack collider, the hits and the removal.
class EnemyAI : public Item1, public InteractionKindOf<InteractionKind::Enemy> {
public:
    static constexpr const char* kDeathState = "Two Handed Sword Death";
    static constexpr const char* kAttackState = "attack";

    platform::Ref<platform::GameObject> player;  // the current target
    float minMoveDistance = 8.0f;  // it acts only while its target is nearer than this
    float attackDistance = 3.0f;   // nearer than this it attacks instead of walking
    float rotationSpeed = 5.0f;
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::GameObject> damageCollider;  // direct child tagged "Damage", a trigger, inactive
    platform::Ref<platform::GameObject> hitVFX;          // only its presence matters: without it no hit is sent
    int health = 0;
    platform::Ref<platform::NavMeshAgent> agent;
    platform::Ref<WaveSpawner> waveSpawner;
    bool isRemovedFromWave = false;  // the kill has been reported
    float damage = 0.0f;             // what one contact of the attack collider takes from a player
    platform::Ref<platform::Collider> collider;
    float normalizedEndTime = 0.95f;  // point of the death animation at which the enemy is removed
    bool hasCalledFunction = false;   // removal has been requested
    bool isDead = false;
    int damageToTake = 0;  // damage of the last hit prepared here; kept between hits
    // The claw's swing: every client plays it as its copy's attack collider comes on, so the player
    // under attack hears it whoever is the master.
    platform::Ref<platform::AudioSource> attackSound;

    // Being shot by `go`: a player's object with its equipment component, or a turret's object.
    virtual void Interact(platform::GameObject* go);
    // The interaction contract: a shot is an interaction with the aimed enemy.
    void Interact(platform::GameObject& go) override { Interact(&go); }

    // Remote-call receivers.
    void EnemyAttack(bool attack);
    void OnEnemyHit(int damgeToTake, std::string localPlayerID);
    void DestroyResource();

    // Waits one second, then deactivates `obj` (a hit effect going back to its pool).
    static platform::Routine DisableAfterDelay(platform::Ref<platform::GameObject> obj);

    // Steps of the master's frame.
    void FindClosestTarget();
    void Move();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    // Registered as "RemoveBody": the removal 3 s after "DestroyResource".
    void RemoveBody();
    void ShowHitEffect();
    void Pay(const std::string& localPlayerID);

    platform::net::NetworkClient* client_ = nullptr;
    bool directorMissingLogged_ = false;
    bool removalScheduled_ = false;
};
