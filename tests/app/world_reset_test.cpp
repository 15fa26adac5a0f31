// The world reset: objects back to their initial placement and flags,
// run-time copies removed, and the per-reset globals set.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ai/ai.h"
#include "app/frame_clock.h"
#include "app/world_reset.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJduplicate.h"
#include "engine/OBJects/OBJsoundslots.h"
#include "engine/GRId/GRI_load.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/script_links.h"
#include "engine/world.h"
#include "engine/world_objects_reset.h"
#include "sdk/INOut/INOjoystick.h"
#include "sound/sound_interface.h"
#include "support/sound_bank_rig.h"
#include "tests/engine/allocator_counts.h"

namespace {

struct WorldResetFixture : testing::Test {
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *world = WOR_World_Create("reset", 8, true);
    OBJ_tdst_GameObject *placed = Add();
    OBJ_tdst_GameObject *takenOut = Add();

    WorldResetFixture() {
        takenOut->ul_ControlFlags |= OBJ_C_ControlFlag_RemovedFromLists;
        WOR_RemoveObjectFromLists(world, takenOut);
    }
    ~WorldResetFixture() override {
        WOR_World_Destroy(world);
        EXPECT_EQ(DefaultAllocatorCounts(), start);
    }

    // A loaded object whose initial matrix stands at x = 1, moved since to x = 5.
    OBJ_tdst_GameObject *Add() {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_HasInitialPos);
        o->pst_Matrices[1].T.x = 1.0f;
        o->pst_Matrices[0].T.x = 5.0f;
        WOR_World_AddObject(world, o);
        WOR_AddObjectToLists(world, o);
        return o;
    }
    OBJ_tdst_GameObject *Spawn() { return OBJ_GameObject_Duplicate(world, placed, 1, 0, nullptr); }
    uint32_t Objects() const {
        uint32_t n = 0;
        for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(&world->st_AllWorldObjects);
             p < PtrTable_EndPair(&world->st_AllWorldObjects); ++p)
            n += !PtrTable_IsFree(p->ul_Key);
        return n;
    }
};

TEST_F(WorldResetFixture, everyObjectGoesBackAndRunTimeCopiesGo) {
    Spawn();
    Spawn();
    ASSERT_EQ(Objects(), 4u);
    AI_gpst_MainActors[0] = placed;
    TIM_gf_ScriptTimeFactor = 0.5f;
    ENG_gi_FullResortRequest = 0;
    INO_gl_EnableMask = 0;

    ENG_ResetWorld(world, 15);
    EXPECT_EQ(Objects(), 2u);
    EXPECT_EQ(placed->pst_Matrices[0].T.x, 1.0f);
    EXPECT_EQ(takenOut->pst_Matrices[0].T.x, 1.0f);
    EXPECT_FALSE(takenOut->ul_ControlFlags & OBJ_C_ControlFlag_RemovedFromLists);
    EXPECT_TRUE(takenOut->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList);
    EXPECT_EQ(AI_gpst_MainActors[0], nullptr);
    EXPECT_EQ(TIM_gf_ScriptTimeFactor, 1.0f);
    EXPECT_EQ(ENG_gi_FullResortRequest, 1);
    EXPECT_EQ(INO_gl_EnableMask, -1);
    EXPECT_EQ(ENG_gi_Resetting, 0);
}

// Sound slots taken before the reset are let go with the sounds; with sound
// disabled the table is left to the next play's purge. A path option a
// script set does not survive.
TEST_F(WorldResetFixture, theObjectSoundSlotsAndPathOptionsStartAfresh) {
    constexpr uint32_t kImpact = 0x611;
    SoundBankRig sound;
    sound.Start({kImpact});
    const MATH_tdst_Vector at{1.0f, 2.0f, 3.0f};
    CObjectSlotTable &slots = *CObjectSlotTable::GetInstance();
    for (int disabled : {1, 0}) {
        SCOPED_TRACE(disabled ? "sound disabled" : "sound on");
        SNDITF_SoundDisabled = disabled;
        GRI_gai_PathOptions[0] = 3;
        GRI_gai_PathOptions[1] = 5;
        ASSERT_EQ(slots.Add(kImpact, placed, &at), 1);
        ASSERT_EQ(slots.Add(kImpact, takenOut, &at), 1);
        ENG_ResetWorld(world, 15);
        EXPECT_EQ(GRI_gai_PathOptions[0], 0u);
        EXPECT_EQ(GRI_gai_PathOptions[1], 0u);
        int held = 0;
        for (const CObjectSlot &slot : slots.m_Slots) held += slot.pst_Object != nullptr || slot.i_Handle != -1;
        EXPECT_EQ(held, disabled ? 2 : 0);
        slots.Purge();
    }
    sound.Stop();
}

TEST_F(WorldResetFixture, onlyTheFirstViewStaysAndItFollowsNothing) {
    WOR_View_Add(world);
    WOR_View_Add(world);
    world->pst_View[0].pst_Father = placed;
    ASSERT_EQ(world->ul_NbViews, 3u);
    WOR_tdst_View *views = world->pst_View;

    ENG_ResetWorld(world, 15);
    ASSERT_EQ(world->ul_NbViews, 1u);
    EXPECT_EQ(world->pst_View[0].pst_Father, nullptr);
    EXPECT_EQ(world->pst_View[0].uc_Flags, WOR_C_ViewFlag_Used | WOR_C_ViewFlag_Reset);
    EXPECT_NE(world->pst_View[0].pfnv_Callback, nullptr);
    // The records past the first are still allocated, let go.
    for (int i : {1, 2}) {
        EXPECT_EQ(views[i].pfnv_Callback, nullptr) << i;
        EXPECT_EQ(views[i].uc_Flags & WOR_C_ViewFlag_Used, 0) << i;
    }
    EXPECT_EQ(WOR_View_Add(world), 1) << "a new view after the reset is the second";
    EXPECT_EQ(world->pst_View[1].uc_Flags, WOR_C_ViewFlag_Used);
}

