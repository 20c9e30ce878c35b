// The online server under load on one core: saves and loads per second, with their latency
// percentiles, on SQLite and on PostgreSQL (a throw-away cluster with its usual durable settings).
//
// The server runs as its own process pinned to one core; the clients (one guest player each, keeping
// its connection) and PostgreSQL run on the other cores. Each client saves two keys and loads them
// back, one request at a time, as the game's client does. The figures are printed at the end.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "platform/online/OnlineWire.h"
#include "support/OnlineServerProcess.h"
#include "support/PostgresCluster.h"
#include "support/RunAndReport.h"

namespace wire = platform::online_wire;

namespace {

// Number of client threads. Each one has a single request in flight, so the server never sees more
// than 16 requests from them at once.
constexpr int kClients = 16;
// Requests answered during the warm-up are sent like the others, but their times are dropped.
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kMeasured = std::chrono::seconds(4);

using Clock = std::chrono::steady_clock;

// The outcome of one storage's run. The numbers mean something only while `problem` is empty;
// otherwise they stay at zero and Report prints the text instead.
struct Figures {
    double savesPerSecond = 0, loadsPerSecond = 0;
    double saveP50 = 0, saveP99 = 0, loadP50 = 0, loadP99 = 0;  // milliseconds
    int failures = 0;
    std::string problem;
};
// Filled by Run and read by Report after the benchmarks. The key is the storage name, so a
// repeated run replaces the earlier figures.
std::map<std::string, Figures> g_results;

// Sorts the caller's vector in place and picks one sample without interpolating. Ten values at p =
// 0.50 give index 5, the sixth smallest; fifty at 0.99 give 49.5, cut to 49, the largest. The min
// keeps p = 1.0 inside the vector.
double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// The core the server gets, and the others for everything else.
struct Cores {
    cpu_set_t all{};
    cpu_set_t server{};
    cpu_set_t rest{};
    // Takes the highest core this thread may use for the server: with cores 0 to 7 allowed, the
    // server gets 7 and the rest is 0 to 6. With fewer than two cores it returns false, since
    // `rest` would be empty.
    bool Split() {
        if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2) return false;
        int last = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &all)) last = cpu;
        }
        CPU_ZERO(&server);
        CPU_SET(last, &server);
        rest = all;
        CPU_CLR(last, &rest);
        return true;
    }
};

// Starts the server pinned to the one core: a child takes the affinity its parent has when it starts.
bool StartPinned(test_support::OnlineServerProcess& server, const Cores& cores, const std::string& database,
                 const std::filesystem::path& folder, std::string& error) {
    sched_setaffinity(0, sizeof cores.server, &cores.server);
    const bool started = server.Start({"--database", database, "--threads", "32", "--requests-per-second",
                                       "0", "--google-settings", (folder / "none.json").string()},
                                      error);
    // Done whether or not the start succeeded, so that the client threads created later inherit
    // the other cores and don't compete with the server.
    sched_setaffinity(0, sizeof cores.rest, &cores.rest);
    return started;
}

// Runs the clients against a started server and gathers their samples. Each thread appends only to
// its own vectors, so these need no lock; the flags and the failure count are shared and therefore
// atomic.
Figures Drive(const std::string& url) {
    std::atomic<bool> measuring{false}, stop{false};
    std::vector<std::vector<double>> saves(kClients), loads(kClients);
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client(url);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30);
            // Sixty letters and four digits make 64 characters. Adding 1000 keeps the number at
            // four digits, 1000 to 1015, and gives each client a credential of its own.
            const nlohmann::json credential = {
                {"credential", std::string(60, 'a') + std::to_string(1000 + c)}};
            auto signIn = client.Post(wire::kSignInAnonymous, credential.dump(), "application/json");
            if (!signIn || signIn->status != 200) {
                ++failures;
                // This client drops out with one failure counted and empty sample vectors; the
                // others carry on.
                return;
            }
            const std::string token = nlohmann::json::parse(signIn->body).value("sessionToken", "");
            const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
            const std::string load = R"({"keys":["MaxWave","UpgradePoints"]})";
            // `stop` is looked at only between pairs, so a save under way is still followed by its
            // load before the thread ends.
            for (int n = 0; !stop; ++n) {
                // The nested pairs become a JSON object. Both values are strings that change every
                // round: n = 3 sends "3" and "3000".
                const nlohmann::json save = {
                    {"entries",
                     {{"MaxWave", std::to_string(n)}, {"UpgradePoints", std::to_string(n * 1000)}}}};
                for (int op = 0; op < 2; ++op) {
                    const auto start = Clock::now();
                    auto reply = op == 0 ? client.Post(wire::kSave, headers, save.dump(), "application/json")
                                         : client.Post(wire::kLoad, headers, load, "application/json");
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    if (!reply || reply->status != 200) {
                        // Failures count from sign-in on, warm-up included, and leave no latency
                        // sample. After a failed save the load is still sent.
                        ++failures;
                        continue;
                    }
                    // The moment of the reply decides: a request begun in the warm-up but answered
                    // in the measured period counts.
                    if (measuring) (op == 0 ? saves : loads)[c].push_back(ms);
                }
            }
        });
    }
    std::this_thread::sleep_for(kWarmUp);
    measuring = true;
    const auto start = Clock::now();
    std::this_thread::sleep_for(kMeasured);
    measuring = false;
    // The sleep may overrun, so rates use the time that really passed: 40,000 saves in 4.002 s are
    // 9,995 per second.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    // The vectors may be read only once every thread that writes them has ended.
    for (auto& client : clients) client.join();

    Figures figures;
    std::vector<double> allSaves, allLoads;
    for (int c = 0; c < kClients; ++c) {
        allSaves.insert(allSaves.end(), saves[c].begin(), saves[c].end());
        allLoads.insert(allLoads.end(), loads[c].begin(), loads[c].end());
    }
    figures.savesPerSecond = static_cast<double>(allSaves.size()) / seconds;
    figures.loadsPerSecond = static_cast<double>(allLoads.size()) / seconds;
    figures.saveP50 = Percentile(allSaves, 0.50);
    figures.saveP99 = Percentile(allSaves, 0.99);
    figures.loadP50 = Percentile(allLoads, 0.50);
    figures.loadP99 = Percentile(allLoads, 0.99);
    figures.failures = failures;
    return figures;
}

