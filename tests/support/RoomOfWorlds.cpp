#include "support/RoomOfWorlds.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

extern char** environ;

namespace test_support {

using namespace platform;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// RoomServerProcess

RoomServerProcess::~RoomServerProcess() { Stop(); }

bool RoomServerProcess::Start(const net::ServerRegistry& registry, std::string& error) {
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    const auto program = self.parent_path() / "roomserver";
    if (!std::filesystem::exists(program)) {
        error = "the room server program was not built next to the tests (" + program.string() + ")";
        return false;
    }
    nlohmann::json doc = {{"templates", registry.templates}, {"methods", registry.methods}};
    registryFile_ = (std::filesystem::temp_directory_path() /
                     ("roomserver-registry-" + std::to_string(::getpid()) + "-" +
                      std::to_string(reinterpret_cast<uintptr_t>(this)) + ".json"))
                        .string();
    std::ofstream(registryFile_) << doc.dump();

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        error = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string programText = program.string();
    std::vector<std::string> args = {programText, "--address",  "127.0.0.1",  "--port",
                                     "0",         "--registry", registryFile_};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, programText.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        error = "the room server could not be started";
        return false;
    }
    pid_ = pid;
    stderrFd_ = pipeFds[0];
    ::fcntl(stderrFd_, F_SETFL, ::fcntl(stderrFd_, F_GETFL) | O_NONBLOCK);

    const std::string marker = "Room server listening on 127.0.0.1:";
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        ReadAvailable();
        for (const auto& line : lines_) {
            auto at = line.find(marker);
            if (at != std::string::npos) {
                port_ = static_cast<uint16_t>(std::stoi(line.substr(at + marker.size())));
                return true;
            }
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = "the room server stopped at once";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    error = "the room server did not say where it listens";
    return false;
}

void RoomServerProcess::ReadAvailable() {
    if (stderrFd_ < 0) return;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(stderrFd_, buffer, sizeof buffer);
        if (got <= 0) break;
        partial_.append(buffer, static_cast<size_t>(got));
    }
    size_t newline;
    while ((newline = partial_.find('\n')) != std::string::npos) {
        lines_.push_back(partial_.substr(0, newline));
        partial_.erase(0, newline + 1);
    }
}

const std::vector<std::string>& RoomServerProcess::Lines() {
    ReadAvailable();
    return lines_;
}

bool RoomServerProcess::HasLineContaining(const std::string& part) {
    for (const auto& line : Lines()) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

int RoomServerProcess::Stop() {
    int result = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Bounded: a server that does not stop within 5 s is killed.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
    }
    ReadAvailable();
    if (stderrFd_ >= 0) ::close(stderrFd_);
    stderrFd_ = -1;
    if (!registryFile_.empty()) std::filesystem::remove(registryFile_);
    registryFile_.clear();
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
        if (!process_->Start(config.registry, startError_)) process_.reset();
    }
    for (int i = 0; i < count; ++i) AddWorld();
}

RoomOfWorlds::~RoomOfWorlds() {
    // Devices go first, so that the server sees them leave.
    worlds_.clear();
    if (process_) process_->Stop();
}

bool RoomOfWorlds::Ready(std::string* error) const {
    if (transport_ == Transport::Enet && !process_) {
        if (error) *error = startError_;
        return false;
    }
    return true;
}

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
        settings.serverPort = process_ ? process_->Port() : 0;
    }
}

net::NetworkClient& RoomOfWorlds::Client(int i) { return World(i).GetService<net::NetworkClient>(); }

void RoomOfWorlds::Step(int frames) {
    for (int f = 0; f < frames; ++f) {
        for (auto& world : worlds_) world->Step(dt);
    }
}

bool RoomOfWorlds::StepUntil(const std::function<bool()>& done, double maxSeconds) {
    const int maxFrames = static_cast<int>(maxSeconds / dt);
    const auto deadline = Clock::now() + std::chrono::duration<double>(maxSeconds);
    for (int frame = 0; frame < maxFrames || transport_ == Transport::Enet; ++frame) {
        if (done()) return true;
        Step();
        if (transport_ == Transport::Enet) {
            if (Clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    return done();
}

bool RoomOfWorlds::ConnectAll() {
    for (int i = 0; i < Count(); ++i) {
        if (!Client(i).IsConnected() && !Client(i).IsConnecting()) Client(i).ConnectUsingSettings();
    }
    return StepUntil([this] {
        for (int i = 0; i < Count(); ++i) {
            if (!Client(i).IsConnected()) return false;
        }
        return true;
    });
}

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
