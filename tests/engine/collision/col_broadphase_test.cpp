// The broad phase: pair bits, the sorted axes with their tolerance, links in
// the overlap lists, limits, removal, reset and rebuild.
#include <cmath>

#include "engine/allocator_counts.h"
#include "col_fixture.h"
#include "engine/WORld/WORframe.h"

namespace {

// Pair (i, j) with i < j of n entries has bit i * (2n - i - 1) / 2 + (j - i - 1), whichever way
// round it is given. With n = 1024, row 0 takes bits 0 to 1022, so (1, 2) starts at 1023, and
// (1022, 1023) gets 1022 * 1025 / 2 = 523775.
TEST(BroadPhasePairBits, positionsOfTheCornerPairs) {
    struct {
        int i, j;
        uint32_t bitNumber;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {0, 1023, 1022}, {1, 2, 1023}, {1022, 1023, 523775}, {1023, 1022, 523775}};
    std::vector<uint32_t> matrix(COL_C_PairBitWords, 0);
    for (const auto &c : cases) {
        uint32_t word = 0, bit = 0;
        // Each reversed pair follows its pair, which set the same bit.
        const int setBefore = c.i > c.j;
        EXPECT_EQ(COL_PairBitTestPair(matrix.data(), c.i, c.j, 1024, &word, &bit), setBefore);
        EXPECT_EQ(word * 32 + bit, c.bitNumber) << c.i << "," << c.j;
        // The set call returns the bit's earlier state, which is how a caller can tell a new pair
        // from one already marked.
        EXPECT_EQ(COL_PairBitSetPair(matrix.data(), c.i, c.j, 1024, &word, &bit, 1) != 0, setBefore != 0);
        EXPECT_EQ(COL_PairBitTestPair(matrix.data(), c.j, c.i, 1024, &word, &bit), 1);
    }
    // 523775 is 16367 * 32 + 31, so only the top bit of the last word may be set; comparing the
    // whole word also catches stray bits beside it.
    EXPECT_EQ(matrix[COL_C_PairBitWords - 1], 0x80000000u) << "the last pair is the last bit";
}

using BroadPhase = WorldFixture;

// The steps build on each other, because a link depends on the previous state as well as on the
// position: 0.9995 gives no link on the way in but keeps the link once it exists.
TEST_F(BroadPhase, touchingEndsLinkOnlyWhenPassedByMoreThanTheTolerance) {
    OBJ_tdst_GameObject *a = UnitBox(0), *b = UnitBox(1);
    Enter(a);
    Enter(b);
    Sort();
    EXPECT_TRUE(Overlaps(a).empty());
    // a ends at x = 0.5 and b starts at bx - 0.5. At 0.9991 the ends have passed by 0.0009, too
    // little to link; at 0.9985 by 0.0015, which links. Going out, a gap of 0.0005 keeps the link
    // and one of 0.0015 breaks it.
    struct {
        float bx;
        bool linked;
    } steps[] = {{0.9995f, false}, {0.9991f, false}, {0.9985f, true},
                 {0.9995f, true},  {1.0005f, true},  {1.0015f, false}};
    for (const auto &s : steps) {
        MoveTo(b, s.bx);
        Sort();
        EXPECT_EQ(Overlaps(a), s.linked ? Objects{b} : Objects{}) << s.bx;
        EXPECT_EQ(Overlaps(b), s.linked ? Objects{a} : Objects{}) << s.bx;
    }
}

TEST_F(BroadPhase, thirdAxisLinksOnceAndOnlyObjectsWithListsGetEntries) {
    OBJ_tdst_GameObject *a = UnitBox(0, 0, 0), *b = UnitBox(0.5f, 0.5f, 5, /*list*/ false);
    Enter(a);
    Enter(b);
    Sort();
    EXPECT_TRUE(Overlaps(a).empty()) << "x and y overlap, z does not";
    // Only z changes here, so the link has to come from the z axis while x and y already overlap.
    MoveTo(b, 0.5f, 0.5f, 0.5f);
    Sort();
    EXPECT_EQ(Overlaps(a), Objects{b});
    Sort();
    EXPECT_EQ(Overlaps(a), Objects{b}) << "a second sort adds nothing";
    // b has no list of its own: it appears in a's list, and linking must not create one for it.
    EXPECT_EQ(b->ul_ControlFlags & OBJ_C_ControlFlag_HasDetection, 0u);
}

TEST_F(BroadPhase, threeBoxesScriptedThroughTheSort) {
    OBJ_tdst_GameObject *a = UnitBox(0), *b = UnitBox(3), *c = UnitBox(6);
    for (auto *o : {a, b, c}) Enter(o);
    Sort();
    // The lists are compared in order, and a new partner goes to the end: when a reaches c in the
    // fourth step, c already holds b, hence {b, a}. In the third step a ends at 3 exactly where b
    // starts, and their link from the step before survives because the ends have not parted by the
    // tolerance.
    struct {
        float ax, bx, cx;
        Objects la, lb, lc;
    } steps[] = {
        {0, 3, 6, {}, {}, {}},
        {2.5f, 3, 6, {b}, {a}, {}},
        {2.5f, 3.5f, 4.2f, {b}, {a, c}, {b}},
        {3.8f, 3.5f, 4.2f, {b, c}, {a, c}, {b, a}},
        {3.8f, 0, 4.2f, {c}, {}, {a}},
        {9, 0, 0.5f, {}, {c}, {b}},
        {0, 9, 0.5f, {c}, {}, {a}},
    };
    for (size_t k = 0; k < std::size(steps); ++k) {
        const auto &s = steps[k];
        // All three move before the single sort, so one sort must handle several ends passing each
        // other, with links made and broken together.
        MoveTo(a, s.ax);
        MoveTo(b, s.bx);
        MoveTo(c, s.cx);
        Sort();
        EXPECT_EQ(Overlaps(a), s.la) << "step " << k;
        EXPECT_EQ(Overlaps(b), s.lb) << "step " << k;
        EXPECT_EQ(Overlaps(c), s.lc) << "step " << k;
    }
    // The axes stay sorted within the tolerance.
    for (COL_tdst_BroadPhaseAxis *axis : BP()->apst_Axes)
        for (int k = 1; k < BP()->uw_NbEntries; ++k)
            EXPECT_LE(axis->dst_Entries[k - 1].f_Value, axis->dst_Entries[k].f_Value + COL_C_SortTolerance);
}

// Each object takes two entries, a minimum and a maximum, so 512 objects fill the 1024 entries.
// The boxes stand 2 apart and have no lists, which keeps overlaps out of the test.
TEST_F(BroadPhase, theLimitIs512ObjectsAndARemovalMakesRoom) {
    std::vector<OBJ_tdst_GameObject *> objects;
    for (int k = 0; k < 513; ++k) objects.push_back(UnitBox(float(k) * 2, 0, 0, false));
    for (auto *o : objects) Enter(o);
    EXPECT_EQ(BP()->uw_NbEntries, 1024);
    EXPECT_EQ(objects[512]->uw_BroadPhaseIndex, COL_C_NoBroadPhaseIndex);
    // Asking again while it is full is refused as well, and the object keeps the "no index" value.
    COL_BroadPhaseAddObjectToWorld(objects[512], world);
    EXPECT_EQ(objects[512]->uw_BroadPhaseIndex, COL_C_NoBroadPhaseIndex);
    COL_BroadPhaseRemoveObject(objects[7], world);
    EXPECT_EQ(objects[7]->uw_BroadPhaseIndex, COL_C_NoBroadPhaseIndex);
    EXPECT_EQ(BP()->uw_NbEntries, 1022);
    Enter(objects[512]);
    EXPECT_EQ(objects[512]->uw_BroadPhaseIndex, 7) << "the lowest free index";
    EXPECT_EQ(BP()->uw_NbEntries, 1024);
    // Removing an object that is not in it changes nothing.
    COL_BroadPhaseRemoveObject(objects[7], world);
    EXPECT_EQ(BP()->uw_NbEntries, 1024);
}

TEST_F(BroadPhase, removingAnObjectEmptiesItsPartnersLists) {
    // The hub spans x from 0 to 3 and meets all the others. Among the rest, p1 (0 to 1) meets p2
    // (0.7 to 1.7), and p2 meets p3 (1.5 to 2.5), but p1 and p3 stay apart. Removing the hub must
    // leave those links alone.
    OBJ_tdst_GameObject *hub = Box(0, 0, 0, {0, 0, 0}, {3, 1, 1});
    OBJ_tdst_GameObject *p1 = UnitBox(0.5f), *p2 = UnitBox(1.2f), *p3 = UnitBox(2.0f, 0, 0, false);
    OBJ_tdst_GameObject *other = UnitBox(1.2f, 0, 0.5f);
    for (auto *o : {hub, p1, p2, p3, other}) Enter(o);
    Sort();
    ASSERT_EQ(Overlaps(hub).size(), 4u);
    COL_BroadPhaseRemoveObject(other, world);
    ASSERT_EQ(Overlaps(hub), (Objects{p1, p2, p3}));
    COL_BroadPhaseRemoveObject(hub, world);
    EXPECT_TRUE(Overlaps(hub).empty());
    EXPECT_EQ(Overlaps(p1), Objects{p2});
    EXPECT_EQ(Overlaps(p2), (Objects{p1, p3}));
    // Three objects remain, with two entries each.
    EXPECT_EQ(BP()->uw_NbEntries, 6);
    for (COL_tdst_BroadPhaseAxis *axis : BP()->apst_Axes)
        for (int k = 0; k < BP()->uw_NbEntries; ++k) EXPECT_NE(axis->dst_Entries[k].pst_Object, hub);
    // Moving apart after the removal unlinks nothing that is gone.
    MoveTo(p3, 20);
    Sort();
    EXPECT_EQ(Overlaps(p2), Objects{p1});
}

TEST_F(BroadPhase, detachedAndDestroyedObjectsLeaveIt) {
    // The two ways out are covered: b is detached from the world before it is destroyed, while c
    // is destroyed while still entered.
    OBJ_tdst_GameObject *a = UnitBox(0), *b = UnitBox(0.5f);
    // An object of no world's table, entered in the current world's broad phase.
    OBJ_tdst_GameObject *c = OBJ_GameObject_Create(0);
    c->pst_BV[3] = c->pst_BV[4] = c->pst_BV[5] = 1;
    OBJ_CreateDetectionList(c);
    for (auto *o : {a, b, c}) Enter(o);
    Sort();
    ASSERT_EQ(Overlaps(a), (Objects{b, c}));
    ASSERT_TRUE(WOR_DetachObject(world, b));
    EXPECT_EQ(b->uw_BroadPhaseIndex, COL_C_NoBroadPhaseIndex);
    EXPECT_EQ(Overlaps(a), Objects{c});
    OBJ_GameObject_Remove(b);
    OBJ_GameObject_Remove(c);
    EXPECT_TRUE(Overlaps(a).empty()) << "a destroyed object is forgotten wherever it is";
    // Only a's two entries are left.
    EXPECT_EQ(BP()->uw_NbEntries, 2);
}

TEST_F(BroadPhase, overlapListGrowsOneSlotPastAHundred) {
    // The small boxes are 1 wide and 1.5 apart, so they meet only the big one. The last is centred
    // at 102 * 1.5 + 0.2 = 153.2, well inside the 200.
    OBJ_tdst_GameObject *big = Box(0, 0, 0, {0, 0, 0}, {200, 1, 1});
    Enter(big);
    std::vector<OBJ_tdst_GameObject *> small;
    for (int k = 0; k < 103; ++k) {
        small.push_back(UnitBox(float(k) * 1.5f + 0.2f, 0, 0, false));
        Enter(small.back());
    }
    Sort();
    Objects list = Overlaps(big);
    EXPECT_EQ(list.size(), 103u);
    // Growing the list must neither lose a link nor change the order, which here is that of rising
    // x.
    EXPECT_EQ(Objects(list.begin(), list.end()), small);
}

// The quarter turn takes the centre from (1, 0, 0) to (0, 1, 0), and the translation moves it to
// (10, 1, 0). With radius 0.5 the ends are 9.5 to 10.5, 0.5 to 1.5 and -0.5 to 0.5. Were the scale
// of 3 applied, y would run from 1.5 to 4.5.
TEST_F(BroadPhase, sphereEndsFollowRotationButNotScale) {
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0);
    const float sphere[6] = {1, 0, 0, 0.5f, 0, 0};
    std::memcpy(o->pst_BV, sphere, sizeof sphere);
    OBJ_BV_SetMarker(o->pst_BV, OBJ_C_BV_Sphere);
    MATH_tdst_Matrix *m = &o->pst_Matrices[0];
    Matrix_SetRotationZ(m, 1.5707964f, true);
    MATH_tdst_Vector scale = {3, 3, 3};
    Matrix_SetScale(m, &scale);
    m->T = {10, 0, 0};
    // T is written directly, so its type bit is added by hand, keeping the bits already there.
    m->lType |= MATH_Ci_Translation;
    Add(o);
    Enter(o);
    Sort();
    const float expected[3][2] = {{9.5f, 10.5f}, {0.5f, 1.5f}, {-0.5f, 0.5f}};
    for (int axis = 0; axis < 3; ++axis) {
        // With a single object, each axis holds just its minimum followed by its maximum.
        const COL_tdst_BroadPhaseEntry *e = BP()->apst_Axes[axis]->dst_Entries;
        EXPECT_EQ(e[0].uc_Flags, COL_C_EntrySphere | COL_C_EntryMin);
        EXPECT_NEAR(e[0].f_Value, expected[axis][0], 1e-5) << axis;
        EXPECT_NEAR(e[1].f_Value, expected[axis][1], 1e-5) << axis;
    }
}

