// The script engine's saved-game block through the shell's save files: what
// a save stores, what a load puts back, and the save-point position.
#include "ai/AIfactory.h"
#include "ai/AIsave.h"
#include "ai/AItables.h"
#include "ai/ai.h"
#include "ai/ai_module.h"
#include "app/frame_clock.h"
#include "app/saves.h"
#include "base/memory/allocator.h"
#include "engine/WORld/WORworld.h"
#include "profiles_fixture.h"

#include <cstring>

namespace {

// Builds a small script world by hand, stores its marked variables and the factory pool in the
// global AI_gst_SaveBlock, and sends that block through real save files. Saving takes two steps,
// AI_StoreSaveBlock and then AI_EvalFunc_SAVESave_C; loading mirrors them with
// AI_EvalFunc_SAVELoad_C and then AI_RestoreSaveBlock. The tests overwrite the live state between
// the two halves, so a value that returns must have come from the file. Outcomes are read from the
// operation results, where 1 is success and 2 is failure.
struct SavedVar {
    uint32_t offset;
    int dims;
    uint32_t elements;
    int16_t typeId;
    uint16_t flags;
};

class SaveBlockTest : public ProfilesTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it prepares the folder in which the profile is
        // created. A profile must be selected before any save, as saves belong to the current one.
        // The results are reset last, so that each test starts from the initial values.
        ProfilesTest::SetUp();
        ASSERT_EQ(PCHD_CreateNewProfile(u"Ann"), 0);
        ASSERT_TRUE(PCHD_SelectProfile(u"Ann"));
        AI_InitModule();
        PCHD_LinkScriptSaves();
        PCHD_ResetOperationResults();
    }
    void TearDown() override {
        PCHD_FreeSaveList();
        AI_Factory_ClearKeyMap(1);
        AI_CloseModule();
        FreeWorldInstance();
        ProfilesTest::TearDown();
    }
    void FreeWorldInstance() {
        // The global pointer is cleared before the memory it leads to is freed. The members are
        // nulled at the end because this runs again from TearDown and from each WorldInstance
        // call; a second pass must not free the same blocks twice.
        WOR_gpst_WorldAIInstance = nullptr;
        if (m_desc) Mem_Free(m_desc->pst_Descriptors);
        Mem_Free(m_vars);
        Mem_Free(m_desc);
        Mem_Free(m_model);
        Mem_Free(m_instance);
        m_vars = nullptr;
        m_desc = nullptr;
        m_model = nullptr;
        m_instance = nullptr;
    }
    // A world instance whose model declares the variables, over a 512-byte block.
    void WorldInstance(const std::vector<SavedVar> &vars) {
        FreeWorldInstance();
        m_desc = static_cast<AI_tdst_VarsDesc *>(Mem_AllocZeroed(sizeof(AI_tdst_VarsDesc)));
        m_desc->ul_Size = kBlock;
        m_desc->ul_Count = uint32_t(vars.size());
        m_desc->pst_Descriptors =
            static_cast<AI_tdst_VarDescriptor *>(Mem_AllocZeroed(uint32_t(vars.size() * sizeof(AI_tdst_VarDescriptor))));
        // The number of dimensions sits in the top two bits of the second word and the element
        // count in the lower 30: one dimension with 3 elements gives 0x40000003. The type is
        // stored as a table row, not as its id.
        for (size_t i = 0; i < vars.size(); ++i)
            m_desc->pst_Descriptors[i] = {vars[i].offset, uint32_t(vars[i].dims) << 30 | vars[i].elements,
                                          int16_t(AI_IdToRow(vars[i].typeId)), vars[i].flags};
        m_model = static_cast<AI_tdst_Model *>(Mem_AllocZeroed(sizeof(AI_tdst_Model)));
        m_model->pst_VarsDesc = m_desc;
        m_instance = static_cast<AI_tdst_Instance *>(Mem_AllocZeroed(sizeof(AI_tdst_Instance)));
        m_instance->pst_Model = m_model;
        m_vars = static_cast<uint8_t *>(Mem_AllocZeroed(kBlock));
        m_instance->pc_VarsBuffer = m_vars;
        WOR_gpst_WorldAIInstance = m_instance;
    }
    void Put(uint32_t at, uint32_t word) { std::memcpy(m_vars + at, &word, 4); }
    uint32_t Get(uint32_t at) const {
        uint32_t word;
        std::memcpy(&word, m_vars + at, 4);
        return word;
    }
    // The caller value the shell's header of save n holds: the save-point position.
    static uint32_t HeaderPosition(int n) {
        // The list is rebuilt first because n is a position in it, and a save written since the
        // last build would not be found.
        PCHD_BuildSaveList();
        uint32_t caller = 0, play = 0;
        PCHD_SaveTime time{};
        EXPECT_TRUE(PCHD_GetSaveInfo(n, caller, play, time));
        return caller;
    }

    static constexpr uint32_t kBlock = 512;
    AI_tdst_VarsDesc *m_desc = nullptr;
    AI_tdst_Model *m_model = nullptr;
    AI_tdst_Instance *m_instance = nullptr;
    uint8_t *m_vars = nullptr;
};

