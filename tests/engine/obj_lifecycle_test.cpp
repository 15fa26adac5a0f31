// Duplicating, resetting and removing game objects. The graphics kit's use
// counts are replaced here by a counter per record, so the test sees every
// use an object takes and gives back, and the time recorder by one that lists
// the objects it is given and told to forget.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJduplicate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/modifiers/MDFwindzone.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/WORld/WORdestroy.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/time_recorder.h"
#include "graphics/display.h"
#include "graphics/graphic_object.h"
#include "graphics/pc/buffers.h"
#include "tests/engine/allocator_counts.h"
#include "tests/engine/translation_matrix.h"

namespace {
// Net uses by record address: a retain adds one and a release takes one away. The counts may go
// below zero, so a release too many is recorded instead of lost.
std::map<const void *, int> g_uses;
// The lowest count seen so far. A record released too early and retained again later would end
// with the right total, and only this value would show it.
int g_lowest = 0;

// A null record is an empty field and is ignored. A record seen for the first time starts at zero,
// since the map creates its entry on access.
void Count(const void *record, int delta) {
    if (!record) return;
    int uses = g_uses[record] += delta;
    if (uses < g_lowest) g_lowest = uses;
}

// Graphic objects of a row whose retain and release only count.
GraphicObject *CountRetain(GraphicObject *record) {
    Count(record, 1);
    return record;
}
// Returns the uses left but frees nothing at zero, because the records are members of the fixture.
int CountRelease(GraphicObject *record) {
    Count(record, -1);
    return g_uses[record];
}
constexpr int kCountingRow = 3;

constexpr uint32_t B = OBJ_C_IdentityFlag_BaseObject, E = OBJ_C_IdentityFlag_ExtendedObject;
constexpr uint32_t kSourceFlags = B | E | OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Lights |
                                  OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_HasInitialPos |
                                  OBJ_C_IdentityFlag_ExtraMatrix | OBJ_C_IdentityFlag_DesignStruct |
                                  OBJ_C_IdentityFlag_LargeBV | OBJ_C_IdentityFlag_Links | OBJ_C_IdentityFlag_Msg;

constexpr uint32_t kLoaderMade = OBJ_C_IdentityFlag_DesignStruct | OBJ_C_IdentityFlag_Links;

// The type table is set up before the row's two functions are replaced, so that the setup cannot
// overwrite them. The record is returned by value; its uses are counted under the address of the
// fixture member it ends up in.
GraphicObject CountingRecord() {
    GFX_InitTypeTable();
    GFX_gast_TypeTable[kCountingRow].pfn_Retain = CountRetain;
    GFX_gast_TypeTable[kCountingRow].pfn_Release = CountRelease;
    GraphicObject record;
    GraphicObject_Init(&record, kCountingRow);
    return record;
}

// Member order matters here. The allocation counts are taken before the world and the father are
// created, so both must be completely gone when the destructor compares the counts again.
struct LifecycleFixture : testing::Test {
    // Stand-ins for records of the graphics kit: only their addresses matter.
    GraphicObject graphicObject = CountingRecord(), material = CountingRecord(), light = CountingRecord();
    // The lightmap stream, counted by its references (the fixture keeps one).
    PCVertexBuffer *vertexData = g_BufferMgr.CreateVertexBuffer(1, 4, 0);
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *world = WOR_World_Create("lifecycle", 8, true);
    OBJ_tdst_GameObject *father = OBJ_GameObject_Create(0);

    LifecycleFixture() {
        // These are globals that outlive a test, and a later fixture may get the same addresses,
        // so old counts would be mistaken for its own.
        g_uses.clear();
        g_lowest = 0;
        WOR_gpst_CurrentWorld = world;
        // From here on the world owns the father and removes it when it is destroyed.
        WOR_World_AddObject(world, father);
    }
    // The world goes first, which may put visuals of copies in the deferred ring. The forced flush
    // then destroys those, and only after that can the block counts match the ones taken at the
    // start.
    ~LifecycleFixture() override {
        WOR_gpst_CurrentWorld = nullptr;
        WOR_World_Destroy(world);
        WOR_FlushDeferredDestroys(1);
        vertexData->Release();
        EXPECT_EQ(DefaultAllocatorCounts(), start) << "blocks left behind";
    }

