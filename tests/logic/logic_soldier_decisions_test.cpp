// The soldier's melee decision track: the approach order it posts itself
// when it cannot strike (by distance and layout row), the sight's points it
// resets and takes, the way check and the taunt of a soldier the combat
// manager lets in, and the frames in which it decides nothing (fights
// paused, no life left, not present); the approach decision track: joining
// the attackers, the attack order once it can strike, asking for orders,
// and where it aims; defending and guarding, which tell the combat manager
// it may defend; the targets a running combo has struck, kept until it gives
// way.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "CombatActorLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "engine/world_change.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/VellManActionTracks.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

// The frames in which neither decision track decides.
struct Idle {
    const char *what;
    int32_t pause, life, presence;
} const kIdle[] = {{"paused", 1, 5, 2}, {"no life left", 0, 0, 2}, {"not present", 0, 5, 1}};

class SoldierDecisions : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        zone = Zoned({0.0f, 0.0f, 0.0f}, {});
        Fresh();
    }
    // A new soldier in play, present and alive, with the hero as its target (its order queue empty), free to
    // engage him (within its engage distance, its height inside its zone band) but out of its blocking reach.
    void Fresh() {
        SlotsCombatMgr::mi_FrameFlag(Vars(combatManager)) = 0; // a new frame: the manager takes a request again
        Enlist({20.0f, 10.0f, 0.0f});
    }
    // Such a soldier at the place, in the manager's current frame.
    void Enlist(const MATH_tdst_Vector &at) {
        soldier = Soldier(at);
        vars = Vars(soldier);
        VM::mi_PresenceState(vars) = 2;
        VM::mi_Life(vars) = 5;
        VM::mo_Target(vars) = AIModel_Ref(hero);
        VM::mf_EngageDistance(vars) = 100.0f;
        VM::mo_ZoneReference(vars) = AIModel_Ref(zone);
        VM::mf_HeightBelow(vars) = -1.0f;
        VM::mf_HeightAbove(vars) = 1.0f;
        VM::mf_TargetDistance(vars) = 1.0f;
    }
    // Its block test answers yes (the target inside its reach) or no.
    void BlockPossible(bool possible) { VM::mf_AttackReach(vars) = possible ? 5.0f : 0.0f; }
    // Its engage test answers yes or no (while it ignores messages).
    void EngagePossible(bool possible) { VM::mi_IgnoreMessages(vars) = possible ? 0 : 1; }
    // Its chase test answers yes (it sees the hero, whose place lies within its engage radius) or no.
    void ChasePossible(bool possible) {
        VM::mi_CombatFlags(vars) = possible ? VM::mi_CombatFlags(vars) | 0x1000 : VM::mi_CombatFlags(vars) & ~0x1000;
        VM::mf_EngageRadius(vars) = 100.0f;
    }
    // Its strike test answers yes (it may strike from its place, the hero within its reach) or no.
    void StrikePossible(bool possible) {
        VM::mi_CanStrikeFromPlace(vars) = possible ? 1 : 0;
        VM::mf_ReachExtra(vars) = 2.0f;
    }
    // Its defend test answers yes (in special state 1 with more block hits than its limit) or no (refused by its
    // defence state).
    void Defends(bool defends) {
        VM::mi_DefenceState(vars) = defends ? 0 : 2;
        VM::mi_SpecialState(vars) = defends ? 1 : 0;
        VM::mi_BlockHits(vars) = 1;
        VM::mi_BlockHitLimit(vars) = 0;
    }
    static AIModel_tdst_Stub &Stub(const char *name) { return *AIModel_FindStub(name); }
    void Run(int (*track)() = VellMan_MeleeDecisionTrack) {
        ContextScope scope(soldier);
        track();
    }
    bool OrderedApproach() const {
        return (VM::mi_BehaviourFlags(vars) & 0x40) != 0 && VM::mo_OrderTarget(vars) == AIModel_Ref(hero);
    }
    int32_t CurrentOrderKind() const { return SlotsCombatActor::mm_CurrentOrder(vars).i_Int1; }
    OBJ_tdst_GameObject *soldier = nullptr, *zone = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierDecisions, AnApproachOrderBeyondSixOrTenWithoutALayoutRow) {
    struct Case {
        int32_t row;
        float distance;
        bool ordered;
    } const cases[] = {
        {0, 5.9f, false}, {0, 6.1f, true}, {-1, 6.1f, false}, {-1, 9.9f, false}, {-1, 10.1f, true},
    };
    for (const Case &c : cases) {
        Fresh();
        VM::mi_LayoutRow(vars) = c.row;
        VM::mf_Distance(vars) = c.distance;
        Run();
        EXPECT_EQ(OrderedApproach(), c.ordered) << "row " << c.row << " distance " << c.distance;
    }

    // Near, yet unable to engage: the order goes out all the same; a soldier that can block never orders.
    Fresh();
    VM::mi_LayoutRow(vars) = 0;
    VM::mf_Distance(vars) = 2.0f;
    VM::mf_HeightAbove(vars) = -0.5f; // out of its zone band: it may not engage
    Run();
    EXPECT_TRUE(OrderedApproach());
    EXPECT_EQ(VM::mi_NoBlockMark(vars), 1);
    Fresh();
    VM::mi_LayoutRow(vars) = 0;
    VM::mf_Distance(vars) = 2.0f;
    BlockPossible(true);
    Run();
    EXPECT_FALSE(OrderedApproach());
    EXPECT_EQ(VM::mi_NoBlockMark(vars), 0);

    // The hero in attack mode (on a cell the combat manager takes for it): no block, and the order goes out.
    Fresh();
    VM::mi_LayoutRow(vars) = 0;
    VM::mf_Distance(vars) = 2.0f;
    BlockPossible(true);
    TargetOnCell(hero, 0x18);
    Run();
    EXPECT_EQ(VM::mi_NoBlockMark(vars), 1) << "it may not block a target in attack mode";
    EXPECT_TRUE(OrderedApproach());
}

