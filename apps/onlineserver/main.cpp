// The online server: the online services (accounts, sign-in, the cloud key-value store) as an HTTP(S)
// service over SQLite or PostgreSQL, so that a player's progress follows their Google account from one
// machine to another.
//
//   onlineserver [--address IP] [--port N] [--database FILE | postgresql://...] [--cert FILE --key FILE]
//                [--google-settings FILE] [--threads N] [--session-seconds N] [--max-body-bytes N]
//                [--max-keys-per-request N] [--max-keys-per-player N] [--max-value-bytes N]
//                [--requests-per-second N]
//
// Options may also come from the environment (ONLINESERVER_ADDRESS, ONLINESERVER_PORT,
// ONLINESERVER_DATABASE, ONLINESERVER_CERT, ONLINESERVER_KEY, ONLINESERVER_GOOGLE_SETTINGS); the
// command line wins. A database address with a password belongs in the environment (or in libpq's
// own PGPASSWORD or password file), not on a command line others can read. Port 0 picks a free
// port; the log line "Online server listening on ..." names it. SIGINT and SIGTERM stop it.
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "OnlineServer.h"
#include "ServerLog.h"
#include "platform/data/Resources.h"

namespace {

const char* const kUsage =
    "usage: onlineserver [--address IP] [--port N] [--database FILE | postgresql://...]\n"
    "                    [--cert FILE --key FILE] [--google-settings FILE] [--threads N]\n"
    "                    [--session-seconds N] [--max-body-bytes N] [--max-keys-per-request N]\n"
    "                    [--max-keys-per-player N] [--max-value-bytes N] [--requests-per-second N]\n";

std::string FromEnvironment(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

bool ParseNumber(const std::string& text, long long low, long long high, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && value >= low && value <= high;
}

// Fills the settings from the environment and the command line; false with the reason.
bool ParseSettings(int argc, char** argv, ServerSettings& settings, std::string& error) {
    settings.address = FromEnvironment("ONLINESERVER_ADDRESS", settings.address);
    std::string port = FromEnvironment("ONLINESERVER_PORT", std::to_string(settings.port));
    settings.database = FromEnvironment("ONLINESERVER_DATABASE", settings.database);
    settings.certificateFile = FromEnvironment("ONLINESERVER_CERT", "");
    settings.keyFile = FromEnvironment("ONLINESERVER_KEY", "");
    settings.googleSettingsFile = FromEnvironment(
        "ONLINESERVER_GOOGLE_SETTINGS", (platform::DefaultResourcesRoot() / "Settings.json").string());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        long long number = 0;
        auto numeric = [&](long long low, long long high) {
            if (ParseNumber(value, low, high, number)) return true;
            error = "'" + value + "' is not a valid value for " + arg;
            return false;
        };
        if (arg == "--address") {
            settings.address = value;
        } else if (arg == "--port") {
            port = value;
        } else if (arg == "--database") {
            settings.database = value;
        } else if (arg == "--cert") {
            settings.certificateFile = value;
        } else if (arg == "--key") {
            settings.keyFile = value;
        } else if (arg == "--google-settings") {
            settings.googleSettingsFile = value;
        } else if (arg == "--threads") {
            if (!numeric(1, 256)) return false;
            settings.threads = static_cast<int>(number);
        } else if (arg == "--session-seconds") {
            if (!numeric(1, 366LL * 24 * 3600)) return false;
            settings.sessionSeconds = number;
        } else if (arg == "--max-body-bytes") {
            if (!numeric(1024, 1LL << 30)) return false;
            settings.maxBodyBytes = static_cast<size_t>(number);
        } else if (arg == "--max-keys-per-request") {
            if (!numeric(1, 100000)) return false;
            settings.quota.maxKeysPerRequest = static_cast<size_t>(number);
        } else if (arg == "--max-keys-per-player") {
            if (!numeric(1, 10000000)) return false;
            settings.quota.maxKeysPerPlayer = static_cast<size_t>(number);
        } else if (arg == "--max-value-bytes") {
            if (!numeric(1, static_cast<long long>(platform::CloudLimits::kMaxValueBytes))) return false;
            settings.quota.maxValueBytes = static_cast<size_t>(number);
        } else if (arg == "--requests-per-second") {
            if (!numeric(0, 1000000)) return false;
            settings.requestsPerSecond = static_cast<double>(number);
            settings.burst = 2.0 * settings.requestsPerSecond;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    long long portNumber = 0;
    if (!ParseNumber(port, 0, 65535, portNumber)) {
        error = "'" + port + "' is not a port number";
        return false;
    }
    settings.port = static_cast<int>(portNumber);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    ServerSettings settings;
    std::string error;
    if (!ParseSettings(argc, argv, settings, error)) {
        std::cerr << "onlineserver: " << error << "\n";
        std::cerr << kUsage;
        return 2;
    }

    // The signals wait for one thread of our own; the workers never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    ServerLog log;
    OnlineServer server(settings, log);
    if (!server.Start(error)) {
        log.Error(error);
        return 1;
    }
    std::thread stopper([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        log.Info("Stopping.");
        server.Stop();
    });
    server.Run();
    // Run also ends when the listening socket fails; the stopper is then woken by a signal of our own.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    log.Info("Online server stopped.");
    return 0;
}
