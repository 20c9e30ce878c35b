/*
 * Checks how JSON files under a root folder become shared, typed records. Tests write files into a
 * temporary root, ask the fixture's Resources for them by path without the extension, then check
 * both the returned object and the errors collected in the fixture's log. Two small record types
 * stand for different assets, told apart by the "type" text in the file. GoogleTest builds a new
 * fixture for each TEST_F, so files, log and already loaded records never carry over from one test
 * to the next. Within a test the order matters, since loaded records are kept.
 */
#include "platform/data/Resources.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/data/Files.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

struct TestStats {
    static constexpr const char* kResourceType = "SO_TestStats";
    float speed = 0.0f;
    int health = 0;

    // Fails in two ways: a missing or wrongly typed field makes at() or get() throw, while a bad
    // value logs and gives nullopt. Callers have to handle both; WrongField.json and Refused.json
    // below cover one each.
    static std::optional<TestStats> FromJson(const nlohmann::json& json, Log& log) {
        TestStats stats;
        stats.speed = json.at("speed").get<float>();
        stats.health = json.at("health").get<int>();
        // Zero is refused along with negative numbers, so the smallest health that loads is 1.
        if (stats.health <= 0) {
            log.Error("TestStats: health must be positive");
            return std::nullopt;
        }
        return stats;
    }
};

struct TestLabel {
    static constexpr const char* kResourceType = "SO_TestLabel";
    std::string text;

    static std::optional<TestLabel> FromJson(const nlohmann::json& json, Log&) {
        return TestLabel{json.at("text").get<std::string>()};
    }
};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Silences the printing only; the tests still read the collected entries through Count and
        // ContainsSubstring.
        log.SetOutputEnabled(false);
        // Members are built before SetUp runs, so Resources is constructed while its root does not
        // exist yet.
        fs::create_directories(root);
    }

    void Write(const fs::path& relative, const std::string& text) {
        // Makes the parent folders first, so a test can write "Items/Sub/C.json" with no other
        // preparation.
        fs::create_directories((root / relative).parent_path());
        ASSERT_TRUE(Files::WriteAllText(root / relative, text));
    }

    // The order of these members matters: root is built from folder, and resources from root and
    // log. Destruction runs backwards, so the folder is deleted after everything that uses it.
    TempFolder folder;
    fs::path root = folder / "resources";
    Log log;
    Resources resources{root, log};
};

}  // namespace

TEST_F(ResourcesTest, TypedLoadAnswersOneObjectPerPath) {
    Write("Stats/PlayerStats.json", R"({"type": "SO_TestStats", "speed": 4.5, "health": 100})");

    auto stats = resources.Load<TestStats>("Stats/PlayerStats");
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->speed, 4.5f);
    EXPECT_EQ(stats->health, 100);

    // Every spelling of the path reaches the same object, and changes to it are seen by later loads.
    stats->health = 80;
    for (const char* path : {"Stats/PlayerStats", "Stats/./PlayerStats", "Stats//PlayerStats", "./Stats/PlayerStats/"}) {
        SCOPED_TRACE(path);
        // Compares pointers, so a second object with equal fields would fail.
        EXPECT_EQ(resources.Load<TestStats>(path), stats);
    }
    EXPECT_EQ(resources.Load<TestStats>("Stats/PlayerStats")->health, 80);

    // Another device has its own copy.
    Log otherLog;
    Resources other(root, otherLog);
    auto otherStats = other.Load<TestStats>("Stats/PlayerStats");
    ASSERT_NE(otherStats, nullptr);
    EXPECT_NE(otherStats, stats);
    // The file still says 100; seeing 80 here would mean the two instances share records.
    EXPECT_EQ(otherStats->health, 100);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(ResourcesTest, BadAssetsAndPathsGiveNullAndAnErrorNamingThePath) {
    const std::string valid = R"({"type": "SO_TestStats", "speed": 1, "health": 1})";
    // The text stops after the comma, so it can't be parsed at all.
    Write("Stats/Broken.json", "{\"type\": \"SO_TestStats\", ");
    Write("Stats/Label.json", R"({"type": "SO_TestLabel", "text": "hi"})");
    Write("Stats/NoType.json", R"({"speed": 1, "health": 1})");
    Write("Stats/NumberType.json", R"({"type": 3, "speed": 1, "health": 1})");
    Write("Stats/List.json", "[1, 2]");
    Write("Stats/Refused.json", R"({"type": "SO_TestStats", "speed": 1, "health": 0})");
    Write("Stats/WrongField.json", R"({"type": "SO_TestStats", "speed": "fast", "health": 1})");
    // Makes "Stats/Folder.json" a directory: the name with its extension exists but is no file to
    // read.
    Write("Stats/Folder.json/Inside.json", valid);
    // Real files outside the root, so a traversal that slipped through would load something.
    ASSERT_TRUE(Files::WriteAllText(folder / "Outside.json", valid));
    // The link's own path lies inside the root and only its target is outside, so looking at the
    // text of the path is not enough to refuse it.
    fs::create_symlink(folder / "Outside.json", root / "Stats" / "Link.json");
    const std::string absolute = (folder / "Outside").string();

    const std::string paths[] = {
        "Stats/Missing",  "Stats/Broken",     "Stats/Label",        "Stats/NoType",   "Stats/NumberType",
        "Stats/List",     "Stats/Refused",    "Stats/WrongField",   "Stats/Folder",   "Stats/Link",
        "../Outside",     "Stats/../../Outside", "..",              absolute,         "Stats\\Label",
        "",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Without this, an error left by an earlier path could satisfy the check for this one.
        log.Clear();
        EXPECT_EQ(resources.Load<TestStats>(path), nullptr);
        EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "'" + path + "'"))
            << (log.Entries().empty() ? std::string("no log entry") : log.Entries().back().text);
    }
    // This same file was refused as TestStats in the loop, so a type mismatch must not spoil the
    // path for its real type.
    EXPECT_EQ(resources.Load<TestLabel>("Stats/Label")->text, "hi") << "the right type still loads";
}

