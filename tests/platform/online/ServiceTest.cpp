// The online server at its HTTP face: what it refuses and how, its limits, its sessions, a crash in
// the middle of saves, HTTPS, and the schema it finds on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "ServiceUnderTest.h"
#include "platform/online/DeviceSecrets.h"
#include "platform/online/OnlineWire.h"
#include "platform/online/store/Sqlite.h"
#include "platform/online/store/SqliteStore.h"
#include "support/TestCertificate.h"

using namespace platform;
using namespace online_test;
using ::testing::HasSubstr;

namespace {

// A client of the API as any program could be, past the game's own client.
class RawClient {
public:
    explicit RawClient(const std::string& url) : client_(url) {
        client_.set_read_timeout(20);
        client_.set_write_timeout(20);
    }
    struct Reply {
        // Stays 0 when no HTTP answer came, a value no server sends.
        int status = 0;
        nlohmann::json body;
        std::string Error() const { return body.value("error", ""); }
        std::string Message() const { return body.value("message", ""); }
    };
    Reply Post(const std::string& path, const std::string& body, const std::string& token = "") {
        httplib::Headers headers;
        // An empty token sends no Authorization header at all, which is how the sign-in calls and
        // the "no session" case go out.
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        auto result = client_.Post(path, headers, body, "application/json");
        if (!result) return {};
        // With exceptions turned off, a body that is not JSON becomes a discarded value and the
        // status can still be checked.
        return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
    }
    // Signs a guest in; its session token.
    std::string SignIn(const std::string& credential) {
        auto reply = Post(online_wire::kSignInAnonymous, nlohmann::json{{"credential", credential}}.dump());
        EXPECT_EQ(reply.status, 200) << reply.body.dump();
        return reply.body.value("sessionToken", "");
    }
    // Keeps two outcomes apart: "(none)" when the server answered without the key, "(refused)"
    // when the status was not 200.
    std::string MaxWave(const std::string& token) {
        auto reply = Post(online_wire::kLoad, R"({"keys":["MaxWave"]})", token);
        return reply.status == 200 ? reply.body["values"].value("MaxWave", "(none)") : "(refused)";
    }

private:
    httplib::Client client_;
};

class OnlineServerTest : public ::testing::TestWithParam<ServiceKind> {
protected:
    // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    void Start(std::vector<std::string> args = {}) {
        service = std::make_unique<ServiceUnderTest>(GetParam(), google, std::move(args));
        if (service->Unavailable()) GTEST_SKIP() << service->Problem();
        ASSERT_TRUE(service->Problem().empty()) << service->Problem();
    }
    RawClient Client() { return RawClient(service->Server().Url()); }

    test_support::FakeGoogle google;
    std::unique_ptr<ServiceUnderTest> service;
};

