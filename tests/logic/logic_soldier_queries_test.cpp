// The soldier's questions to the combat manager and to a network's root:
// the target search's option bits, the choice between two candidates, the
// rings' occupation, the tokens and busy words, and the next node by the
// links' flags; the spawner's hold on its children.
#include <gtest/gtest.h>

#include "CombatMgrLayout.h"
#include "NetworkRootLayout.h"
#include "SpawnerLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/VellManQueries.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using CM = SlotsCombatMgr;

// Fixture for asking the combat manager directly. The tests write attackers, cells, stamps and
// cooldowns straight into the manager's variable block, call one CombatMgr function and read its
// answer back through an out parameter. Targets are addressed by index in the order they were
// added, so a test that adds the hero and then the companion has the hero at 0 and the companion
// at 1.
class SoldierQueries : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        mgr = Vars(combatManager);
        // Ring 0 gets four slots, for target indices 0 and 1. The occupation test depends on this
        // four: three occupants leave the hero's ring free and the fourth takes it.
        CM::mt_RingCapacity(mgr, 0) = 4;
        CM::mt_RingSlotCount(mgr, 0, 0) = 4;
        CM::mt_RingSlotCount(mgr, 0, 1) = 4;
    }
    // Kind 2 is the target list. The call order fixes the index that Occupant and the per-target
    // tables use later, so swapping two AddTarget calls changes what those writes mean. A failed
    // ASSERT here leaves this helper but not the calling test.
    void AddTarget(OBJ_tdst_GameObject *target) {
        int32_t added = 0;
        CombatMgr_fn_bAddActor(combatManager, &added, 2, target);
        ASSERT_EQ(added, 1);
    }
    // Returns a reference into the manager's table, so assigning to it seats or clears an attacker
    // without going through the manager. The arguments are target first, then slot, the reverse of
    // the table's own order.
    uint32_t &Occupant(int target, int slot) { return CM::mt_Attackers(mgr, slot, 0, target); }
    // A second actor of the companion's model: a main target of its own.
    OBJ_tdst_GameObject *SecondCompanion() {
        OBJ_tdst_GameObject *other = NativeObject({}, AI_InstanceOf(companion)->pst_Model);
        // The 0x40000 bit marks an object that runs AI. The target search passes over a target
        // without it, as the end of the next test shows by clearing it.
        other->ul_ControlFlags |= 0x40000;
        Place(other, {0.0f, -4.0f, 0.0f});
        return other;
    }
    // Runs the search in mode 1, over the targets, with the enemy as asker, so the test must set
    // enemy first. The vector's meaning depends on the options: a reach for WithinReach, a
    // direction for InAngle. The default band of -10 to 10 is wide enough for actors on the floor.
    // The answer starts at 99 so that a 0 must have been written by the search.
    uint32_t Find(int32_t options, const MATH_tdst_Vector &vector = {0.0f, 0.0f, 0.0f}, float lowest = -10.0f,
                  float highest = 10.0f) {
        uint32_t out = 99;
        CombatMgr_fn_FindBestTarget(combatManager, &out, 1, AIModel_Ref(enemy), &point, &vector, 0.5f, lowest, highest,
                                    options);
        return out;
    }
    AI_tdst_Instance *mgr = nullptr;
    OBJ_tdst_GameObject *enemy = nullptr;
    const MATH_tdst_Vector point{0.0f, 5.0f, 0.0f}; // the hero lies 5 from it, the companion 7
};

