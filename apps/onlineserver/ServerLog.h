#pragma once

#include <chrono>
#include <mutex>
#include <string>

// The online server's log: one line per entry on standard error, from any worker thread. Never given
// a token, a credential or a key.
class ServerLog {
public:
    static constexpr int kRefusalsPerSecond = 10;

    void Info(const std::string& text) { Write("info", text); }
    void Warning(const std::string& text) { Write("warning", text); }
    void Error(const std::string& text) { Write("error", text); }
    // A refused request. A flood of them is logged as a count: at most kRefusalsPerSecond lines a
    // second, then one line with the number left out.
    void Refusal(const std::string& text);

private:
    void Write(const char* level, const std::string& text);
    void WriteLocked(const char* level, const std::string& text);

    std::mutex mutex_;
    std::chrono::steady_clock::time_point window_;
    int inWindow_ = 0;
    int leftOut_ = 0;
};
