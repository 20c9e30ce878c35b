#pragma once

#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace test_support {

// apps/onlineserver as a child process on 127.0.0.1. It is started with a free port, and restarted on
// the same one, so clients keep their address across a restart.
class OnlineServerProcess {
public:
    ~OnlineServerProcess() { Stop(); }

    // `args` are the server's options beyond the address and the port (--database and the like).
    bool Start(std::vector<std::string> args, std::string& error);
    // Starts it again on the same port after Stop or Kill, with the same options or new ones.
    bool Restart(std::string& error);
    bool Restart(std::vector<std::string> args, std::string& error);
    void Stop() { process_.Stop(); }
    // Ends it at once, as a crash would (SIGKILL).
    void Kill() { process_.Kill(); }
    bool Running() { return process_.Running(); }

    int Port() const { return port_; }
    // "http://127.0.0.1:PORT" (https with a certificate).
    std::string Url() const;
    const std::vector<std::string>& Lines() { return process_.Lines(); }
    bool HasLineContaining(const std::string& part);

private:
    bool Launch(std::string& error);

    ChildProcess process_;
    std::vector<std::string> args_;
    int port_ = 0;
    bool https_ = false;
};

}  // namespace test_support
