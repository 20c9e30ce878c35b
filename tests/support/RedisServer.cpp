/*
 * Starts a Redis process and waits until its output says that it accepts connections. The port and
 * the folder are chosen on the first Start and kept, so a later Start comes back at the same
 * address.
 */
#include "support/RedisServer.h"

#include <chrono>
#include <thread>

namespace test_support {

RedisServer::~RedisServer() {
    process_.Stop();
    // Removed only after the process has stopped, as the server uses it as its working folder.
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

bool RedisServer::Start(std::string& error) {
    const std::filesystem::path program = FindOnPath("redis-server");
    if (program.empty()) {
        error = "redis-server is not installed (scripts/setup installs it)";
        return false;
    }
    if (port_ == 0) port_ = FreeTcpPort();
    if (folder_.empty()) {
        // Named after the port: port 6400 gives "test-redis-6400".
        folder_ = std::filesystem::temp_directory_path() / ("test-redis-" + std::to_string(port_));
        std::filesystem::create_directories(folder_);
    }
    if (!process_.Start(program.string(),
                        {"--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir", folder_.string(), "--save", "",
                         "--appendonly", "no"},
                        error)) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& line : process_.Lines()) {
            if (line.find("Ready to accept connections") != std::string::npos) return true;
        }
        // A process that has exited ends the wait before the 10 seconds are up, with the same
        // error as a timeout.
        if (!process_.Running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error = "redis-server did not start on port " + std::to_string(port_);
    return false;
}

}  // namespace test_support