// Each block changes one word of the manager, searches, and puts the word back before the next.
// The restoring matters, because a leftover cell, cooldown or hit count would drop a target in the
// later blocks too.
TEST_F(SoldierQueries, TheTargetSearchKeepsTheTargetsEveryOptionBitLets) {
    enemy = Enemy({0.0f, 8.0f, 0.0f});
    AddTarget(hero);
    AddTarget(companion);
    const uint32_t h = AIModel_Ref(hero), c = AIModel_Ref(companion);
    CM::mi_TargetCellValue(mgr, 0) = CM::mi_TargetCellValue(mgr, 1) = 0;
    // Without Nearest or Farthest the last surviving target wins, here the companion at index 1. A
    // hero answer in such a case, as with NotCompanion, therefore proves that the companion was
    // dropped. For reach, a vector of length 6 admits the hero at 5 but not the companion at 7,
    // and a length of 4 admits neither.
    struct Case {
        int32_t options;
        MATH_tdst_Vector vector;
        uint32_t answer;
        const char *why;
    } const cases[] = {
        {C_FindTarget_Nearest, {}, h, "nearest"},
        {C_FindTarget_Farthest, {}, c, "farthest"},
        {0, {}, c, "neither: the last survivor"},
        {C_FindTarget_Nearest | C_FindTarget_Farthest, {}, h, "nearest wins over farthest"},
        {C_FindTarget_NotHero | C_FindTarget_Nearest, {}, c, "not the hero"},
        {C_FindTarget_NotCompanion, {}, h, "not the companion"},
        {C_FindTarget_NotHero | C_FindTarget_NotCompanion, {}, 0, "nobody left"},
        {C_FindTarget_WithinReach | C_FindTarget_Farthest, {0.0f, 6.0f, 0.0f}, h, "the companion beyond reach"},
        {C_FindTarget_WithinReach, {0.0f, 4.0f, 0.0f}, 0, "both beyond reach"},
        {C_FindTarget_Counted, {}, 0, "no hits counted yet"},
        {C_FindTarget_Uncounted | C_FindTarget_Nearest, {}, h, "no hits counted: both pass"},
    };
    for (const Case &k : cases) EXPECT_EQ(Find(k.options, k.vector), k.answer) << k.why;

    EXPECT_EQ(Find(C_FindTarget_InHeight, {}, 0.5f, 2.0f), 0u) << "both stand below the band";
    // PlainCell tests the bits of 0x18: 16 is 0x10, one of them, so the hero is dropped and
    // Nearest falls to the companion. 0x20 shares no bit with 0x18, so the hero passes there,
    // while Unlocked refuses him for that same value.
    CM::mi_TargetCellValue(mgr, 0) = 16;
    EXPECT_EQ(Find(C_FindTarget_PlainCell | C_FindTarget_Nearest), c) << "the hero's cell is 16";
    CM::mi_TargetCellValue(mgr, 0) = 0x18;
    EXPECT_EQ(Find(C_FindTarget_PlainCell | C_FindTarget_Nearest), c) << "the hero's cell has both 0x18 bits";
    CM::mi_TargetCellValue(mgr, 0) = 0x20;
    EXPECT_EQ(Find(C_FindTarget_PlainCell | C_FindTarget_Nearest), h) << "0x20 is no plain-cell fault";
    EXPECT_EQ(Find(C_FindTarget_Unlocked | C_FindTarget_Nearest), c) << "but a locked one";
    CM::mi_TargetCellValue(mgr, 0) = 0;

    // NotHero leaves the companion as the sole candidate, so an answer of 0 can come from nothing
    // but her cooldown, which applies although no option bit asks for it.
    CM::mt_Cooldown(mgr, 1) = 1.0f;
    EXPECT_EQ(Find(C_FindTarget_NotHero), 0u) << "a cooling-down companion is dropped too";
    CM::mt_Cooldown(mgr, 1) = 0.0f;

    // One occupant in a ring of four is enough to drop the companion. Without LayoutFree she would
    // be the answer as the last survivor.
    Occupant(1, 0) = AIModel_Ref(enemy);
    EXPECT_EQ(Find(C_FindTarget_LayoutFree), h) << "the companion's ring is taken with one occupant";
    Occupant(1, 0) = 0;

    CM::mt_HitCount(mgr, 1) = 1;
    EXPECT_EQ(Find(C_FindTarget_Counted), c);
    EXPECT_EQ(Find(C_FindTarget_Uncounted), h);
    CM::mt_HitCount(mgr, 1) = 0;

    // A companion attacked in the last 30 s is left alone.
    GameTime = 40.0f;
    Frame();
    // The stamp is taken relative to the AI clock, so its age is exact: 20 s is inside the 30 s
    // and drops the companion even with no option set, while 31 s lets her win again as the last
    // survivor.
    CM::mt_EngageTime(mgr, 1) = AI_EvalFunc_TIMEGet_C() - 20.0f;
    EXPECT_EQ(Find(0), h);
    CM::mt_EngageTime(mgr, 1) = AI_EvalFunc_TIMEGet_C() - 31.0f;
    EXPECT_EQ(Find(0), c);

    // A target that does not run AI is no candidate.
    companion->ul_ControlFlags &= ~0x40000u;
    EXPECT_EQ(Find(0), h);
}

