/*
 * Runs the waves in step across the room: the master spawns the enemies and sends the calls, and
 * every client keeps its own countdown from them. StartWave spawns the first wave and sends
 * StartGame, which adds the players to the targets. A kill travels from OnEnemyKilled to
 * IncreaseWave on all clients, where it lowers enemiesRemaining; at zero, BeginNextWave raises the
 * wave number and sets the next count. The counts themselves are not sent, so their arithmetic
 * must not depend on who is master. Start has to run before StartWave, because it sets the total
 * that SpawnEnemies loops over.
 */
#include "waves/director/WaveSpawner.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "waves/director/MasterCalls.h"
#include "waves/director/WaveArena.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/turrets/Turret.h"

using namespace platform;
using platform::net::CallTarget;
using platform::net::NetworkClient;

void WaveSpawner::Awake() {
    // These names must match the strings passed to RPC and to SentByMaster below.
    RegisterMethod("StartGame", &WaveSpawner::StartGame);
    RegisterMethod("IncreaseWave", &WaveSpawner::IncreaseWave);
    // A network copy is made while its client is still in the lobby scene; it follows the client into
    // the game scene and goes with the room, which destroys its network objects when it is left.
    const auto* view = GetComponent<net::NetworkView>();
    if (view && view->ViewId() >= net::kViewsPerActor && !gameObject().ParentObject()) {
        world().DontDestroyOnLoad(&gameObject());
    }
}

void WaveSpawner::Start() {
    // The wave fight logs a lot; the device's log output goes quiet from here on.
    world().GetLog().SetOutputEnabled(false);
    targets.clear();
    enemies.clear();
    enemiesInPlay.clear();
    // The events are static and the handlers capture this, so both are registered with this as
    // owner; OnDestroy removes them by that owner before the pointer goes stale.
    Turret::OnEnableTurret.Add([this](GameObject* turret) { OnNewTurretActivated(turret); }, this);
    Turret::OnDisableTurret.Add([this](GameObject* turret) { OnNewTurretDeactivated(turret); }, this);
    // The first wave is enemiesPerWave alone, 5 by default; the growth per wave starts in
    // BeginNextWave.
    enemiesRemaining = totalEnemiesWave = enemiesPerWave;
    if (const WaveArena* arena = world().FindObjectOfType<WaveArena>()) arena->ApplyTo(*this);
}

void WaveSpawner::OnDestroy() {
    Turret::OnEnableTurret.RemoveOwner(this);
    Turret::OnDisableTurret.RemoveOwner(this);
}

bool WaveSpawner::IsMaster() const { return world().GetService<NetworkClient>().IsMasterClient(); }

void WaveSpawner::PlayOnce(AudioSource* source, const std::shared_ptr<AudioClip>& clip) {
    if (source && clip) source->PlayOneShot(clip);
}

// ---------------------------------------------------------------------------------------------
// Spawning (master only)

EnemyAI* WaveSpawner::SpawnOne(const std::string& templateName, const Transform* at, const char* what) {
    // Returns null when nothing countable was spawned: no spawn point, a failed instantiation, or
    // a template without EnemyAI. Only a real enemy is added to the list.
    if (!at) {
        Debug::LogError(std::string("No spawn point for the ").append(what).append("; it is not spawned."));
        return nullptr;
    }
    GameObject* go = world().GetService<NetworkClient>().InstantiateRoomObject(templateName, at->GetPosition());
    if (!go) return nullptr;  // the client has logged why
    auto* enemy = go->GetComponent<EnemyAI>();
    if (!enemy) {
        Debug::LogError("The template '" + templateName + "' has no EnemyAI; it is not counted as an enemy.");
        return nullptr;
    }
    enemies.emplace_back(enemy);
    return enemy;
}

void WaveSpawner::SpawnEnemies() {
    if (!IsMaster()) return;
    if (spawnPoints.empty()) {
        Debug::LogError("The wave director has no spawn points; no enemies are spawned.");
        return;
    }
    Random& random = world().GetRandom();
    const int count = static_cast<int>(spawnPoints.size());
    // Reads totalEnemiesWave at the time of the call, so a caller must set the regular count first
    // and add bosses afterwards. Spawn points are drawn independently, so several enemies can
    // share one.
    for (int i = 0; i < totalEnemiesWave; ++i) {
        SpawnOne(enemyPrefab, spawnPoints[random.Range(0, count)].Get(), "enemy");
    }
}

void WaveSpawner::SpawnWave5Boss() { SpawnOne(wave5boss, wave5BossSpawner.Get(), "wave boss"); }

void WaveSpawner::SpawnWave30Boss() { SpawnOne(bigMonster, bigMonsterSpawner.Get(), "final monster"); }

void WaveSpawner::StartWave() {
    if (!IsMaster()) {
        Debug::LogError("Only the master client starts the waves.");
        return;
    }
    SpawnEnemies();
    const Transform* box = boxPositions.empty() ? nullptr : boxPositions[0].Get();
    // A missing box position costs the room its gun box but does not stop the game start below.
    if (box) {
        world().GetService<NetworkClient>().InstantiateRoomObject(randomGunBox, box->GetPosition());
    } else {
        Debug::LogError("The wave director has no box position; the gun box is not placed.");
    }
    Debug::Log("starting wave play sund");
    if (AudioSource* source = audioSourceStartRound.Get()) {
        source->clip = startRound;
        if (startRound) source->Play();
    }
    if (auto* view = GetComponent<net::NetworkView>()) {
        view->RPC("StartGame", CallTarget::All, true);
    } else {
        Debug::LogError("The wave director has no network view; the game start is not sent.");
    }
}

