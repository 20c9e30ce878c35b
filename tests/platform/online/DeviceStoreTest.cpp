// The embedded store in the device's data folder: its file, damage to it, a folder that cannot be
// written and two clients of one profile at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "OnlineTestUtil.h"
#include "platform/data/Files.h"
#include "platform/online/store/Sqlite.h"
#include "support/LogMatchers.h"
#include "support/Unprivileged.h"

using namespace platform;
using online_test::Await;
using online_test::DeviceFolder;
using online_test::FailureOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

namespace {

// One run of the game on a device, with the embedded store in the device's folder.
struct GameRun {
    // The configuration is built by a lambda called on the spot, because world must be initialised
    // before the constructor body and needs the folder's path by then.
    explicit GameRun(const DeviceFolder& folder)
        : world([&] {
              WorldConfig config = test_support::QuietConfig("phone");
              config.persistentDataPath = folder.Path();
              return config;
          }()) {}
    OnlineServices& services() { return world.GetService<OnlineServices>(); }
    // A failed ASSERT leaves just this function, not the calling test, which goes on with the
    // failure recorded. Such an assertion also requires the function to return void.
    void SignIn() {
        Await(world, services().InitializeAsync());
        Await(world, services().SignInAnonymouslyAsync());
        ASSERT_TRUE(services().IsSignedIn());
    }
    void Save(std::map<std::string, CloudValue> entries) {
        Await(world, services().ForceSaveAsync(std::move(entries)));
    }
    World world;
};

std::filesystem::path DatabaseOf(const DeviceFolder& folder) {
    return folder.Path() / OnlineServices::kDatabaseFile;
}

// A device that has played: a player with progress, the database closed.
void PlayOnce(const DeviceFolder& folder) {
    // The run ends when this function returns, so callers can damage, empty or alter the database
    // with no connection of this process still open on it.
    GameRun run(folder);
    run.SignIn();
    // The 64 KiB value fills 16 pages of 4096 bytes, so the file is well above the three pages
    // that the page damage case asks for.
    run.Save({{"MaxWave", "7"}, {"NickName", "Ann"}, {"all", std::string(64 * 1024, 'w')}});
}

// Returns 0 if the file cannot be examined, which differs from the expected 0600, so a missing
// file fails the check.
unsigned ModeOf(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(DeviceStoreTest, DatabaseAndItsJournalAreTheOwnersOnly) {
    DeviceFolder folder;
    GameRun run(folder);
    run.SignIn();
    run.Save({{"MaxWave", "1"}});
    const auto file = DatabaseOf(folder);
    EXPECT_EQ(ModeOf(file), 0600u);
    // SQLite keeps these two files beside the database in write-ahead mode while it is open, which
    // is why run is still alive here. Neither has to exist, so their modes are checked when they
    // are present.
    for (const char* journal : {"-wal", "-shm"}) {
        const std::filesystem::path path = file.string() + journal;
        if (std::filesystem::exists(path)) {
            EXPECT_EQ(ModeOf(path), 0600u) << path;
        }
    }
}

TEST(DeviceStoreTest, DamagedDatabaseIsReportedAtEverySignInAndLeftUntouched) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"not a database at all",
         [](const std::filesystem::path& file) {
             ASSERT_TRUE(Files::WriteAllText(file, "this is not a database file, but it is the player's"));
         }},
        {"damaged past its first page",
         [](const std::filesystem::path& file) {
             const auto size = std::filesystem::file_size(file);
             // Guards the subtraction below, which is unsigned, and makes sure that there is a
             // good deal of content after the first page to damage.
             ASSERT_GT(size, 3 * 4096u);
             // Opening for both reading and writing keeps the contents; out alone would truncate
             // the file and lose the first page.
             std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
             // The first 4096 bytes stay intact, so the file still starts like a real database and
             // the damage shows only further in. The garbage fills exactly the rest, leaving the
             // size unchanged.
             out.seekp(4096);
             const std::string garbage(size - 4096, '\xab');
             out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceFolder folder;
        PlayOnce(folder);
        c.damage(DatabaseOf(folder));
        // Taken after the damage and before the new run touches the folder, so the comparison at
        // the end catches any repair, replacement or added byte.
        const auto before = *Files::ReadAllBytes(DatabaseOf(folder));

        GameRun run(folder);
        const auto failure = FailureOf(run.world, run.services().InitializeAsync());
        EXPECT_EQ(failure.error, OnlineError::StorageDamaged);
        EXPECT_THAT(failure.message, HasSubstr("damaged"));
        EXPECT_THAT(failure.message, HasSubstr("left untouched"));
        // The guest sign-in gives the same reason, every time it is tried.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Sign-in is tried although initialisation failed. It must repeat the storage error
            // with the same message, so the player is not told merely that the services are not
            // ready.
            const auto signIn = FailureOf(run.world, run.services().SignInAnonymouslyAsync());
            EXPECT_EQ(signIn.error, OnlineError::StorageDamaged);
            EXPECT_EQ(signIn.message, failure.message);
        }
        EXPECT_EQ(*Files::ReadAllBytes(DatabaseOf(folder)), before);
    }
}