// Two players hold different values, 3 and 9, so that a refused request that still wrote
// something, or reached the wrong player, shows in the checks at the end.
TEST_P(OnlineServerTest, BadRequestsAreRefusedClearlyAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RawClient raw = Client();
    const std::string ann = raw.SignIn(std::string(64, 'a'));
    const std::string bob = raw.SignIn(std::string(64, 'b'));
    ASSERT_EQ(raw.Post(online_wire::kSave, R"({"entries":{"MaxWave":"3"}})", ann).status, 200);
    ASSERT_EQ(raw.Post(online_wire::kSave, R"({"entries":{"MaxWave":"9"}})", bob).status, 200);

    std::string tooMany = R"({"keys":[)";
    for (int i = 0; i < 65; ++i) tooMany += (i ? ",\"k" : "\"k") + std::to_string(i) + "\"";
    tooMany += "]}";
    struct Case {
        const char* what;
        const char* path;
        std::string token;
        std::string body;
        int status;
        const char* error;
    };
    // Many of the saves try to set "MaxWave" to 0, some of them next to the part that is wrong; if
    // one were applied even in part, ann's 3 would be gone. The expired token ended 60 seconds
    // ago, and the forged one is made by a second FakeGoogle, not the one the server was set up
    // with.
    const std::vector<Case> cases = {
        {"no session", online_wire::kSave, "", R"({"entries":{"MaxWave":"0"}})", 401, "SessionExpired"},
        {"a wrong session", online_wire::kSave, std::string(64, 'f'), R"({"entries":{"MaxWave":"0"}})", 401,
         "SessionExpired"},
        {"malformed JSON", online_wire::kSave, ann, R"({"entries":{"MaxWave":"0")", 400, "InvalidRequest"},
        {"not an object", online_wire::kSave, ann, R"(["MaxWave","0"])", 400, "InvalidRequest"},
        {"a value of the wrong type", online_wire::kSave, ann, R"({"entries":{"MaxWave":0}})", 400,
         "InvalidRequest"},
        {"a key the store refuses", online_wire::kSave, ann, R"({"entries":{"MaxWave":"0","bad key":"1"}})",
         400, "InvalidRequest"},
        {"too many keys", online_wire::kLoad, ann, tooMany, 400, "InvalidRequest"},
        {"a body past the limit", online_wire::kSave, ann,
         R"({"entries":{"all":")" + std::string(9 * 1024 * 1024, 'x') + R"("}})", 413, "InvalidRequest"},
        {"keys that are not a list", online_wire::kLoad, ann, R"({"keys":"MaxWave"})", 400, "InvalidRequest"},
        {"a base that is no revision", online_wire::kSave, ann,
         R"({"entries":{"MaxWave":"0"},"base":{"MaxWave":"1"}})", 400, "InvalidRequest"},
        {"a base of a key not saved", online_wire::kSave, ann,
         R"({"entries":{"MaxWave":"0"},"base":{"a":1}})", 400, "InvalidRequest"},
        {"an expired ID token", online_wire::kSignInGoogle, "",
         nlohmann::json{{"idToken", google.MakeIdToken("ann", -60)}}.dump(), 401, "InvalidCredential"},
        {"a forged ID token", online_wire::kSignInGoogle, "",
         nlohmann::json{{"idToken", test_support::FakeGoogle().MakeIdToken("ann")}}.dump(), 401,
         "InvalidCredential"},
        {"a guest without a credential", online_wire::kSignInAnonymous, "", R"({"environment":"production"})",
         400, "InvalidRequest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reply = raw.Post(c.path, c.body, c.token);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.Error(), c.error);
        EXPECT_FALSE(reply.Message().empty());
    }
    // The player comes from the session alone: naming another in the body reaches nothing of theirs.
    const auto bobId =
        raw.Post(online_wire::kSignInAnonymous, nlohmann::json{{"credential", std::string(64, 'b')}}.dump())
            .body.value("playerId", "");
    // Sent with ann's session but bob's id: the answer must be ann's 3, not bob's 9.
    const auto other =
        raw.Post(online_wire::kLoad, nlohmann::json{{"keys", {"MaxWave"}}, {"playerId", bobId}}.dump(), ann);
    EXPECT_EQ(other.body["values"].value("MaxWave", ""), "3");

    EXPECT_EQ(raw.MaxWave(ann), "3");
    EXPECT_EQ(raw.MaxWave(bob), "9");
    // A list with "MaxWave" alone shows that no other key of a refused save was stored either.
    EXPECT_EQ(raw.Post(online_wire::kListKeys, "{}", ann).body["keys"], nlohmann::json({"MaxWave"}));
}

// A save that names a base says which revision it was made against, key by key. A key written
// after that base keeps the stored value, unless it is listed under "best" and the new value is
// larger; the rest of the save still lands.
TEST_P(OnlineServerTest, ReplayedSaveGivesWayToKeysWrittenAfterItsBaseButALargerBestStays) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RawClient raw = Client();
    const std::string token = raw.SignIn(std::string(64, 'r'));
    auto save = [&](const nlohmann::json& body) {
        auto reply = raw.Post(online_wire::kSave, body.dump(), token);
        EXPECT_EQ(reply.status, 200) << reply.body.dump();
        return reply.body;
    };
    // The revision counts saves and not keys: two keys at once still give 1.
    EXPECT_EQ(save({{"entries", {{"a", "1"}, {"best", "5"}}}})["revision"], 1);
    EXPECT_EQ(save({{"entries", {{"a", "2"}}}})["revision"], 2);

    // Made against revision 1: "a" was written after it, "best" was not.
    auto replay = save({{"entries", {{"a", "kept"}, {"best", "9"}, {"fresh", "new"}}},
                        {"base", {{"a", 1}, {"best", 1}, {"fresh", 1}}},
                        {"best", {"best"}}});
    // Only "a" is given up, as it was written at revision 2. "best" was last written at revision
    // 1, so 9 replaces 5, and "fresh" was never stored, so it goes in.
    EXPECT_EQ(replay["superseded"], nlohmann::json({"a"}));
    EXPECT_EQ(replay["revision"], 3);
    // A best that meets a newer value stays only when it is the larger; a replay that writes nothing
    // leaves the revision.
    EXPECT_EQ(save({{"entries", {{"best", "7"}}}, {"base", {{"best", 1}}}, {"best", {"best"}}})["superseded"],
              nlohmann::json({"best"}));
    // The 7 lost to the stored 9 and left the revision at 3; 11 is larger, so it is written in
    // spite of its old base and gives 4.
    replay = save({{"entries", {{"best", "11"}}}, {"base", {{"best", 1}}}, {"best", {"best"}}});
    EXPECT_FALSE(replay.contains("superseded"));
    EXPECT_EQ(replay["revision"], 4);

    const auto load = raw.Post(online_wire::kLoad, R"({"keys":["a","best","fresh"]})", token);
    EXPECT_EQ(load.body["values"], nlohmann::json({{"a", "2"}, {"best", "11"}, {"fresh", "new"}}));
    EXPECT_EQ(load.body["revision"], 4);
}

