/*
 * Covers the world snapshot from capture to storage and back: tagged objects are collected into
 * arrays, the record is written as JSON, saved under the key "all" and loaded again. The
 * components are driven by boolean flags: a test sets one, steps the world, and the component
 * clears it when the work has ended, whether it succeeded or not. Storage tests sign in first and
 * use a fake backend that can be slowed down or made to fail. Loaded text replaces the previous
 * text only if it is a valid snapshot, so the last good one survives bad reads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "items/Item1.h"
#include "persistence/PersistenceTestUtil.h"
#include "persistence/snapshot/DataGeneralSaving.h"
#include "persistence/snapshot/LoadingData.h"
#include "persistence/snapshot/ObjectIDInstantiate.h"
#include "persistence/snapshot/SavingData.h"
#include "persistence/snapshot/SavingTransformObject.h"
#include "support/LogMatchers.h"

using namespace platform;
using nlohmann::json;
using Pellindor::Saving::DataRobotSaving;
using Pellindor::Saving::EnumChoiceTechUsed;
using Pellindor::Saving::SavingTransformObject;

namespace {

class WorldSnapshotTest : public persistence_test::OnlineWorld {
protected:
    // The yaw becomes the Euler angle around y; the other two angles are zero.
    GameObject* Tagged(const std::string& name, glm::vec3 at, float yaw) {
        GameObject* object = world.CreateGameObject(name);
        object->SetTag(SavingTransformObject::kTag);
        object->transform().SetPosition(at);
        object->transform().SetEulerAngles({0, yaw, 0});
        return object;
    }
};

TEST_F(WorldSnapshotTest, CaptureListsTheActiveTaggedObjectsInParallelArrays) {
    GameObject* root = world.CreateGameObject("Snapshot");
    auto* general = root->AddComponent<DataGeneralSaving>();
    // Nothing here links the two components, so the capture has to find the record holder by
    // itself.
    auto* capture = root->AddComponent<SavingTransformObject>();

    capture->checkSavingObject = true;
    Step();
    EXPECT_FALSE(capture->checkSavingObject);
    EXPECT_TRUE(general->objAllPositionWithTag.objWithInstanceId.empty()) << "nothing tagged yet";
    EXPECT_TRUE(general->objAllPositionWithTag.position.empty());

    GameObject* a = Tagged("A", {1, 0, 2}, -90.0f);
    // Created between A and C, so if inactive objects were captured, this one would take index 1
    // and push C to index 2.
    Tagged("Hidden", {5, 0, 5}, 0.0f)->SetActive(false);
    GameObject* c = Tagged("C", {3, 1, 4}, 45.0f);
    world.CreateGameObject("Untagged");
    capture->checkSavingObject = true;
    Step();

    const auto& map = general->objAllPositionWithTag;
    ASSERT_EQ(map.objWithInstanceId.size(), 2u);
    // The three arrays share one index: entry 1 of each describes C, whose z is 4. Adding to one
    // array without the others would give an object the transform of its neighbour.
    ASSERT_EQ(map.position.size(), 2u);
    ASSERT_EQ(map.rotation.size(), 2u);
    EXPECT_EQ(map.objWithInstanceId[0].Get(), a);
    EXPECT_EQ(map.objWithInstanceId[1].Get(), c);
    EXPECT_FLOAT_EQ(map.position[1].z, 4.0f);
    EXPECT_NEAR(map.rotation[0].y, 270.0f, 1e-3f) << "-90 degrees is kept as 270";
    EXPECT_NEAR(map.rotation[1].y, 45.0f, 1e-3f);
    EXPECT_EQ(capture->objsSaving.size(), 2u);
}

TEST_F(WorldSnapshotTest, DocumentNamesFieldsInOrderWithReferencesAsInstanceIds) {
    GameObject* root = world.CreateGameObject("Snapshot");
    auto* general = root->AddComponent<DataGeneralSaving>();
    GameObject* sword = world.CreateGameObject("Sword");
    auto* item = sword->AddComponent<Item1>();

    DataRobotSaving robot;
    robot.position = {1, 2, 3};
    robot.assigned.healthy = 80.0f;
    robot.action = EnumChoiceTechUsed::WORK;
    robot.equiped = item;
    // Put in place only to show further down that a filled robot inventory still stays out of the
    // document.
    robot.inventory.inventory[0] = item;
    general->player.robotAssigned.push_back(robot);
    general->quest.push_back({"Find the key", true, false});

    // Works on the record directly, without a sign-in or a save, so a failure here points to the
    // writer and not to storage.
    const std::string text = RecordWriter::ToJson(*general);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "compact";
    const json doc = json::parse(text);
    // The parsed form sorts members; the order is checked on the text.
    size_t last = 0;
    for (const char* field : {"\"player\"", "\"tech\"", "\"chest\"", "\"quest\"", "\"custom\"", "\"objMap\"",
                              "\"objAllPositionWithTag\""}) {
        // The quotes are part of the search text, so "player" cannot match inside a longer name
        // such as levelPlayer. The opening brace sits at index 0, which lets the first field pass
        // the comparison with 0.
        const size_t at = text.find(field);
        ASSERT_NE(at, std::string::npos) << field;
        EXPECT_GT(at, last) << field << " comes in declared order";
        last = at;
    }
    EXPECT_EQ(doc["player"]["inventory"].size(), 8u);
    EXPECT_EQ(doc["player"]["wearableInventory"].size(), 4u);
    EXPECT_EQ(doc["player"]["inventory"][0]["item"]["instanceID"], 0) << "an empty slot references nothing";
    const json& entry = doc["player"]["robotAssigned"][0];
    EXPECT_EQ(entry["position"], json({{"x", 1.0}, {"y", 2.0}, {"z", 3.0}}));
    EXPECT_EQ(entry["assigned"]["healthy"], 80.0) << "the assigned player is written in full";
    // Enum values are written as numbers, so reordering the enum would change the meaning of
    // stored snapshots.
    EXPECT_EQ(entry["action"], 2);
    // A reference is written as the instance id of the component, not as a copy of the item.
    EXPECT_EQ(entry["equiped"]["instanceID"], item->GetInstanceID());
    EXPECT_FALSE(entry.contains("inventory")) << "a robot's inventory is not saved";
    EXPECT_EQ(doc["quest"][0], json({{"questName", "Find the key"}, {"get", true}, {"validate", false}}));
}

TEST_F(WorldSnapshotTest, SelfNestedRecordsStopAtAFixedDepth) {
    Pellindor::Saving::DataPlayerSaving player;
    Pellindor::Saving::DataPlayerSaving* level = &player;
    for (int i = 0; i < 20; ++i) {
        // Each vector gets a single element and never grows again, so the pointer taken into it
        // stays valid while the chain is built 20 levels deep.
        level->robotAssigned.emplace_back();
        level->healthy = static_cast<float>(i);
        level = &level->robotAssigned.back().assigned;
    }
    const json doc = json::parse(RecordWriter::ToJson(player));
    int depth = 0;
    const json* at = &doc;
    // The checks run from left to right and guard the lookups: on a const json, operator[] with a
    // missing key is undefined behaviour. The walk ends at the first level that was cut.
    while (at->contains("robotAssigned") && !(*at)["robotAssigned"].empty() &&
           (*at)["robotAssigned"][0].contains("assigned")) {
        at = &(*at)["robotAssigned"][0]["assigned"];
        ++depth;
    }
    // The exact limit is left open: any depth from 3 to 19 passes, so the limit can be tuned
    // without touching this test.
    EXPECT_GT(depth, 2);
    EXPECT_LT(depth, 20) << "the chain is cut off";
    EXPECT_EQ(RecordWriter::ToJson(player), RecordWriter::ToJson(player)) << "the same form every time";
}

TEST_F(WorldSnapshotTest, SaveWritesOnceUnderAllAndLoadReadsItBack) {
    SignIn();
    GameObject* root = world.CreateGameObject("Snapshot");
    auto* general = root->AddComponent<DataGeneralSaving>();
    general->player.levelPlayer = 7;
    auto* saver = root->AddComponent<SavingData>();
    saver->obj = general;
    auto* loader = root->AddComponent<LoadingData>();

    backend->SetDelayFrames(5);  // a slow store: the flag stays set over several frames
    // Taken as a baseline, so requests made by signing in do not count.
    const int before = backend->Requests();
    saver->saveData = true;
    Step(3);
    // Three frames are fewer than the delay of five, so the save is still under way. The set flag
    // must not start another request in each of these frames.
    EXPECT_TRUE(saver->saveData);
    Step(10);
    EXPECT_FALSE(saver->saveData);
    EXPECT_EQ(backend->Requests() - before, 1) << "exactly one force-save";
    // Back to no delay, so the read below and the three steps for the loader are enough.
    backend->SetDelayFrames(0);
    EXPECT_EQ(Stored({"all"})["all"], saver->data);
    EXPECT_EQ(json::parse(saver->data)["player"]["levelPlayer"], 7);

    loader->loadData = true;
    Step(3);
    EXPECT_FALSE(loader->loadData);
    EXPECT_EQ(loader->loadedData, saver->data);
    EXPECT_THAT(world.GetLog(), test_support::HasLogContaining(LogLevel::Info, saver->data));
}

TEST_F(WorldSnapshotTest, FailuresAreLoggedAndClearTheFlags) {
    SignIn();
    GameObject* root = world.CreateGameObject("Snapshot");
    auto* loader = root->AddComponent<LoadingData>();
    loader->loadedData = "earlier";
    // Finding nothing stored is a normal outcome: it clears the flag, leaves the earlier text
    // alone and has its own message, different from that of a failed read.
    loader->loadData = true;  // nothing was ever saved
    Step(3);
    EXPECT_FALSE(loader->loadData);
    EXPECT_EQ(loader->loadedData, "earlier");
    EXPECT_THAT(world.GetLog(), test_support::HasLogContaining(LogLevel::Info, "No world snapshot"));

    auto* saver = root->AddComponent<SavingData>();
    saver->obj = root->AddComponent<DataGeneralSaving>();
    // Stays in force for the rest of the test, so the load at the end fails on the same key
    // without another call.
    backend->FailKey("all");
    saver->saveData = true;
    Step(3);
    EXPECT_FALSE(saver->saveData);
    EXPECT_THAT(world.GetLog(), test_support::HasLogContaining(LogLevel::Info, "World snapshot not saved"));

    loader->loadData = true;
    Step(3);
    EXPECT_FALSE(loader->loadData);
    EXPECT_THAT(world.GetLog(), test_support::HasLogContaining(LogLevel::Info, "World snapshot not loaded"));
}

TEST_F(WorldSnapshotTest, ARecordThatCannotBeWrittenIsLoggedAndTheNextSaveRuns) {
    SignIn();
    GameObject* root = world.CreateGameObject("Snapshot");
    auto* general = root->AddComponent<DataGeneralSaving>();
    // The byte 0xFF occurs in no valid UTF-8 text. The space after it matters to the compiler too,
    // since a hex escape takes in every hex digit that follows.
    general->quest.push_back({"Find the \xff key", false, false});  // not UTF-8
    auto* saver = root->AddComponent<SavingData>();
    saver->obj = general;
    saver->saveData = true;
    Step(3);
    EXPECT_FALSE(saver->saveData);
    // If the component still counted itself as saving after the error, the second save below would
    // never begin.
    EXPECT_FALSE(saver->Saving());
    EXPECT_THAT(world.GetLog(),
                test_support::HasLogContaining(LogLevel::Error, "World snapshot not written"));
    EXPECT_TRUE(Stored({"all"}).empty()) << "nothing half-written";

    // Repairs the record in place and uses the same component, which proves that the failure left
    // no state behind.
    general->quest[0].questName = "Find the key";
    saver->saveData = true;
    Step(3);
    EXPECT_FALSE(saver->saveData);
    EXPECT_EQ(Stored({"all"})["all"], saver->data);
}

TEST_F(WorldSnapshotTest, AStoredValueThatIsNotASnapshotKeepsTheLastGoodOne) {
    SignIn();
    auto* loader = world.CreateGameObject("Snapshot")->AddComponent<LoadingData>();
    // A default record is enough for a valid snapshot, because its fields are written even when
    // they are empty.
    const std::string good =
        RecordWriter::ToJson(*world.CreateGameObject("Root")->AddComponent<DataGeneralSaving>());
    Store({{"all", CloudValue(good)}});
    loader->loadData = true;
    Step(3);
    ASSERT_EQ(loader->loadedData, good);
    // Three ways to be wrong: text that is not JSON, an object that lacks most of the fields, and
    // JSON that is not an object. Parsing alone would accept the last two.
    for (const char* stored : {"not a document", "{\"player\": {}}", "[1, 2]"}) {
        SCOPED_TRACE(stored);
        // Cleared in every round, so the warning found below belongs to this value and not to the
        // one before.
        world.GetLog().Clear();
        Store({{"all", CloudValue(std::string(stored))}});
        loader->loadData = true;
        Step(3);
        EXPECT_FALSE(loader->loadData);
        EXPECT_EQ(loader->loadedData, good);
        EXPECT_THAT(world.GetLog(),
                    test_support::HasLogContaining(LogLevel::Warning, "not a world snapshot"));
    }
}

TEST_F(WorldSnapshotTest, InstanceIdLookUpFindsOnlyLiveActiveObjects) {
    GameObject* target = world.CreateGameObject("Target");
    GameObject* gone = world.CreateGameObject("Gone");
    // The id has to be read while the object still exists.
    const int goneId = gone->GetInstanceID();
    world.DestroyImmediate(gone);

    auto* found = world.CreateGameObject("Finder")->AddComponent<ObjectIDInstantiate>();
    found->instanceID = target->GetInstanceID();
    auto* missing = world.CreateGameObject("Finder2")->AddComponent<ObjectIDInstantiate>();
    missing->instanceID = goneId;
    // Both ids are set before this step, in which the components look them up. An id whose object
    // was destroyed gives null rather than a stale pointer.
    Step();
    EXPECT_EQ(found->obj.Get(), target);
    EXPECT_EQ(missing->obj.Get(), nullptr);
}

}  // namespace
