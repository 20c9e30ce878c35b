/*
 * Launches the server as a child process and learns its address by reading its log lines. Start
 * begins with port 0, Launch stores the port the server reports, and each restart passes that
 * stored port back.
 */
#include "support/OnlineServerProcess.h"

#include <chrono>
#include <thread>

namespace test_support {

using Clock = std::chrono::steady_clock;

bool OnlineServerProcess::Start(std::vector<std::string> args, std::string& error) {
    args_ = std::move(args);
    port_ = 0;
    https_ = false;
    for (const auto& arg : args_) https_ = https_ || arg == "--cert";
    return Launch(error);
}

bool OnlineServerProcess::Restart(std::string& error) {
    // The old process has to release the port before the new one can bind it.
    process_.Stop();
    return Launch(error);
}

bool OnlineServerProcess::Restart(std::vector<std::string> args, std::string& error) {
    args_ = std::move(args);
    return Restart(error);
}

bool OnlineServerProcess::Launch(std::string& error) {
    std::vector<std::string> args = {"--address", "127.0.0.1", "--port", std::to_string(port_)};
    args.insert(args.end(), args_.begin(), args_.end());
    // The server logs to standard error, where it also says which port it took.
    if (!process_.Start("onlineserver", args, error, ChildProcess::Stream::Error)) return false;
    const std::string marker = "Online server listening on ";
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // Waits up to 20 seconds, ending early if the process exits; its output then becomes the error
    // text.
    while (Clock::now() < deadline) {
        for (const auto& line : process_.Lines()) {
            const auto at = line.find(marker);
            if (at == std::string::npos) continue;
            const auto colon = line.find(':', line.find("127.0.0.1", at));
            port_ = std::stoi(line.substr(colon + 1));
            return true;
        }
        if (!process_.Running()) {
            error = "the online server stopped at once:";
            for (const auto& line : process_.Lines()) error += "\n" + line;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    error = "the online server did not say where it listens";
    return false;
}

std::string OnlineServerProcess::Url() const {
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

bool OnlineServerProcess::HasLineContaining(const std::string& part) {
    for (const auto& line : Lines()) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace test_support