// Three limits are set low enough to be met within seconds: 5 requests a second, sessions of 2
// seconds and 3 keys for each player.
TEST_P(OnlineServerTest, PlayersOverTheirShareAreToldSoAndSessionsEnd) {
    ASSERT_NO_FATAL_FAILURE(
        Start({"--requests-per-second", "5", "--session-seconds", "2", "--max-keys-per-player", "3"}));
    RawClient raw = Client();
    const std::string token = raw.SignIn(std::string(64, 'c'));
    ASSERT_EQ(raw.Post(online_wire::kSave, R"({"entries":{"a":"1","b":"2","c":"3"}})", token).status, 200);
    // "c" exists and "d" would be the fourth key, so the whole save is refused: the load below
    // finds "c" still 3, not 30, and no "d".
    const auto fourth = raw.Post(online_wire::kSave, R"({"entries":{"c":"30","d":"4"}})", token);
    EXPECT_EQ(fourth.status, 400);
    EXPECT_THAT(fourth.Message(), HasSubstr("at most 3 keys; nothing was saved"));
    EXPECT_EQ(raw.Post(online_wire::kLoad, R"({"keys":["c","d"]})", token).body["values"],
              nlohmann::json({{"c", "3"}}));

    int served = 0, slowed = 0;
    std::string message;
    for (int i = 0; i < 30; ++i) {
        const auto reply = raw.Post(online_wire::kListKeys, "{}", token);
        if (reply.status == 200) ++served;
        if (reply.status == 429) {
            ++slowed;
            message = reply.Message();
        }
    }
    // How many of the 30 get through depends on the machine's pace, so only bounds are checked:
    // some are served and some are told to slow down.
    EXPECT_GE(served, 5);
    EXPECT_GT(slowed, 0);
    EXPECT_THAT(message, HasSubstr("Too many requests"));

    // Sessions count whole seconds, and each use in a session's second half renews it: past the
    // length after the last use, it has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    // Cutting times to whole seconds can add up to a second to the 2 of a session, so the wait of
    // 3.2 seconds is past 3 and leaves a margin.
    const auto expired = raw.Post(online_wire::kListKeys, "{}", token);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.Error(), "SessionExpired");
}