    // An object as a world holds it after loading: one use of each shared record.
    OBJ_tdst_GameObject *MakeSource() {
        // Creation leaves the design and link records to the loader: the flag change makes them.
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(kSourceFlags & ~kLoaderMade);
        OBJ_ChangeIdentityFlags(o, kSourceFlags, 0xFFFFFFFFu);
        auto *visual = static_cast<OBJ_tdst_Visual *>(o->pst_Base->pst_Visual);
        visual->pst_GraphicObject = &graphicObject;
        visual->pst_Material = &material;
        visual->pst_VertexData = vertexData;
        visual->pul_Table = static_cast<uint32_t *>(OBJ_AllocZeroed(3 * 4));
        visual->pul_Table[0] = 2;
        visual->pul_Table[2] = 77;
        o->pst_Extended->pst_Light = &light;
        // The plain assignments above take no use, so the one use a loaded object holds is entered
        // by hand, here and for the vertex buffer below.
        for (const void *shared : {(void *)&graphicObject, (void *)&material, (void *)&light}) Count(shared, 1);
        vertexData->AddRef();
        o->pst_Base->pst_Hierarchy->pst_Father = o->pst_Base->pst_Hierarchy->pst_InitialFather = father;
        // The copy test looks for this 5 in word 20, and the reset test expects to find it in word
        // 19.
        o->pst_Extended->pst_Design->aul_Words[20] = 5;
        o->pst_Matrices[0] = Translation(1, 2, 3);
        // Index 17 is the last float of a large volume, so it exists only because kSourceFlags
        // contains the large volume bit.
        o->pst_BV[17] = 4.0f;
        // Here and in the next line, bits a copy takes over are mixed with bits it must not take:
        // 0x1C becomes 0x0C in the copy, 0xAB00 is carried over and 0x10000000 is dropped.
        o->uc_StatusFlags = 0x1C;
        o->ul_ControlFlags |= 0xAB00 | OBJ_C_ControlFlag_InitHidden | 0x10000000;
        OBJ_SetAddMatrixCount(o, 2, 0);
        static_cast<MATH_tdst_Matrix *>(o->pst_Base->pst_AddMatrices->p_Entries)[1] = Translation(9, 9, 9);
        return o;
    }

    // The vertex buffer shows one reference more than the other records because the fixture holds
    // one of its own until its destructor runs.
    void ExpectUses(int uses) {
        for (const void *shared : {(void *)&graphicObject, (void *)&material, (void *)&light})
            EXPECT_EQ(g_uses[shared], uses);
        EXPECT_EQ(vertexData->References(), uses + 1);
    }
};

TEST_F(LifecycleFixture, duplicatesGiveBackEverySharedUseTheyTake) {
    for (int reg : {0, 1}) {
        SCOPED_TRACE(reg);
        OBJ_tdst_GameObject *source = MakeSource();
        OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(world, source, reg, 0, nullptr);
        // One use for the source and one for the copy.
        ExpectUses(2);
        if (reg) {
            // A registered copy sits in the world's table and must leave it before being removed
            // by hand, or the world would still hold it when it is destroyed.
            EXPECT_TRUE(WOR_DetachObject(world, copy));
        }
        OBJ_GameObject_Remove(copy);
        EXPECT_EQ(g_uses[&graphicObject], 2) << "a copy's visual waits in the deferred-destroy ring";
        WOR_FlushDeferredDestroys(1);
        ExpectUses(1);
        // The source was created and not duplicated, so its visual does not wait in the ring and
        // the counts reach zero without another flush.
        OBJ_GameObject_Remove(source);
        ExpectUses(0);
        EXPECT_EQ(g_lowest, 0) << "a shared record was released more often than it was retained";
    }
}

// Adds a display whose frame counter the tests set by hand, which gives them control over the age
// of the waiting visuals. The source belongs to the world, so the base fixture removes it.
struct DeferredDestroyFixture : LifecycleFixture {
    DisplayData display{};
    OBJ_tdst_GameObject *source = MakeSource();

