#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/client/NetworkedComponent.h"

class EnemyAI;

// The wave director, one room object per room. The master spawns the waves and reports each kill;
// every client counts the kills it is told of and moves to the next wave when the count reaches zero.
// It also holds the targets the enemies may attack: the players at the start and the enabled turrets.
class WaveSpawner : public platform::net::NetworkedComponent {
public:
    std::string enemyPrefab;  // template of the regular enemy
    std::string bigMonster;   // template of the final monster of wave 30
    std::string wave5boss;    // template of the boss of every fifth wave
    int enemiesPerWave = 5;
    int currentWave = 1;
    int enemiesRemaining = 0;
    int totalEnemiesWave = 0;
    std::vector<platform::Ref<platform::Transform>> spawnPoints;
    platform::Ref<platform::Transform> wave5BossSpawner;
    platform::Ref<platform::Transform> bigMonsterSpawner;
    std::shared_ptr<platform::AudioClip> startRound;
    std::shared_ptr<platform::AudioClip> stopRound;
    platform::Ref<platform::AudioSource> audioSourceStartRound;
    platform::Ref<platform::AudioSource> audioSourceStopRound;
    bool gameStarted = false;
    std::vector<platform::Ref<platform::GameObject>> players;
    std::vector<platform::Ref<platform::GameObject>> targets;
    std::string randomGunBox;  // template of the random gun box
    std::vector<platform::Ref<platform::Transform>> boxPositions;
    std::vector<platform::Ref<EnemyAI>> enemies;  // spawned by this client; only the master has any
    // Every enemy copy this client holds, in the order they arrived, until its kill is reported or it
    // is removed: what the turrets aim from, on every client.
    std::vector<platform::Ref<EnemyAI>> enemiesInPlay;

    // Master only: spawns the first wave and the gun box, then tells every client the game started.
    void StartWave();
    // Master only: one wave of `totalEnemiesWave` regular enemies at random spawn points.
    void SpawnEnemies();
    void SpawnWave5Boss();
    void SpawnWave30Boss();
    // Master only: tells every client that the enemy with this view id was killed.
    void OnEnemyKilled(int viewID);

    // Remote-call receivers; taken only from the master client.
    void StartGame(bool started);
    void IncreaseWave(int viewID);

    // An enemy copy's arrival on this client and its removal.
    void AddEnemyInPlay(EnemyAI& enemy);
    void RemoveEnemyInPlay(const EnemyAI& enemy);

    // Turret enable and disable events.
    void OnNewTurretActivated(platform::GameObject* turret);
    void OnNewTurretDeactivated(platform::GameObject* turret);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool IsMaster() const;
    EnemyAI* SpawnOne(const std::string& templateName, const platform::Transform* at, const char* what);
    void BeginNextWave();
    static void EraseFirstWithView(std::vector<platform::Ref<EnemyAI>>& list, int viewID);
    static void PlayOnce(platform::AudioSource* source, const std::shared_ptr<platform::AudioClip>& clip);

    std::unordered_set<int> countedKills_;  // view ids already counted: a kill counts once per room
};
