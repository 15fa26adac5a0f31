/*
 * Checks how values stored in a script become usable at run time, and how native code stands in
 * for script functions. Stored references resolve by their type character, the archive, the table
 * of loaded addresses and the sound switches. Compiled rows are looked up by key across the
 * registered lists, and a function learns once after each world change that its kept references
 * are stale. The last test covers the scope object that sets the current and called context for a
 * native procedure and puts the caller's back. Much of this state is global, so the tests restore
 * or compare against what they found.
 */
#include <gtest/gtest.h>

#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AIreference.h"
#include "ai/ai.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"
#include "engine/world_change.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sound/sound_interface.h"
#include "tests/ai/script_fixture.h"
#include "tests/sdk/big_test_support.h"

namespace {

// The keys stand for three situations: in the archive with an address (loaded and object key), in
// the archive without an address (unloaded key), and not in the archive at all (missing key).
constexpr uint32_t kLoadedKey = 0x1100;
constexpr uint32_t kUnloadedKey = 0x1101;
constexpr uint32_t kObjectKey = 3; // a small key: only 1 and 2 are the main actors
constexpr uint32_t kMissingKey = 0x7777;

class ReferenceTest : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        datakit::ArchiveWriter writer;
        // The files must be in the archive before it is opened, because the addresses below are
        // registered by the position found for each key. Both registered keys share one block and
        // so resolve to the same address.
        for (uint32_t key : {kLoadedKey, kUnloadedKey, kObjectKey}) writer.AddFile(key, bigtest::Bytes("data"));
        Open(writer);
        m_block = Allocator::Allocate(Mem_GetDefaultAllocator(), 16);
        LOA_AddAddress(BIG_FindKeyPosition(kLoadedKey), m_block);
        LOA_AddAddress(BIG_FindKeyPosition(kObjectKey), m_block);
    }
    void TearDown() override {
        KeyLoaderArchiveTest::TearDown();
        // Freed after the base tear-down, so the registered addresses stay valid while that runs.
        Mem_Free(m_block);
        SNDITF_SoundOn = 0;
        SNDITF_SoundDisabled = 0;
    }
    void *m_block = nullptr;
};

TEST_F(ReferenceTest, storedValuesResolveByTypeAndArchiveState) {
    const uint32_t address = Mem_PtrToWord(m_block);
    // Zero stays zero, a loaded key gives its address, a key without an address gives the
    // not-loaded marker, and a key outside the archive comes back unchanged. For '(' the values 1
    // and 2 pass through, while 3 is looked up as a key. For '/' the value 0xFFFFFFFF becomes 0
    // once sound is on.
    struct Case {
        char type;
        uint32_t value;
        int soundOn;
        uint32_t expected;
    } cases[] = {
        {'\'', 0, 0, 0},
        {'\'', kLoadedKey, 0, address},
        {'*', kUnloadedKey, 0, AI_C_RefNotLoaded},
        {'+', kMissingKey, 0, kMissingKey},
        {'(', 1, 0, 1},
        {'(', 2, 0, 2},
        {'(', kObjectKey, 0, address},
        {'/', 0xFFFFFFFF, 0, 0xFFFFFFFF},
        {'/', 0xFFFFFFFF, 1, 0},
        {'/', 0x12345678, 1, 0x12345678},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << std::hex << c.value);
        SNDITF_SoundOn = c.soundOn;
        EXPECT_EQ(AI_ResolveReference(c.type, c.value), c.expected);
        EXPECT_EQ(AI_ResolveIfReference(c.type, c.value), c.expected);
    }
    SNDITF_SoundOn = 1;
    // A marked editor id (top four bits set) is the id while ids are kept, else its event's word.
    SNDITF_EditorIdsInUse = 1;
    // Dropping the top four bits of 0xF0000123 leaves 0x123.
    EXPECT_EQ(AI_ResolveReference('/', 0xF0000123), 0x123u);
    SNDITF_EditorIdsInUse = 0;
    EXPECT_EQ(AI_ResolveReference('/', 0xF0000123), 0xF0000123u) << "no project: the stored value stays";
    // Sound is still switched on here, so this shows that the disabled switch takes precedence.
    SNDITF_SoundDisabled = 1;
    EXPECT_EQ(AI_ResolveReference('/', 0xFFFFFFFF), 0xFFFFFFFFu) << "switched-off sound keeps the id";
    EXPECT_EQ(AI_ResolveReference('/', 0xF0000123), 0xF0000123u);
    // These types are not references, so even a key that has a loaded address must come back as it
    // was stored.
    for (char type : {')', ',', '-', '.', 'A'}) EXPECT_EQ(AI_ResolveIfReference(type, kLoadedKey), kLoadedKey);
}

TEST(ReferenceKinds, referenceTypesAndRawParamCategories) {
    for (int type = 0; type < 64; ++type) {
        // The numbers are character codes: 39, 40, 42, 43 and 47 are ', (, *, + and /, the types
        // resolved in the test above. Their neighbours, such as 41 for ), must be refused.
        bool reference = type == 39 || type == 40 || type == 42 || type == 43 || type == 47;
        EXPECT_EQ(AI_IsReferenceType(type), reference ? 1 : 0) << type;
    }
    for (int category = 0; category < 40; ++category) {
        bool raw = category == 16 || category == 17 || category == 18 || category == 24 || category == 27 ||
                   category == 28 || category == 29;
        EXPECT_EQ(AI_IsRawParamCategory(category), raw ? 1 : 0) << category;
    }
}

