/*
 * Sets up a device for the network tests and turns what happens on it into plain data they can
 * compare. PrepareDevice registers templates and scenes and returns a Listener, whose callbacks
 * append to its vectors; tests step the world and poll those vectors. TestRegistry supplies the
 * names for the server's configuration, so a template or method added to a device belongs there
 * too. Prepare a device before it connects, or its first notifications find no Listener.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/net/sync/NetworkParameterSync.h"
#include "platform/net/sync/NetworkTransformSync.h"
#include "support/RoomOfWorlds.h"

namespace net_test {

using namespace platform;
using namespace platform::net;
using test_support::RoomOfWorlds;

// Records every notification as a line, and the room lists as they come.
class Listener : public NetworkedComponent {
public:
    std::vector<std::string> events;
    std::vector<std::vector<RoomInfo>> roomLists;
    // Codes of failed create, join and random join requests, in order of arrival. A refusal
    // through OnRequestRefused goes to events alone.
    std::vector<ErrorCode> failures;
    std::string loadOnJoin;  // a scene to load through the service when the room is joined

    // Compares whole lines: "Disconnected Timeout" matches, "Disconnected" does not. Nothing here
    // empties events, so a line from an earlier step still counts.
    bool Saw(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    // The latest listed state of a room across all lists received: nullptr when never listed.
    const RoomInfo* Latest(const std::string& room) const {
        // Later matches overwrite earlier ones, and a list that does not name the room leaves its
        // last state standing. A removed room is therefore still found, with its removed flag set.
        // The pointer leads into roomLists, so clearing that leaves it dangling.
        const RoomInfo* found = nullptr;
        for (const auto& list : roomLists) {
            for (const auto& info : list) {
                if (info.name == room) found = &info;
            }
        }
        return found;
    }

    void OnConnected() override { events.push_back("Connected"); }
    void OnReadyForMatchmaking() override { events.push_back("Ready"); }
    void OnLobbyJoined() override { events.push_back("LobbyJoined"); }
    void OnLobbyLeft() override { events.push_back("LobbyLeft"); }
    void OnRoomListChanged(const std::vector<RoomInfo>& rooms) override { roomLists.push_back(rooms); }
    void OnRoomCreated() override { events.push_back("RoomCreated"); }
    void OnRoomJoined() override {
        events.push_back("RoomJoined");
        // Loading from inside the callback starts the scene change at the moment of joining,
        // before the test itself regains control.
        if (!loadOnJoin.empty()) Network().LoadLevel(loadOnJoin);
    }
    void OnRoomLeft() override { events.push_back("RoomLeft"); }
    void OnCreateRoomFailed(ErrorCode code, const std::string&) override {
        events.push_back("CreateFailed");
        failures.push_back(code);
    }
    void OnJoinRoomFailed(ErrorCode code, const std::string&) override {
        events.push_back("JoinFailed");
        failures.push_back(code);
    }
    void OnJoinRandomFailed(ErrorCode code, const std::string&) override {
        events.push_back("JoinRandomFailed");
        failures.push_back(code);
    }
    void OnPlayerJoined(const Player& p) override {
        events.push_back("PlayerJoined " + std::to_string(p.ActorNumber()));
    }
    void OnPlayerLeft(const Player& p) override {
        events.push_back("PlayerLeft " + std::to_string(p.ActorNumber()));
    }
    void OnMasterChanged(const Player& p) override {
        events.push_back("MasterChanged " + std::to_string(p.ActorNumber()));
    }
    void OnDisconnected(DisconnectCause cause) override {
        events.push_back(std::string("Disconnected ") + DisconnectCauseName(cause));
    }
    void OnRequestRefused(ErrorCode code, const std::string&) override {
        events.push_back(std::string("Refused ") + ErrorCodeName(code));
    }
    void OnInstantiationAccepted(int viewId) override {
        events.push_back("Accepted " + std::to_string(viewId));
    }
    // Keeps the view id and drops the code; a test that needs the reason looks for the "Refused"
    // line instead.
    void OnInstantiationRefused(int viewId, ErrorCode, const std::string&) override {
        events.push_back("InstantiationRefused " + std::to_string(viewId));
    }
};

// A networked object's behaviour: its remote calls land in `calls`, stamped with their sender.
class Cube : public Component {
public:
    std::vector<std::string> calls;
    std::string sceneAtCreation;
    // Stays false as well when Awake finds no NetworkView on the object.
    bool mineAtCreation = false;

    // Scene and ownership are captured here because both can change later: a level may load, or a
    // new master may take the object over.
    void Awake() override {
        sceneAtCreation = world().ActiveSceneName();
        if (auto* view = GetComponent<NetworkView>()) mineAtCreation = view->IsMine();
        RegisterMethod("Note", &Cube::Note);
        RegisterMethod("Paint", &Cube::Paint);
        RegisterMethod("Hit", &Cube::Hit);
    }
    // The one call that records its sender: "hi" from sender 2 becomes "hi@2". The sender is read
    // while the call runs, since it belongs to the current call.
    void Note(std::string text) { calls.push_back(text + "@" + std::to_string(Sender())); }
    void Paint(int colour) { calls.push_back("Paint " + std::to_string(colour)); }
    void Hit(int damage, std::string userId) {
        calls.push_back("Hit " + std::to_string(damage) + " " + userId);
    }

private:
    int Sender() { return world().GetService<NetworkClient>().CurrentCallSender(); }
};

inline ServerRegistry TestRegistry() {
    ServerRegistry registry;
    // "Ghost" here and "Missing" below are listed for the server, yet PrepareDevice registers no
    // such template and Cube no such method. Registering them on the device would remove that
    // mismatch.
    registry.templates = {"NetCube", "Ghost"};
    registry.methods = {"Note", "Paint", "Hit", "Missing"};
    return registry;
}

// Templates and a second scene on one device; a Listener on a kept object.
inline Listener* PrepareDevice(World& world) {
    World::Scope scope(world);
    world.Templates().Register("NetCube", [](GameObject& root) {
        // The view comes before Cube, whose Awake looks it up to fill mineAtCreation.
        root.AddComponent<NetworkView>();
        root.AddComponent<Cube>();
        root.AddComponent<NetworkTransformSync>();
    });
    world.Scenes().Register("Lobby", [](World&) {});
    // The floor object gives a test something to find once Arena has loaded; Lobby creates
    // nothing.
    world.Scenes().Register("Arena", [](World& w) { w.CreateGameObject("ArenaFloor"); });
    GameObject* go = world.CreateGameObject("Listener");
    // Without this a scene load would destroy the Listener, losing its records and leaving the
    // returned pointer dangling.
    world.DontDestroyOnLoad(go);
    return go->AddComponent<Listener>();
}

// Keeps the order in which the world yields the cubes; the result is empty when the device has
// none.
inline std::vector<Cube*> CubesIn(World& world) {
    std::vector<Cube*> cubes;
    for (Cube* c : world.FindObjectsOfType<Cube>(true)) cubes.push_back(c);
    return cubes;
}

}  // namespace net_test