TEST(DeviceStoreTest, EmptiedDatabaseIsKeptAsideAndMakesNoSilentNewPlayer) {
    DeviceFolder folder;
    PlayOnce(folder);
    // SQLite accepts a file of zero length as a new, empty database, so the loss would raise no
    // error by itself.
    std::filesystem::resize_file(DatabaseOf(folder), 0);

    GameRun run(folder);
    // Unlike a damaged file, an emptied one does not stop initialisation: it is moved aside with a
    // warning, and the loss reaches the player at sign-in, where the credential no longer finds
    // its player.
    Await(run.world, run.services().InitializeAsync());
    EXPECT_THAT(run.world.GetLog(),
                test_support::HasLogContaining(LogLevel::Warning, "kept aside as online-services.db.empty-"));
    const auto failure = FailureOf(run.world, run.services().SignInAnonymouslyAsync());
    EXPECT_EQ(failure.error, OnlineError::PlayerMissing);
    EXPECT_TRUE(failure.authentication);
    EXPECT_THAT(failure.message, HasSubstr("sign in again to start as a new player"));
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(file.path().filename().string());
    // Both halves are kept under new names: the empty database, moved at initialisation, and the
    // credential, moved when sign-in found no player for it.
    EXPECT_THAT(names, ::testing::Contains(::testing::StartsWith("online-services.db.empty-")));
    EXPECT_THAT(names, ::testing::Contains(::testing::StartsWith("online-device-credential.missing-")));
}

TEST(DeviceStoreTest, ReadOnlyFolderStillLoadsProgressAndRefusesSavesClearly) {
    DeviceFolder folder;
    PlayOnce(folder);
    {
        // As an earlier version of the game left it, before store revisions: it cannot be brought up
        // to date where it lies.
        sqlite::Database db(DatabaseOf(folder).string());
        // Removes the revision columns and sets the stored schema number back to 2. The block then
        // closes this connection before the folder changes hands.
        db.Execute(
            "ALTER TABLE accounts DROP COLUMN revision; ALTER TABLE cloud_values DROP COLUMN revision;"
            "PRAGMA user_version = 2");
    }
    std::string problem;
    // Permission bits do not hold back root, so the check has to run as an ordinary user. Where
    // that cannot be arranged, problem says why and the test is skipped.
    const auto user = test_support::UserToDropTo(problem);
    if (!problem.empty()) GTEST_SKIP() << problem;
    test_support::HandOver(folder.Path(), user);
    // Done after the hand-over, since the owner bits must apply to the new user. Read and execute
    // allow listing the folder and reaching its files; without write, no file can be created in
    // it, including the journals SQLite would want.
    std::filesystem::permissions(folder.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    test_support::RunCheckAs(user, [&] {
        GameRun run(folder);
        run.SignIn();
        EXPECT_THAT(Await(run.world, run.services().LoadAsync({"MaxWave", "NickName"})),
                    ElementsAre(Pair("MaxWave", "7"), Pair("NickName", "Ann")));
        // Loading has just worked in this run, so the refusal concerns the change alone, and it
        // has its own error instead of a general storage failure.
        const auto refused = FailureOf(run.world, run.services().ForceSaveAsync({{"MaxWave", "8"}}));
        EXPECT_EQ(refused.error, OnlineError::ReadOnly);
        EXPECT_THAT(refused.message, HasSubstr("can be read but not changed"));
        EXPECT_THAT(run.world.GetLog(),
                    test_support::HasLogContaining(LogLevel::Warning, "cannot be written"));
    });
    // Restores write access, without which the folder's owner could not remove the files in it.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
}

TEST(DeviceStoreTest, SecondClientOfAProfileWaitsForTheFirstInsteadOfFailing) {
    DeviceFolder folder;
    GameRun run(folder);
    run.SignIn();
    std::atomic<bool> locked{false};
    std::thread other([&] {
        sqlite::Database db(DatabaseOf(folder).string(), sqlite::OpenMode::ReadWrite);
        // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
        // leave nothing for the other client to run into.
        db.Execute("BEGIN IMMEDIATE");
        // Set only once the lock is held, so the main thread, which spins on this flag, starts its
        // save inside the 300 ms during which the database is locked.
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        db.Execute("COMMIT");
    });
    while (!locked) std::this_thread::yield();
    run.Save({{"MaxWave", "3"}});  // would fail with "database is locked" without waiting
    // The thread uses locals by reference and must be joined before they go; destroying a
    // std::thread that is still joinable ends the program.
    other.join();
    EXPECT_THAT(Await(run.world, run.services().LoadAsync({"MaxWave"})), ElementsAre(Pair("MaxWave", "3")));
}

}  // namespace
