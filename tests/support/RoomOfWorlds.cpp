/*
 * Puts several Worlds, each acting as one device, on a shared room server that is either an object
 * in the test's own process or a child process reached over ENet on 127.0.0.1. The constructors
 * settle on the server first and add the Worlds after, because a World's client settings are
 * filled from the server's port or pointer at that moment. From then on the test drives time: Step
 * moves the Worlds frame by frame, and StepUntil, ConnectAll and SignIn wait by stepping. The
 * child's port is read out of its log, and a failed start is kept for Ready to report instead of
 * being thrown.
 */
#include "support/RoomOfWorlds.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/online/OnlineServices.h"

namespace test_support {

using namespace platform;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// RoomServerProcess

RoomServerProcess::~RoomServerProcess() { Stop(); }

bool RoomServerProcess::Start(const net::ServerConfig& config, std::string& error, const std::vector<std::string>& extra) {
    // The name carries the process id and this object's address, so that test processes running
    // side by side, or two servers alive in one test, do not overwrite each other's files.
    const auto file = [this](const std::string& what) {
        return (std::filesystem::temp_directory_path() /
                ("roomserver-" + what + "-" + std::to_string(::getpid()) + "-" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)) + ".json"))
            .string();
    };
    nlohmann::json doc = {{"templates", config.registry.templates}, {"methods", config.registry.methods}};
    registryFile_ = file("registry");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the server is started with it.
    std::ofstream(registryFile_) << doc.dump();
    settingsFile_ = file("settings");
    std::ofstream(settingsFile_) << net::LimitsJson(config.limits);
    // The server logs to standard error, where it also says which port it took.
    std::vector<std::string> args = {"--address", "127.0.0.1", "--port", "0", "--registry", registryFile_,
                                     "--settings", settingsFile_};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!process_.Start("roomserver", args, error, ChildProcess::Stream::Error)) {
        return false;
    }
    // The first host to start names its port: the lobby's, or a game server's first game host.
    const std::string marker = " listening on 127.0.0.1:";
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        // The lines are searched from the first one on every pass, so it does not matter in which
        // pass the marker arrived.
        for (const auto& line : process_.Lines()) {
            auto at = line.find(marker);
            if (at != std::string::npos) {
                port_ = static_cast<uint16_t>(std::stoi(line.substr(at + marker.size())));
                return true;
            }
        }
        // Ends the wait early when the child has died, instead of polling until the ten seconds
        // are over.
        if (!process_.Running()) {
            error = "the room server stopped at once";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    error = "the room server did not say where it listens";
    return false;
}

const std::vector<std::string>& RoomServerProcess::Lines() { return process_.Lines(); }