// Measures one storage from set-up to clean-up. Each step runs only while `problem` is empty, so
// the first failure is the one reported.
void Run(benchmark::State& state, const std::string& storage) {
    for (auto _ : state) {
        Figures figures;
        Cores cores;
        std::string pattern = (std::filesystem::temp_directory_path() / "onlineserver-bench-XXXXXX").string();
        // mkdtemp replaces the X's inside `pattern` itself, which is why the folder path is taken
        // from it afterwards.
        if (!cores.Split() || !::mkdtemp(pattern.data())) {
            figures.problem = "needs two cores and a temporary folder";
        } else {
            const std::filesystem::path folder = pattern;
            // Set before the cluster is created, so that what this thread starts from here on
            // stays off the server's core.
            sched_setaffinity(0, sizeof cores.rest, &cores.rest);
            std::optional<test_support::PostgresCluster> cluster;
            std::string database = (folder / "bench.db").string();
            if (storage == "PostgreSQL") {
                cluster.emplace(test_support::PostgresCluster::Options{/*durable=*/true});
                database = cluster->NewDatabase("bench");
                if (database.empty()) figures.problem = "no PostgreSQL: " + cluster->Problem();
            }
            test_support::OnlineServerProcess server;
            std::string error;
            if (figures.problem.empty() && !StartPinned(server, cores, database, folder, error)) {
                figures.problem = error;
            }
            if (figures.problem.empty()) figures = Drive(server.Url());
            // The server stops before the database cluster it uses goes away.
            server.Stop();
            cluster.reset();
            // Without this the next benchmark's Split would see one core fewer and pin its server
            // to a different one.
            sched_setaffinity(0, sizeof cores.all, &cores.all);
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        if (!figures.problem.empty()) state.SkipWithError(figures.problem.c_str());
        state.counters["saves/s"] = figures.savesPerSecond;
        state.counters["loads/s"] = figures.loadsPerSecond;
        state.counters["save_p99_ms"] = figures.saveP99;
        state.counters["load_p99_ms"] = figures.loadP99;
        g_results[storage] = figures;
    }
}

void BM_OnlineServerOnSqlite(benchmark::State& state) { Run(state, "SQLite"); }
void BM_OnlineServerOnPostgres(benchmark::State& state) { Run(state, "PostgreSQL"); }
// Drive fixes its own duration, so one iteration is enough. Real time is used because this thread
// mostly sleeps.
BENCHMARK(BM_OnlineServerOnSqlite)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_OnlineServerOnPostgres)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void Report() {
    std::printf("\nOnline server on one core, %d clients each saving two keys and loading them back:\n",
                kClients);
    std::printf("%-11s %10s %10s %12s %12s %12s %12s %9s\n", "storage", "saves/s", "loads/s", "save p50 ms",
                "save p99 ms", "load p50 ms", "load p99 ms", "failures");
    for (const auto& [storage, f] : g_results) {
        if (!f.problem.empty()) {
            std::printf("%-11s not measured: %s\n", storage.c_str(), f.problem.c_str());
            continue;
        }
        std::printf("%-11s %10.0f %10.0f %12.2f %12.2f %12.2f %12.2f %9d\n", storage.c_str(),
                    f.savesPerSecond, f.loadsPerSecond, f.saveP50, f.saveP99, f.loadP50, f.loadP99,
                    f.failures);
    }
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksAndReport(argc, argv, Report); }