TEST_F(SaveBlockTest, shouldLoadBackMarkedVariablesAndTheFactoryPool) {
    // Flag 0x10 marks a variable for saving. The array at 8 takes a dimension word and three
    // elements, so it fills bytes 8 to 23. The object at 24 is marked but has no storable value,
    // and the variable at 28 is not marked at all.
    WorldInstance({{0, 0, 1, 33, 0x10}, {8, 1, 3, 34, 0x10}, {24, 0, 1, 40, 0x10}, {28, 0, 1, 33, 0}, {32, 0, 1, 33, 0x10}});
    Put(0, 60);
    Put(8, 3);
    for (uint32_t i = 0; i < 3; ++i) Put(12 + 4 * i, 0x3F800000 + i);
    Put(24, 0x12345678); // an object word: never stored
    Put(28, 5);
    Put(32, 0xCAFE);
    AI_tdst_FactoryData *data = nullptr;
    AI_Factory_Create(5, &data);
    AI_Factory_SetInteger(data, 3);
    AI_Factory_Create(6, &data);
    AI_Factory_CheckpointAll();

    ASSERT_TRUE(AI_StoreSaveBlock());
    // Two pool entries of 36 bytes each.
    EXPECT_EQ(AI_gst_SaveBlock.ul_PoolBytes, 72u);
    uint32_t stored[8];
    std::memcpy(stored, AI_gst_SaveBlock.auc_Vars, sizeof stored);
    EXPECT_EQ(stored[0], 60u);
    EXPECT_EQ(stored[1], 3u) << "the dimension word comes first";
    EXPECT_EQ(stored[5], 0u) << "an object variable is stored as zeros";
    EXPECT_EQ(stored[6], 0xCAFEu) << "packed without gaps, unmarked variables skipped";
    AI_EvalFunc_SAVESave_C(-1, 111, 60);
    EXPECT_EQ(PCHD_GetOperationResult(AI_C_SaveResult_Save), 1);
    EXPECT_EQ(HeaderPosition(0), 3u) << "code 111 is row 2, stored as 3";

    std::memset(m_vars, 0, 24);
    Put(24, 0x7777);
    Put(32, 0);
    AI_Factory_ClearKeyMap(1);
    // The block still holds what was just stored. Filling it with 0xEE makes sure that the values
    // checked below were read from the file.
    std::memset(&AI_gst_SaveBlock, 0xEE, sizeof AI_gst_SaveBlock);
    AI_EvalFunc_SAVELoad_C(0);
    EXPECT_EQ(PCHD_GetOperationResult(AI_C_SaveResult_Load), 1);
    EXPECT_EQ(AI_gst_SaveBlock.ul_SavePoint, 111u);
    EXPECT_EQ(AI_gst_SaveBlock.ul_CallerValue, 60u);
    EXPECT_EQ(AI_gst_SaveBlock.ul_Version, 327880u);
    // The load fills the save block; this call carries its contents on into the world's variables
    // and the factory pool, so it has to follow a successful load.
    AI_RestoreSaveBlock();
    EXPECT_EQ(Get(0), 60u);
    EXPECT_EQ(Get(8), 3u);
    EXPECT_EQ(Get(16), 0x3F800001u);
    EXPECT_EQ(Get(24), 0x7777u) << "an object variable is never restored";
    EXPECT_EQ(Get(32), 0xCAFEu);
    EXPECT_EQ(AI_gul_FactoryPoolCount, 2u);
    EXPECT_EQ(AI_Factory_Find(5, &data), 1);
    EXPECT_EQ(AI_Factory_GetInteger(data), 3);
}

