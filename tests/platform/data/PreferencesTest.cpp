/*
 * Tests a key and value store kept in one JSON file, mostly by writing with one Preferences
 * object, closing it and reading with a second. A change is written to disk as it is made, and one
 * that couldn't be written stays in memory for a later save. Damaged files are set aside rather
 * than overwritten, and no stored text may reach the log. The fixture's log is shared by all the
 * objects a test opens, so error counts add up across restarts unless the log is cleared.
 */
#include "platform/data/Preferences.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempFolder.h"
#include "platform/data/Files.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    // Each call reads the same path anew, which stands for a restart of the program. The previous
    // object should be closed first. Switching off the output only silences the log: its entries
    // are still recorded for the checks.
    std::unique_ptr<Preferences> Open() {
        log.SetOutputEnabled(false);
        return std::make_unique<Preferences>(file, log);
    }

    // Searches entries of every level, so text leaked in a mere warning is found too.
    bool LogMentions(const std::string& text) const {
        for (const LogEntry& entry : log.Entries()) {
            if (entry.text.find(text) != std::string::npos) return true;
        }
        return false;
    }

    TempFolder folder;
    // The "persistent" folder isn't created here, so the store must make it on its first save. The
    // path is built from folder, which therefore has to be declared before it.
    fs::path file = folder / "persistent" / Preferences::kFileName;
    Log log;
};

}  // namespace

