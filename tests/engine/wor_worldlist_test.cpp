/*
 * Checks how a world list read from an archive becomes a set of world keys and one main world.
 * Each test writes its files into an archive, opens it, expands one key and compares both results.
 * A ".wow" entry adds a world, a ".wol" entry expands another list in place, and other types are
 * ignored. The last entry that counts decides the main world, so a nested list at the end passes
 * up its own main world, or none.
 */
#include <gtest/gtest.h>

#include "engine/WORld/WORDynLoad.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/worldlist_writer.h"
#include "tools/datakit/wow_writer.h"

namespace {

using Entries = std::vector<std::pair<uint32_t, std::string>>;
constexpr uint32_t kNone = 0xFFFFFFFF;
// List keys are kept apart from the small world keys of the cases; no archive here holds a file
// under Missing.
constexpr uint32_t A = 0xA0, B = 0xB0, C = 0xC0, Missing = 0xEE;

class WorldListTest : public bigtest::ArchiveTest {};

// In the loop A, B, A, list B first adds world 5, then its entry for A is refused and leaves no
// main world, which A passes up: the set holds 5 but the result is kNone. A list naming itself
// directly is skipped instead, so the world before it stays main.
TEST_F(WorldListTest, expansionGathersWorldsAndGivesTheMainWorld) {
    struct Case {
        const char *name;
        std::vector<std::pair<uint32_t, Entries>> lists; // the first is expanded
        // Expected in ascending order, as the set iterates, not in the order met: worlds met as 1,
        // 3, 2 are listed as 1, 2, 3.
        std::vector<uint32_t> keys;
        uint32_t main;
    } cases[] = {
        {"worlds only: the last is main", {{A, {{1, ".wow"}, {2, ".wow"}}}}, {1, 2}, 2},
        {"empty list", {{A, {}}}, {}, kNone},
        {"other types are ignored", {{A, {{1, ".wow"}, {9, ".txg"}}}}, {1}, 1},
        {"world after the nested list is main", {{A, {{B, ".wol"}, {1, ".wow"}}}, {B, {{2, ".wow"}}}}, {1, 2}, 1},
        {"nested list last: its main world", {{A, {{1, ".wow"}, {B, ".wol"}}}, {B, {{3, ".wow"}, {2, ".wow"}}}},
         {1, 2, 3}, 2},
        {"last of several nested lists", {{A, {{B, ".wol"}, {C, ".wol"}}}, {B, {{1, ".wow"}}}, {C, {{4, ".wow"}}}},
         {1, 4}, 4},
        {"a list naming itself is skipped", {{A, {{1, ".wow"}, {A, ".wol"}}}}, {1}, 1},
        {"a loop A, B, A is refused", {{A, {{B, ".wol"}}}, {B, {{5, ".wow"}, {A, ".wol"}}}}, {5}, kNone},
        {"duplicate worlds are kept once", {{A, {{1, ".wow"}, {B, ".wol"}}}, {B, {{1, ".wow"}}}}, {1}, 1},
        {"a missing nested list adds nothing", {{A, {{1, ".wow"}, {Missing, ".wol"}}}}, {1}, kNone},
        {"world, nested list, world: the last world is main",
         {{A, {{1, ".wow"}, {B, ".wol"}, {5, ".wow"}}}, {B, {{2, ".wow"}, {3, ".wow"}}}}, {1, 2, 3, 5}, 5},
        {"a loop A, B, C, A is refused", {{A, {{B, ".wol"}}}, {B, {{C, ".wol"}}}, {C, {{6, ".wow"}, {A, ".wol"}}}},
         {6}, kNone},
        {"a list named twice is expanded twice", {{A, {{B, ".wol"}, {1, ".wow"}, {B, ".wol"}}}, {B, {{2, ".wow"}}}},
         {1, 2}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        datakit::ArchiveWriter writer;
        for (const auto &[key, entries] : c.lists) writer.AddFile(key, datakit::WriteWorldList(entries));
        Open(writer);
        WOR_tdst_KeySet keys;
        EXPECT_EQ(WOR_ExpandWorldList(c.lists[0].first, &keys), c.main);
        EXPECT_EQ(std::vector<uint32_t>(keys.begin(), keys.end()), c.keys);
        // The archive is closed before the next case opens its own.
        BIG_Close();
    }
}

TEST_F(WorldListTest, missingListGivesNoMainWorld) {
    datakit::ArchiveWriter writer;
    // The archive holds a valid list under another key, so the result comes from the missing key
    // and not from an empty archive.
    writer.AddFile(A, datakit::WriteWorldList({{1, ".wow"}}));
    Open(writer);
    WOR_tdst_KeySet keys;
    EXPECT_EQ(WOR_ExpandWorldList(Missing, &keys), kNone);
    EXPECT_TRUE(keys.empty());
}

// A map is named by its world: a world file expanded as a list stands for
// that one world, never for entries misread from its bytes.
TEST_F(WorldListTest, aWorldFileGivenAsTheListIsItsOnlyWorld) {
    datakit::ArchiveWriter writer;
    datakit::WowWorld wow;
    wow.objectCount = 1;
    writer.AddFile(C, datakit::WriteWow(wow));
    // The same world file C is also named here with the list type, to show that the entry's type
    // is followed inside a list.
    writer.AddFile(A, datakit::WriteWorldList({{1, ".wow"}, {C, ".wol"}}));
    Open(writer);
    WOR_tdst_KeySet keys;
    EXPECT_EQ(WOR_ExpandWorldList(C, &keys), C);
    EXPECT_EQ(std::vector<uint32_t>(keys.begin(), keys.end()), std::vector<uint32_t>{C});
    keys.clear();
    // C is expanded as a list here and adds nothing. Being the last entry it also leaves no main
    // world, although world 1 was gathered before it.
    EXPECT_EQ(WOR_ExpandWorldList(A, &keys), kNone) << "inside a list the entry's type decides";
    EXPECT_EQ(std::vector<uint32_t>(keys.begin(), keys.end()), std::vector<uint32_t>{1});
}

} // namespace
