#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace test_support {

// EXPECT_THAT(world.GetLog(), HasLogEntry(platform::LogLevel::Error, "exact text"));
MATCHER_P2(HasLogEntry, level, text, "has a " + std::string(platform::LogLevelName(level)) + " entry \"" +
                                         std::string(text) + "\"") {
    return arg.Contains(level, text);
}

// EXPECT_THAT(world.GetLog(), HasLogContaining(platform::LogLevel::Error, "part of the text"));
MATCHER_P2(HasLogContaining, level, part,
           "has a " + std::string(platform::LogLevelName(level)) + " entry containing \"" + std::string(part) + "\"") {
    return arg.ContainsSubstring(level, part);
}

// Fails the test for every log entry that holds one of the secrets (tokens, keys, passwords).
inline void ExpectNoSecretLogged(const platform::Log& log, const std::vector<std::string>& secrets) {
    for (const auto& entry : log.Entries()) {
        for (const auto& secret : secrets) {
            if (!secret.empty() && entry.text.find(secret) != std::string::npos) {
                ADD_FAILURE() << "a log line holds a secret: " << entry.text.substr(0, 120);
            }
        }
    }
}

MATCHER_P(HasNoEntriesOf, level, "has no " + std::string(platform::LogLevelName(level)) + " entries") {
    return arg.Count(level) == 0;
}

}  // namespace test_support
