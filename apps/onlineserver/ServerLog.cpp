/*
 * Writes log lines to standard error under one mutex, thinning floods of refusals by counting
 * them.
 */
#include "ServerLog.h"

#include <cstdio>

void ServerLog::Write(const char* level, const std::string& text) {
    std::lock_guard lock(mutex_);
    WriteLocked(level, text);
}

// The caller holds mutex_, which is not recursive, so Refusal cannot go through Write.
void ServerLog::WriteLocked(const char* level, const std::string& text) {
    std::fprintf(stderr, "[onlineserver] [%s] %s\n", level, text.c_str());
    std::fflush(stderr);
}

void ServerLog::Refusal(const std::string& text) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (now - window_ >= std::chrono::seconds(1)) {
        // After 25 refusals in one window, ten were written; the next refusal, once it ends,
        // reports 15.
        if (leftOut_ > 0) {
            WriteLocked("warning", std::to_string(leftOut_) + " more requests were refused in one second.");
        }
        window_ = now;
        inWindow_ = 0;
        leftOut_ = 0;
    }
    if (inWindow_ < kRefusalsPerSecond) {
        ++inWindow_;
        WriteLocked("warning", "Refused: " + text);
    } else {
        ++leftOut_;
    }
}