// Each player writes its save number into three keys in one request, so after the crash the stored
// numbers tell how far it got and whether a save was torn.
TEST_P(OnlineServerTest, ServerKilledMidSaveKeepsEveryAcknowledgedSaveWhole) {
    ASSERT_NO_FATAL_FAILURE(Start());
    constexpr int kPlayers = 4;
    std::vector<std::string> tokens;
    for (int p = 0; p < kPlayers; ++p)
        tokens.push_back(Client().SignIn(std::string(64, static_cast<char>('0' + p))));
    // Each slot is written by its player's thread alone and read by the test while that thread
    // runs, hence atomics; the braces start them at 0.
    std::array<std::atomic<int>, kPlayers> acknowledged{};
    std::array<std::atomic<int>, kPlayers> sent{};
    std::atomic<bool> stop{false};
    std::vector<std::thread> players;
    for (int p = 0; p < kPlayers; ++p) {
        players.emplace_back([&, p] {
            RawClient raw = Client();
            for (int i = 1; !stop; ++i) {
                const std::string n = std::to_string(i);
                // Three keys that must land together: one of them large enough to span pages.
                const nlohmann::json body = {
                    {"entries", {{"a", n}, {"b", n}, {"all", n + std::string(100 * 1024, '.')}}}};
                // Noted before the request, while acknowledged is set after the 200. Killed in
                // between, with sent 8 and acknowledged 7, the store may rightly hold either
                // number, but not 6 or 9.
                sent[p] = i;
                if (raw.Post(online_wire::kSave, body.dump(), tokens[p]).status != 200) break;
                acknowledged[p] = i;
            }
        });
    }
    // Killed once every player has had saves acknowledged, while all of them are still saving.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto allAcknowledged = [&] {
        return std::all_of(acknowledged.begin(), acknowledged.end(),
                           [](const auto& n) { return n.load() >= 3; });
    };
    // The deadline keeps a server that never answers from holding the test in this loop; the check
    // for acknowledged saves after the restart then reports it.
    while (!allAcknowledged() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The kill comes before stop, so that it falls among running saves; with the order turned
    // round the players could finish first and no save would be cut off.
    service->Server().Kill();
    stop = true;
    // Joined before the restart, or a late save could reach the new server and move the numbers
    // being compared.
    for (auto& player : players) player.join();
    std::string error;
    ASSERT_TRUE(service->Server().Restart(error)) << error;

    RawClient raw = Client();
    for (int p = 0; p < kPlayers; ++p) {
        SCOPED_TRACE("player " + std::to_string(p));
        EXPECT_GT(acknowledged[p].load(), 0) << "no save was acknowledged before the kill";
        // Uses the tokens from before the kill, so sessions have to survive it as well.
        const auto reply = raw.Post(online_wire::kLoad, R"({"keys":["a","b","all"]})", tokens[p]);
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
        const auto& values = reply.body["values"];
        const int a = std::stoi(values.value("a", "0"));
        EXPECT_GE(a, acknowledged[p].load());
        EXPECT_LE(a, sent[p].load());
        // "b" and the large value must carry the same number as "a"; a differing one would mean
        // half a save.
        EXPECT_EQ(values.value("b", ""), std::to_string(a));
        EXPECT_EQ(values.value("all", ""), std::to_string(a) + std::string(100 * 1024, '.'));
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, OnlineServerTest,
                         ::testing::Values(ServiceKind::ServerOnSqlite, ServiceKind::ServerOnPostgres),
                         [](const auto& info) { return NameOf(info.param); });

TEST(OnlineServerHttpsTest, ServesOverTlsWithTheGivenCertificate) {
    DeviceFolder folder;
    const auto certificate = test_support::WriteSelfSignedCertificate(folder.Path(), "127.0.0.1");
    test_support::FakeGoogle google;
    ServiceUnderTest service(ServiceKind::ServerOnSqlite, google,
                             {"--cert", certificate.certificateFile, "--key", certificate.keyFile});
    ASSERT_TRUE(service.Problem().empty()) << service.Problem();
    ASSERT_THAT(service.Server().Url(), ::testing::StartsWith("https://"));

    httplib::SSLClient tls("127.0.0.1", service.Server().Port());
    // A self-signed certificate is its own issuer, so the same file serves as the authority to
    // check against; with verification on, a server showing another certificate would fail the
    // handshake.
    tls.set_ca_cert_path(certificate.certificateFile.c_str());
    tls.enable_server_certificate_verification(true);
    auto signIn = tls.Post(online_wire::kSignInAnonymous,
                           nlohmann::json{{"credential", std::string(64, 'd')}}.dump(), "application/json");
    ASSERT_TRUE(signIn) << httplib::to_string(signIn.error());
    EXPECT_EQ(signIn->status, 200);
    // Plain HTTP gets no answer from it.
    httplib::Client plain("http://127.0.0.1:" + std::to_string(service.Server().Port()));
    plain.set_read_timeout(5);
    EXPECT_FALSE(plain.Get(online_wire::kHealth));
}

TEST(OnlineServerSchemaTest, FileOfAnEarlierVersionIsMigratedAndOneOfALaterVersionRefused) {
    test_support::FakeGoogle google;
    ServiceUnderTest service(ServiceKind::ServerOnSqlite, google);
    ASSERT_TRUE(service.Problem().empty()) << service.Problem();
    // The constructor has started a server on a fresh database; it is stopped so that the next
    // start can be on a file made by hand.
    service.Server().Stop();
    const std::string file = service.NewDatabase();
    const std::string credential(64, 'e');
    {
        // The file as devices kept it before schema versions were counted.
        sqlite::Database old(file);
        // There is no sessions table here, and user_version keeps SQLite's default of 0, so the
        // server has to recognise the file without a version.
        old.Execute(
            "CREATE TABLE accounts (player_id TEXT PRIMARY KEY, environment TEXT NOT NULL, credential_hash "
            "TEXT "
            "NOT NULL, created_at INTEGER NOT NULL, UNIQUE (environment, credential_hash));"
            "CREATE TABLE cloud_values (player_id TEXT NOT NULL REFERENCES accounts (player_id), key TEXT "
            "NOT NULL, "
            "value BLOB NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (player_id, key));"
            "CREATE TABLE linked_identities (environment TEXT NOT NULL, provider TEXT NOT NULL, subject TEXT "
            "NOT "
            "NULL, player_id TEXT NOT NULL REFERENCES accounts (player_id), linked_at INTEGER NOT NULL, "
            "PRIMARY KEY "
            "(environment, provider, subject), UNIQUE (player_id, provider));");
        auto account = old.Prepare("INSERT INTO accounts VALUES ('p1', 'production', ?, 0)");
        // The table holds the hash of the credential; the sign-in below sends the credential
        // itself and must arrive at "p1".
        account.Bind(1, DeviceSecrets::Sha256Hex(credential)).Step();
        old.Execute("INSERT INTO cloud_values VALUES ('p1', 'MaxWave', '17', 0)");
    }
    std::string error;
    ASSERT_TRUE(service.Server().Restart(service.ServerArgs(file), error)) << error;
    RawClient raw(service.Server().Url());
    const auto signIn = raw.Post(online_wire::kSignInAnonymous,
                                 nlohmann::json{{"credential", credential}, {"knownDevice", true}}.dump());
    ASSERT_EQ(signIn.status, 200) << signIn.body.dump();
    // "p1" shows that the old row was found and no new account made; 17 shows that its values came
    // along.
    EXPECT_EQ(signIn.body.value("playerId", ""), "p1");
    EXPECT_EQ(raw.MaxWave(signIn.body.value("sessionToken", "")), "17");
    service.Server().Stop();

    {
        sqlite::Database db(file);
        // The migration must have stamped the file with the current schema version; 99 then stands
        // for a version the server does not know.
        EXPECT_EQ(db.QueryInt("PRAGMA user_version"), SqliteStore::kSchemaVersion);
        db.Execute("PRAGMA user_version = 99");
    }
    EXPECT_FALSE(service.Server().Restart(error));
    EXPECT_THAT(error, HasSubstr("newer version"));
}

}  // namespace