    DeferredDestroyFixture() {
        display.ul_FrameCounter = 10;
        GFX_gpst_CurrentDisplay = &display;
        WOR_World_AddObject(world, source);
    }
    // Runs before the base destructor. The global must let go of the display, which is a member
    // and about to disappear, and deferring is switched back on for tests that turned it off.
    ~DeferredDestroyFixture() override {
        GFX_gpst_CurrentDisplay = nullptr;
        WOR_SetDeferredDestroy(1);
    }
    // A run-time copy, removed at once: its visual's uses of the shared records stay until destroyed.
    void RemoveACopy() { OBJ_GameObject_Remove(OBJ_GameObject_Duplicate(world, source, 0, 0, nullptr)); }
    // Each waiting visual still holds one use of the graphic object. The one taken off is the
    // source's own, so the result is right only while the source exists.
    int Waiting() { return g_uses[&graphicObject] - 1; }
};

TEST_F(DeferredDestroyFixture, aRemovedCopysVisualLivesFourDisplayFrames) {
    RemoveACopy();
    EXPECT_EQ(WOR_DeferredDestroyCount(), 1u);
    // The visual was queued at frame 10 and must survive drains at 10, 11, 12 and 13; 10 + 4 = 14
    // is the first frame at which it may go.
    for (uint32_t frame = 10; frame < 14; ++frame) {
        display.ul_FrameCounter = frame;
        WOR_FlushDeferredDestroys(0);
        EXPECT_EQ(Waiting(), 1) << frame;
    }
    display.ul_FrameCounter = 14;
    WOR_FlushDeferredDestroys(0);
    EXPECT_EQ(Waiting(), 0);
    // The fixture and the source hold the two references that remain.
    EXPECT_EQ(vertexData->References(), 2);
    EXPECT_EQ(WOR_DeferredDestroyCount(), 0u);
}

TEST_F(DeferredDestroyFixture, aDrainStopsAtTheFirstYoungVisualUnlessForced) {
    RemoveACopy(); // may go at frame 14
    display.ul_FrameCounter = 12;
    RemoveACopy(); // at 16
    RemoveACopy();
    display.ul_FrameCounter = 15;
    // At frame 15 the first visual is past its 14, but the second has to wait until 12 + 4 = 16.
    // The drain stops there and leaves both later ones.
    WOR_FlushDeferredDestroys(0);
    EXPECT_EQ(Waiting(), 2);
    EXPECT_EQ(WOR_DeferredDestroyCount(), 2u);
    // The forced drain ignores the age, which is still too low at frame 15.
    WOR_FlushDeferredDestroys(1);
    EXPECT_EQ(Waiting(), 0);
    EXPECT_EQ(WOR_DeferredDestroyCount(), 0u);
}

TEST_F(DeferredDestroyFixture, aFullRingDestroysAtOnce) {
    for (int i = 0; i < 511; ++i) RemoveACopy();
    EXPECT_EQ(WOR_DeferredDestroyCount(), 511u);
    EXPECT_EQ(Waiting(), 511);
    // The frame counter never moves in this test, so no visual grows old enough to make room. The
    // total stays at 511 because this one gives its use back immediately.
    RemoveACopy();
    EXPECT_EQ(Waiting(), 511) << "the 512th visual is destroyed with its object";
    WOR_FlushDeferredDestroys(1);
    EXPECT_EQ(Waiting(), 0);
    RemoveACopy();
    EXPECT_EQ(WOR_DeferredDestroyCount(), 1u) << "the emptied ring takes visuals again";
}

TEST_F(DeferredDestroyFixture, onlyCopiesDeferAndOnlyWhileDeferringIsOn) {
    OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(world, source, 0, 0, nullptr);
    // Switched off after the copy was made: what counts is the setting at the time of removal, not
    // at duplication.
    WOR_SetDeferredDestroy(0);
    OBJ_GameObject_Remove(copy);
    EXPECT_EQ(Waiting(), 0);
    WOR_SetDeferredDestroy(1);
    // The source leaves the world before it is removed by hand, so the fixture's world no longer
    // holds it. Deferring is on again, so its visual goes at once only because it is not a copy.
    WOR_LeaveWorld(world, source);
    OBJ_GameObject_Remove(source);
    EXPECT_EQ(g_uses[&graphicObject], 0) << "an object of the world's file goes at once";
    EXPECT_EQ(WOR_DeferredDestroyCount(), 0u);
}

TEST_F(LifecycleFixture, preparingForAWorldTakesTheUsesItsRemovalGivesBack) {
    for (int reg : {0, 1}) {
        SCOPED_TRACE(reg);
        OBJ_tdst_GameObject *o = MakeSource();
        // Forgets the uses MakeSource entered, so the counts of 1 below must come from
        // OBJ_PrepareForWorld. The vertex buffer keeps its reference from MakeSource, and the
        // final ExpectUses(0) holds only if preparing adds no second one.
        g_uses.clear();

        o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group; // the flag, without a group record
        o->pst_Base->pst_Hierarchy->pst_Father = father;
        // This mark and the rebuild request are cleared in each round, so that the second round
        // cannot pass on what the first one left.
        father->ul_ControlFlags = 0;
        world->i_BroadPhaseRebuild = 0;

        OBJ_PrepareForWorld(world, o, reg);
        EXPECT_EQ(g_uses[&graphicObject], 1);
        EXPECT_EQ(g_uses[&material], 1);
        EXPECT_EQ(g_uses[&light], 1);
        EXPECT_FALSE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) << "a group flag without a group is dropped";
        EXPECT_TRUE(father->ul_ControlFlags & OBJ_C_ControlFlag_MayBeFather);
        EXPECT_EQ(world->i_BroadPhaseRebuild, 1);
        EXPECT_TRUE(o->uc_MiscFlags & WOR_C_MiscFlag_Prepared);
        // Detaching reports whether the object was in the world, so this line checks the
        // registration and also takes the object out before its removal.
        EXPECT_EQ(WOR_DetachObject(world, o), bool(reg)) << "registered only when asked";
        EXPECT_EQ(PtrTable_FindWord(&world->st_ActivObjects, Mem_PtrToWord(o)), nullptr);

        OBJ_GameObject_Remove(o);
        ExpectUses(0);
        EXPECT_EQ(g_lowest, 0) << "a shared record was released more often than it was retained";
    }
}

