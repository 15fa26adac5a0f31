// The modifier framework: stored lists, chains, copying, look-up and the
// passes, with a recording type in two rows of the table.
#include <gtest/gtest.h>

#include <cstring>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORskeleton.h"
#include "engine/animation/GRPgroup.h"
#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFframe.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFstruct.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "tests/engine/allocator_counts.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tests/engine/modifiers/mdf_probe.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/modifier_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::ModifierListBuilder;
using mdftest::B;
using mdftest::E;
using mdftest::Probe;
using mdftest::ProbeCalls;
using mdftest::Value;

// Collects the probe values in chain order, so one comparison checks both the order and the
// length. An object without a chain gives an empty vector.
std::vector<uint32_t> Values(const OBJ_tdst_GameObject *o) {
    std::vector<uint32_t> out;
    for (MDF_tdst_Modifier *m = MDF_GetChain(o); m; m = m->pst_Next) out.push_back(Value(m));
    return out;
}

// Checks the back links agree with the forward ones.
void ExpectLinked(const OBJ_tdst_GameObject *o) {
    // Starts at null, so the head's back link must be null too.
    MDF_tdst_Modifier *prev = nullptr;
    for (MDF_tdst_Modifier *m = MDF_GetChain(o); m; prev = m, m = m->pst_Next) {
        EXPECT_EQ(m->pst_Prev, prev);
        EXPECT_EQ(m->pst_GO, o);
    }
}

// The table filled before the probe takes its rows.
struct TypesFilled {
    TypesFilled() { MDF_InitTypes(); }
};

// The order of the members matters: the type table is filled, then the probe takes its rows, then
// the allocator is counted. With types after probe, filling the table could overwrite the probe's
// rows.
struct Framework : testing::Test {
    TypesFilled types;
    mdftest::ProbeRows probe;
    AllocatorCounts start = DefaultAllocatorCounts();

    OBJ_tdst_GameObject *Owner() { return OBJ_GameObject_Create(B | E | OBJ_C_IdentityFlag_Visu); }
    // The caller owns the object and has to remove it or hand it to a world.
    OBJ_tdst_GameObject *WithChain(const ModifierListBuilder &list) {
        OBJ_tdst_GameObject *o = Owner();
        std::vector<uint8_t> bytes = list.Bytes();
        LOA_tdst_Cursor c = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
        MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&o->pst_Extended->pst_Modifiers), &c, 1, o);
        EXPECT_FALSE(c.b_Failed);
        return o;
    }
    // Runs before the members are destroyed and after the test body, so a test must have freed its
    // objects by its end. This also makes every test here a leak check for the modifiers it loads.
    void TearDown() override { EXPECT_EQ(DefaultAllocatorCounts(), start) << "blocks left behind"; }
};

TEST_F(Framework, storedListGivesTheChainInFileOrderInBothByteOrders) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big" : "little");
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        ModifierListBuilder list(order);
        list.Add(0, 0, Probe(0, 11, order)).Add(1, 0, Probe(0, 22, order)).Add(0, 0, Probe(0, 33, order));
        std::vector<uint8_t> bytes = list.Bytes();
        // With a byte after the list, a reader that runs on to the end of the buffer is told apart
        // from one that stops at the end word.
        bytes.push_back(0x5A); // whatever follows the list
        OBJ_tdst_GameObject *o = Owner();
        LOA_tdst_Cursor c = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
        uint32_t n = MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&o->pst_Extended->pst_Modifiers), &c, 1, o);
        EXPECT_FALSE(c.b_Failed);
        // Three entries of 16 bytes give 48. The end word follows at offset 48, and stepping over
        // it is left to the caller.
        EXPECT_EQ(n, list.EntriesLength()) << "the end word is not counted";
        EXPECT_EQ(c.pc_Pos, bytes.data() + n) << "left on the end word";
        EXPECT_EQ(Values(o), (std::vector<uint32_t>{11, 22, 33}));
        EXPECT_EQ(MDF_GetChain(o)->pst_Next->pst_Type->ul_Id, 1u);
        ExpectLinked(o);
        BIG_gb_SwapBytes = false;
        OBJ_GameObject_Remove(o);
    }
}

