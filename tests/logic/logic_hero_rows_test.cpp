// The hero's rows of the compiled-function table and its name map.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ai/AIcompiled.h"
#include "logic/hero/VantorRows.h"

namespace {

// Walks the table once and collects keys, row numbers and names in sets, whose insert reports a
// duplicate. A key or row number of 0 means that the row has none and is left out of the sets.
// Track and behaviour names share one set, so a name may not appear twice even across the two
// columns.
TEST(HeroRows, eachRowAndKeyIsListedOnceAndBothNamesFindIt) {
    std::set<uint32_t> keys;
    std::set<int16_t> rows;
    std::set<std::string> names;
    for (int32_t i = 0; i < Vantor_gi_RowCount; ++i) {
        const Vantor_tdst_Row &row = Vantor_gast_Rows[i];
        if (row.ul_Key) {
            EXPECT_TRUE(keys.insert(row.ul_Key).second) << "key " << std::hex << row.ul_Key;
        } else {
            EXPECT_EQ(row.w_Row, 0) << "a numbered row has a key";
        }
        if (row.w_Row) {
            EXPECT_TRUE(rows.insert(row.w_Row).second) << "row " << row.w_Row;
            // Numbered rows of the hero lie from 354 to 415, both included.
            EXPECT_GE(row.w_Row, 354);
            EXPECT_LE(row.w_Row, 415);
        }
        // Either name may be null, but a row without both could not be found by name.
        ASSERT_TRUE(row.psz_TrackName || row.psz_BehaviourName) << "row " << row.w_Row;
        for (const char *name : {row.psz_TrackName, row.psz_BehaviourName}) {
            if (!name) continue;
            EXPECT_TRUE(names.insert(name).second) << name << " names one row";
            // Compares addresses, so the lookup must return this very entry of the table and not
            // an equal copy.
            EXPECT_EQ(Vantor_FindRow(name), &row) << name;
        }
    }
    EXPECT_EQ(Vantor_FindRow("Vantor_bhv_NoSuchBehaviour"), nullptr);
}

// Two names listed here with the same key stand for one row, since the test above lets a key
// appear once. Where no other key is given, the key is 0xBB000100 plus the row number: row 393 has
// 0xBB000289.
TEST(HeroRows, keysAreTheStatedOrMatchedOnesElseTheRowsOwn) {
    struct Case {
        const char *name;
        uint32_t key;
    } cases[] = {
        {"Vantor_bhv_Movement", 0xbb000013},     {"Vantor_bhv_OrientToObject", 0xbb000014},
        {"Vantor_trk_Airborne", 0xbb000016},     {"Vantor_bhv_Death", 0xbb000017},
        {"Vantor_trk_Dying", 0xbb000017},        {"Vantor_bhv_Hang", 0xbb000019},
        {"Vantor_bhv_JumpTo", 0xbb000028},       {"Vantor_trk_TakeOff", 0xbb000028},
        {"Vantor_bhv_FrameUpkeep", 0xbb000030},  {"Vantor_bhv_GrabEnemy", 0x0a000529},
        {"Vantor_bhv_KnockedDown", 0x330008d9},  {"Vantor_bhv_ApproachWall", 0x33000f20},
        {"Vantor_trk_ShortDash", 0x33000f20},    {"Vantor_trk_PushLever", 0x330009f6},
        {"Vantor_bhv_Setup", 0xBB000100 + 393},  {"Vantor_bhv_EndScriptedWalk", 0xBB000100 + 414},
        {"ShockSphere_bhv_Wait", 0x0e000898},    {"ShockSphere_bhv_Expand", 0x0e000899},
        // Matched by what both families tell of them.
        {"Vantor_trk_HoldLever", 0xbb00001a},    {"Vantor_bhv_RopeHang", 0xbb000024},
        {"Vantor_trk_PoleAndRope", 0xbb000024},  {"Vantor_bhv_PushPull", 0x057cc71e},
        {"Vantor_bhv_ColumnClimb", 0x057cc848},  {"Vantor_trk_Column", 0x057cc848},
        {"Vantor_bhv_Combat", 0x057ccb4d},       {"Vantor_bhv_HealthUpgrade", 0x33001341},
        {"Vantor_bhv_BoxGrabSnap", 0x0a0007b9},  {"Vantor_bhv_AirborneAlt", 0xBB000100 + 382},
        {"Vantor_bhv_OrbitAndRelease", 0x33000bb9},
        // The walling attack is the leap over an enemy: one row under both names.
        {"Vantor_bhv_WallingAttack", 0x33000166},  {"Vantor_trk_EnemyVault", 0x33000166},
        {"Vantor_bhv_CombatTimePower", 0xBB000100 + 415},
        // The wall-run ending is the walling track.
        {"Vantor_bhv_WallRunEnd", 0xbb00001c},   {"Vantor_trk_Walling", 0xbb00001c},
        // The bar release is the swing-bar track; the rope behaviours are the rope hold's two tracks.
        {"Vantor_bhv_BarSwingRelease", 0x057cc9cb}, {"Vantor_trk_SwingBar", 0x057cc9cb},
        {"Vantor_bhv_RopeSwing", 0x33000641},       {"Vantor_bhv_RopeAttack", 0x33000926},
    };
    for (const Case &c : cases) {
        const Vantor_tdst_Row *row = Vantor_FindRow(c.name);
        // Stops the test on an unknown name, because the next line reads through the pointer.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->ul_Key, c.key) << c.name;
    }
    const Vantor_tdst_Row *lever = Vantor_FindRow("Vantor_trk_HoldLever");
    ASSERT_NE(lever, nullptr);
    // This row's key does not contain its number, so the number needs a check of its own; the same
    // holds for the orbit below.
    EXPECT_EQ(lever->w_Row, 366) << "the lever hold follows the lever turn of row 362";
    const Vantor_tdst_Row *orbit = Vantor_FindRow("Vantor_bhv_OrbitAndRelease");
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(orbit->w_Row, 388);
}

// After registration a lookup by key must give exactly the row's native. A row whose native is
// null is checked as well: its key must then find nothing. Rows without a key cannot be looked up
// this way and are passed over.
TEST(HeroRows, onlyBuiltNativesReachTheCompiledTable) {
    Vantor_RegisterRows();
    for (int32_t i = 0; i < Vantor_gi_RowCount; ++i) {
        const Vantor_tdst_Row &row = Vantor_gast_Rows[i];
        if (row.ul_Key) {
            EXPECT_EQ(AI_FindCompiledFunction(row.ul_Key), row.pfn_Native) << std::hex << row.ul_Key;
        }
    }
}

} // namespace