TEST_F(LifecycleFixture, theRecorderFollowsCopiesAndForgetsObjectsWithRecordingFlags) {
    CTimeRecorder recorder;
    // Duplicating and removing objects reach the recorder through this global. The AddObject calls
    // below use the local object directly.
    g_pTimeRecorder = &recorder;
    OBJ_tdst_GameObject *recorded = OBJ_GameObject_Create(B | E);
    recorded->pst_Extended->uw_Flags = 0x0100;
    OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(world, recorded, 0, 0, nullptr);
    EXPECT_NE(recorder.FindEntry(copy), nullptr) << "a copy of a recorded object is recorded";
    OBJ_GameObject_Remove(copy);
    OBJ_GameObject_Remove(recorded);

    // Bits 0x0004, 0x0008 and 0x0010 alone do not make an object recorded;
    // 0x0800 alone registers it as excluded.
    const struct {
        uint16_t flags;
        bool registered;
    } cases[] = {{0, false}, {0x001C, false}, {0x0001, true}, {0x0804, true}, {0x8000, true}};
    // 0x001C is made up of exactly the three bits that do not count. 0x0804 mixes one of them with
    // 0x0800, and the latter is enough to register the object.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(B | E);
        o->pst_Extended->uw_Flags = c.flags;
        recorder.AddObject(o);
        EXPECT_EQ(recorder.FindEntry(o) != nullptr, c.registered);
        OBJ_GameObject_Remove(o);
        EXPECT_EQ(recorder.ul_NbEntries, 0u) << "removing the object forgets its entry";
    }
    // With the global cleared, removing the object cannot reach the recorder. The entry therefore
    // stays, and RemoveAllEntries has to clear it at the end.
    g_pTimeRecorder = nullptr;
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(B | E);
    o->pst_Extended->uw_Flags = 0x0001;
    recorder.AddObject(o);
    OBJ_GameObject_Remove(o);
    EXPECT_EQ(recorder.ul_NbEntries, 1u) << "no recorder, nothing to tell";
    recorder.RemoveAllEntries();
}