TEST_F(WorldResetFixture, modeTwentyResetsOnlyObjectsTakenOutAndLeavesThemOut) {
    Spawn();
    ENG_ResetWorld(world, ENG_C_ResetDisabledOnly);
    EXPECT_EQ(Objects(), 2u) << "run-time copies go whatever the mode";
    EXPECT_EQ(placed->pst_Matrices[0].T.x, 5.0f);
    EXPECT_EQ(takenOut->pst_Matrices[0].T.x, 1.0f);
    EXPECT_TRUE(takenOut->ul_ControlFlags & OBJ_C_ControlFlag_RemovedFromLists);
    EXPECT_EQ(PtrTable_FindWord(&world->st_ActivObjects, Mem_PtrToWord(takenOut)), nullptr);
}

// Every object the reset keeps runs in the next AI, dynamics and hierarchy
// pass: after a full reset against counters started afresh, after mode 20
// (which leaves the placed object as it was) against the counters it keeps.
TEST_F(WorldResetFixture, everyObjectKeptRunsInTheNextPasses) {
    struct Pass {
        uint32_t WOR_tdst_World::*counter;
        uint8_t mark;
    } passes[] = {{&WOR_tdst_World::ul_AICounter, OBJ_C_StatusFlag_AIDone},
                  {&WOR_tdst_World::ul_DynCounter, OBJ_C_StatusFlag_DynDone},
                  {&WOR_tdst_World::ul_HierarchyCounter, OBJ_C_StatusFlag_HierarchyDone}};
    struct Case {
        int mode;
        uint32_t counterAfter; // all three counters start at 7
    } cases[] = {{15, 0u}, {3, 0u}, {ENG_C_ResetDisabledOnly, 7u}};
    for (const Case &c : cases) {
        for (const Pass &p : passes) {
            world->*p.counter = 7;
            // Both were handled by the pass before (6), as a frame leaves them.
            for (OBJ_tdst_GameObject *o : {placed, takenOut}) OBJ_ChangeStatusFlags(o, 6, p.mark);
        }
        ENG_ResetWorld(world, c.mode);
        for (const Pass &p : passes) {
            EXPECT_EQ(world->*p.counter, c.counterAfter) << "mode " << c.mode;
            for (OBJ_tdst_GameObject *o : {placed, takenOut})
                EXPECT_FALSE(OBJ_TestStatusFlags(o, world->*p.counter, p.mark)) << "mode " << c.mode;
        }
    }
}

// The objects whose removal callback ran, in order; the first removal also
// removes the partner, as a script's destroy does (out of the world, then gone).
std::vector<const OBJ_tdst_GameObject *> g_removed;
OBJ_tdst_GameObject *g_partner = nullptr;
WOR_tdst_World *g_partnersWorld = nullptr;
int RemovingThePartner(OBJ_tdst_GameObject *object, int kind) {
    if (kind != 6) return 0;
    g_removed.push_back(object);
    if (OBJ_tdst_GameObject *partner = std::exchange(g_partner, nullptr)) {
        WOR_DetachObject(g_partnersWorld, partner);
        OBJ_GameObject_Remove(partner);
    }
    return 1;
}

// The first copy's removal callback removes a copy still to come in the
// table: the pass never reads the removed one again and removes every other
// copy once, whether it removes the copies alone or after a reset.
TEST_F(WorldResetFixture, aRemovalCallbackMayRemoveCopiesTheWalkHasStillToReach) {
    const ENG_tdst_ScriptLinks saved = ENG_gst_ScriptLinks;
    ENG_gst_ScriptLinks.pfni_RunCallback = RemovingThePartner;
    g_partnersWorld = world;
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "removal");
        g_removed.clear();
        OBJ_tdst_GameObject *first = Spawn(), *middle = Spawn(), *last = Spawn();
        g_partner = last;
        if (reset)
            ENG_ResetWorld(world, 15);
        else
            ENG_RemoveGeneratedObjects(world);
        EXPECT_EQ(g_removed, (std::vector<const OBJ_tdst_GameObject *>{first, last, middle}));
        EXPECT_EQ(Objects(), 2u) << "only the loaded objects stay";
    }
    ENG_gst_ScriptLinks = saved;
}

TEST_F(WorldResetFixture, removingGeneratedObjectsLeavesTheRestAlone) {
    OBJ_tdst_GameObject *copy = Spawn();
    // A copy that has moved to another world leaves that world too.
    WOR_tdst_World *other = WOR_World_Create("other", 4, true);
    OBJ_tdst_GameObject *resident = OBJ_GameObject_Create(0);
    WOR_World_AddObject(other, resident);
    OBJ_MoveToWorldOf(copy, resident);
    WOR_World_AddObject(world, copy);
    ENG_RemoveGeneratedObjects(world);
    EXPECT_EQ(Objects(), 2u);
    EXPECT_EQ(PairTable_FindEntry(&other->st_AllWorldObjects, Mem_PtrToWord(copy)), nullptr);
    EXPECT_EQ(placed->pst_Matrices[0].T.x, 5.0f);
    ENG_RemoveGeneratedObjects(nullptr);
    ENG_ResetWorld(nullptr, 15);
    WOR_World_Destroy(other);
}

} // namespace
