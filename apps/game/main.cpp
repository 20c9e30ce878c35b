// The game client: one device's World with the game's content, played in a desktop window, or without
// one (--headless) for smoke runs and scripted players.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "Options.h"
#include "content/GameContent.h"
#include "platform/core/World.h"
#include "platform/desktop/DesktopClient.h"
#include "platform/desktop/ScriptedPlayer.h"
#include "platform/input/Input.h"
#include "platform/math/NumberFormat.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/online/OnlineServices.h"
#include "platform/render/QualitySettings.h"

using namespace platform;

namespace {

// SIGINT and SIGTERM end the run at the end of the frame, so the room sees the player leave.
volatile std::sig_atomic_t g_stop = 0;
void OnStopSignal(int) { g_stop = 1; }

// The profile's own folder, so that the same player signs in again on the next run and two clients on
// one machine are two players.
std::filesystem::path DataFolder(const ClientOptions& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return {};  // nowhere to keep it: a fresh folder for this run
    }
    return base / "survival" / options.profile;
}

// One line per character: whose it is and where it stands. Printed, not logged: the game scene turns
// the log's output off.
void TracePlayers(World& world) {
    std::string line = "t=" + FormatF(world.TimeNow(), 1) + " scene=" + world.ActiveSceneName();
    for (GameObject* player : world.FindGameObjectsWithTag("Player")) {
        const glm::vec3 p = player->transform().GetPosition();
        std::string owner = "local";
        if (auto* view = player->GetComponent<net::NetworkView>()) {
            owner = (view->IsMine() ? "mine:" : "other:") + std::to_string(view->ViewId());
        }
        line.append(" player[").append(owner).append("]=(").append(FormatF(p.x, 2)).append(",");
        line.append(FormatF(p.y, 2)).append(",").append(FormatF(p.z, 2)).append(")");
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Without a window the World still runs in real time, so that it keeps pace with the other clients of
// its room.
void RunHeadless(World& world, const ClientOptions& options, ScriptedPlayer& script) {
    using Clock = std::chrono::steady_clock;
    const int rate = world.GetService<QualitySettings>().TargetFrameRate();
    const auto frame = std::chrono::duration<double>(1.0 / (rate > 0 ? rate : 60));
    const float dt = static_cast<float>(frame.count());
    auto due = Clock::now();
    double nextTrace = 1.0;
    int frames = 0;
    for (; !g_stop && (options.frames < 0 || frames < options.frames); ++frames) {
        script.Feed(world);
        world.Step(dt);
        if (options.tracePlayers && world.TimeNow() >= nextTrace) {
            TracePlayers(world);
            nextTrace += 1.0;
        }
        due += std::chrono::duration_cast<Clock::duration>(frame);
        std::this_thread::sleep_until(due);
    }
    Debug::Log("ran " + std::to_string(frames) + " frames (" + FormatF(world.TimeNow(), 2) +
               " s of game time)");
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto parsed = ParseClientOptions(argc, argv, error);
    if (!parsed) {
        std::cerr << "game: " << error << "\n" << kClientUsage;
        return 2;
    }
    const ClientOptions& options = *parsed;
    if (options.help) {
        std::cout << kClientUsage;
        return 0;
    }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    WorldConfig config;
    config.name = "phone";
    config.persistentDataPath = DataFolder(options);
    if (!config.persistentDataPath.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(config.persistentDataPath, ec);
        if (ec) {
            std::cerr << "game: the data folder " << config.persistentDataPath << " could not be made: " << ec.message()
                      << "\n";
            return 1;
        }
    }
    World world(config);
    World::Scope scope(world);
    world.GetService<Input>().SetMouseLookSensitivity(options.mouseLookSensitivity);

    if (!options.serverHost.empty()) {
        auto& settings = world.GetService<net::NetworkClient>().Settings();
        settings.serverHost = options.serverHost;
        settings.serverPort = options.serverPort ? options.serverPort : net::kDefaultRoomServerPort;
        settings.inProcessServer.reset();
    }
    if (!options.onlineUrl.empty()) world.GetService<OnlineServices>().SetServiceUrl(options.onlineUrl);
    content::RegisterGameContent(world);
    world.ActiveSceneChanged().Add([](const std::string& from, const std::string& to) {
        Debug::Log("scene '" + (from.empty() ? std::string("(none)") : from) + "' -> '" + to + "'");
    });
    const std::string firstScene = options.scene.empty() ? std::string(content::kFirstScene) : options.scene;
    if (!world.Scenes().Find(firstScene)) {
        std::cerr << "game: there is no scene '" << firstScene << "'\n";
        return 2;
    }
    world.LoadScene(firstScene);
    ScriptedPlayer script;
    script.HoldForward(options.walk);
    // The buttons a player taps from the first screen into a room: sign in as a guest, then Play.
    if (options.quickPlay) script.TapInTurn({"AnonymousSignInButton", "PlayButton"});

    if (!options.headless) {
        DesktopClient client(world);
        DesktopOptions window;
        window.width = options.width;
        window.height = options.height;
        if (client.Open(window)) {
            double nextTrace = 1.0;
            for (int frame = 0; !g_stop && (options.frames < 0 || frame < options.frames); ++frame) {
                script.Feed(world);
                if (!client.RunFrame()) break;
                if (options.tracePlayers && world.TimeNow() >= nextTrace) {
                    TracePlayers(world);
                    nextTrace += 1.0;
                }
            }
            return 0;
        }
        Debug::LogWarning("no window could be opened; running without one");
    }
    RunHeadless(world, options, script);
    return 0;
}
