/*
 * Counts the log entries whose text equals a given string exactly, so a test can tell how often a
 * message was written.
 */
#pragma once

#include <algorithm>
#include <string>

#include "platform/log/Log.h"

namespace prototype_test {

inline long CountEntries(const platform::Log& log, const std::string& text) {
    const auto& entries = log.Entries();
    return std::count_if(entries.begin(), entries.end(),
                         [&](const platform::LogEntry& e) { return e.text == text; });
}

}  // namespace prototype_test
