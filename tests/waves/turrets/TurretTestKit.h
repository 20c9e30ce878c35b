#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "platform/math/Quaternion.h"
#include "waves/WavesTestKit.h"
#include "waves/turrets/Turret.h"
#include "waves/turrets/TurretItem.h"
#include "waves/turrets/TurretTemplate.h"

namespace turrets_test {

using namespace waves_test;

inline net::ServerRegistry TurretRegistry() {
    net::ServerRegistry registry = WavesRegistry();
    registry.templates.insert("Turret");
    registry.methods.insert("UpdateHealth");
    registry.methods.insert("UpdateGO");
    return registry;
}

// Records every "OnEnemyHit" an enemy copy receives, with the call's sender.
class HitSpy : public Component {
public:
    struct Hit {
        int damage;
        std::string userId;
        int sender;
    };
    std::vector<Hit> hits;

    void Awake() override {
        RegisterMethod("OnEnemyHit", std::function<void(int, std::string)>([this](int damage, std::string userId) {
                           const int sender = world().GetService<NetworkClient>().CurrentCallSender();
                           hits.push_back({damage, std::move(userId), sender});
                       }));
    }
};

// Puts the cannon back to a fixed rotation after every frame's turn, so that the aim stays where the
// test put it.
class HoldCannon : public Component {
public:
    Ref<Transform> cannon;
    glm::quat rotation{1, 0, 0, 0};
    void LateUpdate() override {
        if (cannon) cannon->SetRotation(rotation);
    }
};

// A room of two devices with the wave scene and the turret template; every wave has one enemy, and
// device 0 (the master) places turrets.
class TurretRoom : public WavesRoom {
protected:
    void SetUp() override { MakeRoom(2); }

    void MakeRoom(int devices) {
        room = std::make_unique<RoomOfWorlds>(devices, RoomOfWorlds::Transport::InProcess,
                                              RoomOfWorlds::DefaultConfig(TurretRegistry()));
        setups.resize(static_cast<size_t>(devices));
        for (int i = 0; i < devices; ++i) PrepareDevice(i);
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(C(0).CreateRoom("waves", net::RoomOptions{4, true, true}));
        ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
        for (int i = 1; i < devices; ++i) JoinDevice(i);
        Step(2);  // the directors' start-up
    }
    void PrepareDevice(int i) {
        setups[static_cast<size_t>(i)].enemiesPerWave = 1;
        Prepare(i);
        W(i).Templates().Register("Turret", [](GameObject& root) {
            BuildTurret(root);
            root.AddComponent<TurretItem>()->id = "turret";
        });
    }
    void JoinDevice(int i) {
        ASSERT_TRUE(C(i).JoinRoom("waves"));
        ASSERT_TRUE(Until([&] { return C(i).InRoom() && Director(i); }));
    }

    // Device `owner` places a turret; returns its view id once every device has its copy.
    int Place(int owner, glm::vec3 at) {
        World::Scope scope(W(owner));
        GameObject* go = C(owner).Instantiate("Turret", at);
        EXPECT_NE(go, nullptr);
        if (!go) return 0;
        const int id = go->GetComponent<NetworkView>()->ViewId();
        EXPECT_TRUE(Until([&] {
            for (int i = 0; i < room->Count(); ++i) {
                if (!TurretOn(i, id)) return false;
            }
            return true;
        }));
        Step();  // their start-up
        return id;
    }
    // A device that joins the room now, after everything so far; returns its index.
    int JoinLate() {
        setups.emplace_back();
        const int late = room->AddWorld();
        PrepareDevice(late);
        EXPECT_TRUE(room->ConnectAll());
        JoinDevice(late);
        Step(3);
        return late;
    }
    Turret* TurretOn(int i, int viewId) { return Copy<Turret>(i, viewId); }
    // Moves device 0's spawn points, so that the wave's enemy appears there.
    void SpawnEnemiesAt(glm::vec3 at) {
        for (auto& point : setups[0].spawnPoints) point->SetPosition(at);
    }
    bool GoneEverywhere(int viewId) {
        for (int i = 0; i < room->Count(); ++i) {
            if (TurretOn(i, viewId)) return false;
        }
        return true;
    }
    // Every entry of device i's director targets, gone or not.
    size_t TargetCount(int i) { return Director(i)->targets.size(); }
};

}  // namespace turrets_test