TEST_F(SaveBlockTest, shouldStoreTheSavePointPositionOfTheCodesLow12Bits) {
    WorldInstance({});
    struct Case {
        uint32_t code, position;
    } cases[] = {{111, 3}, {11, 1}, {0, 0}, {4211, 0}, {0x1000 | 111, 3}, {821, 42}};
    // The position is the table row plus one, or 0 when the code has no row. 4211 is 4096 + 115,
    // and 115 has no row, so it gives 0; 4096 + 111 loses its high bit and gives 3 like 111
    // itself. Each save is deleted again so that the next one is entry 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        AI_StoreSaveBlock();
        AI_EvalFunc_SAVESave_C(-1, int32_t(c.code), 0);
        ASSERT_EQ(PCHD_GetOperationResult(AI_C_SaveResult_Save), 1);
        EXPECT_EQ(HeaderPosition(0), c.position);
        EXPECT_EQ(PCHD_DeleteSave(0), 1);
    }
    EXPECT_EQ(AI_gast_SavePoints[AI_GetSavePointRow(111)].uw_Percent, 5) << "the menus show 5%";
}

TEST_F(SaveBlockTest, shouldRestoreAnOddPoolCountAsAnEmptyPool) {
    WorldInstance({});
    struct Case {
        uint32_t bytes, count;
    } cases[] = {{37, 0}, {72, 2}, {36000, 1000}, {36036, 0}, {0, 0}};
    // The byte count must be a multiple of 36 and at most 36000, which is 1000 entries. 37 fails
    // the first rule and 36036, or 1001 entries, the second. As 36036 follows the full pool, its 0
    // also shows that the old count is replaced.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        AI_gst_SaveBlock.ul_PoolBytes = c.bytes;
        AI_RestoreSaveBlock();
        EXPECT_EQ(AI_gul_FactoryPoolCount, c.count);
    }
}

TEST_F(SaveBlockTest, shouldRefuseToSaveVariablesPastTheirRoom) {
    WorldInstance({{0, 0, 1, 33, 0x10}, {4, 1, 48, 33, 0x10}});
    EXPECT_TRUE(AI_StoreSaveBlock()) << "4 + 4 + 192 bytes: 200 fit";
    WorldInstance({{0, 0, 1, 33, 0x10}, {4, 1, 49, 33, 0x10}});
    EXPECT_FALSE(AI_StoreSaveBlock()) << "204 bytes do not";
    // The refused store has to be remembered: the script goes on to ask for the save, and this
    // call must record a failure instead of writing a block that is incomplete.
    AI_EvalFunc_SAVESave_C(-1, 111, 0);
    EXPECT_EQ(PCHD_GetOperationResult(AI_C_SaveResult_Save), 2) << "the save is recorded as failed";
    PCHD_BuildSaveList();
    EXPECT_EQ(PCHD_GetSaveCount(), 0) << "and nothing was written";
}

} // namespace
