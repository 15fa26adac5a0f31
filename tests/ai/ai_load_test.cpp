/*
 * Writes script files into a small archive, loads them through the real key loader and checks the
 * records, the merged variables and the use counts that result. A model file lists functions, a
 * variable description and a translation table; an instance file names its model and its own
 * stored variables. Loading links the records, preparing builds the instance's variable buffer,
 * and only then can the instance run. Further tests damage single files or nodes and expect a
 * refusal that leaves the loader working. The last two need no archive and cover function release
 * and translation tables directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ai/AIcompiled.h"
#include "ai/AIdynfunc.h"
#include "ai/AIinterp.h"
#include "ai/AIload.h"
#include "ai/AIrun.h"
#include "ai/AItables.h"
#include "ai/ai.h"
#include "ai/ai_objects.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJreset.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/script_writer.h"
#include "script_fixture.h"

namespace {

using datakit::ByteOrder;
using datakit::NodeListBuilder;
using datakit::ScriptLayout;
using datakit::ScriptVariable;

// Keys of the files in the test archive. kNative is also the key that a compiled row claims, and
// kBad is used for the file under test where one is damaged.
constexpr uint32_t kModel = 0x100, kTrack0 = 0x201, kNative = 0x202, kVars = 0x300, kTable = 0x400;
constexpr uint32_t kInstance = 0x500, kOwnVars = 0x600, kUnloaded = 0x700, kBad = 0x800;
constexpr int16_t kString = 38, kFile = 43;
// The shape of a one-dimensional array is bit 30 together with the element count: 6 in the model,
// 4 in the stored values.
constexpr uint32_t kArrayShape = (1u << 30) | 6, kStoredArrayShape = (1u << 30) | 4;

int g_nativeTrack = -1;
// Adds 100 to the first word of the variable buffer, which is count in the model's layout, and
// notes the track it ran in. A test can thus tell its effect from that of the script track.
int Native() {
    g_nativeTrack = AI_gi_CurrentTrackIndex;
    int32_t count;
    std::memcpy(&count, AI_gpst_CurrentInstance->pc_VarsBuffer, 4);
    count += 100;
    std::memcpy(AI_gpst_CurrentInstance->pc_VarsBuffer, &count, 4);
    return AI_C_Native_Done;
}
// Ties the function file with this key to the C++ function; the nodes of that file are empty.
const AI_tdst_CompiledRow kRows[] = {{kNative, Native}};

// The model's variables fill the 60-byte block without gaps: count at 0, answer at 4, three floats
// at 8, the array at 20 with a count word and six elements (28 bytes), an eight-byte value at 48
// and the file reference at 56.
datakit::VarsFile ModelVars() {
    datakit::VarsFile v;
    v.variables = {
        {"count", 0, 1, kInt, 0x10, {7}},
        {"answer", 4, 1, kInt, 0, {0}},
        {"where", 8, 1, 37, 0, {0x3F800000, 0x40000000, 0x40400000}},
        {"arr", 20, kArrayShape, kInt, 0, {6, 1, 2, 3, 4, 5, 6}},
        {"big", 48, 1, 50, 0, {0x11223344, 0x55667788}},
        {"file", 56, 1, kFile, 0, {kUnloaded}},
    };
    v.editor = {{"count", "how many runs"}, {"", "no name"}};
    v.blockSize = 60;
    // A track key of 0 means no function. kTrack0 is also the second callback, so one description
    // uses that function twice.
    v.tracks = {kTrack0, kNative, 0, 0, 0};
    v.hasCallbacks = true;
    v.callbacks = {0, kTrack0};
    return v;
}

// Stored values differ from the model on purpose: another order, other offsets, a shorter array
// and a variable the model does not have. The merge must therefore go by variable and not by
// position.
datakit::VarsFile OwnVars() {
    datakit::VarsFile v;
    v.variables = {
        {"arr", 0, kStoredArrayShape, kInt, 0, {4, 10, 20, 30, 40}},
        {"gone", 20, 1, kInt, 0, {99}},
        {"count", 24, 1, kInt, 0, {11}},
    };
    v.blockSize = 28;
    return v;
}

datakit::FunctionFile Track0() {
    NodeListBuilder l;
    // Nodes 0 to 2 assign 42 to the variable at offset 4. Node 3 is a string constant and node 5 a
    // file constant, each dropped by the node after it, so the stack stays empty. The string
    // constant 2 is an offset into the data "hello".
    l.Var(kInt, 4).Int(42).Keyword(2200);
    l.Constant(kString, 2).Keyword(2108); // a dropped value: the string constant is checked after loading
    l.Constant(kFile, int32_t(kUnloaded)).Keyword(2108);
    return {0xABC, l.End(), {1, 2, 3}, {'h', 'e', 'l', 'l', 'o', 0}};
}

// Fixture for archive loading. The tests that loop over cases call TearDown and SetUp themselves,
// so this pair has to work repeatedly within one test.
class ScriptLoad : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        AI_InitNodeTables();
        AI_ResetGlobals();
        AI_ClearDynNodeStacks();
        // Registered before anything is loaded so that kNative can be matched with its row.
        AI_RegisterCompiledList(&m_list);
    }
    void TearDown() override {
        // The instance goes before the functions it refers to. In tests that never load one, the
        // pointer is still null here.
        AI_FreeInstance(m_instance, 0);
        AI_UnregisterCompiledList(&m_list);
        AI_FreeLoadedFunctions();
        AI_ClearDynNodeStacks();
        KeyLoaderArchiveTest::TearDown();
    }
    void OpenScripts(ByteOrder order, ScriptLayout layout, std::vector<std::pair<uint32_t, std::vector<uint8_t>>> extra = {}) {
        datakit::ArchiveWriter w(order);
        // The model mixes the hard cases: an entry with key 0, an extension in capitals, a
        // variable file and a translation table.
        w.AddFile(kModel, datakit::ModelFile({{0, ".ofc"}, {kTrack0, ".OFC"}, {kVars, ".ova"}, {kTable, ".ttt"}}, order));
        w.AddFile(kTrack0, datakit::FunctionFileBytes(Track0(), order, layout));
        w.AddFile(kNative, datakit::FunctionFileBytes({1, NodeListBuilder().End(), {}, {}}, order, layout));
        w.AddFile(kVars, datakit::VarsFileBytes(ModelVars(), order, layout));
        w.AddFile(kOwnVars, datakit::VarsFileBytes(OwnVars(), order, layout));
        w.AddFile(kTable, datakit::TranslationTable({{77, kModel, kTrack0, 0, {33, 34}}}));
        w.AddFile(kInstance, datakit::InstanceFile(kModel, kOwnVars, order));
        // This file is in the archive, but nothing asks the loader to load it, so references to it
        // must end up as 0.
        w.AddFile(kUnloaded, bigtest::Bytes("never loaded"));
        for (auto &[key, data] : extra) w.AddFile(key, data);
        // The byte order must be set before Open, which reads an archive written in that order.
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        Open(w);
        LOA_gb_SpeedMode = layout == ScriptLayout::Speed;
    }
    AI_tdst_Instance *LoadInstance() {
        // The loader writes m_instance while resolving. If the file is refused the pointer stays
        // null and the preparation is skipped; otherwise preparing has to wait until the model and
        // the stored variables are loaded and linked.
        LOA_AddPendingRef(kInstance, &m_instance, AI_ul_CallbackLoadInstance, 17);
        LOA_Resolve();
        if (m_instance) {
            AI_PrepareInstance(m_instance);
            AI_ReinitInstance(m_instance, 0);
        }
        return m_instance;
    }
    template <typename T> T Load(uint32_t key, void *(*callback)(uint32_t)) {
        // Starts as null and is filled during the resolve, so a refused file shows as null. The
        // loader holds the address of this local, which is fine because resolving ends before the
        // return.
        T record = nullptr;
        LOA_AddPendingRef(key, &record, callback, 17);
        LOA_Resolve();
        return record;
    }
    // Offsets are in bytes. Copying the word also works for offsets that are not aligned.
    int32_t Word(uint32_t offset) const {
        int32_t word;
        std::memcpy(&word, m_instance->pc_VarsBuffer + offset, 4);
        return word;
    }
    AI_tdst_CompiledList m_list{kRows, 1, nullptr};
    AI_tdst_Instance *m_instance = nullptr;
};

TEST_F(ScriptLoad, writtenScriptsLoadMergeAndRunInEveryByteOrderAndLayout) {
    struct Case {
        ByteOrder order;
        ScriptLayout layout;
    } cases[] = {{ByteOrder::Little, ScriptLayout::Normal},
                 {ByteOrder::Big, ScriptLayout::Normal},
                 {ByteOrder::Little, ScriptLayout::Speed},
                 {ByteOrder::Big, ScriptLayout::Speed}};
    // Holds the variable block of the first case; the other byte order and layouts must give the
    // same 60 bytes.
    std::vector<uint8_t> first;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "big " << (c.order == ByteOrder::Big) << " speed "
                                        << (c.layout == ScriptLayout::Speed));
        // Ends the set-up of the previous round, or that of the test framework in the first, and
        // starts with clean loader and AI globals. The framework's own TearDown ends the last
        // round.
        TearDown();
        SetUp();
        OpenScripts(c.order, c.layout);
        ASSERT_NE(LoadInstance(), nullptr);
        const AI_tdst_Model *model = m_instance->pst_Model;
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->uc_Resolved, 1);
        ASSERT_EQ(model->l_NbFunctions, 2);
        EXPECT_EQ(model->ppst_Functions[0], nullptr) << "a key of 0 leaves its slot empty";
        AI_tdst_Function *track0 = model->ppst_Functions[1];
        ASSERT_NE(track0, nullptr);
        EXPECT_EQ(track0->ul_Identifier, 0xABCu);
        EXPECT_STREQ(track0->pc_Data, "hello");
        const AI_tdst_VarsDesc *desc = model->pst_VarsDesc;
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->apst_TrackFunctions[0], track0);
        ASSERT_NE(desc->apst_TrackFunctions[1], nullptr);
        // The native function hangs on the function record; the description only refers to that
        // record.
        EXPECT_EQ(desc->apst_TrackFunctions[1]->pfn_Native, &Native);
        EXPECT_EQ(track0->pfn_Native, nullptr) << "a key without a row runs its nodes";
        ASSERT_EQ(desc->i_NbCallbacks, 2);
        EXPECT_EQ(desc->ppst_Callbacks[0], nullptr);
        EXPECT_EQ(desc->ppst_Callbacks[1], track0);
        EXPECT_EQ(desc->pul_Identifiers[0], datakit::ScriptVariableId("count"));
        EXPECT_EQ(desc->pst_Descriptors[3].w_Type, int16_t(AI_IdToRow(kInt))) << "types become rows";
        EXPECT_EQ(m_instance->pst_VarsDesc, nullptr) << "the stored values are merged and released";
        // Merged values: the stored count, the model's answer, 4 of 6 array elements stored, the file reference unloaded.
        const int32_t expected[] = {11, 0, 0x3F800000, 0x40000000, 0x40400000, 6, 10, 20, 30, 40, 5, 6, 0x11223344, 0x55667788, 0};
        // Word 5 is the array count and stays at the model's 6. Words 6 to 9 take the four stored
        // elements, and 10 and 11 keep the model's 5 and 6. The stored variable "gone" has no
        // place and is dropped.
        for (int i = 0; i < 15; ++i) EXPECT_EQ(Word(uint32_t(4 * i)), expected[i]) << "word " << i;
        std::vector<uint8_t> records(m_instance->pc_VarsBuffer, m_instance->pc_VarsBuffer + 60);
        if (first.empty()) first = records;
        EXPECT_EQ(records, first);
        // One run goes through both tracks: track 0 sets answer to 42 in its nodes, and track 1 is
        // native and raises count from 11 to 111.
        EXPECT_EQ(AI_RunInstance(m_instance), 1);
        EXPECT_EQ(g_nativeTrack, 1);
        if (c.layout == ScriptLayout::Normal) {
            EXPECT_EQ(Word(4), 42) << "one script pass sets the variable";
            EXPECT_EQ(Word(0), 111);
            // Resolving turned the offset 2 into the address of "llo" inside the function's data.
            EXPECT_EQ(uint32_t(track0->pst_Nodes[3].l_Value), Mem_PtrToWord(track0->pc_Data) + 2);
            EXPECT_EQ(track0->pst_Nodes[5].l_Value, 0) << "an unloaded file constant becomes 0";
            EXPECT_EQ(AI_gi_DynAIFunctionCount, 1);
            ASSERT_NE(AI_FindDynAIFunction(77), nullptr);
            EXPECT_EQ(AI_FindDynAIFunction(77)->ai_ParamTypes[1], 34);
        } else {
            EXPECT_EQ(track0->pst_Nodes, nullptr) << "speed mode loads no node list";
            // The native track runs in speed mode too, although track 0 has no nodes there.
            EXPECT_EQ(Word(0), 111);
            EXPECT_EQ(AI_gi_DynAIFunctionCount, 0) << "speed mode reads no translation table";
        }
    }
}

// A second instance of the model and a second model sharing its function and
// variable files: each owner frees what is its own, shared functions go with the last model.
TEST_F(ScriptLoad, sharedScriptFilesAreFreedOnceByTheirLastOwner) {
    constexpr uint32_t kSecond = 0x501, kSharingModel = 0x101;
    OpenScripts(ByteOrder::Little, ScriptLayout::Normal,
                {{kSecond, datakit::InstanceFile(kModel, kOwnVars, ByteOrder::Little)},
                 {kSharingModel, datakit::ModelFile({{kTrack0, ".ofc"}, {kVars, ".ova"}}, ByteOrder::Little)}});
    // Loaded before the main instance, so the model and function files are already in memory when
    // the others ask for them.
    auto *second = Load<AI_tdst_Instance *>(kSecond, AI_ul_CallbackLoadInstance);
    ASSERT_NE(second, nullptr);
    auto *sharing = Load<AI_tdst_Model *>(kSharingModel, AI_LoadModelFiles);
    ASSERT_NE(sharing, nullptr);
    ASSERT_NE(LoadInstance(), nullptr);
    // LoadInstance prepares only m_instance, so the second one needs the same two steps, in this
    // order.
    AI_PrepareInstance(second);
    AI_ReinitInstance(second, 0);
    ASSERT_NE(sharing->pst_VarsDesc, nullptr);
    EXPECT_NE(sharing->pst_VarsDesc, m_instance->pst_Model->pst_VarsDesc) << "each model owns its description";
    EXPECT_EQ(Word(0), 11);
    int32_t count;
    std::memcpy(&count, second->pc_VarsBuffer, 4);
    EXPECT_EQ(count, 11) << "the second instance merged its own stored values";
    EXPECT_EQ(sharing->ppst_Functions[0], m_instance->pst_Model->ppst_Functions[1]);
    // Two models with one slot each make 2, and two descriptions with two uses each make 4.
    EXPECT_EQ(sharing->ppst_Functions[0]->w_UseCount, 6)
        << "one use per model slot and per description slot (track 0 and callback 1 of each model's description)";
    AI_FreeInstance(second, 0);
    AI_FreeModel(sharing, 0);
    // The freed model gave back three uses, its slot, track 0 and callback 1: 6 - 3 = 3. Freeing
    // the second instance gave back none, as its model lives on.
    EXPECT_EQ(m_instance->pst_Model->ppst_Functions[1]->w_UseCount, 3);
    EXPECT_EQ(AI_RunInstance(m_instance), 1) << "the remaining model still runs its function";
}

TEST_F(ScriptLoad, descriptionsHoldTheirTrackAndCallbackFunctionsCounted) {
    OpenScripts(ByteOrder::Little, ScriptLayout::Normal);
    // The description is loaded without a model, so the counts below come from the description
    // alone.
    auto *desc = Load<AI_tdst_VarsDesc *>(kVars, AI_ul_CallbackLoadVars);
    ASSERT_NE(desc, nullptr);
    AI_tdst_Function *track = desc->apst_TrackFunctions[0], *native = desc->apst_TrackFunctions[1];
    ASSERT_NE(track, nullptr);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(desc->ppst_Callbacks[1], track);
    EXPECT_EQ(track->w_UseCount, 2) << "track 0 and callback 1";
    EXPECT_EQ(native->w_UseCount, 1) << "a function no model lists";

    // An instance's own description is copied with the instance, each copy holding its uses.
    OBJ_tdst_GameObject *objects[2];
    for (auto *&object : objects)
        object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                       OBJ_C_IdentityFlag_AI);
    // Built by hand so that the instance still has its own description; after a normal load it
    // would be merged and released.
    auto *instance = static_cast<AI_tdst_Instance *>(Mem_AllocZeroed(sizeof(AI_tdst_Instance)));
    instance->pst_VarsDesc = desc;
    objects[0]->pst_Extended->pst_AI = instance;
    AI_CopyInstance(objects[0], objects[1]);
    auto *copy = static_cast<AI_tdst_Instance *>(objects[1]->pst_Extended->pst_AI);
    ASSERT_NE(copy->pst_VarsDesc, nullptr);
    EXPECT_NE(copy->pst_VarsDesc->ppst_Callbacks, desc->ppst_Callbacks) << "the copy owns its callback array";
    // The copy doubles the uses: 2 + 2 for the track function, 1 + 1 for the native one.
    EXPECT_EQ(track->w_UseCount, 4);
    EXPECT_EQ(native->w_UseCount, 2);
    for (OBJ_tdst_GameObject *object : objects) {
        auto *own = static_cast<AI_tdst_Instance *>(object->pst_Extended->pst_AI);
        // The descriptions and instances are freed by hand here, so the pointer is cleared before
        // the object is removed; otherwise the removal would meet a freed instance.
        AI_FreeVarsDesc(own->pst_VarsDesc);
        Mem_Free(own);
        object->pst_Extended->pst_AI = nullptr;
        OBJ_GameObject_Remove(object, 1);
    }
    // Both descriptions gave back their uses: the functions are freed (the sanitizer build sees any left).
    EXPECT_EQ(LOA_FindKeyOfAddress(track), LOA_NotFound);
}

TEST_F(ScriptLoad, aGameObjectLoadsItsInstanceAndPreparesItAfterLoading) {
    constexpr uint32_t kObject = 0x900;
    datakit::GaoObject gao;
    gao.version = 10;
    gao.identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI;
    gao.name = "Scripted";
    gao.instanceKey = kInstance;
    OpenScripts(ByteOrder::Little, ScriptLayout::Normal, {{kObject, datakit::WriteGao(gao)}});
    OBJ_tdst_GameObject *object = nullptr;
    LOA_AddPendingRef(kObject, &object, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_Resolve();
    ASSERT_NE(object, nullptr);
    auto *instance = static_cast<AI_tdst_Instance *>(object->pst_Extended->pst_AI);
    ASSERT_NE(instance, nullptr);
    // Resolving the load queue links instance and model but does not build the buffer. Objects can
    // be loaded in any order because this second step comes later.
    EXPECT_EQ(instance->pc_VarsBuffer, nullptr) << "prepared only after loading";
    OBJ_ResolveAfterLoad(object);
    ASSERT_NE(instance->pc_VarsBuffer, nullptr);
    int32_t count;
    std::memcpy(&count, instance->pc_VarsBuffer, 4);
    EXPECT_EQ(count, 11);
    // Track 0 of the description is the function in the model's slot 1; slot 0 is the entry with
    // key 0.
    EXPECT_EQ(instance->apst_TrackFunction[0], instance->pst_Model->ppst_Functions[1]);
    // m_instance was not used in this test, so TearDown does not free the object's instance as
    // well.
    OBJ_GameObject_Remove(object);
}

TEST_F(ScriptLoad, damagedFilesAreRefusedAndLoadingGoesOn) {
    using Bytes = std::vector<uint8_t>;
    // Starts from the good description without tracks and callbacks, so that the one change made
    // is the only reason for a refusal.
    auto vars = [](auto change) {
        datakit::VarsFile v = ModelVars();
        v.tracks = {};
        v.hasCallbacks = false;
        change(v);
        return datakit::VarsFileBytes(v, ByteOrder::Little, ScriptLayout::Normal);
    };
    auto cut = [](Bytes b, size_t keep) {
        b.resize(keep);
        return b;
    };
    // Overwrites one 32-bit word at a byte offset, for damage that the file writer would not
    // produce itself.
    auto patched = [](Bytes b, size_t at, uint32_t word) {
        std::memcpy(b.data() + at, &word, 4);
        return b;
    };
    // Six descriptors of 12 bytes take 72 bytes after the 8-byte head, so the length word is at 4
    // and the name count at 8 + 72 = 80.
    Bytes good = vars([](datakit::VarsFile &) {});
    // Nodes take 8 bytes each. A length of 13 cuts one in half, and a length of 8 keeps only the
    // first node and so loses the end node.
    Bytes function = datakit::FunctionFileBytes(Track0(), ByteOrder::Little, ScriptLayout::Normal);
    // 0x7FFFFFF8 divides by both 12 and 8, so it passes the whole-record test and only the
    // end-of-file test can refuse it. An integer at offset 58 would end at 62, past the 60-byte
    // block. The array shape asks for 0x3FFFFFFF elements and a count word, 0x40000000 words or
    // 2^32 bytes, which is 0 in 32 bits, so a check on the wrapped size would let it through.
    struct Case {
        const char *name;
        void *(*callback)(uint32_t);
        Bytes file;
    } cases[] = {
        {"descriptor block not of whole descriptors", AI_ul_CallbackLoadVars, patched(good, 4, 13)},
        {"descriptor block past the end", AI_ul_CallbackLoadVars, patched(good, 4, 0x7FFFFFF8)},
        {"name count differs", AI_ul_CallbackLoadVars, patched(good, 8 + 72, 5)},
        {"track function missing", AI_ul_CallbackLoadVars, vars([](datakit::VarsFile &v) { v.tracks = {0x9999}; })},
        {"callback function missing", AI_ul_CallbackLoadVars, vars([](datakit::VarsFile &v) {
             v.hasCallbacks = true;
             v.callbacks = {kTrack0, 0x9999};
         })},
        {"unsupported type", AI_ul_CallbackLoadVars, vars([](datakit::VarsFile &v) { v.variables[1].type = 124; })},
        {"unknown type", AI_ul_CallbackLoadVars, vars([](datakit::VarsFile &v) { v.variables[1].type = 999; })},
        {"offset past the block", AI_ul_CallbackLoadVars, vars([](datakit::VarsFile &v) { v.variables[1].offset = 58; })},
        {"shape past the block", AI_ul_CallbackLoadVars, vars([](datakit::VarsFile &v) { v.variables[3].shape = (1u << 30) | 0x3FFFFFFF; })},
        {"block too large", AI_ul_CallbackLoadVars, vars([](datakit::VarsFile &v) { v.blockSize = 0xFFFFFFF0; })},
        {"values cut short", AI_ul_CallbackLoadVars, cut(good, good.size() - 30)},
        {"editor text without its end", AI_ul_CallbackLoadVars, cut(good, 8 + 72 + 4 + 6 * 34 + 8 + 48 + 3)},
        {"node list not of whole nodes", AI_ul_CallbackLoadFunction, patched(function, 4, 13)},
        {"node list past the end", AI_ul_CallbackLoadFunction, patched(function, 4, 0x7FFFFFF8)},
        {"node list without end node", AI_ul_CallbackLoadFunction, patched(function, 4, 8)},
        {"data past the end", AI_ul_CallbackLoadFunction, cut(function, function.size() - 2)},
        {"instance file of three keys", AI_ul_CallbackLoadInstance, Bytes(12, 0)},
        {"instance of a missing model", AI_ul_CallbackLoadInstance, datakit::InstanceFile(0x9999, 0, ByteOrder::Little)},
        {"instance of missing variables", AI_ul_CallbackLoadInstance, datakit::InstanceFile(kModel, 0x9999, ByteOrder::Little)},
        {"model of a missing function", AI_LoadModelFiles,
         datakit::ModelFile({{kTrack0, ".ofc"}, {0x9999, ".ofc"}}, ByteOrder::Little)},
        {"model of missing variables", AI_LoadModelFiles, datakit::ModelFile({{0x9999, ".ova"}}, ByteOrder::Little)},
        {"model of two variable files", AI_LoadModelFiles,
         datakit::ModelFile({{kVars, ".ova"}, {kOwnVars, ".ova"}}, ByteOrder::Little)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        OpenScripts(ByteOrder::Little, ScriptLayout::Normal, {{kBad, c.file}});
        // The test support throws where the engine would stop for good. Catching it here marks
        // this case as failed and lets the remaining ones run.
        try {
            EXPECT_EQ(Load<void *>(kBad, c.callback), nullptr);
            // The good instance is loaded through the same loader afterwards, so a refused file
            // must not leave it in a broken state.
            ASSERT_NE(LoadInstance(), nullptr) << "loading goes on";
        } catch (const bigtest::Fatal &fatal) {
            ADD_FAILURE() << "fatal stop: " << fatal.message << " " << fatal.detail;
        }
    }
}

TEST_F(ScriptLoad, badNodesCutTheirListToNothing) {
    // The jump lands behind the last node written here, which is where End puts the end node. That
    // is the furthest target allowed.
    NodeListBuilder toEnd;
    toEnd.Int(1);
    toEnd.Land(toEnd.Jump(2301));
    // Jump distances count from the jump node itself. In the two-node lists the jump is node 1 and
    // the end node is 2: a distance of 2 reaches 3, past the end, -2 reaches -1, and -1 reaches
    // node 0, which is allowed. The data is 3 bytes long, so a string at offset 7 lies outside it.
    struct Case {
        const char *name;
        NodeListBuilder list;
        bool refused = true;
    } cases[] = {
        {"jump past the end node", NodeListBuilder().Int(1).Keyword(2300, 2)},
        {"jump before the first node", NodeListBuilder().Int(1).Keyword(2305, -2)},
        {"jump onto the end node", toEnd, false},
        {"jump back to the first node", NodeListBuilder().Int(1).Keyword(2300, -1), false},
        {"unknown category", NodeListBuilder().Int(1).Raw(9, 0, 0)},
        {"keyword ID of no keyword", NodeListBuilder().Int(1).Keyword(33)},
        {"built-in ID of a keyword", NodeListBuilder().Int(1).Call(2200)},
        {"type ID of no type", NodeListBuilder().Constant(999, 1)},
        {"string past the data", NodeListBuilder().Constant(kString, 7)},
        {"call of a negative index", NodeListBuilder().CallFunction(-3).EndOfArguments()},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        OpenScripts(ByteOrder::Little, ScriptLayout::Normal,
                    {{kBad, datakit::FunctionFileBytes({0, c.list.End(), {}, {'a', 'b', 0}}, ByteOrder::Little,
                                                       ScriptLayout::Normal)}});
        auto *function = Load<AI_tdst_Function *>(kBad, AI_ul_CallbackLoadFunction);
        // The file itself is well formed, so it loads; bad nodes are only found when the model's
        // nodes are resolved.
        ASSERT_NE(function, nullptr);
        // A bare model with this one function is enough for resolving and avoids a model file.
        AI_tdst_Model model{};
        AI_tdst_Function *functions[] = {function};
        model.ppst_Functions = functions;
        model.l_NbFunctions = 1;
        AI_ResolveModelNodes(&model);
        // A refused list gets an end node in first place, so running the function does nothing. It
        // still counts as resolved, like an accepted list.
        EXPECT_EQ(function->pst_Nodes[0].uc_Category == AI_C_Category_End, c.refused);
        EXPECT_TRUE(function->pst_Nodes[0].uc_Flags & AI_C_NodeFlag_Resolved);
        // No model or description holds this function, so it gets one use by hand and the release
        // then frees it.
        function->w_UseCount = 1;
        AI_ReleaseFunction(function);
    }
}

// The function the interpreter ran last is forgotten with its last use: a
// later execute must not take a freed function for its caller.
TEST(FunctionRelease, theFunctionRunLastIsForgottenWithItsLastUse) {
    // Two uses, so the first release must only count down and the second one must clear the
    // global.
    auto *function = static_cast<AI_tdst_Function *>(Mem_AllocZeroed(sizeof(AI_tdst_Function)));
    function->w_UseCount = 2;
    AI_gpst_CurrentFunction = function;
    AI_ReleaseFunction(function);
    EXPECT_EQ(AI_gpst_CurrentFunction, function) << "still in use";
    AI_ReleaseFunction(function);
    EXPECT_EQ(AI_gpst_CurrentFunction, nullptr);
}

TEST(TranslationTables, parseVersionsEntriesAndErrors) {
    // The table is global, so entries left by earlier tests have to go before the counts below
    // mean anything.
    AI_FreeLoadedFunctions();
    // The loader answers null when it accepts or ignores a table and an error text when the table
    // is damaged, so null alone does not show that entries were added; hence the counts.
    auto load = [](const std::vector<datakit::TranslationEntry> &entries, int version = 1) {
        std::vector<uint8_t> text = datakit::TranslationTable(entries, version);
        return AI_LoadTranslationTable(reinterpret_cast<const char *>(text.data()), uint32_t(text.size()));
    };
    auto loadText = [](const std::string &text) { return AI_LoadTranslationTable(text.data(), uint32_t(text.size())); };
    EXPECT_EQ(load({{5, 1, 2, 0, {}}}, 2), nullptr);
    EXPECT_EQ(AI_gi_DynAIFunctionCount, 0) << "a version-2 table is ignored";
    EXPECT_EQ(loadText("Version #1\nID=5\n"), nullptr);
    EXPECT_EQ(AI_gi_DynAIFunctionCount, 0) << "fewer than two further lines: empty";
    // The entries take indexes in file order: ID 77 gets 0 and ID 2 gets 1.
    EXPECT_EQ(load({{77, 0x10, 0x20, 1, {33}}, {2, 0x11, 0x21, 0, {}}}), nullptr);
    ASSERT_EQ(AI_gi_DynAIFunctionCount, 2);
    EXPECT_EQ(load({{2, 0x12, 0x22, 3, {34, 35}}}), nullptr);
    ASSERT_EQ(AI_gi_DynAIFunctionCount, 2) << "a known ID is updated in place";
    const AI_tdst_DynAIFunction *updated = AI_FindDynAIFunction(2);
    ASSERT_NE(updated, nullptr);
    // The update replaced keys and parameters but kept index 1, so calls already bound to that
    // index stay valid.
    EXPECT_EQ(updated->ul_Index, 1u);
    EXPECT_EQ(updated->ul_ModelKey, 0x12u);
    EXPECT_EQ(updated->i_NbParams, 2);
    EXPECT_EQ(updated->ai_ParamTypes[1], 35);
    const char *corrupt = "The Translation table is corupt. Remove all engine AI reference from AI menu";
    EXPECT_STREQ(loadText("Version #1"), corrupt);
    EXPECT_STREQ(loadText("Version #1\nID=9\nx\nMODEL=zz\nFile=1\nNBParam=0\nReturnType=0\n"), corrupt);
    EXPECT_STREQ(load({{9, 1, 1, 0, std::vector<int32_t>(17, 33)}}), corrupt) << "more than 16 parameters";
    // None of the damaged tables may leave a half-read entry with ID 9 behind.
    EXPECT_EQ(AI_gi_DynAIFunctionCount, 2);

    // Binding: a parameter below the count is an index, one equal to the count an ID.
    AI_tdst_Node body{0, 1, 0, 19}, callByIndex{0, 0, 0, 15}, callById{0, 2, 0, 15}, callUnknown{0, 500, 0, 15};
    // Stack 0 collects function bodies and stack 1 collects calls. Both only wait here until they
    // are resolved together.
    AI_PushDynNode(0, &body);
    for (AI_tdst_Node *call : {&callByIndex, &callById, &callUnknown}) AI_PushDynNode(1, call);
    AI_ResolveDynamicCalls();
    // With two entries, the body's parameter 1 is an index and means ID 2. The call with parameter
    // 2 is looked up as an ID and also becomes index 1. 500 matches neither and becomes -1.
    EXPECT_EQ(AI_FindDynAIFunction(2)->pst_Nodes, &body);
    EXPECT_EQ(callByIndex.w_Param, 0);
    EXPECT_EQ(callById.w_Param, 1);
    EXPECT_EQ(callUnknown.w_Param, -1);
    // Resolving empties both stacks, so no node is bound a second time.
    EXPECT_EQ(AI_gi_DynAINodeLevel[0] + AI_gi_DynAINodeLevel[1], 0);
    AI_FreeLoadedFunctions();
    EXPECT_EQ(AI_gi_DynAIFunctionCount, 0);
    EXPECT_EQ(AI_gpast_DynAIFunctionTT, nullptr);
}

} // namespace
