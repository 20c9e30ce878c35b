/*
 * Builds a private database server step by step in the constructor: find the programs, choose the
 * user, make a folder, run initdb, then start the server. A step that fails leaves its reason in
 * `problem_` and returns without throwing, so the destructor still runs and removes whatever
 * folder was made. NewDatabase then works only on a cluster that started.
 */
#include "support/PostgresCluster.h"

#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/FreePort.h"

namespace test_support {

namespace {

// Where Debian's postgresql package puts the server's programs, one folder per major version.
const char* const kServerRoot = "/usr/lib/postgresql";

// Keeps the last 2000 bytes, where the cause of a failure usually stands. A log that cannot be
// opened gives an empty string.
std::string Tail(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

std::optional<std::filesystem::path> PostgresCluster::ServerBinFolder() {
    std::error_code error;
    std::optional<std::filesystem::path> best;
    int bestVersion = -1;
    // With the error code passed in, a missing root folder yields no entries instead of an
    // exception, and the result stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(kServerRoot, error)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long version = std::strtol(name.c_str(), &end, 10);
        // The whole folder name must be a number, so "15" counts and "9.6" does not. Comparing
        // numbers also ranks 15 above 9, which comparing text would not.
        if (!end || *end != '\0' || !std::filesystem::exists(entry.path() / "bin" / "initdb")) continue;
        if (version > bestVersion) {
            bestVersion = static_cast<int>(version);
            best = entry.path() / "bin";
        }
    }
    return best;
}

PostgresCluster::PostgresCluster(Options options) {
    auto bin = ServerBinFolder();
    if (!bin) {
        problem_ = "PostgreSQL's server is not installed (scripts/setup installs the postgresql package)";
        return;
    }
    bin_ = *bin;
    user_ = UserToDropTo(problem_);
    if (!problem_.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "pg-cluster-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so `pattern` holds the real folder
    // afterwards.
    if (!::mkdtemp(pattern.data())) {
        problem_ = "no temporary folder for the cluster";
        return;
    }
    folder_ = pattern;
    // Has to come before the first Run, because initdb runs as `user_` and creates its files in
    // this folder.
    HandOver(folder_, user_);
    port_ = FreeLoopbackPort();
    const auto data = (folder_ / "data").string();
    // The superuser made here, "game", is the one NewDatabase connects as, and trust lets it in
    // without a password.
    if (!Run("initdb", {"-D", data, "-U", "game", "--auth=trust", "-E", "UTF8", "--locale=C", "--no-sync"})) {
        problem_ = "initdb failed:\n" + Tail(folder_ / "log");
        return;
    }
    std::string settings = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port_) +
                           " -c unix_socket_directories=" + folder_.string() + " -c max_connections=100";
    if (!options.durable) settings += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    // With -w, pg_ctl returns once the server accepts connections or the 60 seconds are over, so
    // `running_` means that databases can be made.
    if (!Run("pg_ctl", {"-D", data, "-l", (folder_ / "server.log").string(), "-o", settings, "-w", "-t", "60",
                        "start"})) {
        problem_ =
            "the PostgreSQL server did not start:\n" + Tail(folder_ / "log") + Tail(folder_ / "server.log");
        return;
    }
    running_ = true;
}

PostgresCluster::~PostgresCluster() {
    // Immediate mode skips the clean shutdown work, which would be wasted on data that is deleted
    // next.
    if (running_) Run("pg_ctl", {"-D", (folder_ / "data").string(), "-m", "immediate", "-w", "stop"});
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
}

bool PostgresCluster::Run(const std::string& program, const std::vector<std::string>& args) {
    return RunAs(user_, (bin_ / program).string(), args, folder_ / "log") == 0;
}

std::string PostgresCluster::NewDatabase(const std::string& name) {
    if (!running_) return {};
    const std::string base = "postgresql://game@127.0.0.1:" + std::to_string(port_) + "/";
    // CREATE DATABASE needs a connection to some existing database, and initdb always makes
    // "postgres".
    PGconn* conn = PQconnectdb((base + "postgres").c_str());
    bool made = false;
    if (PQstatus(conn) == CONNECTION_OK) {
        // A name of the test's own; quoted as an identifier all the same.
        char* quoted = PQescapeIdentifier(conn, name.c_str(), name.size());
        PGresult* result = PQexec(conn, ("CREATE DATABASE " + std::string(quoted)).c_str());
        made = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!made) problem_ = PQresultErrorMessage(result);
        PQclear(result);
        PQfreemem(quoted);
    } else {
        problem_ = PQerrorMessage(conn);
    }
    // Needed after a failed connection too, since libpq hands back an object to free in that case
    // as well.
    PQfinish(conn);
    return made ? base + name : std::string();
}

}  // namespace test_support