// These two are never called; the table tests compare their addresses.
int NativeA() { return 1; }
int NativeB() { return 2; }

TEST(CompiledTable, registeredRowsBindTheirKeysAndOthersStayInterpreted) {
    // Counts are compared with this starting value, since other lists may already be registered in
    // the test program.
    const int before = AI_GetCompiledFunctionCount();
    // Key 0x501 is in both lists with different functions, which shows which list is asked first.
    const AI_tdst_CompiledRow rowsA[] = {{0x500, NativeA}, {0x501, NativeB}};
    const AI_tdst_CompiledRow rowsB[] = {{0x501, NativeA}, {0x600, NativeB}};
    AI_tdst_CompiledList first{rowsA, 2, nullptr}, second{rowsB, 2, nullptr};
    AI_RegisterCompiledList(&first);
    AI_RegisterCompiledList(&second);
    AI_RegisterCompiledList(&first); // registering twice adds nothing
    // Two lists of two rows each add four: the shared key counts twice, the repeated registration
    // not at all.
    EXPECT_EQ(AI_GetCompiledFunctionCount(), before + 4);
    EXPECT_EQ(AI_FindCompiledFunction(0x500), &NativeA);
    EXPECT_EQ(AI_FindCompiledFunction(0x501), &NativeB) << "the first matching row wins";
    EXPECT_EQ(AI_FindCompiledFunction(0x600), &NativeB);
    EXPECT_EQ(AI_FindCompiledFunction(0x601), nullptr);
    EXPECT_EQ(AI_FindCompiledFunction(0xFFFFFFFF), nullptr);
    // Removing the first list uncovers the second list's row for 0x501, while 0x500 has no other
    // row and is gone. Both lists are locals, so they have to be unregistered before the test
    // returns.
    AI_UnregisterCompiledList(&first);
    EXPECT_EQ(AI_FindCompiledFunction(0x501), &NativeA);
    EXPECT_EQ(AI_FindCompiledFunction(0x500), nullptr);
    AI_UnregisterCompiledList(&second);
    EXPECT_EQ(AI_GetCompiledFunctionCount(), before);
}

TEST(CompiledTable, keptReferencesGoStaleOnceAfterResetsListLoadsAndMerges) {
    AI_tdst_Function function{};
    // The query also brings the function up to date, so asking again without a change in between
    // answers false. Each pair of checks below uses this.
    EXPECT_TRUE(AI_ReferencesStale(&function)) << "a loaded function resolves on its first run";
    EXPECT_FALSE(AI_ReferencesStale(&function));
    ENG_ResetWorlds();
    EXPECT_TRUE(AI_ReferencesStale(&function));
    EXPECT_FALSE(AI_ReferencesStale(&function));
    WOR_InitModule();
    WOR_tdst_World *super = WOR_World_Create("super", 4, true);
    WOR_tdst_World *merged = WOR_World_Create("merged", 4, true);
    MergeWorld(super, merged);
    EXPECT_TRUE(AI_ReferencesStale(&function));
    EXPECT_FALSE(AI_ReferencesStale(&function));
    WOR_World_Destroy(merged);
    WOR_World_Destroy(super);
    WOR_CloseModule();
}

class ContextScopeTest : public ScriptFixture {};

TEST_F(ContextScopeTest, nativeProcedureSeesItsObjectAndRestoresTheCallersContext) {
    OBJ_tdst_GameObject *caller = ScriptObject(Instance());
    OBJ_tdst_GameObject *callee = ScriptObject(Instance());
    // Makes the callee the first main actor, so that the argument 1 in the loop stands for it.
    AI_gpst_MainActors[0] = callee;
    // An instance different from the caller's, so a restore that mixed up the current and the
    // called instance would show. The null called object checks that null is restored too.
    AI_tdst_Instance *other = Instance();
    AI_gpst_CurrentInstance = AI_InstanceOf(caller);
    AI_gpst_CalledInstance = other;
    AI_gpst_CurrentGameObject = caller;
    AI_gpst_CalledGameObject = nullptr;
    // The callee is passed once as a real pointer and once as the small reference 1, which is not
    // an address and must be resolved before use.
    for (OBJ_tdst_GameObject *argument : {callee, reinterpret_cast<OBJ_tdst_GameObject *>(1)}) {
        {
            // The inner block ends the scope's life, and with it the callee's context, before the
            // caller's values are checked.
            ContextScope scope(argument);
            EXPECT_EQ(AI_gpst_CurrentInstance, AI_InstanceOf(callee));
            EXPECT_EQ(AI_gpst_CalledInstance, AI_InstanceOf(callee));
            EXPECT_EQ(AI_gpst_CurrentGameObject, callee);
            EXPECT_EQ(AI_gpst_CalledGameObject, callee);
        }
        EXPECT_EQ(AI_gpst_CurrentInstance, AI_InstanceOf(caller));
        EXPECT_EQ(AI_gpst_CalledInstance, other);
        EXPECT_EQ(AI_gpst_CurrentGameObject, caller);
        EXPECT_EQ(AI_gpst_CalledGameObject, nullptr);
    }
}

} // namespace
