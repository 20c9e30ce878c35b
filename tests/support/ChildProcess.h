#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// A program of the build started as a child process, one of its output streams (standard output or
// standard error) collected line by line. Stopped with SIGTERM (SIGKILL after 5 s) when destroyed.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    enum class Stream { Output, Error };

    // `program` is looked for next to the running test; false with the reason in `error`. May be
    // called again once the program has stopped.
    bool Start(const std::string& program, const std::vector<std::string>& args, std::string& error,
               Stream collected = Stream::Output);
    bool Running();
    // Every line printed so far (reads what is waiting first).
    const std::vector<std::string>& Lines();
    // Stops it and waits; its exit status (-1 when it did not exit by itself after the signal).
    int Stop();
    // Kills it at once (SIGKILL), as a crash or a power cut would end it, and waits.
    void Kill();

private:
    void ReadAvailable();
    int pid_ = -1;
    int readFd_ = -1;
    int status_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
};

// A program installed on the machine, looked for along PATH; empty when it is not installed.
std::filesystem::path FindOnPath(const std::string& program);
// A TCP port of 127.0.0.1 that is free now, for a server the test starts.
uint16_t FreeTcpPort();

}  // namespace test_support
