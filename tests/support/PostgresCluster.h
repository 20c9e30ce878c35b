#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/Unprivileged.h"

namespace test_support {

// A throw-away PostgreSQL cluster in a temporary folder: made with initdb and run with pg_ctl from the
// installed server's own bin folder, listening on a free port of 127.0.0.1 with trust for local
// connections. As root it runs as the unprivileged user "nobody" (PostgreSQL refuses root). Stopped
// and removed when destroyed.
class PostgresCluster {
public:
    struct Options {
        // Off for tests: a server killed in them is ours, never PostgreSQL, so nothing needs the disk.
        bool durable = false;
    };

    PostgresCluster() : PostgresCluster(Options{}) {}
    explicit PostgresCluster(Options options);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // False when no cluster could be started; Problem() says why.
    bool Running() const { return running_; }
    const std::string& Problem() const { return problem_; }
    // A connection URI of a new, empty database of the cluster; empty when it could not be made.
    std::string NewDatabase(const std::string& name);

    // The folder of the newest installed server's programs (initdb, pg_ctl), if any.
    static std::optional<std::filesystem::path> ServerBinFolder();

private:
    bool Run(const std::string& program, const std::vector<std::string>& args);

    std::filesystem::path bin_;
    std::filesystem::path folder_;
    std::optional<UnprivilegedUser> user_;
    int port_ = 0;
    bool running_ = false;
    std::string problem_;
};

}  // namespace test_support