// With 0 as the third argument the reader stops after one entry: 4 bytes of type, 4 of flags and 8
// of probe payload make 16. The second entry stays unread.
TEST_F(Framework, oneEntryWithoutTheWholeListFlag) {
    ModifierListBuilder list;
    list.Add(0, 0, Probe(0, 11)).Add(0, 0, Probe(0, 22));
    std::vector<uint8_t> bytes = list.Bytes();
    OBJ_tdst_GameObject *o = Owner();
    LOA_tdst_Cursor c = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
    EXPECT_EQ(MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&o->pst_Extended->pst_Modifiers), &c, 0, o), 16u);
    EXPECT_EQ(Values(o), (std::vector<uint32_t>{11}));
    OBJ_GameObject_Remove(o);
}

TEST_F(Framework, gameObjectFileWithAListReadsOnPastIt) {
    datakit::GaoObject gao;
    gao.identity = E;
    // The file word and custom bits are read after the modifiers. Wrong values there would show
    // that the object loader had not stepped over the end word on which MDF_LoadList stops.
    gao.fileWord = 0xCAFE;
    gao.customBits = 0x0F0F;
    ModifierListBuilder list;
    list.Add(0, 0, Probe(0, 1)).Add(1, 0, Probe(0, 2)).Add(0, 0, Probe(0, 3));
    gao.modifiers = list.Bytes();
    std::vector<uint8_t> bytes = datakit::WriteGao(gao);
    OBJ_tdst_GameObject *o = OBJ_GameObject_Load(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Values(o), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(o->pst_Extended->ul_FileWord, 0xCAFEu) << "the cursor lands after the end word";
    EXPECT_EQ(o->pst_Extended->uw_CustomBits, 0x0F0F);
    OBJ_GameObject_Remove(o);
}

// Of the stored flags only the disabled bit is taken over; the pass bits come from the type's
// reader. So 0xFFFFFFFF leaves just the disabled bit, and 0x0D000000, which does not contain it,
// leaves 0. The second probe sets the world pass bit through its payload, and the stored word
// neither adds to it nor clears it.
TEST_F(Framework, storedFlagsGiveOnlyTheDisabledBit) {
    ModifierListBuilder list;
    list.Add(0, 0xFFFFFFFF, Probe(0, 1)).Add(0, 0xFFFFFFFF, Probe(MDF_C_Flag_WorldPass, 2)).Add(0, 0x0D000000, Probe(0, 3));
    OBJ_tdst_GameObject *o = WithChain(list);
    MDF_tdst_Modifier *m = MDF_GetChain(o);
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_Disabled);
    EXPECT_EQ(m->pst_Next->ul_Flags, MDF_C_Flag_Disabled | MDF_C_Flag_WorldPass) << "the type's own bits stay";
    EXPECT_EQ(m->pst_Next->pst_Next->ul_Flags, 0u);
    OBJ_GameObject_Remove(o);
}

// Each list begins with one good entry of value 7, so the failure comes when something is already
// linked. Neither way of loading may lose that entry.
TEST_F(Framework, badListsRefuseTheObjectFileAndFreeWhatWasRead) {
    auto good = [] { return Probe(0, 7).Data(); };
    std::vector<uint8_t> cut = good();
    // Two bytes short of the eight a probe reads.
    cut.resize(6);
    struct Case {
        const char *name;
        std::vector<uint8_t> list;
    };
    ModifierListBuilder pastTable, notBuilt, refused, truncated, noEnd;
    // The two numbers fail for different reasons: 37 lies past the table, while 36 has a row but
    // no reader.
    pastTable.Add(0, 0, good()).Add(37, 0, good());
    notBuilt.Add(0, 0, good()).Add(36, 0, good());
    refused.Add(0, 0, good()).Add(1, 0, Probe(0, 0xDEAD));
    truncated.Add(0, 0, good()).Add(1, 0, cut);
    // The last four bytes are the end word. Without it the reader runs out of bytes while looking
    // for the next type, and that counts as a failure, not as an end.
    const std::vector<uint8_t> missingEnd = ModifierListBuilder().Add(0, 0, good()).Add(0, 0, good()).Bytes();
    const Case cases[] = {{"type 37", pastTable.Bytes()},
                          {"type without a reader", notBuilt.Bytes()},
                          {"payload refused", refused.Bytes()},
                          {"payload past the file", truncated.Bytes()},
                          {"no end word", std::vector<uint8_t>(missingEnd.begin(), missingEnd.end() - 4)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each list is tried inside an object file, where the loader must return null and free the
        // object itself, and directly, where the cursor reports the failure and the caller keeps
        // the object.
        for (bool inGao : {false, true}) {
            if (inGao) {
                datakit::GaoObject gao;
                gao.identity = E;
                gao.modifiers = c.list;
                std::vector<uint8_t> bytes = datakit::WriteGao(gao);
                EXPECT_EQ(OBJ_GameObject_Load(bytes.data(), uint32_t(bytes.size())), nullptr);
            } else {
                OBJ_tdst_GameObject *o = Owner();
                LOA_tdst_Cursor cursor = LOA_Cursor(c.list.data(), uint32_t(c.list.size()));
                MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&o->pst_Extended->pst_Modifiers), &cursor, 1, o);
                EXPECT_TRUE(cursor.b_Failed);
                EXPECT_EQ(Values(o).front(), 7u) << "what was read stays linked for the removal";
                // The partly read chain must be fit for a normal removal; the allocator counts in
                // TearDown show whether all of it was freed.
                OBJ_GameObject_Remove(o);
            }
        }
    }
}