TEST_F(LifecycleFixture, aCopyOwnsItsRecordsAndTakesTheSourcesState) {
    OBJ_tdst_GameObject *source = MakeSource();
    MATH_tdst_Vector at = {10, 20, 30};
    OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(world, source, 1, 1, &at);

    // The copy gains 0x20000 and loses the links bit 0x40000, in agreement with the missing link
    // record checked next.
    EXPECT_EQ(copy->ul_IdentityFlags, (source->ul_IdentityFlags | 0x20000) & ~0x40000u);
    EXPECT_EQ(copy->pst_Extended->pst_Links, nullptr);
    EXPECT_EQ(copy->uc_StatusFlags, 0x0C);
    // The mask covers bits 8 to 23. The source's 0xAB00 comes through unchanged, and the copy is
    // also active in this frame.
    EXPECT_EQ(copy->ul_ControlFlags & 0xFFFF00u, 0xAB00u | OBJ_C_ControlFlag_ActiveThisFrame);
    EXPECT_TRUE(copy->ul_ControlFlags & OBJ_C_ControlFlag_InitHidden) << "kept with keep";
    EXPECT_FALSE(copy->ul_ControlFlags & 0x10000000) << "not a copied bit";
    // The given position goes into the global, the initial and the extra matrix alike; the source
    // stands at y = 2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy->pst_Matrices[i].T.y, 20.0f);
    EXPECT_EQ(OBJ_GetExtraMatrix(copy)->Ix, source->pst_Matrices[0].Ix);

    auto *from = static_cast<OBJ_tdst_Visual *>(source->pst_Base->pst_Visual);
    auto *to = static_cast<OBJ_tdst_Visual *>(copy->pst_Base->pst_Visual);
    EXPECT_NE(to, from);
    // The table is copied and not shared, while the material below is the same record with one
    // more use.
    EXPECT_NE(to->pul_Table, from->pul_Table);
    EXPECT_EQ(to->pul_Table[2], 77u);
    EXPECT_EQ(to->pst_Material, &material);
    EXPECT_EQ(copy->pst_Base->pst_Hierarchy->pst_InitialFather, father);
    EXPECT_NE(copy->pst_Base->pst_AddMatrices->p_Entries, source->pst_Base->pst_AddMatrices->p_Entries);
    EXPECT_EQ(static_cast<MATH_tdst_Matrix *>(copy->pst_Base->pst_AddMatrices->p_Entries)[1].T.x, 9.0f);
    EXPECT_EQ(copy->pst_BV[17], 4.0f);
    EXPECT_NE(copy->pst_Extended->pst_Design, source->pst_Extended->pst_Design);
    EXPECT_EQ(copy->pst_Extended->pst_Design->aul_Words[20], 5u);
    // State that belongs to the running source does not carry over: the copy starts with no
    // messages and with its id at -1.
    EXPECT_EQ(copy->pst_Extended->pst_Messages->ul_Count, 0u);
    EXPECT_EQ(copy->pst_Extended->w_Id1, -1);

    // Registered: in the world's table and lists, its father marked as one.
    EXPECT_EQ(copy->pst_World, world);
    EXPECT_NE(PtrTable_FindWord(&world->st_HierarchyObjects, Mem_PtrToWord(copy)), nullptr);
    EXPECT_TRUE(father->ul_ControlFlags & OBJ_C_ControlFlag_MayBeFather);
    // The source joins the world too, so the fixture's destructor removes it together with the
    // copy.
    WOR_World_AddObject(world, source);
}

TEST_F(LifecycleFixture, allocationsReturnAfterChangesCopiesAndRemovals) {
    OBJ_tdst_GameObject *source = MakeSource();
    OBJ_tdst_GameObject *loose = OBJ_GameObject_Duplicate(world, source, 0, 0, nullptr);
    // The result is not kept because the copy is registered, and the world removes it.
    OBJ_GameObject_Duplicate(world, source, 1, 1, nullptr);
    // Swaps nearly the whole set of flags, so records are freed and others created on the same
    // object before it is removed.
    OBJ_ChangeIdentityFlags(loose, B | OBJ_C_IdentityFlag_AI | 0x1000000 | OBJ_C_IdentityFlag_Events, 0xFFFFFFFFu);
    OBJ_ChangeIdentityFlags(source, source->ul_IdentityFlags & ~(OBJ_C_IdentityFlag_HasInitialPos | OBJ_C_IdentityFlag_Visu),
                            0xFFFFFFFFu);
    OBJ_GameObject_Remove(loose);
    WOR_World_AddObject(world, source);
    // The fixture checks the counts once the world, and every object it holds, is gone.
}