bool RoomServerProcess::HasLineContaining(const std::string& part) {
    for (const auto& line : Lines()) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

// The files go after the process has stopped, also when Start failed halfway. Clearing the names
// lets the destructor call this again after an explicit Stop without removing anything twice.
int RoomServerProcess::Stop() {
    const int result = process_.Stop();
    for (auto* file : {&registryFile_, &settingsFile_}) {
        if (!file->empty()) std::filesystem::remove(*file);
        file->clear();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// RoomOfWorlds

net::ServerConfig RoomOfWorlds::DefaultConfig(net::ServerRegistry registry) {
    net::ServerConfig config;
    config.registry = std::move(registry);
    return config;
}

RoomOfWorlds::RoomOfWorlds(int count, Transport transport, net::ServerConfig config) : transport_(transport) {
    if (transport_ == Transport::InProcess) {
        inProcess_ = net::InProcessServer::Create(config);
    } else {
        process_ = std::make_unique<RoomServerProcess>();
        // A null process_ together with port 0 is what Ready takes for a failed start. The Worlds
        // are still added below, with port 0 in their settings, so a test asks Ready before it
        // connects.
        if (!process_->Start(config, startError_)) process_.reset();
    }
    for (int i = 0; i < count; ++i) AddWorld();
}

RoomOfWorlds::RoomOfWorlds(int count, uint16_t serverPort) : transport_(Transport::Enet), serverPort_(serverPort) {
    for (int i = 0; i < count; ++i) AddWorld();
}

RoomOfWorlds::~RoomOfWorlds() {
    // Devices go first, so that the server sees them leave.
    worlds_.clear();
    if (process_) process_->Stop();
}

bool RoomOfWorlds::Ready(std::string* error) const {
    // A room on a server the test started itself has no process_ either, so the port must be 0 as
    // well. `error` is written only when the answer is false.
    if (transport_ == Transport::Enet && !process_ && serverPort_ == 0) {
        if (error) *error = startError_;
        return false;
    }
    return true;
}

// Name and seed come from the number of Worlds before this one: the third is "device2" with seed
// 1002 and, through Configure, the user id "user-device2". Devices thus differ from each other but
// repeat from run to run.
int RoomOfWorlds::AddWorld() {
    WorldConfig config;
    config.name = "device" + std::to_string(worlds_.size());
    config.logOutput = false;
    config.randomSeed = 1000 + static_cast<uint32_t>(worlds_.size());
    worlds_.push_back(std::make_unique<platform::World>(config));
    Configure(*worlds_.back());
    return static_cast<int>(worlds_.size()) - 1;
}

void RoomOfWorlds::Configure(platform::World& world) {
    auto& settings = world.GetService<net::NetworkClient>().Settings();
    settings.userId = "user-" + world.Name();
    if (transport_ == Transport::InProcess) {
        settings.serverHost.clear();  // whatever the environment names
        settings.inProcessServer = inProcess_;
    } else {
        settings.serverHost = "127.0.0.1";
        settings.serverPort = process_ ? process_->Port() : serverPort_;
    }
}

net::NetworkClient& RoomOfWorlds::Client(int i) { return World(i).GetService<net::NetworkClient>(); }

void RoomOfWorlds::Step(int frames) {
    for (int f = 0; f < frames; ++f) {
        for (size_t i = 0; i < worlds_.size(); ++i) {
            // A frozen World keeps its place in the list, so the indices of the others stay valid.
            if (!frozen_.count(static_cast<int>(i))) worlds_[i]->Step(dt);
        }
    }
}

bool RoomOfWorlds::StepUntil(const std::function<bool()>& done, double maxSeconds) {
    const int maxFrames = static_cast<int>(maxSeconds / dt);
    const auto deadline = Clock::now() + std::chrono::duration<double>(maxSeconds);
    // In process the frames are the limit: 5 seconds at 1/64 are 320 frames, however long they
    // take. Over ENet the frame count is ignored and the wall clock below ends the loop, since the
    // server needs real time to answer.
    for (int frame = 0; frame < maxFrames || transport_ == Transport::Enet; ++frame) {
        if (done()) return true;
        Step();
        if (transport_ == Transport::Enet) {
            if (Clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    // Asked once more because the last step may have brought it about.
    return done();
}

bool RoomOfWorlds::ConnectAll() {
    for (int i = 0; i < Count(); ++i) {
        // Clients already connected or on their way are left alone, so this can be called again
        // after AddWorld. The wait is StepUntil's default, shared by all clients.
        if (!Client(i).IsConnected() && !Client(i).IsConnecting()) Client(i).ConnectUsingSettings();
    }
    return StepUntil([this] {
        for (int i = 0; i < Count(); ++i) {
            if (!Client(i).IsConnected()) return false;
        }
        return true;
    });
}

bool RoomOfWorlds::SignIn(int i, std::shared_ptr<platform::OnlineBackend> backend) {
    platform::World::Scope scope(World(i));
    platform::OnlineServices& services = World(i).GetService<platform::OnlineServices>();
    // The backend has to be in place before InitializeAsync. Both waits step the whole room, so
    // the other devices move on meanwhile.
    services.UseBackend(std::move(backend));
    auto init = services.InitializeAsync();
    if (!StepUntil([&] { return init.IsCompleted(); })) return false;
    auto signIn = services.SignInAnonymouslyAsync();
    // A completed task is not yet taken for success: IsSignedIn has the last word.
    return StepUntil([&] { return signIn.IsCompleted(); }) && services.IsSignedIn();
}

// Returns a copy, which later log lines do not change. It is empty for a room built on a port,
// which holds no server to ask.
std::vector<std::string> RoomOfWorlds::ServerLog() {
    std::vector<std::string> lines;
    if (inProcess_) {
        for (const auto& entry : inProcess_->GetLog().Entries()) lines.push_back(entry.text);
    } else if (process_) {
        lines = process_->Lines();
    }
    return lines;
}

}  // namespace test_support