TEST_F(BroadPhase, aVolumeThatChangesKindIsFollowed) {
    OBJ_tdst_GameObject *o = UnitBox(0);
    Enter(o);
    // The volume changes after the object has entered and without entering it again, so the sort
    // itself must refresh both the kind flag and the ends.
    const float sphere[6] = {0, 0, 0, 2, 0, 0};
    std::memcpy(o->pst_BV, sphere, sizeof sphere);
    OBJ_BV_SetMarker(o->pst_BV, OBJ_C_BV_Sphere);
    Sort();
    const COL_tdst_BroadPhaseEntry *e = BP()->apst_Axes[0]->dst_Entries;
    EXPECT_EQ(e[0].uc_Flags & COL_C_EntrySphere, COL_C_EntrySphere);
    EXPECT_FLOAT_EQ(e[0].f_Value, -2);
    EXPECT_FLOAT_EQ(e[1].f_Value, 2);
}

TEST_F(BroadPhase, afterAResetTheNextFrameRebuildsEveryObjectWithFlag80) {
    // None of the three is entered by hand: the frame has to pick them up. The outsider overlaps
    // the other two, so only its cleared flag keeps it out.
    OBJ_tdst_GameObject *a = UnitBox(0), *b = UnitBox(0.5f), *outsider = UnitBox(0.2f);
    outsider->ul_ControlFlags &= ~OBJ_C_ControlFlag_HasCobMap;
    WOR_OneFrame(world);
    EXPECT_EQ(world->i_BroadPhaseRebuild, 0);
    EXPECT_EQ(BP()->uw_NbEntries, 4) << "the first frame's rebuild takes a and b";
    Sort();
    EXPECT_EQ(Overlaps(a), Objects{b});
    COL_BroadPhaseReset(world);
    EXPECT_EQ(BP()->uw_NbEntries, 0);
    EXPECT_EQ(a->uw_BroadPhaseIndex, COL_C_NoBroadPhaseIndex);
    // The reset only requests the rebuild; the entries come back with the next frame, which clears
    // the request.
    EXPECT_EQ(world->i_BroadPhaseRebuild, 1);
    OBJ_FreeDetectionList(a);
    OBJ_CreateDetectionList(a); // the reset emptied nothing: start from a fresh list
    WOR_OneFrame(world);
    EXPECT_EQ(BP()->uw_NbEntries, 4);
    EXPECT_NE(a->uw_BroadPhaseIndex, COL_C_NoBroadPhaseIndex);
    EXPECT_EQ(outsider->uw_BroadPhaseIndex, COL_C_NoBroadPhaseIndex);
    Sort();
    // Had the old pair bit survived the reset, the pair would count as linked already and a's
    // fresh list would stay empty.
    EXPECT_EQ(Overlaps(a), Objects{b}) << "fresh pair bits link them again";
}

TEST_F(BroadPhase, aFullWorldGivesBackEverythingItTook) {
    WOR_tdst_World *second = nullptr;
    // Counted before the second world exists, so that everything allocated for it and its object
    // falls between the two counts.
    AllocatorCounts start = DefaultAllocatorCounts();
    {
        second = WOR_World_Create("second", 8, true);
        OBJ_tdst_GameObject *x = OBJ_GameObject_Create(0);
        OBJ_CreateDetectionList(x);
        x->ul_ControlFlags |= OBJ_C_ControlFlag_HasCobMap;
        WOR_World_AddObject(second, x);
        COL_BroadPhaseUpdateObject(x, second->pst_BroadPhase);
        COL_BroadPhaseSortAxes(second->pst_BroadPhase, 0);
        // x and its detection list are not freed here, so destroying the world has to release them
        // along with the broad phase.
        WOR_World_Destroy(second);
    }
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

} // namespace
