#include "support/ChildProcess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace test_support {

using Clock = std::chrono::steady_clock;

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, std::string& error,
                         Stream collected) {
    const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / program;
    if (!std::filesystem::exists(path)) {
        error = program + " was not built next to the tests";
        return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        error = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], collected == Stream::Output ? STDOUT_FILENO : STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all{path.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        error = program + " could not be started";
        return false;
    }
    pid_ = pid;
    readFd_ = fds[0];
    // A program started again after Stop begins with a clean record of its lines.
    lines_.clear();
    partial_.clear();
    status_ = -1;
    ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    return true;
}

bool ChildProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // Asks without waiting. A finished child is reaped here, and its id is dropped because the
    // system may give it to another process, which a later signal would hit.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return false;
    }
    return true;
}

void ChildProcess::ReadAvailable() {
    if (readFd_ < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(readFd_, buffer, sizeof buffer);
        // Zero is the end of the stream and a negative result usually means that nothing is
        // waiting; both end the loop.
        if (got <= 0) break;
        partial_.append(buffer, static_cast<size_t>(got));
    }
    size_t newline;
    // Complete lines move out without their newline and the rest waits: "a\nb" yields "a" and
    // keeps "b" until its newline arrives.
    while ((newline = partial_.find('\n')) != std::string::npos) {
        lines_.push_back(partial_.substr(0, newline));
        partial_.erase(0, newline + 1);
    }
}

const std::vector<std::string>& ChildProcess::Lines() {
    ReadAvailable();
    return lines_;
}

int ChildProcess::Stop() {
    // Running() also reaps a child that has already exited, so its real status is kept and no
    // signal is sent.
    if (Running()) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // Polls every 5 ms, so a child that exits quickly does not cost the full five seconds.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
    }
    // Read once more after the child is gone, to catch what it printed while shutting down, and
    // before the descriptor is closed. A second call finds neither child nor descriptor and
    // returns the same status.
    ReadAvailable();
    if (readFd_ >= 0) ::close(readFd_);
    readFd_ = -1;
    return status_;
}

void ChildProcess::Kill() {
    if (Running()) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = -1;
        pid_ = -1;
    }
    Stop();
}

std::filesystem::path FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const auto candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

uint16_t FreeTcpPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (s >= 0) ::close(s);
    return port;
}

}  // namespace test_support