// The hero is the sole target here, so each search answers either him or 0, and a 0 means that the
// tested option refused him.
TEST_F(SoldierQueries, TheTargetSearchTestsSightAndAngleFromTheAsker) {
    enemy = Enemy(point); // the ray's length is the target's distance from the point
    AddTarget(hero);
    const uint32_t h = AIModel_Ref(hero);
    // The rays run between the two actors' aim points, 1.2 above their feet.
    OBJ_tdst_GameObject *bone = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 1.2f});
    SlotsVantor::mo_Bone1(Vars(hero)) = AIModel_Ref(bone);
    OBJ_tdst_GameObject *chest = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 5.0f, 1.2f});
    SlotsVellMan::mo_SkeletonEntry30(Vars(enemy)) = AIModel_Ref(chest);
    EXPECT_EQ(Find(C_FindTarget_Visible), h) << "a clear line";
    EXPECT_EQ(Find(C_FindTarget_Hidden), 0u) << "nothing in between";
    // The ray runs level at height 1.2 from y 5 to y 0. The box covers y 3 to 4, x -3 to 3 and z
    // -1 to 4, so it cuts the ray and swaps the answers of Visible and Hidden.
    Block({-3.0f, 3.0f, -1.0f}, {3.0f, 4.0f, 4.0f});
    EXPECT_EQ(Find(C_FindTarget_Visible), 0u) << "a wall in between";
    EXPECT_EQ(Find(C_FindTarget_Hidden), h);
    // From the asker at y 5 the hero lies along -y, so this vector points straight at him. The
    // wall still stands, which shows that the angle option alone does not test sight.
    EXPECT_EQ(Find(C_FindTarget_InAngle, {0.0f, -1.0f, 0.0f}), h) << "straight ahead";
    EXPECT_EQ(Find(C_FindTarget_InAngle, {1.0f, 0.0f, 0.0f}), 0u) << "a right angle off";
}

