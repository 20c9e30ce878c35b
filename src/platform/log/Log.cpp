/*
 * Keeps log entries in memory, stamped with the frame number, and echoes them to stderr while
 * output is on; the kept entries can be searched and counted until Clear drops them. The Debug
 * functions all pass through WriteCurrent, which picks the log of the current World, so their
 * callers need no Log object.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/World.h"

namespace platform {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "info";
}

void Log::Write(LogLevel level, const std::string& text) {
    // Stored before the output check, so silencing stderr loses nothing here. The frame counter is
    // read through its pointer at each write and must stay alive while set; without one the frame
    // is 0.
    entries_.push_back(LogEntry{level, text, frameCounter_ ? *frameCounter_ : 0});
    if (outputEnabled_) {
        std::fprintf(stderr, "%s[%s] %s\n", prefix_.c_str(), LogLevelName(level), text.c_str());
    }
}

bool Log::Contains(LogLevel level, const std::string& text) const {
    // Both the level and the whole text must match exactly.
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.level == level && e.text == text; });
}

bool Log::ContainsSubstring(LogLevel level, const std::string& part) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(part) != std::string::npos;
    });
}

size_t Log::Count(LogLevel level) const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

namespace Debug {
namespace {
void WriteCurrent(LogLevel level, const std::string& text) {
    if (World* world = World::Current()) {
        world->GetLog().Write(level, text);
    } else {
        // Nothing is captured on this path, so a later search of a log will not find the text.
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), text.c_str());
    }
}
}  // namespace

void Log(const std::string& text) { WriteCurrent(LogLevel::Info, text); }
void LogWarning(const std::string& text) { WriteCurrent(LogLevel::Warning, text); }
void LogError(const std::string& text) { WriteCurrent(LogLevel::Error, text); }
void LogException(const std::exception& error) { WriteCurrent(LogLevel::Exception, error.what()); }
void LogException(const std::string& text) { WriteCurrent(LogLevel::Exception, text); }
}  // namespace Debug

}  // namespace platform
