/*
 * Tests the CloudSave client against a backend that can be told to fail certain keys or to answer
 * late; Store and Stored reach the stored data without going through the client. Saves return at
 * once and report a failure in the log, while loads return tasks that must be stepped to their end
 * and pass failures on through Result. Four loaders also keep a field and a load state, and one
 * table of cases runs the same checks over them. The rest covers the order of saves and loads, the
 * single instance, destruction and the debug operations.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "PersistenceTestUtil.h"
#include "persistence/CloudSave.h"
#include "persistence/UGSInitialization.h"
#include "support/LogMatchers.h"

using namespace platform;
using persistence_test::StepUntilDone;
using test_support::HasLogEntry;
using test_support::HasNoEntriesOf;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

class CloudSaveTest : public persistence_test::OnlineWorld {
protected:
    void SetUp() override {
        // Signing in comes first, so the client is created in a world that already has its
        // session.
        SignIn();
        cloud = world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
    }
    // Runs a task to its end and gives the message of its failure, or "" when it succeeded.
    template <class T>
    std::string FailureOf(const Task<T>& task) {
        StepUntilDone(world, task);
        // Result throws the task's failure again, so it may be read once the task is done. An
        // exception with an empty message would look like success here.
        try {
            task.Result();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    CloudSave* cloud = nullptr;
};

TEST_F(CloudSaveTest, EveryKeyOfTheTableRoundTripsInItsValueForm) {
    // Numbers and flags are stored as text too. The nickname with its quotes and the JSON under
    // All must come back unchanged, so neither may be altered by the way values are packed for the
    // store.
    const std::vector<std::pair<const char*, std::string>> texts = {
        {CloudKeys::UpgradePoints, "12500"},
        {CloudKeys::UpgradeLevel, "3"},
        {CloudKeys::MaxWave, "11"},
        {CloudKeys::NickName, "Ann \"the Bold\""},
        {CloudKeys::Boost1, "7"},
        {CloudKeys::Boost2, "0"},
        {CloudKeys::SupportProject1, "True"},
        {CloudKeys::SupportProject2, "True"},
        {CloudKeys::SupportProject3, "True"},
        {CloudKeys::Email, "ann@example.org"},
        {CloudKeys::FamilyName, "Lee"},
        {CloudKeys::GivenName, "Ann"},
        {CloudKeys::Name, "Ann Lee"},
        {CloudKeys::Language, "en-GB"},
        {CloudKeys::Picture, "https://pictures.example.org/a?sz=96"},
        {CloudKeys::Level, "2"},
        {CloudKeys::MyKey, "Data saved"},
        {CloudKeys::All, R"({"buildings":[{"id":1,"name":"Storage"}]})"},
    };
    for (const auto& [key, value] : texts) cloud->SaveEntry(key, value);
    cloud->SaveKey(CloudKeys::EverSeenIntro, true);
    // SaveEntry and SaveKey give nothing to wait for, so the saves get a step before the values
    // are read back.
    Step();
    for (const auto& [key, value] : texts) {
        auto load = cloud->GetKey<std::string>(key);
        StepUntilDone(world, load);
        EXPECT_EQ(load.Result(), value) << key;
    }
    // The typed readers of the same values.
    auto points = cloud->GetKey<int>(CloudKeys::UpgradePoints);
    auto bronze = cloud->GetKey<bool>(CloudKeys::SupportProject1);
    auto intro = cloud->GetKey<bool>(CloudKeys::EverSeenIntro);
    // Waits for the newest task alone; the two started before it are expected to be finished by
    // then.
    StepUntilDone(world, intro);
    EXPECT_EQ(points.Result(), 12500);
    EXPECT_TRUE(bronze.Result());
    EXPECT_TRUE(intro.Result());
    // No step separates this save from the load below, so reading false also shows that the two
    // keep their order.
    cloud->SaveKey(CloudKeys::EverSeenIntro, false);
    auto introAfter = cloud->GetKey<bool>(CloudKeys::EverSeenIntro);
    StepUntilDone(world, introAfter);
    EXPECT_FALSE(introAfter.Result());
    EXPECT_THAT(log(), HasNoEntriesOf(LogLevel::Warning));
    EXPECT_THAT(log(), HasNoEntriesOf(LogLevel::Exception));
}

// One row per loader: how to start it and how to read its field and state.
struct LoaderCase {
    const char* name;
    // Has to equal the key that the loader uses by default. The tests also compare it with
    // "NickName" to find the one row whose field is text and resets to an empty string instead of
    // 0.
    const char* key;
    std::function<Task<void>(CloudSave&)> load;
    std::function<std::string(CloudSave&)> field;  // as text, to share the table
    std::function<void(CloudSave&)> dirty;         // puts a value in the field before the load
    std::function<CloudLoadState(CloudSave&)> state;
    // The text placed in the store, and below it the field's expected content after loading. They
    // differ where the number parser drops a leading space or a plus sign.
    const char* stored;
    const char* expected;
};

// The integer rows also pin down the accepted number forms: " 14" loads as 14, "-250" keeps its
// sign and "+3" loads as 3. A loader added here is covered by the success, absent key and failed
// request tests without further code.
std::vector<LoaderCase> Loaders() {
    return {
        {"GetMaxWave", "MaxWave", [](CloudSave& c) { return c.GetMaxWave(); },
         [](CloudSave& c) { return std::to_string(c.maxWave); }, [](CloudSave& c) { c.maxWave = 5; },
         [](CloudSave& c) { return c.maxWaveState; }, " 14", "14"},
        {"GetUpgradePoints", "UpgradePoints", [](CloudSave& c) { return c.GetUpgradePoints(); },
         [](CloudSave& c) { return std::to_string(c.iUpgradePoints); },
         [](CloudSave& c) { c.iUpgradePoints = 5; }, [](CloudSave& c) { return c.upgradePointsState; },
         "-250", "-250"},
        {"GetUpgradeLevel", "UpgradeLevel", [](CloudSave& c) { return c.GetUpgradeLevel(); },
         [](CloudSave& c) { return std::to_string(c.iUpgradeLevel); },
         [](CloudSave& c) { c.iUpgradeLevel = 5; }, [](CloudSave& c) { return c.upgradeLevelState; }, "+3",
         "3"},
        {"GetLastNickName", "NickName", [](CloudSave& c) { return c.GetLastNickName(); },
         [](CloudSave& c) { return c.nickName; }, [](CloudSave& c) { c.nickName = "old"; },
         [](CloudSave& c) { return c.nickNameState; }, "Ann", "Ann"},
    };
}

TEST_F(CloudSaveTest, LoaderSetsItsFieldFromTheStoredKey) {
    for (const auto& c : Loaders()) {
        SCOPED_TRACE(c.name);
        Store({{c.key, c.stored}});
        // Leaves 5 or "old" in the field, so that a reset can be told from a field that was never
        // touched.
        c.dirty(*cloud);
        auto load = c.load(*cloud);
        // No step has run since the call, so the loader must set its state and reset its field
        // right away, before it waits for the backend.
        EXPECT_EQ(c.state(*cloud), CloudLoadState::Loading);
        EXPECT_EQ(c.field(*cloud), std::string(c.key) == "NickName" ? "" : "0") << "reset before the request";
        StepUntilDone(world, load);
        // Throws if the load failed, which ends the test here instead of at a less telling
        // comparison.
        load.Result();
        EXPECT_EQ(c.field(*cloud), c.expected);
        EXPECT_EQ(c.state(*cloud), CloudLoadState::Loaded);
    }
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Nickname retrieved: Ann"));
    EXPECT_EQ(log().Entries().size(), 1u) << "only the nickname is logged";
}

TEST_F(CloudSaveTest, AbsentKeyKeepsTheResetValueSilently) {
    for (const auto& c : Loaders()) {
        SCOPED_TRACE(c.name);
        // Nothing is stored in this test, so the value set here must give way to the reset value,
        // not survive as an old result.
        c.dirty(*cloud);
        auto load = c.load(*cloud);
        StepUntilDone(world, load);
        load.Result();
        EXPECT_EQ(c.field(*cloud), std::string(c.key) == "NickName" ? "" : "0");
        EXPECT_EQ(c.state(*cloud), CloudLoadState::Loaded) << "absent is a known value";
    }
    EXPECT_TRUE(log().Entries().empty());
}

TEST_F(CloudSaveTest, FailedRequestReachesTheCallerAndMarksTheFieldUnknown) {
    for (const auto& c : Loaders()) {
        SCOPED_TRACE(c.name);
        // The key does have a value, so what is tested is the failed request and not an absent
        // key.
        Store({{c.key, c.stored}});
        backend->FailKey(c.key);
        c.dirty(*cloud);
        auto load = c.load(*cloud);
        EXPECT_THAT(FailureOf(load), ::testing::HasSubstr("failed"));
        // The field shows the same reset value as after loading an absent key. Only the state
        // tells the two apart: Failed means unknown, Loaded means known, so code that relies on
        // the number must look at the state as well.
        EXPECT_EQ(c.field(*cloud), std::string(c.key) == "NickName" ? "" : "0");
        EXPECT_EQ(c.state(*cloud), CloudLoadState::Failed);
        backend->ClearFailures();
    }
    EXPECT_TRUE(log().Entries().empty()) << "the awaiting caller decides what to log";
}

TEST_F(CloudSaveTest, TextThatIsNotANumberFailsTheIntegerLoaders) {
    // Among the rejected forms are trailing letters, a fraction, two signs in a row, and
    // 99999999999, which is above 2147483647, the largest 32 bit int. None of them may load as the
    // part that could still be read, such as 12 from "12x".
    for (const char* bad : {"abc", "12x", "", "1.5", "99999999999", "+-1"}) {
        for (const auto& c : Loaders()) {
            // The nickname is plain text, so there is no number format it could break.
            if (std::string(c.key) == "NickName") continue;
            SCOPED_TRACE(std::string(c.name) + " of '" + bad + "'");
            Store({{c.key, bad}});
            auto load = c.load(*cloud);
            StepUntilDone(world, load);
            EXPECT_THROW(load.Result(), FormatException);
            EXPECT_EQ(c.field(*cloud), "0");
            EXPECT_EQ(c.state(*cloud), CloudLoadState::Failed);
        }
    }
}

TEST_F(CloudSaveTest, LoadersUseTheAuthoredKeyNames) {
    cloud->sUpgradePointsKey = "SeasonPoints";
    cloud->sUpgradeLevelKey = "SeasonLevel";
    // The default keys hold 1 as a decoy: a loader that ignored the changed names would give 1
    // instead of 40 or 2.
    Store({{"SeasonPoints", "40"}, {"SeasonLevel", "2"}, {"UpgradePoints", "1"}, {"UpgradeLevel", "1"}});
    auto points = cloud->GetUpgradePoints();
    auto level = cloud->GetUpgradeLevel();
    StepUntilDone(world, level);
    EXPECT_EQ(cloud->iUpgradePoints, 40);
    EXPECT_EQ(cloud->iUpgradeLevel, 2);
}

TEST_F(CloudSaveTest, GetKeyOfAnAbsentBooleanWarnsAndAnswersFalse) {
    // Nothing is stored under this key. An absent flag gives false and a warning, not an
    // exception, so callers that must tell "absent" from "false" cannot do so by the result.
    auto intro = cloud->GetKey<bool>(CloudKeys::EverSeenIntro);
    StepUntilDone(world, intro);
    EXPECT_FALSE(intro.Result());
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Warning, "CLOUDSAVE GETKEY VALUE EverSeenIntro NOT FOUND"));

    // Booleans read "True" and "False" in any case; other text and failed requests reach the caller.
    Store({{"a", "tRUE"}, {"b", " false "}, {"c", "yes"}});
    auto a = cloud->GetKey<bool>("a");
    auto b = cloud->GetKey<bool>("b");
    auto c = cloud->GetKey<bool>("c");
    StepUntilDone(world, c);
    EXPECT_TRUE(a.Result());
    EXPECT_FALSE(b.Result());
    // Text that is neither true nor false is an error, unlike an absent key, and is not quietly
    // read as false.
    EXPECT_THROW(c.Result(), FormatException);
    // The key still holds its valid text, so the exception can come from the request alone.
    backend->FailKey("a");
    EXPECT_THAT(FailureOf(cloud->GetKey<bool>("a")), ::testing::HasSubstr("Loading a failed"));
}

// Saves and at once awaits a reload, all inside one step, as the death road and upgrades do.
struct SaveThenLoad : Component {
    CloudSave* cloud = nullptr;
    // -1 stands for "not resumed yet"; neither a wave nor a frame number in this test has that
    // value.
    int seen = -1;
    int64_t frame = -1;
    bool done = false;
    // The save cannot be awaited, so the load is issued straight after it. Reading 9 therefore
    // depends on the client keeping the order of its requests. The frame is noted after the wait,
    // to show when the coroutine went on.
    Task<void> Run() {
        cloud->SaveEntry(CloudKeys::MaxWave, "9");
        co_await cloud->GetMaxWave();
        seen = cloud->maxWave;
        frame = world().GetTime().frameCount;
    }
    void Update() override {
        if (done) return;
        // Set before the coroutine starts, so that later updates do not start a second one.
        done = true;
        FireAndForget(Run());
    }
};

TEST_F(CloudSaveTest, SaveFollowedAtOnceByALoadReadsTheSavedValue) {
    auto* caller = world.CreateGameObject("caller")->AddComponent<SaveThenLoad>();
    // Assigned before the first step, because Update runs in that step and uses the pointer
    // without a check.
    caller->cloud = cloud;
    Step();
    EXPECT_EQ(caller->seen, 9);
    EXPECT_EQ(caller->frame, world.GetTime().frameCount) << "answered in the same frame";
}

TEST_F(CloudSaveTest, FailedSaveIsLoggedAndChangesNothing) {
    // A value different from the one being saved, so it would show if the failed save wrote 8 into
    // the field.
    cloud->maxWave = 4;
    backend->FailKey(CloudKeys::MaxWave);
    cloud->SaveEntry(CloudKeys::MaxWave, "8");
    Step();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Exception, "Saving MaxWave failed."));
    EXPECT_EQ(cloud->maxWave, 4);
    // Lifted before looking into the store, so an empty answer cannot be put down to the failure
    // still being set.
    backend->ClearFailures();
    EXPECT_TRUE(Stored({CloudKeys::MaxWave}).empty());
}

TEST_F(CloudSaveTest, SecondCopyDestroysItselfAndTheFirstSurvivesSceneLoads) {
    // This scene brings its own CloudSave, so loading it while the first one lives creates the
    // second copy.
    world.Scenes().Register("Next",
                            [](World& w) { w.CreateGameObject("CloudSave")->AddComponent<CloudSave>(); });
    EXPECT_EQ(CloudSave::Instance(), cloud);
    world.LoadScene("Next");
    // Two steps leave time for the scene to load and for the extra copy to be gone before the
    // instances are counted.
    Step();
    Step();
    EXPECT_EQ(CloudSave::Instance(), cloud);
    EXPECT_TRUE(cloud->IsAlive());
    EXPECT_EQ(world.FindObjectsOfType<CloudSave>().size(), 1u);
    // The surviving object belongs to the scene for kept objects, which is why loading another
    // scene does not remove it.
    EXPECT_EQ(cloud->gameObject().SceneName(), "DontDestroyOnLoad");
}

TEST_F(CloudSaveTest, LoadOfADestroyedClientEndsWithoutTouchingIt) {
    // The delay keeps the request open while the client is destroyed; with an immediate answer
    // there would be nothing left to cancel.
    backend->SetDelayFrames(2);
    auto load = cloud->GetMaxWave();
    world.Destroy(&cloud->gameObject());
    StepUntilDone(world, load);
    // The waiting code gets TaskCanceled instead of being resumed with a dead component, so
    // callers must be ready for that exception. The static instance is cleared too, and code that
    // uses it after this has to check for null.
    EXPECT_THROW(load.Result(), TaskCanceled);
    EXPECT_EQ(CloudSave::Instance(), nullptr);
}

TEST_F(CloudSaveTest, DebugOperations) {
    // The store has no level yet, and counting starts from the client's own number: the first call
    // writes 1, the second 2.
    cloud->IncreaseLevel();
    Step();
    EXPECT_THAT(Stored({"level"}), ElementsAre(Pair("level", "1")));
    cloud->IncreaseLevel();
    Step();
    EXPECT_THAT(Stored({"level"}), ElementsAre(Pair("level", "2")));

    // Changes the store without the client knowing, which still counts from 2. Once GetLevel has
    // read the 7, the next increase writes 8 and not 3.
    Store({{"level", "7"}});
    // Called by its name, so renaming the method would make this return false.
    EXPECT_TRUE(cloud->CallMethod("GetLevel"));
    Step();
    EXPECT_EQ(cloud->text, "\nLevel cloud: 7");
    cloud->IncreaseLevel();  // from the level read back
    Step();
    EXPECT_THAT(Stored({"level"}), ElementsAre(Pair("level", "8")));

    cloud->SaveTest();
    Step();
    EXPECT_THAT(Stored({"MyKey"}), ElementsAre(Pair("MyKey", "Data saved")));
    EXPECT_THAT(log(), HasNoEntriesOf(LogLevel::Exception));
}

TEST_F(CloudSaveTest, RetrieveKeysListsInOrderAndGetLevelNeedsItsKey) {
    Store({{"MaxWave", "3"}});
    Store({{"NickName", "Ann"}});
    cloud->RetrieveKeys();
    Step();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "MaxWave"));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "NickName"));
    // Each key is put on a line of its own, with numbering from 0 and the line break in front, so
    // the text begins with an empty line.
    EXPECT_EQ(cloud->text, "\nKEY[0]: MaxWave\nKEY[1]: NickName");

    // Unlike the four loaders, this one treats an absent key as an error: it logs an exception and
    // leaves the text as it was.
    cloud->GetLevel();
    Step();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Exception, "The key 'level' was not found in the cloud store."));
    EXPECT_EQ(cloud->text, "\nKEY[0]: MaxWave\nKEY[1]: NickName");
}

}  // namespace