TEST_F(ResourcesTest, AFailedLoadIsNotRemembered) {
    EXPECT_EQ(resources.Load<TestStats>("Late"), nullptr);
    Write("Late.json", R"({"type": "SO_TestStats", "speed": 2, "health": 3})");
    // Asks the same Resources again, so a null kept from the first call would show up here.
    auto stats = resources.Load<TestStats>("Late");
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->health, 3);
}

TEST_F(ResourcesTest, LoadAllGathersOneTypeInPathOrder) {
    // B is written before A, so the order of creation differs from the path order expected below.
    Write("Items/B.json", R"({"type": "SO_TestStats", "speed": 2, "health": 2})");
    Write("Items/A.json", R"({"type": "SO_TestStats", "speed": 1, "health": 1})");
    Write("Items/Sub/C.json", R"({"type": "SO_TestStats", "speed": 3, "health": 3})");
    Write("Items/Label.json", R"({"type": "SO_TestLabel", "text": "not stats"})");
    Write("Items/notes.txt", "not an asset");
    Write("Items/Broken.json", "{");
    // Lies beside Items, so loading Items must not pick it up.
    Write("Other/D.json", R"({"type": "SO_TestStats", "speed": 4, "health": 4})");

    auto a = resources.Load<TestStats>("Items/A");
    auto items = resources.LoadAll<TestStats>("Items");
    // A, B and Sub/C count. Label has another type, notes.txt is not JSON, and Broken is reported
    // without stopping the rest.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], a) << "records already loaded are the same objects";
    EXPECT_EQ(items[1]->health, 2);
    EXPECT_EQ(items[2]->health, 3);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "'Items/Broken'"));
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Error, "Items/Label")) << "other types are skipped quietly";
    // Sharing works in this direction too: a record first made by LoadAll is found by a later
    // Load.
    EXPECT_EQ(resources.Load<TestStats>("Items/Sub/C"), items[2]);

    EXPECT_EQ(resources.LoadAll<TestStats>("").size(), 4u);

    log.Clear();
    EXPECT_TRUE(resources.LoadAll<TestStats>("Nowhere").empty());
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "'Nowhere'"));
    // Goes into Items, back to the root and then one level above it, so it must be refused even
    // though it starts inside.
    EXPECT_TRUE(resources.LoadAll<TestStats>("Items/../..").empty());
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "'Items/../..'"));
}

TEST_F(ResourcesTest, LoadJsonReadsAnyContentUncached) {
    Write("Tables/Waves.json", R"([{"count": 3}, {"count": 5}])");
    // A bare list with no "type" is fine here, while the typed Load refuses one (Stats/List
    // above).
    auto waves = resources.LoadJson("Tables/Waves");
    ASSERT_TRUE(waves.has_value());
    EXPECT_EQ((*waves)[1]["count"], 5);

    Write("Tables/Waves.json", R"([{"count": 4}])");
    // A cached copy would still answer 3, the first count of the old text.
    EXPECT_EQ((*resources.LoadJson("Tables/Waves"))[0]["count"], 4);

    EXPECT_FALSE(resources.LoadJson("Tables/Missing"));
    EXPECT_FALSE(resources.LoadJson("../Tables/Waves"));
    // One error for the missing file and one for the path leaving the root; the successful reads
    // add none.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST(ResourcesRoot, DefaultIsAnExistingFolder) {
    EXPECT_TRUE(fs::is_directory(DefaultResourcesRoot())) << DefaultResourcesRoot();
}