TEST_F(Framework, passesSkipDisabledModifiersButResetAndTextureMarkingReachThem) {
    ModifierListBuilder list;
    // The six probes cover the cases the passes tell apart: 1 has no pass bit, 2 is the same but
    // disabled, 3 runs at draw, 4 is disabled with two pass bits, 5 runs per frame, and 6 has both
    // the world and the at-draw bit.
    list.Add(0, 0, Probe(0, 1))
        .Add(0, MDF_C_Flag_Disabled, Probe(0, 2))
        .Add(0, 0, Probe(MDF_C_Flag_ApplyAtDraw, 3))
        .Add(0, MDF_C_Flag_Disabled, Probe(MDF_C_Flag_ApplyAtDraw | MDF_C_Flag_FramePass, 4))
        .Add(0, 0, Probe(MDF_C_Flag_FramePass, 5))
        .Add(0, 0, Probe(MDF_C_Flag_WorldPass | MDF_C_Flag_ApplyAtDraw, 6));
    OBJ_tdst_GameObject *o = WithChain(list);
    // MDF_ApplyAll takes only modifiers without a pass bit, so just 1 answers. For a mask one
    // shared bit is enough: probe 3 has only the at-draw bit and still runs when the world pass
    // bit is asked for as well. The reset looks at no flag.
    struct Case {
        const char *name;
        void (*pass)(OBJ_tdst_GameObject *);
        std::vector<std::string> calls;
    } cases[] = {
        {"apply all", MDF_ApplyAll, {"apply 1"}},
        {"unapply all", MDF_UnapplyAll, {"unapply 1"}},
        {"at draw", [](OBJ_tdst_GameObject *x) { MDF_ApplyMasked(x, MDF_C_Flag_ApplyAtDraw); }, {"apply 3", "apply 6"}},
        {"world pass and at draw",
         [](OBJ_tdst_GameObject *x) { MDF_ApplyMasked(x, MDF_C_Flag_WorldPass | MDF_C_Flag_ApplyAtDraw); },
         {"apply 3", "apply 6"}},
        {"after the draw", MDF_UnapplyFlagged, {"unapply 3", "unapply 6"}},
        {"frame begin", MDF_ApplyFrameModifiers, {"apply 5"}},
        {"frame end", MDF_UnapplyFrameModifiers, {"unapply 5"}},
        {"reset", MDF_ReinitAll, {"reinit 1", "reinit 2", "reinit 3", "reinit 4", "reinit 5", "reinit 6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by all probes and tests, so it is emptied before each pass.
        ProbeCalls().clear();
        c.pass(o);
        EXPECT_EQ(ProbeCalls(), c.calls);
    }
    uint8_t used[8] = {};
    ProbeCalls().clear();
    MDF_MarkUsedTexturesAll(MDF_GetChain(o), used);
    EXPECT_EQ(ProbeCalls().size(), 6u);
    // Slot 2 is the one marked by probe 2, which is disabled; slot 7 belongs to no probe.
    EXPECT_EQ(used[2], 1) << "a disabled modifier marks its textures";
    EXPECT_EQ(used[7], 0);

    // Without the extended identity bit nothing runs.
    o->ul_IdentityFlags &= ~E;
    ProbeCalls().clear();
    MDF_ApplyAll(o);
    MDF_ReinitAll(o);
    EXPECT_TRUE(ProbeCalls().empty());
    // Put back before the removal, which then gets the object in the state it was created in.
    o->ul_IdentityFlags |= E;
    OBJ_GameObject_Remove(o);
}

// WOR_AddObjectToLists reads the modifier flags once, when the object is added. The frame list
// gets the first object, the modifier list gets the second and third, and the plain one goes on
// neither.
TEST_F(Framework, worldTablesFollowTheFlagsAtRegistrationAndTheWorldPassSkipsObjectsLeftOut) {
    WOR_tdst_World *world = WOR_World_Create("modifiers", 8, true);
    WOR_gpst_CurrentWorld = world;
    OBJ_tdst_GameObject *framed = WithChain(ModifierListBuilder().Add(0, 0, Probe(MDF_C_Flag_FramePass, 1)));
    OBJ_tdst_GameObject *worldPass = WithChain(ModifierListBuilder().Add(0, 0, Probe(MDF_C_Flag_WorldPass, 2)));
    OBJ_tdst_GameObject *leftOut = WithChain(ModifierListBuilder().Add(0, 0, Probe(MDF_C_Flag_WorldPass, 3)));
    OBJ_tdst_GameObject *plain = WithChain(ModifierListBuilder().Add(0, 0, Probe(0, 4)));
    for (OBJ_tdst_GameObject *o : {framed, worldPass, leftOut, plain}) {
        WOR_World_AddObject(world, o);
        WOR_AddObjectToLists(world, o);
    }
    EXPECT_EQ(world->st_FrameModifierList.ul_NbUsed, 1u);
    EXPECT_EQ(world->st_ModifierList.ul_NbUsed, 2u);
    MDF_GetChain(plain)->ul_Flags |= MDF_C_Flag_WorldPass; // later changes move nothing
    // This object stays in the modifier list; the world pass tests the control bit on each run and
    // passes it over, so "apply 3" is missing below.
    leftOut->ul_ControlFlags |= 0x4;
    ProbeCalls().clear();
    MDF_WorldFrameBegin(world);
    MDF_ApplyWorld(world);
    MDF_WorldFrameEnd(world);
    // Frame modifiers are applied at the frame's begin and undone at its end, around the world
    // pass. What the world pass applies gets no unapply from these three calls.
    EXPECT_EQ(ProbeCalls(), (std::vector<std::string>{"apply 1", "apply 2", "unapply 1"}));
    // The plain object now carries the world pass bit without ever having been listed. Taking it
    // out must not upset the counts, which have to end at zero.
    for (OBJ_tdst_GameObject *o : {framed, worldPass, leftOut, plain}) WOR_RemoveObjectFromLists(world, o);
    EXPECT_EQ(world->st_FrameModifierList.ul_NbUsed, 0u);
    EXPECT_EQ(world->st_ModifierList.ul_NbUsed, 0u);
    // Cleared before the world goes, so the global does not point at freed memory.
    WOR_gpst_CurrentWorld = nullptr;
    // The test does not remove the four objects itself. They were added to the world and go with
    // it, as the allocator counts in TearDown require.
    WOR_World_Destroy(world);
}

// With 1 as the third argument the last one counts only modifiers of the asked type, from 0. In a
// chain of types 1, 0, 1, instance 1 is therefore the third modifier, value 3.
TEST_F(Framework, lookUpByInstanceCountsModifiersOfTheType) {
    OBJ_tdst_GameObject *o = WithChain(
        ModifierListBuilder().Add(1, 0, Probe(0, 1)).Add(0, 0, Probe(0, 2)).Add(1, 0, Probe(0, 3)));
    EXPECT_EQ(Value(MDF_FindModifier(o, 1, 1, 0)), 1u);
    EXPECT_EQ(Value(MDF_FindModifier(o, 1, 1, 1)), 3u);
    // One past the last instance gives null, and so does the largest number, which must not wrap
    // round to a match.
    EXPECT_EQ(MDF_FindModifier(o, 1, 1, 2), nullptr);
    EXPECT_EQ(MDF_FindModifier(o, 1, 1, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(MDF_FindModifier(o, 5, 1, 0), nullptr);
    EXPECT_EQ(MDF_FindModifier(o, 1, 0, 1), nullptr) << "no identifiers for this type: logged, none";
    OBJ_tdst_GameObject *bare = OBJ_GameObject_Create(B);
    // An object without the extended bit has no chain, and the look-up has to allow for that.
    EXPECT_EQ(MDF_FindModifier(bare, 1, 1, 0), nullptr);
    OBJ_GameObject_Remove(bare);
    OBJ_GameObject_Remove(o);
}

TEST_F(Framework, copyingGivesEnabledCopiesInOrderAndReplacesTheTargetsChain) {
    OBJ_tdst_GameObject *source = WithChain(ModifierListBuilder()
                                                .Add(0, 0, Probe(MDF_C_Flag_WorldPass, 1))
                                                .Add(1, MDF_C_Flag_Disabled, Probe(0, 2))
                                                .Add(0, 0, Probe(0, 3)));
    // A made-up address that is only compared, never followed. It is taken off again below, before
    // the source is removed.
    MDF_GetChain(source)->pst_Group = reinterpret_cast<GRP_tdst_Group *>(0x1000);
    // The target already has a modifier of value 9. The copy must free it and not append to it.
    OBJ_tdst_GameObject *target = WithChain(ModifierListBuilder().Add(0, 0, Probe(0, 9)));
    MDF_DuplicateChain(target, source);
    EXPECT_EQ(Values(target), (std::vector<uint32_t>{1, 2, 3}));
    ExpectLinked(target);
    for (MDF_tdst_Modifier *m = MDF_GetChain(target); m; m = m->pst_Next) {
        // The copies are built from the source's data without running the reader again. So the
        // world pass bit of the first and the disabled bit of the second are both gone.
        EXPECT_EQ(m->ul_Flags, 0u) << "neither the disabled bit nor bits the type set in its reader";
        EXPECT_EQ(m->pst_Group, nullptr);
        EXPECT_EQ(static_cast<mdftest::ProbeData *>(m->p_Data)->copiedFrom, Value(m)) << "built from the source";
    }
    EXPECT_EQ(MDF_GetChain(target)->pst_Next->pst_Type->ul_Id, 1u);
    MDF_GetChain(source)->pst_Group = nullptr;

    OBJ_tdst_GameObject *bare = OBJ_GameObject_Create(B);
    MDF_DuplicateChain(bare, source); // no extended record: nothing
    EXPECT_EQ(MDF_GetChain(bare), nullptr);
    OBJ_GameObject_Remove(bare);
    OBJ_GameObject_Remove(target);
    OBJ_GameObject_Remove(source);
}

TEST_F(Framework, unlinkTakesHeadMiddleAndTailOutAndIgnoresStrangers) {
    OBJ_tdst_GameObject *o = WithChain(
        ModifierListBuilder().Add(0, 0, Probe(0, 1)).Add(0, 0, Probe(0, 2)).Add(0, 0, Probe(0, 3)).Add(0, 0, Probe(0, 4)));
    OBJ_tdst_GameObject *other = WithChain(ModifierListBuilder().Add(0, 0, Probe(0, 5)));
    // A modifier from another object's chain changes neither chain.
    MDF_Unlink(o, MDF_GetChain(other));
    EXPECT_EQ(Values(o), (std::vector<uint32_t>{1, 2, 3, 4}));
    // The order picks each position in turn: 2 from the middle of 1 2 3 4, then 1 as the head of 1
    // 3 4, then 4 as the tail of 3 4. Taking the head out must also move the owner's chain
    // pointer.
    for (uint32_t value : {2u, 1u, 4u}) {
        MDF_tdst_Modifier *m = MDF_GetChain(o);
        while (Value(m) != value) m = m->pst_Next;
        // Unlinking does not free, so the modifier is destroyed separately. It has to be out of
        // the chain first, or the walk in ExpectLinked would read freed memory.
        MDF_Unlink(o, m);
        MDF_Destroy(m);
        ExpectLinked(o);
    }
    EXPECT_EQ(Values(o), (std::vector<uint32_t>{3}));
    OBJ_GameObject_Remove(other);
    OBJ_GameObject_Remove(o);
}

// This bit is apart from MDF_C_Flag_Disabled, which the passes do test. A type that should rest
// while its owner is disabled has to look at the bit itself.
TEST_F(Framework, ownerDisabledBitIsSetAndClearedOnTheChain) {
    OBJ_tdst_GameObject *o = WithChain(ModifierListBuilder().Add(0, 0, Probe(0, 1)).Add(0, 0, Probe(0, 2)));
    MDF_SetOwnerDisabled(o, 1);
    for (MDF_tdst_Modifier *m = MDF_GetChain(o); m; m = m->pst_Next) EXPECT_TRUE(m->ul_Flags & MDF_C_Flag_OwnerDisabled);
    ProbeCalls().clear();
    MDF_ApplyAll(o);
    EXPECT_EQ(ProbeCalls().size(), 2u) << "the passes leave the bit to the types";
    MDF_ClearOwnerDisabled(o, 1);
    for (MDF_tdst_Modifier *m = MDF_GetChain(o); m; m = m->pst_Next) EXPECT_EQ(m->ul_Flags, 0u);
    OBJ_GameObject_Remove(o);
}

TEST_F(Framework, groupIsTheModifiersOwnOrTheOwners) {
    OBJ_tdst_GameObject *o = WithChain(ModifierListBuilder().Add(0, 0, Probe(0, 1)));
    MDF_tdst_Modifier *m = MDF_GetChain(o);
    EXPECT_EQ(MDF_GetGroup(m), nullptr);
    // Both addresses are made up and only compared. The modifier's own group wins; the owner's is
    // used while the modifier has none.
    auto *ownerGroup = reinterpret_cast<GRP_tdst_Group *>(0x2000), *own = reinterpret_cast<GRP_tdst_Group *>(0x3000);
    o->pst_Extended->pst_Group = ownerGroup;
    EXPECT_EQ(MDF_GetGroup(m), ownerGroup);
    MDF_SetChainGroup(o, own);
    EXPECT_EQ(MDF_GetGroup(m), own);
    // Cleared before the removal, because no real group stands behind the address.
    o->pst_Extended->pst_Group = nullptr;
    OBJ_GameObject_Remove(o);
}

TEST_F(Framework, aNewSkeletonBecomesTheGroupOfTheObjectsAndItsBonesModifiers) {
    OBJ_tdst_GameObject *o = WithChain(ModifierListBuilder().Add(0, 0, Probe(0, 1)));
    OBJ_tdst_GameObject *bone = WithChain(ModifierListBuilder().Add(0, 0, Probe(0, 2)).Add(1, 0, Probe(0, 3)));
    GRP_tdst_Group *skeleton = GRP_Create();
    GRP_AddObject(skeleton, bone);
    // The group goes to the object's own chain and to the chain of each object in the skeleton.
    // The bone has two modifiers, so the loop below shows that more than the head is reached.
    ANI_NotifySkeletonModifiers(o, skeleton);
    EXPECT_EQ(MDF_GetGroup(MDF_GetChain(o)), skeleton);
    for (MDF_tdst_Modifier *m = MDF_GetChain(bone); m; m = m->pst_Next) EXPECT_EQ(MDF_GetGroup(m), skeleton);
    // Modifiers only refer to their group and do not own it, so the test frees it.
    GRP_Free(skeleton);
    OBJ_GameObject_Remove(bone);
    OBJ_GameObject_Remove(o);
}

class FrameworkStream : public bigtest::KeyLoaderArchiveTest {
protected:
    // The same order as in Framework: the table first, then the probe's rows.
    TypesFilled types;
    mdftest::ProbeRows probe;
};

TEST_F(FrameworkStream, speedLayoutReadsPayloadsWithoutTheirAbsentFields) {
    datakit::GaoObject gao;
    gao.identity = E;
    gao.fileWord = 0xBEEF;
    ModifierListBuilder list;
    const ByteOrder order = ByteOrder::Little;
    // The last argument leaves the value word out of the payload, so an entry is 4 + 4 + 4 = 12
    // bytes. The values 11, 22 and 33 never reach the file.
    list.Add(0, 0, Probe(0, 11, order, true)).Add(1, 0, Probe(0, 22, order, true)).Add(0, 0, Probe(0, 33, order, true));
    gao.modifiers = list.Bytes();
    EXPECT_EQ(list.EntriesLength(), 3u * 12u) << "the value word is left out";
    // The object must be written in the same layout as its modifier payloads, hence the true here
    // as well.
    OpenStream({{0x100, datakit::WriteGao(gao, true)}}, order);
    OBJ_tdst_GameObject *o = nullptr;
    // Only queues the request; o stays null until LOA_Resolve loads the object and fills it in.
    LOA_AddPendingRef(0x100, &o, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_Resolve();
    ASSERT_NE(o, nullptr);
    // The absent field reads as 0 in each modifier. The right type in the second entry and the
    // file word after the list show that the reader did not skip four bytes for it.
    EXPECT_EQ(Values(o), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(MDF_GetChain(o)->pst_Next->pst_Type->ul_Id, 1u);
    EXPECT_EQ(o->pst_Extended->ul_FileWord, 0xBEEFu);
    OBJ_GameObject_Remove(o);
}

} // namespace