// The combat manager takes one attack a frame: a soldier's attack order marks it busy for the rest of the frame,
// so a second soldier ready to strike in that frame orders nothing, while approach orders leave it free for
// others. It counts every request in the word the actor lesson follows.
TEST_F(SoldierDecisions, AnAttackOrderTakesTheManagersFrameAndEveryRequestCountsForTheActorLesson) {
    auto requests = [&] {
        int32_t seen = -1;
        CombatManager_fn_iGetVar450(combatManager, &seen);
        return seen;
    };
    auto available = [&] {
        int32_t out = -1;
        CombatActor_fn_bIsAvailable(combatManager, &out);
        return out;
    };
    auto approaches = [&](const MATH_tdst_Vector &at) {
        Enlist(at);
        VM::mi_LayoutRow(vars) = 0;
        VM::mf_Distance(vars) = 8.0f;
        Run();
        return OrderedApproach();
    };
    // A soldier that cannot engage but chases the hero and may strike from its place.
    auto attacks = [&](const MATH_tdst_Vector &at) {
        Enlist(at);
        EngagePossible(false);
        Defends(false);
        ChasePossible(true);
        StrikePossible(true);
        VM::mi_PathIndex(vars) = 0;
        Run(VellMan_ApproachDecisionTrack);
        return CurrentOrderKind() == 3;
    };
    Actor_Manager_AddActor(actorManager, 0, hero);
    Fresh();
    EXPECT_TRUE(approaches({20.0f, 10.0f, 0.0f})) << "the first soldier's approach order";
    EXPECT_TRUE(approaches({24.0f, 10.0f, 0.0f})) << "a second approach order in the same frame";
    EXPECT_EQ(requests(), 2);
    EXPECT_EQ(available(), 1) << "approach orders leave the manager free";

    EXPECT_TRUE(attacks({28.0f, 10.0f, 0.0f})) << "the first attack order";
    EXPECT_EQ(requests(), 3);
    EXPECT_EQ(available(), 0) << "busy for the rest of the frame";
    EXPECT_FALSE(attacks({32.0f, 10.0f, 0.0f})) << "a second attack order in the same frame";
    EXPECT_EQ(requests(), 3);

    // The manager's own frames: it takes an attack again once its eight-frame count comes round.
    for (int frame = 0; frame < 8; ++frame) {
        CombatMgr_fn_AdvanceFrame(combatManager);
        EXPECT_EQ(available(), frame == 7 ? 1 : 0) << "frame " << frame;
    }
    Run(VellMan_ApproachDecisionTrack);
    EXPECT_EQ(CurrentOrderKind(), 3) << "the second soldier's turn";
    EXPECT_EQ(requests(), 4);
}

