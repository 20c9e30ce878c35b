#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
    int64_t frame;  // frame count of the World when the entry was written
};

// One device's log. Every entry is kept in a capture that tests read; entries also go to stderr
// while output is on. Never pass secrets (tokens, keys, passwords) to it.
class Log {
public:
    void Info(const std::string& text) { Write(LogLevel::Info, text); }
    void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
    void Error(const std::string& text) { Write(LogLevel::Error, text); }
    void Exception(const std::string& text) { Write(LogLevel::Exception, text); }
    void Exception(const std::exception& error) { Write(LogLevel::Exception, error.what()); }
    void Write(LogLevel level, const std::string& text);

    // The engine's log switch: off keeps the capture but silences stderr.
    bool OutputEnabled() const { return outputEnabled_; }
    void SetOutputEnabled(bool enabled) { outputEnabled_ = enabled; }

    // A prefix written before every stderr line, so several devices in one process can be told apart.
    void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
    void SetFrameSource(const int64_t* frameCounter) { frameCounter_ = frameCounter; }

    const std::vector<LogEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    bool Contains(LogLevel level, const std::string& text) const;
    bool ContainsSubstring(LogLevel level, const std::string& part) const;
    size_t Count(LogLevel level) const;

private:
    std::vector<LogEntry> entries_;
    bool outputEnabled_ = true;
    std::string prefix_;
    const int64_t* frameCounter_ = nullptr;
};

// The engine-style static log of the World whose step is running (see World::Current()).
// With no current World the text goes to stderr only.
namespace Debug {
void Log(const std::string& text);
void LogWarning(const std::string& text);
void LogError(const std::string& text);
void LogException(const std::exception& error);
void LogException(const std::string& text);
}  // namespace Debug

}  // namespace platform