TEST_F(LifecycleFixture, resetBringsBackTheInitialState) {
    OBJ_tdst_GameObject *o = MakeSource();
    WOR_World_AddObject(world, o);
    WOR_AddObjectToLists(world, o);
    father->pst_Matrices[0] = Translation(100, 0, 0);
    o->pst_Matrices[1] = Translation(1, 0, 0);
    OBJ_tdst_GameObject *other = OBJ_GameObject_Create(0);
    WOR_World_AddObject(world, other);
    OBJ_tdst_Hierarchy *h = o->pst_Base->pst_Hierarchy;
    // Moves the object to a run-time father and gives it a wrong local matrix; the reset has to
    // undo both.
    h->pst_Father = other;
    h->st_LocalMatrix = Translation(50, 50, 50);
    o->ul_ControlFlags &= ~OBJ_C_ControlFlag_ForceInvisible;
    o->ul_ControlFlags |= OBJ_C_ControlFlag_ForceInactive | OBJ_C_ControlFlag_RemovedFromLists | 0x80000000u;
    o->uc_StatusFlags = 0x08;
    o->uc_MiscFlags |= 0x01;
    o->pst_Extended->uw_InitialCustomBits = 0x42;
    o->pst_Extended->pst_Messages->ul_Count = 3;
    o->pst_Extended->w_Id1 = 7;

    // The initial matrix becomes the local one again, x = 1, and the initial father at 100 makes
    // the global x = 101.
    OBJ_Reinit(o, 15);
    EXPECT_EQ(h->pst_Father, father);
    EXPECT_EQ(h->st_LocalMatrix.T.x, 1.0f);
    EXPECT_EQ(o->pst_Matrices[0].T.x, 101.0f);
    // MakeSource set InitHidden, and the reset turns that back into ForceInvisible, which was
    // cleared above. No other bit under the mask may remain, so 0x80000000 has to go.
    EXPECT_EQ(o->ul_ControlFlags & 0xE4620000u, OBJ_C_ControlFlag_InitHidden | OBJ_C_ControlFlag_ForceInvisible);
    EXPECT_TRUE(o->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList) << "put back in the lists";
    // The low four bits go from 0x08 to 0x0A: the bit that was set stays and 0x02 is added.
    EXPECT_EQ(o->uc_StatusFlags & 0x0F, 0x0A);
    EXPECT_EQ(o->uc_MiscFlags & 0x01, 0);
    EXPECT_EQ(o->pst_Extended->uw_CustomBits, 0x42);
    EXPECT_EQ(o->pst_Extended->pst_Messages->ul_Count, 0u);
    EXPECT_EQ(o->pst_Extended->w_Id1, -1);
    // MakeSource wrote the 5 to word 20, so the reset has filled word 19 from it.
    EXPECT_EQ(o->pst_Extended->pst_Design->aul_Words[19], 5u);
    // Every pass sees the object as not yet handled in this frame.
    for (uint8_t mark : {OBJ_C_StatusFlag_AIDone, OBJ_C_StatusFlag_DynDone, OBJ_C_StatusFlag_HierarchyDone})
        EXPECT_FALSE(OBJ_TestStatusFlags(o, 0, mark));
}

TEST_F(LifecycleFixture, resetKeepingPlacementLeavesTheMatricesAndDropsARunTimeFather) {
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(B | OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_HasInitialPos);
    WOR_World_AddObject(world, o);
    WOR_AddObjectToLists(world, o);
    // Only the current father is set, with no initial one to return to. The reset therefore drops
    // the link altogether: the flag, the record and the entry in the hierarchy list.
    o->pst_Base->pst_Hierarchy->pst_Father = father;
    o->pst_Matrices[0] = Translation(3, 0, 0);
    OBJ_Reinit(o, OBJ_C_ReinitKeepPlacement);
    EXPECT_EQ(o->pst_Matrices[0].T.x, 3.0f);
    EXPECT_FALSE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
    EXPECT_EQ(o->pst_Base->pst_Hierarchy, nullptr);
    EXPECT_EQ(PtrTable_FindWord(&world->st_HierarchyObjects, Mem_PtrToWord(o)), nullptr);
    OBJ_Reinit(o, 15);
    EXPECT_EQ(o->pst_Matrices[0].T.x, 0.0f) << "back to the initial matrix";
}