TEST_F(PreferencesTest, ValuesSurviveARestart) {
    {
        auto prefs = Open();
        prefs->SetString("nickname", "Ada \xC3\xA9");  // UTF-8 text
        prefs->SetString("empty", "");
        // The smallest int, written as a subtraction because 2147483648 alone doesn't fit in an
        // int.
        prefs->SetInt("coins", -2147483647 - 1);
        prefs->SetInt("level", 12);
        prefs->SetFloat("volume", 0.1f);
        prefs->SetFloat("sensitivity", 3.0f);  // a whole float must come back as a float, not an int
        prefs->SetInt("changes", 1);
        // Setting a key with another type replaces the old value, so reading it as an int must
        // answer the default afterwards.
        prefs->SetString("changes", "now text");
    }
    auto prefs = Open();
    EXPECT_EQ(prefs->GetString("nickname"), "Ada \xC3\xA9");
    EXPECT_TRUE(prefs->HasKey("empty"));
    // A stored empty string is a value, so the default isn't used.
    EXPECT_EQ(prefs->GetString("empty", "default"), "");
    EXPECT_EQ(prefs->GetInt("coins"), -2147483647 - 1);
    EXPECT_EQ(prefs->GetInt("level"), 12);
    // Compared exactly: the text in the file must hold enough digits to give back the same float.
    EXPECT_EQ(prefs->GetFloat("volume"), 0.1f);
    EXPECT_EQ(prefs->GetFloat("sensitivity"), 3.0f);
    EXPECT_EQ(prefs->GetString("changes"), "now text");
    EXPECT_EQ(prefs->GetInt("changes", -1), -1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(PreferencesTest, MissingKeysAndOtherTypesAnswerTheDefault) {
    // Hand-edited or older files may hold anything; none of it may crash or be misread.
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(Files::WriteAllText(file, R"({
        "text": "abc", "int": 5, "float": 2.5, "flag": true, "list": [1], "nothing": null,
        "huge": 10000000000, "hugeNegative": -10000000000, "farTooBig": 1e300
    })"));
    auto prefs = Open();

    // The expected answers of the three getters for one key. "d", 7 and 1.5 are the defaults
    // passed below, so they mean that the getter found nothing usable.
    struct Case {
        const char* key;
        std::string text;
        int integer;
        float number;
    };
    // There is no conversion between types: the stored 5 isn't readable as a float, nor 2.5 as an
    // int. Numbers beyond the range of int or float answer the default instead of being cut off or
    // turned into infinity.
    const Case cases[] = {
        {"missing", "d", 7, 1.5f},    {"text", "abc", 7, 1.5f},        {"int", "d", 5, 1.5f},
        {"float", "d", 7, 2.5f},      {"flag", "d", 7, 1.5f},          {"list", "d", 7, 1.5f},
        {"nothing", "d", 7, 1.5f},    {"huge", "d", 7, 1.5f},          {"hugeNegative", "d", 7, 1.5f},
        {"farTooBig", "d", 7, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(prefs->GetString(c.key, "d"), c.text);
        EXPECT_EQ(prefs->GetInt(c.key, 7), c.integer);
        EXPECT_EQ(prefs->GetFloat(c.key, 1.5f), c.number);
    }
    EXPECT_FALSE(prefs->HasKey("missing"));
    // HasKey tells whether an entry exists, even if no getter can read its type.
    EXPECT_TRUE(prefs->HasKey("flag"));

    // Entries this class can't read are kept when it rewrites the file.
    prefs->SetInt("int", 6);
    prefs.reset();
    EXPECT_TRUE(Open()->HasKey("list"));
}

TEST_F(PreferencesTest, FileIsOwnerOnlyAndReplacedWhole) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(Files::WriteAllText(file, R"({"old": 1})"));
    ::chmod(file.c_str(), 0644);

    auto prefs = Open();
    // The file starts out readable by others, and this save has to narrow it to the owner. The
    // checks follow while the object is still open, so the write can't be left to its destructor.
    prefs->SetString("token", "value");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "only the preferences file remains in the folder";
    // Opened from disk again: replacing the file must not lose entries that were there before.
    EXPECT_EQ(Preferences(file, log).GetInt("old"), 1);
}

TEST_F(PreferencesTest, DeletionsAreSaved) {
    {
        auto prefs = Open();
        prefs->SetInt("a", 1);
        prefs->SetInt("b", 2);
        prefs->SetInt("c", 3);
        prefs->DeleteKey("b");
        // Deleting an unknown key does nothing and, as the count at the end shows, logs no error.
        prefs->DeleteKey("never set");
        EXPECT_FALSE(prefs->HasKey("b"));
    }
    {
        auto prefs = Open();
        EXPECT_EQ(prefs->GetInt("a"), 1);
        EXPECT_FALSE(prefs->HasKey("b"));
        EXPECT_EQ(prefs->GetInt("c"), 3);
        // The third object below reads from disk, so clearing only the memory wouldn't be enough.
        prefs->DeleteAll();
    }
    auto prefs = Open();
    EXPECT_FALSE(prefs->HasKey("a"));
    EXPECT_FALSE(prefs->HasKey("c"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(PreferencesTest, UnusableFileIsKeptAsideAndNothingLeaks) {
    const std::string contents[] = {
        "{\"signInToken\": \"tok-SECRET-123",  // cut short mid-write
        "[\"tok-SECRET-123\"]",                  // valid JSON, not an object
        "\"tok-SECRET-123\"",
        "",
        "{\"k\": \"tok-SECRET-123 \xFF\"}",  // not UTF-8
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        // Also removes the files set aside in the previous round. Otherwise the next one would get
        // a numbered name and the check for ".corrupt" would read the wrong content.
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        // Without this, the error of an earlier round could satisfy the check for this one.
        log.Clear();
        ASSERT_TRUE(Files::WriteAllText(file, content));

        auto prefs = Open();
        EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, file.string()));
        EXPECT_FALSE(LogMentions("SECRET")) << "the file's text must not reach the log";
        EXPECT_FALSE(prefs->HasKey("signInToken"));
        // The bad file is moved away on opening, before anything new is saved.
        EXPECT_FALSE(Files::Exists(file));
        fs::path aside = file;
        aside += ".corrupt";
        EXPECT_EQ(Files::ReadAllText(aside), content) << "the old bytes are kept untouched";

        // The fresh set works and saves, and a second bad file doesn't overwrite the first one kept.
        prefs->SetInt("fresh", 1);
        prefs.reset();
        // The value comes from a new file at the original path, next to the one set aside.
        EXPECT_EQ(Open()->GetInt("fresh"), 1);
        ASSERT_TRUE(Files::WriteAllText(file, "{broken again"));
        // The object is dropped at once, since opening alone is what moves the file.
        Open();
        fs::path secondAside = file;
        // The plain ".corrupt" name is taken by now, so a number is added to it.
        secondAside += ".corrupt.1";
        EXPECT_EQ(Files::ReadAllText(aside), content);
        EXPECT_EQ(Files::ReadAllText(secondAside), "{broken again");
    }
}

TEST_F(PreferencesTest, AFailedWriteKeepsChangesForTheNextSave) {
    // A plain file where the folder should be makes every write fail, even for root.
    ASSERT_TRUE(Files::WriteAllText(file.parent_path(), "in the way"));
    auto prefs = Open();
    // The save made by this call fails and is logged, but the value stays readable in memory.
    prefs->SetString("token", "tok-SECRET-456");
    EXPECT_GE(log.Count(LogLevel::Error), 1u);
    EXPECT_FALSE(LogMentions("SECRET"));
    EXPECT_EQ(prefs->GetString("token"), "tok-SECRET-456");
    EXPECT_FALSE(prefs->Save());

    fs::remove(file.parent_path());
    // The same object succeeds once the obstacle is gone, with no need to set the value again. The
    // missing folder is created on the way.
    EXPECT_TRUE(prefs->Save());
    prefs.reset();
    EXPECT_EQ(Open()->GetString("token"), "tok-SECRET-456");
}

TEST_F(PreferencesTest, ValuesThatCannotBeStoredAreRefused) {
    auto prefs = Open();
    prefs->SetFloat("speed", 2.0f);
    prefs->SetString("name", "kept");

    // JSON has no form for NaN or infinity, so both are refused and the earlier 2.0 stays.
    prefs->SetFloat("speed", std::numeric_limits<float>::quiet_NaN());
    prefs->SetFloat("speed", std::numeric_limits<float>::infinity());
    prefs->SetString("name", "tok-SECRET-789 \xC3");  // a cut UTF-8 sequence
    // One error for each of the three refused values.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_FALSE(LogMentions("SECRET"));
    EXPECT_EQ(prefs->GetString("name"), "kept");
    prefs->SetInt("later", 1);  // a refused value must not block later saves

    prefs.reset();
    prefs = Open();
    // Read after a restart, so the refused values didn't reach the file either.
    EXPECT_EQ(prefs->GetFloat("speed"), 2.0f);
    EXPECT_EQ(prefs->GetString("name"), "kept");
    EXPECT_EQ(prefs->GetInt("later"), 1);
}