TEST_F(SoldierQueries, TheSecondModeFindsTheFighterNearestTheAimedPoint) {
    OBJ_tdst_GameObject *near = Enemy({1.0f, 9.0f, 0.0f}), *far = Enemy({20.0f, 0.0f, 0.0f});
    int32_t added = 0;
    // The two numberings run opposite: fighters are added as kind 1 but searched with mode 2,
    // while targets are added as kind 2 and searched with mode 1. The near fighter is added
    // second, so it cannot win by being first in the list.
    for (OBJ_tdst_GameObject *f : {far, near}) CombatMgr_fn_bAddActor(combatManager, &added, 1, f);
    uint32_t out = 99;
    const MATH_tdst_Vector vector{0.0f, 5.0f, 0.0f};
    CombatMgr_fn_FindBestTarget(combatManager, &out, 2, 0, &point, &vector, 0.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(out, AIModel_Ref(near));
    CombatMgr_fn_RemoveActor(combatManager, 1, AIModel_Ref(near));
    CombatMgr_fn_RemoveActor(combatManager, 1, AIModel_Ref(far));
    // The out value still holds the near fighter from the search before, so the 0 shows that an
    // empty list is answered by writing 0, not by leaving the value alone.
    CombatMgr_fn_FindBestTarget(combatManager, &out, 2, 0, &point, &vector, 0.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(out, 0u) << "no fighter";
}

TEST_F(SoldierQueries, ChoosingBetweenTwoCandidatesAvoidsTheEngagedOne) {
    OBJ_tdst_GameObject *other = SecondCompanion();
    OBJ_tdst_GameObject *soldier = Enemy({5.0f, 0.0f, 0.0f});
    const uint32_t a = AIModel_Ref(companion), b = AIModel_Ref(other), s = AIModel_Ref(soldier);
    AddTarget(companion);
    AddTarget(other);
    // Passes the two candidates in the order given, since the order decides when both are engaged.
    // The companion has target index 0 and the second actor index 1.
    auto choose = [&](uint32_t first, uint32_t second) {
        uint32_t out = 99;
        CombatMgr_fn_ChooseTarget(combatManager, &out, first, second);
        return out;
    };
    GameTime = 60.0f; // past the engagement time of a target never attacked
    Frame();
    // A missing candidate is passed as 0: the other one then wins unopposed, and two missing ones
    // give 0.
    EXPECT_EQ(choose(0, 0), 0u);
    EXPECT_EQ(choose(a, 0), a);
    EXPECT_EQ(choose(0, b), b);

    Occupant(0, 0) = s;
    Occupant(1, 0) = s;
    EXPECT_EQ(choose(a, b), b) << "both engaged: the second";
    Occupant(0, 0) = 0;
    // With one candidate engaged the free one wins in either position, which is why the pair is
    // asked in both orders.
    EXPECT_EQ(choose(a, b), a) << "only the second engaged";
    EXPECT_EQ(choose(b, a), a) << "only the first engaged";
    Occupant(1, 0) = 0;

    // Engaged without attackers: a layout target attacked in the last 25 s.
    CM::mt_EngageTime(mgr, 1) = AI_EvalFunc_TIMEGet_C() - 24.0f;
    EXPECT_EQ(choose(b, a), a);
    CM::mt_EngageTime(mgr, 1) = AI_EvalFunc_TIMEGet_C() - 26.0f;

    // Neither engaged: the hero, unless he has more than two attackers and the companion none.
    EXPECT_EQ(choose(a, b), AIModel_Ref(hero));
}

TEST_F(SoldierQueries, TheHeroIsNeverEngagedAndHisAttackersSendOthersToTheCompanion) {
    OBJ_tdst_GameObject *soldier = Enemy({5.0f, 0.0f, 0.0f});
    AddTarget(hero);
    AddTarget(companion);
    // The same soldier fills three slots, so the hero's attackers are counted by occupied slots,
    // not by different actors. Three exceeds the limit of two, and clearing slot 2 brings the
    // count back within it.
    for (int slot = 0; slot < 3; ++slot) Occupant(0, slot) = AIModel_Ref(soldier);
    int32_t engaged = 1;
    CombatMgr_fn_IsTargetEngaged(combatManager, &engaged, AIModel_Ref(hero));
    EXPECT_EQ(engaged, 0) << "below the main-target priority";
    uint32_t out = 0;
    CombatMgr_fn_ChooseTarget(combatManager, &out, AIModel_Ref(hero), AIModel_Ref(soldier));
    EXPECT_EQ(out, AIModel_Ref(companion)) << "three on the hero, none on the companion";
    Occupant(0, 2) = 0;
    CombatMgr_fn_ChooseTarget(combatManager, &out, AIModel_Ref(hero), AIModel_Ref(soldier));
    EXPECT_EQ(out, AIModel_Ref(hero)) << "two are not too many";
}

// The hero is target 0 and the companion target 1. Soldier a stands 3 from the hero and b stands 2
// from him, which gives the distances expected below.
TEST_F(SoldierQueries, TheRingsOccupationNearestOccupantAndLeaving) {
    OBJ_tdst_GameObject *a = Enemy({3.0f, 0.0f, 0.0f}), *b = Enemy({0.0f, 2.0f, 0.0f});
    AddTarget(hero);
    AddTarget(companion);
    auto taken = [&](int32_t target, int32_t layout) {
        int32_t out = 7;
        CombatMgr_fn_IsTargetLayoutTaken(combatManager, &out, target, layout);
        return out;
    };
    // An index without a target and a negative layout both answer -1, which a caller must keep
    // apart from 0 for a free ring and 1 for a taken one.
    EXPECT_EQ(taken(5, 0), -1);
    EXPECT_EQ(taken(0, -1), -1);
    EXPECT_EQ(taken(0, 0), 0);
    EXPECT_EQ(taken(1, 0), 0);
    Occupant(1, 3) = AIModel_Ref(a);
    EXPECT_EQ(taken(1, 0), 1) << "the companion's ring is taken with one occupant";
    for (int slot = 0; slot < 3; ++slot) Occupant(0, slot) = AIModel_Ref(a);
    EXPECT_EQ(taken(0, 0), 0) << "three of four";
    Occupant(0, 3) = AIModel_Ref(b);
    EXPECT_EQ(taken(0, 0), 1) << "four of four";

    float distance = 0.0f;
    CombatMgr_fn_GetNearestOccupantDistance(combatManager, &distance, -1, 0);
    EXPECT_FLOAT_EQ(distance, -1.0f);
    CombatMgr_fn_GetNearestOccupantDistance(combatManager, &distance, 0, 0);
    EXPECT_FLOAT_EQ(distance, 2.0f);
    // Skipping b leaves a at 3. Once a is also the blocked-slot marker no occupant is left to
    // measure, and the answer is 9999, unlike the -1 for an invalid target index.
    CombatMgr_fn_GetNearestOccupantDistance(combatManager, &distance, 0, AIModel_Ref(b));
    EXPECT_FLOAT_EQ(distance, 3.0f) << "the given actor is skipped";
    CM::mo_BlockedSlotMarker(mgr) = AIModel_Ref(a);
    CombatMgr_fn_GetNearestOccupantDistance(combatManager, &distance, 0, AIModel_Ref(b));
    EXPECT_FLOAT_EQ(distance, 9999.0f) << "so is the blocking occupant";
    CM::mo_BlockedSlotMarker(mgr) = 0;

    ResetTraces();
    // The target comes first and the leaving actor second. The three calls fail in turn on a
    // missing target, a missing actor and a target that has no layout, as b is a fighter. The
    // count of 2 for the shorter text includes the longer trace that contains it.
    CombatMgr_fn_LeaveLayout(combatManager, 0, AIModel_Ref(a));
    CombatMgr_fn_LeaveLayout(combatManager, AIModel_Ref(hero), 0);
    CombatMgr_fn_LeaveLayout(combatManager, AIModel_Ref(b), AIModel_Ref(a));
    EXPECT_EQ(Traces("Invalid Actor Target"), 1);
    EXPECT_EQ(Traces("Invalid Actor"), 2) << "the target's trace and the actor's";
    EXPECT_EQ(Traces("AI Error: Invalid Layout"), 1);
    EXPECT_EQ(Occupant(0, 0), AIModel_Ref(a)) << "refused calls change nothing";
    // Leaving clears all three slots that hold a in the hero's ring, not just the first match, and
    // keeps b in slot 3.
    CombatMgr_fn_LeaveLayout(combatManager, AIModel_Ref(hero), AIModel_Ref(a));
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(Occupant(0, slot), 0u);
    EXPECT_EQ(Occupant(0, 3), AIModel_Ref(b));
    EXPECT_EQ(Occupant(1, 3), AIModel_Ref(a)) << "only the named target's ring";
}

TEST_F(SoldierQueries, TokensStampsBusyWordsAndThePlacementGetters) {
    OBJ_tdst_GameObject *a = Enemy({3.0f, 0.0f, 0.0f});
    AddTarget(hero);
    Occupant(0, 2) = AIModel_Ref(a);
    // The soldier sits in slot 2 of the hero's ring. Releasing his token finds that slot, sets its
    // flag to 1, resets its time from 5 to 0 and lets the target be attacked again. The first
    // release names a target that was not added, so it changes nothing.
    CM::mt_SlotFlagTime(mgr, 2, 0, 0) = 5.0f;
    CombatMgr_fn_ReleaseAttackToken(combatManager, AIModel_Ref(a), AIModel_Ref(companion));
    EXPECT_EQ(CM::mt_MayAttack(mgr, 0), 0) << "the companion is no layout target";
    CombatMgr_fn_ReleaseAttackToken(combatManager, AIModel_Ref(a), AIModel_Ref(hero));
    EXPECT_EQ(CM::mt_SlotFlag(mgr, 2, 0, 0), 1);
    EXPECT_FLOAT_EQ(CM::mt_SlotFlagTime(mgr, 2, 0, 0), 0.0f);
    EXPECT_EQ(CM::mt_MayAttack(mgr, 0), 1);

    GameTime = 10.0f;
    Frame();
    int32_t alone = 7;
    CombatMgr_fn_WasTargetLeftAlone(combatManager, &alone, AIModel_Ref(companion));
    EXPECT_EQ(alone, 0) << "no layout target";
    // The limit lies between the two ages tried: attacked 1.5 s ago is not left alone, 2.5 s ago
    // is. The 7 put in first shows that a target without a layout gets a written 0.
    CM::mt_LastAttacked(mgr, 0) = AI_EvalFunc_TIMEGet_C() - 1.5f;
    CombatMgr_fn_WasTargetLeftAlone(combatManager, &alone, AIModel_Ref(hero));
    EXPECT_EQ(alone, 0);
    CM::mt_LastAttacked(mgr, 0) = AI_EvalFunc_TIMEGet_C() - 2.5f;
    CombatMgr_fn_WasTargetLeftAlone(combatManager, &alone, AIModel_Ref(hero));
    EXPECT_EQ(alone, 1);

    // The manager is available when both words are 0; either one set alone is enough to make it
    // busy.
    struct Case {
        int32_t frameFlag, frameOf8, available;
    } const cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (const Case &k : cases) {
        CM::mi_FrameFlag(mgr) = k.frameFlag;
        CM::mi_FrameOf8(mgr) = k.frameOf8;
        int32_t available = 7;
        CombatActor_fn_bIsAvailable(combatManager, &available);
        EXPECT_EQ(available, k.available) << k.frameFlag << " " << k.frameOf8;
    }
    // The last case left this word at 1, so it is cleared first; otherwise the check after SetBusy
    // would pass without the call doing anything.
    CM::mi_FrameFlag(mgr) = 0;
    CombatMgr_fn_SetBusy(combatManager);
    EXPECT_EQ(CM::mi_FrameFlag(mgr), 1);
    CombatMgr_fn_IncrementCounters(combatManager);
    CombatMgr_fn_IncrementCounters(combatManager);
    EXPECT_EQ(CM::mi_Var450(mgr), 2);
    EXPECT_EQ(CM::mi_RequestCount(mgr), 2);

    CM::mi_TargetCellValue(mgr, 0) = 0x20;
    int32_t cell = 7;
    CombatMgr_fn_TargetCellTest(combatManager, &cell, AIModel_Ref(hero));
    EXPECT_EQ(cell, 0);

    // Three different values, so a getter that read its neighbour's word would fail. The slot
    // index comes from the layout word, the side from the angular one and the value from the
    // fraction.
    CM::mi_PlaceLayout(mgr) = 3;
    CM::mf_PlaceAngular(mgr) = -0.5f;
    CM::mf_PlaceFraction(mgr) = 0.25f;
    int32_t slot = 0;
    float side = 0.0f, value = 0.0f;
    MatrixLayout_fn_GetPlacedSlotIndex(combatManager, &slot);
    MatrixLayout_fn_GetPlacedSide(combatManager, &side);
    MatrixLayout_fn_GetPlacedValue(combatManager, &value);
    EXPECT_EQ(slot, 3);
    EXPECT_FLOAT_EQ(side, -0.5f);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(SoldierQueries, TheNextNodeFollowsTheLinkFlags) {
    MakeNetwork();
    AI_tdst_Instance *root = Vars(nodes[0]);
    // The answer starts as the fourth node, which no case expects, so a call that leaves it
    // untouched fails the check.
    auto next = [&](OBJ_tdst_GameObject *current) {
        OBJ_tdst_GameObject *out = nodes[3];
        Network_fn_GetNextNode(nodes[0], &out, current);
        return out;
    };
    struct Case {
        uint16_t flags;
        OBJ_tdst_GameObject *answer;
        const char *why;
    } const cases[] = {
        {1 | 4, nodes[1], "a passing link"},
        {1 | 2, nodes[0], "a stopping link keeps the walker"},
        {1, nodes[1], "a plain link"},
        {2, nodes[0], "no plain link: the network's first node"},
        {0, nodes[0], "no link taken at all"},
    };
    // Link 0 runs from the first node to the second. The walk starts at the network's first node,
    // so staying put and falling back to the first node both show as nodes[0].
    for (const Case &k : cases) {
        SetLinkFlags(0, k.flags);
        EXPECT_EQ(next(nodes[0]), k.answer) << k.why;
    }

    SetLinkFlags(0, 0);
    // Following all links changes both results: flags 0 now give no node instead of the first one,
    // and flags 2, which led back to the first node above, now lead on to the second.
    SlotsNetworkRoot::mi_FollowAll(root) = 1;
    EXPECT_EQ(next(nodes[0]), nullptr) << "following every link needs a link of the walk's flags";
    SetLinkFlags(0, 2);
    EXPECT_EQ(next(nodes[0]), nodes[1]);
    SlotsNetworkRoot::mi_FollowAll(root) = 0;

    ResetTraces();
    SlotsNetworkRoot::mi_Mode(root) = 2;
    EXPECT_EQ(next(nodes[1]), nodes[1]) << "mode 2 answers its input";
    EXPECT_EQ(Traces("AI Error: Invalid Navigation query"), 1);
    int32_t flags = 7;
    Network_fn_GetLinkFlags(nodes[0], &flags, nodes[0], nodes[1]);
    EXPECT_EQ(flags, 0) << "link flags only in mode 0";
    // Back in mode 0 the same question returns the 2 set on the link above, so the 0 before it
    // came from the mode and not from the link.
    SlotsNetworkRoot::mi_Mode(root) = 0;
    Network_fn_GetLinkFlags(nodes[0], &flags, nodes[0], nodes[1]);
    EXPECT_EQ(flags, 2);
    Network_fn_GetLinkFlags(nodes[0], &flags, nodes[0], nodes[2]);
    EXPECT_EQ(flags, 0) << "no such link";
    Network_fn_GetLinkFlags(nodes[0], &flags, nullptr, nodes[1]);
    EXPECT_EQ(flags, 0);

    ResetTraces();
    next(nullptr);
    EXPECT_EQ(Traces("AI Error: There should not be a NULL node"), 1);
}

TEST_F(SoldierQueries, TheSpawnerHoldsItsChildrenWhileItsPathIsThereAndNotInModeTwo) {
    using SP = SlotsSpawner;
    OBJ_tdst_GameObject *spawner = NativeObject({}, WordModel(SpawnerLayout::Words * 4));
    AI_tdst_Instance *block = Vars(spawner);
    OBJ_tdst_GameObject *path = NativeObject({}, WordModel(4));
    // Holding and letting go are separate answers, not opposites. A path alone makes the spawner
    // hold, whatever the mode; letting go needs a missing path or mode 2. With a path in mode 2
    // both are 1.
    struct Case {
        uint32_t path;
        int32_t mode, holds, letsGo;
    } const cases[] = {
        {0, 0, 0, 1},
        {AIModel_Ref(path), 0, 1, 0},
        {AIModel_Ref(path), 1, 1, 0},
        {AIModel_Ref(path), 2, 1, 1},
    };
    for (const Case &c : cases) {
        SP::mo_Path(block) = c.path;
        SP::mi_Mode(block) = c.mode;
        int32_t holds = -1, letsGo = -1;
        Spawner_fn_bHoldsActor(spawner, &holds);
        Spawner_fn_bLetsActorGo(spawner, &letsGo);
        EXPECT_EQ(holds, c.holds) << "path " << c.path << " mode " << c.mode;
        EXPECT_EQ(letsGo, c.letsGo) << "path " << c.path << " mode " << c.mode;
    }

    enemy = Enemy({0.0f, 8.0f, 0.0f});
    // Removing an actor clears its own entry only; an actor that is no object clears nothing (not the empty entries).
    SP::ao_Children(block, 3) = AIModel_Ref(enemy);
    // The two children sit far apart with empty entries around them, so removal has to search past
    // empty entries to reach index 39.
    SP::ao_Children(block, 39) = AIModel_Ref(companion);
    Spawner_fn_RemoveActor(spawner, AIModel_Ref(companion));
    EXPECT_EQ(SP::ao_Children(block, 39), 0u);
    EXPECT_EQ(AIModel_ResolveRef(SP::ao_Children(block, 3)), enemy);
    Spawner_fn_RemoveActor(spawner, 0);
    EXPECT_EQ(AIModel_ResolveRef(SP::ao_Children(block, 3)), enemy);
    Spawner_fn_RemoveActor(spawner, AIModel_Ref(enemy));
    EXPECT_EQ(SP::ao_Children(block, 3), 0u);
}

TEST_F(SoldierQueries, TheStateOfTheAntagonistIsHisModeWord) {
    OBJ_tdst_GameObject *morrak = ModelObject<SlotsMorrak>(0), *plain = PlacedObject(0, {});
    // The mode word comes back unchanged as the state. An object without an instance and a null
    // object both give 0, so a caller cannot tell them from a mode of 0.
    SlotsMorrak::mi_MorrakMode(Vars(morrak)) = 128;
    int32_t state = -1;
    VellEnemy_fn_GetState(morrak, &state);
    EXPECT_EQ(state, 128);
    VellEnemy_fn_GetState(plain, &state);
    EXPECT_EQ(state, 0) << "an object without an instance";
    VellEnemy_fn_GetState(nullptr, &state);
    EXPECT_EQ(state, 0);
}

} // namespace