TEST_F(SoldierDecisions, ASoldierFreeToEngageTauntsOrTakesTheHerosOrderBeforeAnyApproach) {
    AIModel_tdst_Stub &keepOut = Stub("CombatMgr_fn_bMustKeepOut");
    keepOut.i_Answer = 0;
    VM::mi_LayoutRow(vars) = 0;
    VM::mf_Distance(vars) = 20.0f;
    VM::mf_Action41Chance(vars) = 0.0f;
    VM::mv_LayoutPoint(vars) = {0.0f, 9.0f, 0.0f}; // going to it would make it the soldier's destination
    Run();
    EXPECT_FALSE(OrderedApproach()) << "the frame ends with the hero's order";
    EXPECT_EQ(VM::mv_OrderPoint(vars).y, 0.0f) << "before going to its layout place";
    EXPECT_EQ(VM::mo_Blocker(vars), 0u) << "no fighter in its way";

    Fresh();
    VM::mf_Distance(vars) = 20.0f;
    VM::mf_Action41Chance(vars) = 100.0f;
    ResetTraces();
    Run();
    EXPECT_EQ(Traces("AI Error: No taunt registered (action 41)"), 1) << "a sure taunt with none registered";
    EXPECT_FALSE(OrderedApproach());
}

// The way check runs first, on the combat manager's fighters: the nearest one (the soldier aside) ahead of it
// along its push (the angle of pi opens the half-plane ahead), within the push's length and inside its height
// band, blocks it; the frame ends there, before the taunt and the hero's order.
TEST_F(SoldierDecisions, AFighterInTheSoldiersWayBlocksItBeforeAnythingElse) {
    struct Case {
        const char *what;
        MATH_tdst_Vector other, push;
        bool blocks;
    } const cases[] = {
        {"ahead within the push", {20.0f, 8.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, true},
        {"ahead at the push's length", {20.0f, 7.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, true},
        {"beside, a little ahead", {22.0f, 9.9f, 0.0f}, {0.0f, -1.0f, 0.0f}, true},
        {"beside, a little behind", {22.0f, 10.1f, 0.0f}, {0.0f, -1.0f, 0.0f}, false},
        {"behind", {20.0f, 12.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, false},
        {"past the push's length", {20.0f, 6.9f, 0.0f}, {0.0f, -1.0f, 0.0f}, false},
        {"above its band", {20.0f, 8.0f, 1.1f}, {0.0f, -1.0f, 0.0f}, false},
        {"no push", {20.0f, 8.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false},
    };
    Stub("CombatMgr_fn_bMustKeepOut").i_Answer = 0;
    for (const Case &c : cases) {
        Fresh();
        VM::mv_Position(vars) = {20.0f, 10.0f, 0.0f};
        VM::mv_PushDirection(vars) = c.push;
        VM::mf_EngageRadius(vars) = 3.0f; // a soldier of no group is pushed its engage radius along its facing
        VM::mf_Distance(vars) = 20.0f;
        VM::mf_Action41Chance(vars) = 100.0f; // past the way check, a sure taunt (none registered) is traced
        OBJ_tdst_GameObject *other = Soldier(c.other);
        int32_t added = 0;
        for (OBJ_tdst_GameObject *fighter : {soldier, other}) CombatMgr_fn_bAddActor(combatManager, &added, 1, fighter);
        ResetTraces();
        Run();
        EXPECT_EQ(VM::mo_Blocker(vars), c.blocks ? AIModel_Ref(other) : 0u) << c.what;
        EXPECT_EQ(Traces("AI Error: No taunt registered (action 41)"), c.blocks ? 0 : 1) << c.what;
        for (OBJ_tdst_GameObject *fighter : {soldier, other}) CombatMgr_fn_RemoveActor(combatManager, 1, AIModel_Ref(fighter));
    }
}

// In a fight among the combat manager's fighters, a soldier the manager lets in (it need not keep out) hands
// itself over to the make-way track on track 4 when a fighter stands in its way; with its way free a sure taunt
// switches it to its registered action 41 on the taunt's track.
TEST_F(SoldierDecisions, InAFightASoldierLetInMakesWayForAFighterOrTaunts) {
    AI_tdst_Function *makeWay = BindFunction(VellMan_C_ReturnToFightKey, VellMan_Track598);
    AI_tdst_Function *taunt = BindFunction(VellMan_C_Action41TrackKey, VellMan_Track602);
    ++ENG_gul_ReferenceGeneration; // as a list load would: the tracks' keys resolve again
    struct Case {
        const char *what;
        MATH_tdst_Vector other;
        bool blocked;
    } const cases[] = {{"a fighter in its way", {20.0f, 8.0f, 0.0f}, true},
                       {"its way free", {20.0f, 12.0f, 0.0f}, false}};
    for (const Case &c : cases) {
        Fresh();
        Stub("CombatMgr_fn_bMustKeepOut").i_Answer = 0;
        VM::mv_Position(vars) = {20.0f, 10.0f, 0.0f};
        VM::mv_PushDirection(vars) = {0.0f, -1.0f, 0.0f};
        VM::mf_EngageRadius(vars) = 3.0f;
        VM::mf_Distance(vars) = 20.0f;
        VM::mf_Action41Chance(vars) = 100.0f;
        CombatActor::fn_RegisterAction(soldier, 0x08000000 | 41);
        OBJ_tdst_GameObject *other = Soldier(c.other);
        int32_t added = 0;
        for (OBJ_tdst_GameObject *fighter : {soldier, other}) CombatMgr_fn_bAddActor(combatManager, &added, 1, fighter);
        ResetTraces();
        Run();
        EXPECT_EQ(vars->apst_TrackFunction[4] == makeWay, c.blocked) << c.what;
        EXPECT_EQ(VM::mo_Blocker(vars), c.blocked ? AIModel_Ref(other) : 0u) << c.what;
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier) == 41, !c.blocked) << c.what;
        EXPECT_EQ(vars->apst_TrackFunction[3] == taunt, !c.blocked) << c.what;
        EXPECT_EQ(Traces("AI Error"), 0) << c.what;
        for (OBJ_tdst_GameObject *fighter : {soldier, other})
            CombatMgr_fn_RemoveActor(combatManager, 1, AIModel_Ref(fighter));
    }
}

TEST_F(SoldierDecisions, NothingIsDecidedWhilePausedDeadOrAbsent) {
    for (const Idle &c : kIdle) {
        Fresh();
        VM::mi_LayoutRow(vars) = 0;
        VM::mf_Distance(vars) = 20.0f;
        SlotsGlobal::mi_CinematicCount(Vars(global)) = c.pause;
        VM::mi_Life(vars) = c.life;
        VM::mi_PresenceState(vars) = c.presence;
        VM::mi_OnPath(vars) = 1; // a path step without a path would clear it
        Run();
        EXPECT_FALSE(OrderedApproach()) << c.what;
        EXPECT_EQ(VM::mi_OrderCount(vars), 0) << c.what;
        EXPECT_EQ(VM::mi_OnPath(vars), 1) << c.what << ": not even the path step";
    }
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 0;
    VM::mi_Life(vars) = 5;
    VM::mi_PresenceState(vars) = 2;
    Run();
    EXPECT_TRUE(OrderedApproach()) << "the soldier back in play orders itself";
}

TEST_F(SoldierDecisions, DefendingAndGuardingMarkTheSoldierReadyOnlyWhenItMayBlock) {
    struct Case {
        const char *what;
        int32_t canBlock, noBlockMark, flags;
        bool target, ready;
    } const cases[] = {
        {"may block", 1, 0, 0x1000, true, true},      {"cannot block", 0, 0, 0x1000, true, false},
        {"marked unable", 1, 1, 0x1000, true, false}, {"no block flag", 1, 0, 0, true, false},
        {"no target", 1, 0, 0x1000, false, false},
    };
    // The mark is the attack state of the soldier's slot in the hero's ring, stamped when raised.
    MakeRings();
    int32_t added = 0;
    CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
    AI_tdst_Instance *m = Vars(combatManager);
    for (int (*track)() : {VellMan_GuardingTrack, VellMan_DefendingTrack})
        for (const Case &c : cases) {
            Fresh();
            SlotsCombatMgr::mt_Attackers(m, 1, 0, 0) = AIModel_Ref(soldier);
            SlotsCombatMgr::mt_SlotFlag(m, 1, 0, 0) = 0;
            SlotsCombatMgr::mt_SlotFlagTime(m, 1, 0, 0) = 0.0f;
            BlockPossible(c.canBlock);
            VM::mi_NoBlockMark(vars) = c.noBlockMark;
            VM::mi_BehaviourFlags(vars) = c.flags;
            if (!c.target) VM::mo_Target(vars) = 0;
            Run(track);
            EXPECT_EQ(SlotsCombatMgr::mt_SlotFlag(m, 1, 0, 0), c.ready ? 1 : 0) << c.what;
            EXPECT_EQ(SlotsCombatMgr::mt_SlotFlagTime(m, 1, 0, 0), c.ready ? AI_EvalFunc_TIMEGet_C() : 0.0f) << c.what;
            EXPECT_EQ(VM::mi_BehaviourDone(vars), 1) << c.what;
        }

    // Defending under a class that keeps its action holds the behaviour while the action runs.
    Fresh();
    VM::mi_WaveComboByte(vars) = 0x02;
    Run(VellMan_DefendingTrack);
    EXPECT_EQ(VM::mi_BehaviourDone(vars), AI_EvalFunc_ACTActionFinished_C(soldier) ? 1 : 0);
}

TEST_F(SoldierDecisions, TheMeleeTrackResetsTheSightsCellsAndTakesTheTargetsHitPointWhenItCannotBlock) {
    OBJ_tdst_GameObject *bone = Enemy({3.0f, 4.0f, 1.5f});
    SlotsVantor::mo_Bone1(Vars(hero)) = AIModel_Ref(bone);
    Stub("CombatMgr_fn_bMustKeepOut").i_Answer = 0;
    VM::mv_TargetCell(vars) = {1.0f, 2.0f, 0.0f};
    VM::mv_PreviousTargetCell(vars) = {2.0f, 2.0f, 0.0f};
    VM::mf_Action41Chance(vars) = 0.0f;
    Run();
    EXPECT_EQ(VM::mv_TargetCell(vars).x, 0.0f);
    EXPECT_EQ(VM::mv_PreviousTargetCell(vars).x, 0.0f);
    EXPECT_EQ(VM::mv_LookPoint(vars).x, 0.0f) << "the frame ended with the hero's order before the block test";
    EXPECT_EQ(VM::mo_Target(vars), 0u) << "the target vectors recomputed with no reference drop the target";

    Stub("CombatMgr_fn_bMustKeepOut").i_Answer = 1;
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VM::mv_TargetCell(vars) = {1.0f, 2.0f, 0.0f};
    BlockPossible(true);
    Run();
    EXPECT_EQ(VM::mv_TargetCell(vars).x, 1.0f) << "kept out: the cells stay";
    EXPECT_EQ(VM::mv_LookPoint(vars).x, 0.0f) << "a soldier that can block keeps its look point";
    BlockPossible(false);
    Run();
    EXPECT_EQ(VM::mv_LookPoint(vars).x, 3.0f);
    EXPECT_EQ(VM::mv_LookPoint(vars).y, 4.0f);
    EXPECT_EQ(VM::mv_LookPoint(vars).z, 1.5f);
}

// With its group idle, the melee track stamps its target's attack time in the combat manager: the hero's only.
TEST_F(SoldierDecisions, AnIdleGroupsSoldierStampsTheHerosAttackTime) {
    OBJ_tdst_GameObject *group = Enemy({0.0f, 30.0f, 0.0f}); // its word 9 stands for the group's state
    struct Case {
        const char *what;
        int32_t groupState;
        bool companion, stamped;
    } const cases[] = {{"the hero", 0, false, true}, {"a busy group", 1, false, false}, {"the companion", 0, true, false}};
    RealStep = 1.0f;
    for (const Case &c : cases) {
        Frame();
        Fresh();
        Stub("CombatMgr_fn_bMustKeepOut").i_Answer = 1;
        BlockPossible(true);
        VM::mo_Group(vars) = AIModel_Ref(group);
        AIModel_UnlaidWords::i32(Vars(group), 9) = c.groupState;
        if (c.companion) VM::mo_Target(vars) = AIModel_Ref(companion);
        SlotsCombatMgr::mf_EventStampB(Vars(combatManager)) = 0.0f;
        Run();
        EXPECT_EQ(SlotsCombatMgr::mf_EventStampB(Vars(combatManager)), c.stamped ? AI_EvalFunc_TIMEGet_C() : 0.0f)
            << c.what;
    }
}

// A soldier whose running action keeps its behaviour drops a pending special order (the order, its flag and the
// path flag) once the chooser's action may replace it; with none pending its path flag stays.
TEST_F(SoldierDecisions, TheKeptBehavioursChangeDropsAPendingSpecialOrder) {
    for (bool pending : {true, false}) {
        Fresh();
        Stub("CombatMgr_fn_bMustKeepOut").i_Answer = 1;
        BlockPossible(true);
        VM::mi_WaveComboByte(vars) = 0x02; // the running action keeps its behaviour
        VM::mi_DestinationPending(vars) = pending;
        VM::mm_Destination(vars).i_Id = pending ? 9345 : 0;
        VM::mi_Strafing(vars) = 1;
        Run();
        EXPECT_EQ(VM::mi_DestinationPending(vars), 0) << pending;
        EXPECT_EQ(VM::mm_Destination(vars).i_Id, 0) << pending;
        EXPECT_EQ(VM::mi_Strafing(vars), pending ? 0 : 1) << pending;
    }
}

// Fighting, the soldier aims at the next point of his path while he follows
// one, and off it at his target, though his layout place lies behind him.
TEST_F(SoldierDecisions, TheFightingSoldierAimsAtHisPathElseAtHisTarget) {
    const MATH_tdst_Vector target{14.0f, 10.0f, 0.0f}, place{23.0f, 10.0f, 0.0f}, next{20.0f, 15.0f, 0.0f};
    struct Case {
        const char *what;
        int32_t onPath, pathIndex;
        MATH_tdst_Vector aim;
    } const cases[] = {{"on his path", 1, 0, next}, {"off his path", 0, -1, target}};
    for (const Case &c : cases) {
        Fresh();
        Stub("CombatMgr_fn_bMustKeepOut").i_Answer = 1;
        BlockPossible(true);
        VM::mi_WaveComboByte(vars) = 0x08; // a replaceable action runs
        VM::mi_OnPath(vars) = c.onPath;
        VM::mi_PathIndex(vars) = c.pathIndex;
        VM::av_PathPoints(vars, 0) = next;
        VM::mv_LayoutPoint(vars) = place;
        VM::mf_TargetPosX(vars) = target.x;
        VM::mf_TargetPosY(vars) = target.y;
        VM::mf_ReferenceHeight(vars) = target.z;
        VM::mv_FacePoint(vars) = place;
        VM::mv_Position(vars) = {20.0f, 10.0f, 0.0f}; // where he stands, as his frame update stores it
        Run();
        const MATH_tdst_Vector faced = VM::mv_FacePoint(vars), wanted = VM::mv_WantedDirection(vars);
        EXPECT_EQ(faced.x, c.aim.x) << c.what;
        EXPECT_EQ(faced.y, c.aim.y) << c.what;
        const float dx = c.aim.x - 20.0f, dy = c.aim.y - 10.0f, length = std::sqrt(dx * dx + dy * dy);
        EXPECT_NEAR(wanted.x, dx / length, 1e-5f) << c.what;
        EXPECT_NEAR(wanted.y, dy / length, 1e-5f) << c.what;
    }
}

// A combo gives way at once to a choice of level below 3 (here: he is down,
// bits 0xf00); until its track lets it go (word 386), the blow plays on and
// keeps the targets it has struck, which it would otherwise strike again on
// every frame.
TEST_F(SoldierDecisions, ARunningComboKeepsTheTargetsItStruckUntilItGivesWay) {
    struct Case {
        const char *what;
        int32_t done;
        bool kept;
    } const cases[] = {{"the combo plays on", 0, true}, {"its track lets it go", 1, false}};
    for (const Case &c : cases) {
        Fresh();
        Stub("CombatMgr_fn_bMustKeepOut").i_Answer = 1;
        BlockPossible(true);
        AI_EvalFunc_ACTActionSet_C(soldier, 100);
        VM::mi_RequestedAction(vars) = 0x04040064;
        VM::mi_WaveComboByte(vars) = 0x04;
        VM::mi_CombatFlags(vars) = 0x100;
        VM::mf_LandingTime(vars) = -1.0f;
        VM::mi_BehaviourDone(vars) = c.done;
        VM::mo_TakenTargets(vars, 0) = AIModel_Ref(hero);
        ASSERT_EQ(AI_EvalFunc_ACTActionFinished_C(soldier), 0) << c.what;
        Run();
        EXPECT_EQ(VM::mo_TakenTargets(vars, 0) == AIModel_Ref(hero), c.kept) << c.what;
    }
}

TEST_F(SoldierDecisions, TheApproachJoinsTheAttackersOrdersAnAttackOnceItCanStrikeOrAsksForOrders) {
    Actor_Manager_AddActor(actorManager, 0, hero);
    struct Case {
        const char *what;
        int32_t canEngage, defends, taken, chases, inPlace;
        bool asks, attacks; // it asked for the hero's order; it ordered itself the attack (kind 3)
        bool placed;        // it chose a place towards its zone
    } const cases[] = {
        {"taken as an attacker", 1, 0, 1, 0, 0, false, false, true},
        {"not taken", 1, 0, 0, 0, 0, true, false, false},
        {"defending", 1, 1, 1, 0, 0, false, false, false},
        {"neither engages nor chases", 0, 0, 0, 0, 0, true, false, false},
        {"chases", 0, 0, 0, 1, 0, false, false, false},
        {"can strike", 0, 0, 0, 1, 1, false, true, false},
    };
    for (const Case &c : cases) {
        Fresh();
        AIModel_ResetStubs();
        OBJ_tdst_GameObject *blocker = Enemy({21.0f, 11.0f, 0.0f});
        VM::mo_Blocker(vars) = AIModel_Ref(blocker);
        VM::mo_ZoneReference(vars) = AIModel_Ref(hero);
        VM::mi_PathIndex(vars) = 0; // on its way: no place chosen after the strike test
        EngagePossible(c.canEngage);
        Defends(c.defends);
        ChasePossible(c.chases);
        StrikePossible(c.inPlace);
        // Taken: the hero, its nearest opponent, within its engage radius of 5 (except while it chases).
        VM::mv_Position(vars) = c.taken ? MATH_tdst_Vector{1.0f, 0.0f, 0.0f} : MATH_tdst_Vector{20.0f, 10.0f, 0.0f};
        if (!c.chases) VM::mf_EngageRadius(vars) = 5.0f;
        // In direct mode a planned place becomes the path's only point.
        VM::mi_ActorFlags(vars) |= 0x800000;
        VM::mv_LayoutPoint(vars) = {5.0f, 6.0f, 0.0f};
        ResetTraces();
        Run(VellMan_ApproachDecisionTrack);
        // The soldier supports no approach kind: asking for the hero's order is traced, and the order is empty.
        EXPECT_EQ(Traces("Error: No other acceptable behavior"), c.asks ? 1 : 0) << c.what;
        EXPECT_EQ(CurrentOrderKind(), c.attacks ? 3 : 0) << c.what;
        if (c.attacks) {
            EXPECT_EQ(VM::mo_OrderTarget(vars), AIModel_Ref(hero)) << c.what;
        }
        EXPECT_EQ(VM::av_PathPoints(vars, 0).x, c.placed ? 5.0f : 0.0f) << c.what;
        EXPECT_EQ(VM::mo_Blocker(vars), c.placed ? 0u : AIModel_Ref(blocker)) << c.what;
        bool fighter = false;
        for (int32_t i = 0; i < 20; ++i)
            fighter |= SlotsCombatMgr::mt_Actors(Vars(combatManager), i) == AIModel_Ref(soldier);
        EXPECT_EQ(fighter, c.canEngage && !c.defends && c.taken) << c.what << ": joined the combat manager's fighters";
    }
}

TEST_F(SoldierDecisions, OffItsPathTheApproachingSoldierAimsAtItsLayoutPlaceElseItsChosenPosition) {
    struct Case {
        const char *what;
        MATH_tdst_Vector layout, chosen, aim;
        bool aims;
    } const cases[] = {
        {"its layout place", {4.0f, 5.0f, 0.0f}, {7.0f, 8.0f, 0.0f}, {4.0f, 5.0f, 0.0f}, true},
        {"its chosen position", {}, {7.0f, 8.0f, 1.0f}, {7.0f, 8.0f, 1.0f}, true},
        {"neither", {}, {}, {}, false},
    };
    for (const Case &c : cases) {
        Fresh();
        AIModel_ResetStubs();
        EngagePossible(false);
        ChasePossible(true);
        VM::mi_PathIndex(vars) = -1; // in range: no path left
        VM::mi_WaveComboByte(vars) = 0x08; // a replaceable action runs
        VM::mv_LayoutPoint(vars) = c.layout;
        VM::mf_TargetPosX(vars) = c.chosen.x;
        VM::mf_TargetPosY(vars) = c.chosen.y;
        VM::mf_ReferenceHeight(vars) = c.chosen.z;
        const MATH_tdst_Vector untouched{-9.0f, -9.0f, -9.0f};
        VM::mv_FacePoint(vars) = untouched;
        Run(VellMan_ApproachDecisionTrack);
        const MATH_tdst_Vector aim = c.aims ? c.aim : untouched, faced = VM::mv_FacePoint(vars);
        EXPECT_EQ(faced.x, aim.x) << c.what;
        EXPECT_EQ(faced.y, aim.y) << c.what;
        EXPECT_EQ(faced.z, aim.z) << c.what;
    }
}

TEST_F(SoldierDecisions, TheApproachTrackDecidesNothingWhilePausedDeadOrAbsent) {
    for (const Idle &c : kIdle) {
        Fresh();
        EngagePossible(false);
        StrikePossible(true);
        ChasePossible(true);
        SlotsGlobal::mi_CinematicCount(Vars(global)) = c.pause;
        VM::mi_Life(vars) = c.life;
        VM::mi_PresenceState(vars) = c.presence;
        VM::mi_OnPath(vars) = 1; // a path step without a path would clear it
        Run(VellMan_ApproachDecisionTrack);
        EXPECT_EQ(VM::mi_OrderCount(vars), 0) << c.what;
        EXPECT_EQ(CurrentOrderKind(), 0) << c.what;
        EXPECT_EQ(VM::mi_OnPath(vars), 1) << c.what;
    }
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 0;
    VM::mi_Life(vars) = 5;
    VM::mi_PresenceState(vars) = 2;
    Run(VellMan_ApproachDecisionTrack);
    EXPECT_EQ(CurrentOrderKind(), 3) << "back in play it orders itself the attack";
}

} // namespace