TEST_F(LifecycleFixture, aRunTimeCopyMovesToTheWorldItShares) {
    WOR_tdst_World *other = WOR_World_Create("other", 4, true);
    OBJ_tdst_GameObject *resident = OBJ_GameObject_Create(0);
    WOR_World_AddObject(other, resident);
    OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(world, father, 1, 0, nullptr);
    OBJ_MoveToWorldOf(copy, resident);
    EXPECT_EQ(copy->pst_World, other);
    EXPECT_EQ(PairTable_FindEntry(&world->st_AllWorldObjects, Mem_PtrToWord(copy)), nullptr);
    EXPECT_NE(PairTable_FindEntry(&other->st_AllWorldObjects, Mem_PtrToWord(copy)), nullptr);
    // The copy left one world as it joined the other, so it still counts exactly one.
    EXPECT_EQ(copy->ul_WorldCount, 1u);
    // It is run by the lists of the world it joined, no longer by the old one's.
    EXPECT_EQ(PtrTable_FindWord(&world->st_ActivObjects, Mem_PtrToWord(copy)), nullptr);
    EXPECT_NE(PtrTable_FindWord(&other->st_ActivObjects, Mem_PtrToWord(copy)), nullptr);
    // Also removes the resident and the copy, which now belong to this world.
    WOR_World_Destroy(other);
}

// The SuperWorld runs the objects of the worlds merged into it, which stay in their own worlds' tables.
TEST_F(LifecycleFixture, aRunTimeCopyStaysInAWorldThatRunsTheObjectItShares) {
    WOR_tdst_World *merged = WOR_World_Create("merged", 4, true);
    OBJ_tdst_GameObject *resident = OBJ_GameObject_Create(0);
    WOR_World_AddObject(merged, resident);
    // The fixture's world now runs the resident as well, while the resident stays in the table of
    // its own world.
    WOR_AddObject(world, resident, 0);
    OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(world, father, 1, 0, nullptr);
    // The copy's world already runs the resident, so there is no reason to move and the copy keeps
    // its world and its place in the active list.
    OBJ_MoveToWorldOf(copy, resident);
    EXPECT_EQ(copy->pst_World, world);
    EXPECT_NE(PtrTable_FindWord(&world->st_ActivObjects, Mem_PtrToWord(copy)), nullptr) << "still run";
    EXPECT_EQ(PairTable_FindEntry(&merged->st_AllWorldObjects, Mem_PtrToWord(copy)), nullptr);
    // Undoes the WOR_AddObject above before the merged world goes and takes the resident with it.
    WOR_DetachObject(world, resident);
    WOR_World_Destroy(merged);
}

MDF_tdst_WindZone *NewShape(float x) {
    auto *shape = static_cast<MDF_tdst_WindZone *>(OBJ_AllocZeroed(sizeof(MDF_tdst_WindZone)));
    // A source that holds the shape adds a second reference, so a count back at 1 means the source
    // has let go. The test gives up this first reference at the end.
    shape->l_RefCount = 1; // the modifier's own reference
    shape->st_Force = {x, 0, 0};
    return shape;
}

TEST_F(LifecycleFixture, aTwoShapeSourceLetsGoOfTheShapeItReplaces) {
    OBJ_TwoShapeSource *source = OBJ_PositionSource_CreateTwoShapes();
    MDF_tdst_WindZone *a = NewShape(2), *b = NewShape(4), *c = NewShape(9);
    EXPECT_EQ(source->AddShape(a), 2);
    EXPECT_EQ(source->AddShape(b), 2);
    EXPECT_EQ(source->AddShape(a), 1) << "a shape already held gives its slot";
    MATH_tdst_Vector mean;
    ASSERT_EQ(source->GetPosition(&mean), 1);
    // The mean of 2 and 4.
    EXPECT_EQ(mean.x, 3.0f);
    // The new shape pushes out b and not a, which was asked for again just before. With a removed
    // as well, only c is left and the position becomes its 9.
    EXPECT_EQ(source->AddShape(c), 2);
    EXPECT_EQ(source->m_apShapes[0], c);
    EXPECT_EQ(b->l_RefCount, 1) << "the replaced shape is let go";
    source->RemoveShape(a);
    EXPECT_EQ(a->l_RefCount, 1);
    ASSERT_EQ(source->GetPosition(&mean), 1);
    EXPECT_EQ(mean.x, 9.0f);
    // Gives back the source's hold on c; the releases below then drop the last reference to each
    // shape, and the fixture checks that no block remains.
    OBJ_PositionSource_Destroy(source);
    for (MDF_tdst_WindZone *shape : {a, b, c}) MDF_WindZone_Release(shape);
}

} // namespace