void WaveSpawner::OnEnemyKilled(int viewID) {
    auto* view = GetComponent<net::NetworkView>();
    if (!view) {
        Debug::LogError("The wave director has no network view; the kill is not reported.");
        return;
    }
    // The master counts through this call as well, not directly, so the same IncreaseWave code
    // does the counting on every client.
    view->RPC("IncreaseWave", CallTarget::All, viewID);
}

// ---------------------------------------------------------------------------------------------
// Remote calls (every client)

void WaveSpawner::StartGame(bool started) {
    if (!SentByMaster(*this, "StartGame")) return;
    gameStarted = started;
    players.clear();
    for (GameObject* player : world().FindGameObjectsWithTag("Player")) {
        players.emplace_back(player);
        // Players are appended to the targets, not swapped in, so turrets enabled before the game
        // started stay in the list.
        targets.emplace_back(player);
    }
    if (players.empty()) Debug::LogWarning("The game started with no players for the enemies to attack.");
}

void WaveSpawner::IncreaseWave(int viewID) {
    if (!SentByMaster(*this, "IncreaseWave")) return;
    // insert returns false in second when the id is already in the set, so a repeated report of
    // the same view leaves the countdown alone.
    if (!countedKills_.insert(viewID).second) {
        Debug::LogWarning("The kill of view " + std::to_string(viewID) + " was counted already.");
        return;
    }
    // Every client marks the enemy as reported, so that a client that becomes master later does not
    // report it again.
    if (net::NetworkView* enemyView = world().GetService<NetworkClient>().FindView(viewID)) {
        if (auto* enemy = enemyView->GetComponent<EnemyAI>()) {
            // The death plays everywhere, so that whoever is master when it ends removes the body.
            if (!enemy->isRemovedFromWave && enemy->animator) enemy->animator->SetTrigger("Die");
            enemy->isRemovedFromWave = true;
        }
    }
    Debug::Log("IncreaseWave...");
    enemiesRemaining -= 1;
    EraseFirstWithView(enemies, viewID);
    EraseFirstWithView(enemiesInPlay, viewID);
    // With 3 remaining, two kills bring it to 1 and return here; the third brings it to 0 and
    // starts the next wave.
    if (enemiesRemaining > 0) return;
    BeginNextWave();
}

void WaveSpawner::EraseFirstWithView(std::vector<Ref<EnemyAI>>& list, int viewID) {
    auto entry = std::find_if(list.begin(), list.end(), [viewID](const Ref<EnemyAI>& e) {
        // An entry may refer to an enemy that is gone or has no view; such entries are skipped,
        // not matched.
        const EnemyAI* enemy = e.Get();
        const net::NetworkView* view = enemy ? enemy->view.Get() : nullptr;
        return view && view->ViewId() == viewID;
    });
    if (entry != list.end()) list.erase(entry);
}

// Runs on every client. Only the spawning is limited to the master; the wave number and the counts
// change everywhere.
void WaveSpawner::BeginNextWave() {
    enemies.clear();
    enemiesInPlay.clear();
    PlayOnce(audioSourceStopRound.Get(), stopRound);
    currentWave += 1;
    // Uses the wave number just raised: with the default 5, wave 2 has 5 + 2 * 2 = 9 regular
    // enemies and wave 5 has 15.
    enemiesRemaining = totalEnemiesWave = enemiesPerWave + 2 * currentWave;
    PlayOnce(audioSourceStartRound.Get(), startRound);
    const bool master = IsMaster();
    if (master) {
        Debug::Log("Spawn enemies");
        SpawnEnemies();  // the regular enemies only: the bosses are added below
    }
    const bool bossWave = currentWave % 5 == 0;
    const bool finalWave = currentWave == 30;
    // Wave 30 is also a multiple of 5, so it gets both bosses: 65 regular enemies plus 2 make 67
    // kills to clear it.
    const int bosses = (bossWave ? 1 : 0) + (finalWave ? 1 : 0);
    // Added on every client, outside the master check, or the countdowns would differ. It also has
    // to follow SpawnEnemies, which would otherwise spawn one more regular enemy for each boss.
    enemiesRemaining += bosses;
    totalEnemiesWave += bosses;
    if (master) {
        Debug::Log("Spawn enemies");
        if (bossWave) SpawnWave5Boss();
        if (finalWave) SpawnWave30Boss();
    }
}

// ---------------------------------------------------------------------------------------------
// Enemies in play and turrets

void WaveSpawner::AddEnemyInPlay(EnemyAI& enemy) {
    // Adding an enemy that is already listed does nothing, so the arrival order stays as it was.
    if (std::find(enemiesInPlay.begin(), enemiesInPlay.end(), &enemy) == enemiesInPlay.end())
        enemiesInPlay.emplace_back(&enemy);
}

void WaveSpawner::RemoveEnemyInPlay(const EnemyAI& enemy) {
    auto entry = std::find(enemiesInPlay.begin(), enemiesInPlay.end(), &enemy);
    if (entry != enemiesInPlay.end()) enemiesInPlay.erase(entry);
}

void WaveSpawner::OnNewTurretActivated(GameObject* turret) {
    Debug::Log("addin turret");
    targets.emplace_back(turret);
}

void WaveSpawner::OnNewTurretDeactivated(GameObject* turret) {
    // Removes one entry per event, mirroring the one added on activation; a turret that is not
    // listed is ignored.
    auto entry = std::find_if(targets.begin(), targets.end(), [turret](const Ref<GameObject>& t) { return t == turret; });
    if (entry != targets.end()) targets.erase(entry);
}
