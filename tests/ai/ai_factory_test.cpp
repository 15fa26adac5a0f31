/*
 * Checks script records that are found by key in a live map and backed by a pool record with the
 * same key. A checkpoint copies live records into the pool and empties the map; a later create or
 * find rebuilds a record from its copy, and a reset returns a live record to it. Map and pool are
 * global, so the fixture clears them around each test. Records are driven through the C functions
 * and through built-in numbers in node lists, which work on the record bound to the called
 * instance. The closing tests use the same fixture for save queries and for moving an object in a
 * hierarchy.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ai/AIfactory.h"
#include "ai/AIsave.h"
#include "app/saves.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/WORld/WORworld.h"
#include "sdk/MATHs/MATHvector.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

// Tests rely on exact pool counts and indices, which hold only because each begins with nothing in
// the map or the pool.
class Factory : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // The argument 1 also drops the pool records, not just the live ones, so the first key a
        // test creates gets pool index 0.
        AI_Factory_ClearKeyMap(1);
    }
    void TearDown() override {
        AI_Factory_ClearKeyMap(1);
        ScriptFixture::TearDown();
    }
    // Returns the record and, if asked, whether the key was already known. data starts as null, so
    // a create that hands nothing back is seen as null.
    static AI_tdst_FactoryData *Create(uint32_t key, int *existed = nullptr) {
        AI_tdst_FactoryData *data = nullptr;
        int found = AI_Factory_Create(key, &data);
        if (existed) *existed = found;
        return data;
    }
};

TEST_F(Factory, recordsComeBackFromTheirCheckpoint) {
    int existed = -1;
    AI_tdst_FactoryData *five = Create(5, &existed);
    EXPECT_EQ(existed, 0);
    EXPECT_EQ(AI_gul_FactoryPoolCount, 1u);
    EXPECT_EQ(AI_gast_FactoryPool[0].ul_Link, 5u) << "a pool record holds its key";
    EXPECT_EQ(Create(5, &existed), five);
    EXPECT_EQ(existed, 1) << "the second create finds the live record";

    AI_Factory_SetInteger(five, 3);
    AI_Factory_CheckpointAll();
    EXPECT_EQ(AI_Factory_LiveCount(), 0u) << "a checkpoint of all clears the map";
    // The pointer is fetched again because the checkpoint took the earlier record out of the map.
    five = Create(5, &existed);
    EXPECT_EQ(existed, 1) << "rebuilt from its pool copy";
    EXPECT_EQ(AI_Factory_GetInteger(five), 3);
    AI_Factory_SetInteger(five, 4);
    // The 4 was set after the checkpoint and is lost; the 3 saved before it comes back. The record
    // stays live, so the same pointer is still good.
    AI_Factory_ResetKeyMap();
    EXPECT_EQ(AI_Factory_GetInteger(five), 3) << "a reset goes back to the checkpoint";
    EXPECT_EQ(AI_gast_FactoryPool[0].ul_Link, 5u);

    AI_tdst_FactoryData *six = Create(6);
    MATH_tdst_Vector at{1.0f, 2.0f, 3.0f};
    AI_Factory_SetPosition(six, &at);
    // These bits are set besides the one that SetPosition sets, to show that a reset clears the
    // whole flag byte and not only the flags of filled slots.
    six->uc_Flag |= 0x01 | 0x04;
    AI_Factory_ResetKeyMap();
    EXPECT_EQ(six->uc_Flag, 0) << "no checkpoint: slots and flags are zeroed";
    EXPECT_NE(six->ul_Link, 0u) << "the link stays";
    // The reset cleared the position flag, so the read is refused. A death test runs its statement
    // in a child process, so the records here are unaffected.
    EXPECT_DEATH(AI_Factory_GetPosition(six, &at), "No position available in the factory");

    // Starting from a non-null pointer proves that a failed find writes null itself.
    AI_tdst_FactoryData *missing = five;
    EXPECT_EQ(AI_Factory_Find(77, &missing), 0);
    EXPECT_EQ(missing, nullptr);
    // The two live records are those of keys 5 and 6.
    EXPECT_EQ(AI_Factory_LiveCount(), 2u) << "a failed find keeps no key";
}

// Detached from the current world, an object's instance lets go of its
// factory record, which stays in the key map; detached from another world,
// the object only leaves that world's table and keeps it.
TEST_F(Factory, anObjectDetachedFromTheCurrentWorldLetsGoOfItsRecord) {
    AI_tdst_Instance *instance = Instance();
    OBJ_tdst_GameObject *object = ScriptObject(instance);
    AI_tdst_FactoryData *record = Create(40);
    instance->pst_FactoryData = record;
    WOR_tdst_World *other = WOR_World_Create("other", 8, true);
    WOR_AddObject(other, object, 0);
    ASSERT_TRUE(WOR_DetachObject(other, object));
    EXPECT_EQ(instance->pst_FactoryData, record) << "not the current world";
    // The current world decides whether the record is let go, so it is set only after the detach
    // from the other world has been checked.
    WOR_gpst_CurrentWorld = World;
    ASSERT_TRUE(WOR_DetachObject(World, object));
    EXPECT_EQ(instance->pst_FactoryData, nullptr);
    AI_tdst_FactoryData *found = nullptr;
    EXPECT_EQ(AI_Factory_Find(40, &found), 1);
    EXPECT_EQ(found, record) << "the key map keeps the record";
    WOR_World_Destroy(other);
}

TEST_F(Factory, aFullPoolKeepsRecordsOnlyWhileLive) {
    // Fills every pool record, with key 1 at index 0 and key 1000 at index 999.
    for (uint32_t key = 1; key <= AI_C_FactoryPoolSize; ++key) Create(key);
    EXPECT_EQ(AI_gul_FactoryPoolCount, AI_C_FactoryPoolSize);
    AI_tdst_FactoryData *extra = Create(5000);
    // In a live record ul_Link is 0 when no pool record backs it, whereas in a pool record the
    // same field holds the key.
    EXPECT_EQ(extra->ul_Link, 0u) << "the 1001st key has no pool record";
    AI_Factory_SetInteger(extra, 9);
    // Key 5000 has nowhere to be copied, so its value 9 goes with the map. Key 1000 still has a
    // pool record, and the find below rebuilds it from there.
    AI_Factory_CheckpointAll();
    AI_tdst_FactoryData *found = nullptr;
    EXPECT_EQ(AI_Factory_Find(5000, &found), 0) << "gone once the map was cleared";
    EXPECT_EQ(AI_Factory_Find(1000, &found), 1);
}

TEST_F(Factory, builtInsWorkOnTheCalledInstancesRecord) {
    NodeListBuilder list;
    // 16007 binds the record of key 40 to the instance and leaves nothing on the stack. 16006 then
    // tests a flag mask: 8 is the position flag and 0x20, used below, the integer flag.
    list.Int(40).Call(16007).Int(8).Call(16006);
    list.Int(7).Call(16002).Call(16005).Int(0x20).Call(16006);
    // 6000 joins the three floats into one vector, which 16000 stores and 16003 reads back.
    list.Float(1.0f).Float(2.0f).Float(3.0f).Call(6000).Call(16000).Call(16003).Int(8).Call(16006);
    Run(list);
    AI_tdst_FactoryData *data = Current->pst_FactoryData;
    ASSERT_NE(data, nullptr);
    // Only the three 16006 tests and the reads 16005 and 16003 leave a value. StackInt counts from
    // the top, so 5 is the oldest result and 1 the newest.
    ASSERT_EQ(AI_gi_StackLevel, 5);
    EXPECT_EQ(StackInt(5), 0) << "no position set yet";
    EXPECT_EQ(StackInt(4), 7);
    EXPECT_EQ(StackInt(3), 1);
    EXPECT_EQ(StackRow(2), AI_C_Row_Vector);
    EXPECT_FLOAT_EQ(StackFloat(2), 1.0f);
    EXPECT_EQ(StackInt(1), 1) << "the position flag is set";
    EXPECT_EQ(AI_Factory_GetInteger(data), 7);

    // These cases need key 40 from the list above; 16009 looks a key up without creating it, so 41
    // stays missing. 16011 and 16013 take the slot offset first and then the value. The mask 0xFF
    // covers every flag, so a 0 there can only come from the absent record.
    struct Case {
        const char *name;
        NodeListBuilder list;
        int32_t expected;
    } cases[] = {
        {"16011 then 16012", NodeListBuilder().Int(40).Call(16009).Int(2).Int(-9).Call(16011).Int(2).Call(16012), -9},
        {"16013 then 16014", NodeListBuilder().Int(40).Call(16009).Int(4).Float(0.5f).Call(16013).Int(4).Call(16014), 0},
        {"16009 found", NodeListBuilder().Int(40).Call(16009), 1},
        {"16009 missing", NodeListBuilder().Int(41).Call(16009), 0},
        {"16006 without record", NodeListBuilder().Int(0xFF).Call(16006), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.list);
        // This result is a float, so it is compared as one and the expected field of its row is
        // not used.
        if (std::string(c.name) == "16013 then 16014")
            EXPECT_FLOAT_EQ(StackFloat(), 0.5f);
        else
            EXPECT_EQ(StackInt(), c.expected);
    }
    Run(NodeListBuilder().Int(40).Call(16009).Call(16016).Call(16008));
    EXPECT_EQ(AI_gul_FactoryPoolCount, 0u) << "16008 clears with reset";
    // A new record is made first, so that 15 in place of 08 has a pool record to clear.
    Run(NodeListBuilder().Int(40).Call(16007).Call(16015));
    EXPECT_EQ(AI_gul_FactoryPoolCount, 0u) << "16015 does as 16008";
    EXPECT_EQ(AI_Factory_LiveCount(), 0u);
}

// 16001 stores a sight in slots 3 to 5 with flag 0x10 and 16004 reads it
// back; 16010 copies every live record into its pool record, marked as
// checkpointed, and empties the map.
TEST_F(Factory, theSightAndTheWholeCheckpointThroughTheirIds) {
    const auto sight = [](NodeListBuilder &l) { l.Float(1.0f).Float(-2.0f).Float(0.5f).Call(6000).Call(16001); };
    {
        SCOPED_TRACE("16001 then 16004");
        NodeListBuilder list;
        list.Int(40).Call(16007);
        sight(list);
        list.Call(16004);
        Run(list);
        ASSERT_EQ(AI_gi_StackLevel, 1);
        EXPECT_EQ(StackRow(), AI_C_Row_Vector);
        MATH_tdst_Vector read;
        std::memcpy(&read, static_cast<const void *>(AI_gast_StackTypes[0].p_Value), sizeof read);
        EXPECT_EQ(read.x, 1.0f);
        EXPECT_EQ(read.y, -2.0f);
        EXPECT_EQ(read.z, 0.5f);
        const AI_tdst_FactoryData *data = Current->pst_FactoryData;
        EXPECT_EQ(data->uc_Flag, AI_C_Factory_Sight) << "the sight flag alone";
        // Slots are 32-bit words that hold floats bit for bit, so they are copied out as raw
        // bytes. Slots 0 to 2 are the position, 3 to 5 the sight and 6 the integer.
        float slots[7];
        std::memcpy(slots, data->aul_Slots, sizeof slots);
        EXPECT_EQ(slots[3], 1.0f);
        EXPECT_EQ(slots[5], 0.5f);
        EXPECT_EQ(slots[0], 0.0f) << "the position slots are left";
    }
    {
        SCOPED_TRACE("16010");
        NodeListBuilder list;
        // The block above left key 40 live at pool index 0, so key 41 takes index 1 and both are
        // written by 16010.
        list.Int(41).Call(16007);
        sight(list);
        list.Int(9).Call(16002).Call(16010);
        Run(list);
        EXPECT_EQ(AI_gi_StackLevel, 0);
        EXPECT_EQ(AI_Factory_LiveCount(), 0u) << "the map is emptied";
        ASSERT_EQ(AI_gul_FactoryPoolCount, 2u);
        const AI_tdst_FactoryData &pool = AI_gast_FactoryPool[1];
        EXPECT_EQ(pool.ul_Link, 41u) << "the pool record keeps its key";
        EXPECT_EQ(pool.uc_Flag, AI_C_Factory_Checkpointed | AI_C_Factory_Sight | AI_C_Factory_Integer);
        EXPECT_EQ(int32_t(pool.aul_Slots[6]), 9);
        EXPECT_EQ(AI_gast_FactoryPool[0].uc_Flag & AI_C_Factory_Checkpointed, AI_C_Factory_Checkpointed)
            << "every live record";
    }
}

// 6503 puts the saved pool back: the live records go and the pool count is
// the stored byte count over 36, or 0 when that count is no whole number of
// records or passes the pool.
TEST_F(Factory, restoringTheSaveBlockTakesOnlyAWholePoolCount) {
    struct Case {
        // 37 is not a multiple of 36; 72 / 36 = 2; 36000 / 36 = 1000 just fills the pool; 36036 /
        // 36 = 1001 is one record too many.
        uint32_t bytes, count;
    } cases[] = {{37, 0}, {72, 2}, {36000, 1000}, {36036, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        // A live record is made in each round so that the final count of 0 shows the map being
        // cleared, not merely found empty.
        Create(7);
        AI_gst_SaveBlock.ul_PoolBytes = c.bytes;
        Run(NodeListBuilder().Call(6503));
        EXPECT_EQ(AI_gi_StackLevel, 0);
        EXPECT_EQ(AI_gul_FactoryPoolCount, c.count);
        EXPECT_EQ(AI_Factory_LiveCount(), 0u) << "the key map is cleared";
    }
}

TEST_F(Factory, misuseIsFatal) {
    AI_tdst_FactoryData *data = Create(3);
    // There are seven slots, so 7 is the first offset too high and -1 the first too low.
    EXPECT_DEATH(AI_Factory_SetOffsetInt(data, 7, 1), "Incorrect offset");
    EXPECT_DEATH(AI_Factory_GetOffsetFloat(data, -1), "Incorrect offset");
    // The record exists but no integer was ever set, so its flag is missing; an unset integer is
    // fatal and does not read as 0.
    EXPECT_DEATH(AI_Factory_GetInteger(data), "No Integer available in the factory");
    EXPECT_DEATH(AI_Factory_SetInteger(nullptr, 1), "No Factory Data allocated. See an engineer");
    EXPECT_DEATH(Create(0xFFFFFFFFu), "Invalid Key used");
    EXPECT_DEATH(Run(NodeListBuilder().Call(16005)), "Factory Not initialize");
}

TEST_F(Factory, saveQueriesAnswerFromTheirTables) {
    PCHD_LinkScriptSaves();
    // Records a failed load, which 6509 then reports as 2 for the argument 3.
    PCHD_SetOperationResult(AI_C_SaveResult_Load, false);
    // Each query takes its arguments off the stack and leaves one result, so the five answers lie
    // in call order with 6504 for 6 deepest.
    Run(NodeListBuilder().Int(6).Call(6504).Int(7).Call(6504).Int(9).Call(6508).Int(3).Call(6509).Int(1).Int(2).Call(6505));
    ASSERT_EQ(AI_gi_StackLevel, 5);
    EXPECT_EQ(StackInt(5), 1);
    EXPECT_EQ(StackInt(4), 0);
    EXPECT_EQ(StackInt(3), 1) << "6508 replaces its argument by 1";
    EXPECT_EQ(StackInt(2), 2) << "the last load failed";
    // A text result is a 32-bit word on the stack and must be turned back into a pointer before it
    // is compared.
    EXPECT_STREQ(Mem_WordTo<const char>(uint32_t(StackInt(1))), "");
}

} // namespace

namespace {

TEST_F(Factory, teleportMovesTheObjectAndKeepsItsLocalMatrix) {
    OBJ_tdst_GameObject *father = ScriptObject(Instance());
    OBJ_tdst_GameObject *child = ScriptObject(Instance(), OBJ_C_IdentityFlag_Hierarchy);
    father->pst_Matrices[0].T = {10.0f, 0.0f, 0.0f};
    // The type bit marks the matrix as having a translation, so it is set along with T.
    father->pst_Matrices[0].lType |= MATH_Ci_Translation;
    OBJ_tdst_Hierarchy *hierarchy = OBJ_pst_GetHierarchy(child);
    ASSERT_NE(hierarchy, nullptr);
    hierarchy->pst_Father = hierarchy->pst_InitialFather = father;
    // With the father at (10, 0, 0), the world place (12, 3, 4) becomes (2, 3, 4) in the child's
    // local matrix.
    MATH_tdst_Vector to{12.0f, 3.0f, 4.0f};
    EXPECT_EQ(AI_EvalFunc_OBJTeleport_C(child, &to), nullptr) << "no chain modifier";
    EXPECT_FLOAT_EQ(child->pst_Matrices[0].T.x, 12.0f);
    EXPECT_TRUE(child->pst_Matrices[0].lType & MATH_Ci_Translation);
    EXPECT_FLOAT_EQ(hierarchy->st_LocalMatrix.T.x, 2.0f) << "the local matrix follows the new place";
    EXPECT_FLOAT_EQ(hierarchy->st_LocalMatrix.T.z, 4.0f);
    // For a child this gives the father; an object without a hierarchy and a null object both give
    // null.
    EXPECT_EQ(AI_GetHierarchyFirstWord(child), father);
    EXPECT_EQ(AI_GetHierarchyFirstWord(father), nullptr);
    EXPECT_EQ(AI_GetHierarchyFirstWord(nullptr), nullptr);
}

} // namespace
