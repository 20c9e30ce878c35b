/*
 * Checks how a Stat combines, caches and removes its modifiers, how UDictionary treats duplicate
 * keys and lists of unequal length, and how the player stats asset is loaded. The Stat tests use
 * the world of their fixture, whose components serve as the contexts that own modifiers. The other
 * tests create their own World and make it current through a Scope, because the log and the stats
 * asset belong to a device. In several tests each step builds on the state left by the one before,
 * so the order of the lines matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "player/stats/PlayerStatsAsset.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using CustomEnums::PlayerStats;
using test_support::HasLogEntry;

namespace {

class StatsTest : public test_support::WorldFixture {
protected:
    // A stat uses the context only to know whose modifier it is, so any component will do. Each
    // call makes a new object, so two contexts are never equal.
    Component* NewContext(const std::string& name) {
        return world.CreateGameObject(name)->AddComponent<test_support::StepRecorder>(nullptr);
    }
};

TEST_F(StatsTest, ModifiedValueIsBasePlusSumsPlusBaseTimesPercentages) {
    struct Case {
        float base;
        std::vector<std::pair<eStatOperation, float>> modifiers;
        float expected;
    };
    // Percentages act on the base alone and the order of adding has no effect. In the mixed case 5
    // + (1 - 2) + 5 x 0.5 = 6.5, while applying them one after another would give (5 + 1) x 1.5 -
    // 2 = 7. Likewise two modifiers of 100 percent give 300, not 400.
    const Case cases[] = {
        {100, {}, 100},
        {100, {{eStatOperation::Percentage, 1}}, 200},
        {100, {{eStatOperation::Percentage, 1}, {eStatOperation::Percentage, 1}}, 300},
        {100, {{eStatOperation::Percentage, 1}, {eStatOperation::Percentage, 1}, {eStatOperation::Sum, 10}}, 310},
        {5, {{eStatOperation::Sum, 1}, {eStatOperation::Percentage, 0.5f}, {eStatOperation::Sum, -2}}, 6.5f},
        {5, {{eStatOperation::Percentage, 2}}, 15},  // an authored whole-number percentage of 2
    };
    Component* context = NewContext("upgrades");
    for (const auto& c : cases) {
        Stat<float> stat(c.base);
        stat.InitializeStat();
        for (const auto& [op, value] : c.modifiers) stat.AddStatModifier(value, context, op);
        EXPECT_FLOAT_EQ(stat.GetStat(), c.expected);
        EXPECT_FLOAT_EQ(stat.GetBaseStat(), c.base) << "the base is never the modified value";
    }
}

TEST_F(StatsTest, CachedUntilChangedAndBaseWriteDropsModifiers) {
    Component* context = NewContext("ctx");
    Stat<float> stat(100);
    stat.InitializeStat();
    stat.AddStatModifier(10, context, eStatOperation::Sum);
    EXPECT_FLOAT_EQ(stat.GetStat(), 110);
    // It was the GetStat call above that computed the value and cleared the dirty mark.
    EXPECT_FALSE(stat.IsDirty()) << "a clean read answers from the cache";
    stat.SetBaseStat(50);
    // The result is 50 and not 60, because the earlier +10 is dropped along with the old base.
    EXPECT_FLOAT_EQ(stat.GetStat(), 50);
    EXPECT_EQ(stat.ModifierCount(), 0u);
}

TEST_F(StatsTest, RemovalByHandlerAndByContext) {
    Component* a = NewContext("a");
    Component* b = NewContext("b");
    Stat<float> stat(10);
    stat.InitializeStat();
    StatModifierHandle first = stat.AddStatModifier(1, a, eStatOperation::Sum);
    // Same value, context and operation as the first, so only the handle can tell the two apart.
    StatModifierHandle twin = stat.AddStatModifier(1, a, eStatOperation::Sum);
    stat.AddStatModifier(2, b, eStatOperation::Sum);
    stat.AddStatModifier(4, nullptr, eStatOperation::Sum);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Warning, "Error: Trying to modify a stat without context"));
    // 10 + 1 + 1 + 2 + 4 = 18.
    EXPECT_FLOAT_EQ(stat.GetStat(), 18) << "a modifier without context still counts";

    stat.RemoveStatModifier(first);
    EXPECT_FLOAT_EQ(stat.GetStat(), 17) << "exactly one of the identical twins goes";
    EXPECT_TRUE(first->GetID().IsEmpty());
    EXPECT_FALSE(twin->GetID().IsEmpty());
    // Removing through a used handle does nothing. Its ID was emptied by the first removal, so it
    // cannot take the twin by mistake.
    stat.RemoveStatModifier(first);
    EXPECT_FLOAT_EQ(stat.GetStat(), 17);

    Stat<float> other(0);
    other.InitializeStat();
    other.RemoveStatModifier(twin);
    EXPECT_FALSE(twin->GetID().IsEmpty()) << "a handler of another stat is left alone";

    stat.RemoveAllStatModifiersWithContext(a);
    // Only the twin was left of a's modifiers: 10 + 2 + 4 = 16.
    EXPECT_FLOAT_EQ(stat.GetStat(), 16) << "b's and the context-free modifier remain";
    stat.RemoveAllStats();
    EXPECT_FLOAT_EQ(stat.GetStat(), 10);
}

TEST(UDictionaryTest, FirstDuplicateWinsAndCacheFollowsWrites) {
    World device(test_support::QuietConfig());
    World::Scope scope(device);
    // Three keys but only two values, so key 3 has no value to go with it.
    UDictionary<int, std::string> uneven({1, 2, 3}, {"one", "two"});
    EXPECT_FALSE(uneven.ContainsKey(3)) << "only the common prefix is looked up";
    EXPECT_THAT(device.GetLog(), test_support::HasLogContaining(LogLevel::Warning, "differ in length"));
    // Writes past the shorter list are refused (the sanitizer build sees any write out of bounds).
    EXPECT_THROW(uneven.Set(3, "three"), std::out_of_range);
    EXPECT_THROW(uneven.Add(4, "four"), std::out_of_range);
    EXPECT_THAT(device.GetLog(), test_support::HasLogContaining(LogLevel::Error, "nothing is written past the shorter"));
    uneven.Set(2, "deux");
    EXPECT_EQ(uneven[2], "deux");
    // The refused writes leave both lists at their own lengths. The surplus key is kept, not
    // trimmed.
    EXPECT_EQ(uneven.Keys().size(), 3u);
    EXPECT_EQ(uneven.Values().size(), 2u);

    UDictionary<int, std::string> map({1, 2, 1}, {"first", "two", "second"});
    // The lookup table is built on the first read, not in the constructor.
    EXPECT_FALSE(map.Cached());
    EXPECT_EQ(map[1], "first");
    // The duplicate pair still counts here, although lookups and the loop below skip it.
    EXPECT_EQ(map.Count(), 3u);
    int seen = 0;
    for (const auto& [key, value] : map) seen += key == 1;
    EXPECT_EQ(seen, 1);

    EXPECT_TRUE(map.Contains({2, "other"})) << "a pair's value is not compared";
    // Removal goes by key too, so the differing value does not prevent it. Both pairs with key 1
    // stay in the lists.
    EXPECT_TRUE(map.Remove(std::pair<int, std::string>{2, "other"}));
    EXPECT_FALSE(map.ContainsKey(2));

    map.Set(3, "three");
    // An existing key is overwritten at its first position, the one that lookups use. The new key
    // 3 was appended at the end instead.
    map.Set(1, "uno");
    EXPECT_EQ(map.Keys().back(), 3);
    EXPECT_EQ(map.Values()[0], "uno");
    EXPECT_EQ(map[1], "uno");
    EXPECT_THROW(map.Add(3, "again"), std::invalid_argument);
    // The two pairs with key 1 plus key 3. The refused Add has left nothing behind.
    EXPECT_EQ(map.Count(), 3u);

    map.Clear();
    EXPECT_TRUE(map.Cached());
    EXPECT_EQ(map.Count(), 0u);
    std::string value = "x";
    EXPECT_FALSE(map.TryGetValue(1, value));
    // A miss overwrites the caller's variable, so a default placed there beforehand does not
    // survive.
    EXPECT_EQ(value, "");
    // Unlike std::map, reading a missing key throws and does not insert it.
    EXPECT_THROW(map[1], std::out_of_range);
}

TEST(PlayerStatsAssetTest, LoadedOncePerDeviceAndInitializedOnFirstAccess) {
    World device(test_support::QuietConfig());
    World::Scope scope(device);
    SO_PlayerStats& stats = SO_PlayerStats::Instance();
    EXPECT_EQ(&SO_PlayerStats::Instance(), &stats);
    auto& health = *stats.PlayerStats()[PlayerStats::Health];
    EXPECT_FLOAT_EQ(health.GetStat(), health.InspectorStat());
    // A percentage of 1 adds the base once more and so doubles the value. If a later access
    // initialized the stats again, this modifier would be lost.
    health.AddStatModifier(1, nullptr, eStatOperation::Percentage);
    EXPECT_FLOAT_EQ(stats.PlayerStats()[PlayerStats::Health]->GetStat(), 2 * health.InspectorStat())
        << "later accesses keep modifiers";

    World other(test_support::QuietConfig("other"));
    // The inner scope makes the second world current, so the same static call now answers for the
    // other device.
    World::Scope otherScope(other);
    EXPECT_NE(&SO_PlayerStats::Instance(), &stats) << "each device has its own asset";
}

TEST(PlayerStatsAssetTest, MissingAssetFailsWithAnError) {
    // The process ID keeps test runs that happen at the same time out of each other's directory.
    auto root = std::filesystem::temp_directory_path() / ("stats-empty-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    WorldConfig config = test_support::QuietConfig();
    // The directory exists but is empty, so the failure comes from the missing asset and not from
    // a missing root.
    config.resourcesRoot = root;
    World device(config);
    World::Scope scope(device);
    EXPECT_THROW(SO_PlayerStats::Instance(), std::runtime_error);
    EXPECT_THAT(device.GetLog(), test_support::HasLogContaining(LogLevel::Error, "Stats/PlayerStats"));
    std::filesystem::remove_all(root);
}

}  // namespace
