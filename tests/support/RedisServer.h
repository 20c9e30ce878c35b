#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/ChildProcess.h"

namespace test_support {

// A Redis server of the test's own on a free port of 127.0.0.1, keeping nothing on disk; its folder
// goes when it is destroyed.
class RedisServer {
public:
    RedisServer() = default;
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    // Starts it (again on the same port, after Stop); false with the reason in `error`.
    bool Start(std::string& error);
    // Stops it: everything it held is gone.
    void Stop() { process_.Stop(); }
    uint16_t Port() const { return port_; }
    std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

private:
    ChildProcess process_;
    uint16_t port_ = 0;
    std::filesystem::path folder_;
};

}  // namespace test_support
