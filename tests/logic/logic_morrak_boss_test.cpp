// The antagonist's double: registration and set-up with its weapon copies,
// the message track, perception, the timed order, the death and removal
// tracks, against the real combat manager, actor manager and drone manager.
#include <gtest/gtest.h>

#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFtrail.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/combat/MorrakCombatManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorMessages.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using MB = SlotsMorrak_Boss;
using DMS = SlotsMorrak_Combat_Manager;

// Fixture for the double's model. Its tests run single tracks or procedures by hand and then read
// the double's variables, its track slots and the managers' registration words. Helpers put trails
// on an object and count those switched on.
class BossModel : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        AIModel_ResetStubs();
    }
    // A trail makes the modifiers' shared geometry, which closing the types frees.
    void TearDown() override {
        // The arena is taken down first, while the modifier types that its objects' trails refer
        // to still exist.
        CombatArena::TearDown();
        MDF_CloseTypes();
    }
    // Runs a track of the double as its own script pass would.
    static int Run(OBJ_tdst_GameObject *boss, int (*track)(), int32_t index = 0) {
        ContextScope scope(boss);
        const int32_t saved = AI_gi_CurrentTrackIndex;
        // A track replaces or clears the slot it runs in, so the index must name that slot. Init
        // run with 4 leaves set-up in slot 4, and set-up run with 4 empties it.
        AI_gi_CurrentTrackIndex = index;
        const int result = track();
        AI_gi_CurrentTrackIndex = saved;
        return result;
    }
    // Gives the native function installed in a slot, or null when the slot is empty, so tests can
    // see which track would run next.
    static AI_tdpfn_Native Track(OBJ_tdst_GameObject *o, int n) {
        AI_tdst_Function *f = Vars(o)->apst_TrackFunction[n];
        return f ? f->pfn_Native : nullptr;
    }
    // Two trails (identifiers 0 and 1) on the object, both on.
    static void GiveTrails(OBJ_tdst_GameObject *object) {
        // The type table outlives a single object, so it is filled only when type 9 has no create
        // function yet.
        if (!MDF_gast_Types[9].pfn_Create) MDF_InitTypes();
        for (uint32_t id = 0; id < 2; ++id) {
            MDF_tdst_Modifier *m = MDF_Create(object, 9, nullptr);
            static_cast<MDF_tdst_TrailData *>(m->p_Data)->ul_Identifier = id;
            // Each new trail becomes the head of the object's doubly linked chain, so the old head
            // must point back to it. After both rounds the chain starts with identifier 1,
            // followed by 0.
            auto &head = reinterpret_cast<MDF_tdst_Modifier *&>(object->pst_Extended->pst_Modifiers);
            m->pst_Next = head;
            if (head) head->pst_Prev = m;
            head = m;
        }
    }
    // Counts the type 9 modifiers whose disabled flag is clear. A trail that is switched off stays
    // in the chain, so the chain's length alone would not tell.
    static int TrailsOn(OBJ_tdst_GameObject *object) {
        int on = 0;
        for (MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next)
            if (m->pst_Type->ul_Id == 9 && !(m->ul_Flags & MDF_C_Flag_Disabled)) ++on;
        return on;
    }
    // A self-message as the double's tracks post it.
    static void Post(OBJ_tdst_GameObject *boss, int32_t id, int32_t code) { Morrak_Boss_fn_PostResult(boss, id, code); }
};

// Follows slot 4 through its two tracks. Init enters the double with the drone, actor and combat
// managers and hands the slot to set-up. Set-up copies both weapon templates, hangs them on
// entries 30 and 10, and starts the remaining tracks.
TEST_F(BossModel, initAndSetUpRegisterAndHangBothCopiesOnTheirEntries) {
    OBJ_tdst_GameObject *manager = DroneManager();
    OBJ_tdst_GameObject *boss = Double({3.0f, 4.0f, 0.0f});
    // The trails go on the template before set-up copies it, so the checks below can tell whether
    // switching off touched the copy or the template.
    GiveTrails(swordTemplate);
    MB::mo_Manager(Vars(boss)) = AIModel_Ref(manager);
    // With this set, set-up itself engages the hero and installs the sense and behaviour tracks.
    // Otherwise a message such as 110 has to do it.
    MB::mi_EngageAtOnce(Vars(boss)) = 1;
    Run(boss, Morrak_Boss_InitTrack, 4);
    EXPECT_EQ(DMS::mi_DroneCount(Vars(manager)), 1);
    EXPECT_EQ(AIModel_ResolveRef(DMS::ao_Drones(Vars(manager), 0)), boss);
    EXPECT_EQ(AIModel_ResolveRef(SlotsActor_Manager::mo_ActiveActors(Vars(actorManager), 0, 1)), boss);
    EXPECT_EQ(SlotsCombatMgr::mi_Remaining(Vars(combatManager)), 1);
    EXPECT_EQ(Track(boss, 4), Morrak_Boss_SetupTrack);

    Run(boss, Morrak_Boss_SetupTrack, 4);
    OBJ_tdst_GameObject *first = AIModel_ResolveRef(MB::mo_FirstCopy(Vars(boss)));
    OBJ_tdst_GameObject *sword = AIModel_ResolveRef(MB::mo_Sword(Vars(boss)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(sword, nullptr);
    EXPECT_NE(first, firstCopyTemplate);
    EXPECT_NE(sword, swordTemplate);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(first), AIModel_ResolveRef(MB::mo_FirstHand(Vars(boss))));
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(first), AI_EvalFunc_FindEntry_C(boss, 30));
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(sword), AI_EvalFunc_FindEntry_C(boss, 10));
    EXPECT_EQ(AIModel_ResolveRef(MB::mo_SwordHand(Vars(boss))), AI_EvalFunc_FindEntry_C(boss, 10));
    // Under a hand at the origin without turn the copies' matrices are their local ones.
    const MATH_tdst_Matrix &f = first->pst_Matrices[0], &w = sword->pst_Matrices[0];
    // Exact comparison is fine here, since the expected elements are plain zeros and ones.
    const auto is = [](float x, float y, float z, float ex, float ey, float ez) {
        return x == ex && y == ey && z == ez;
    };
    EXPECT_TRUE(is(f.Ix, f.Iy, f.Iz, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(is(f.Kx, f.Ky, f.Kz, 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(is(w.Ix, w.Iy, w.Iz, 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(is(w.Kx, w.Ky, w.Kz, 0.0f, 0.0f, 1.0f));
    // Taking the second axis as third cross first, the sword's is (0,0,1) x (1,0,0) = (0,1,0) and
    // the first copy's is (1,0,0) x (0,0,1) = (0,-1,0), so the signs differ.
    EXPECT_EQ(f.Jy, -w.Jy) << "the first copy's second axis is the sword's turned over";
    EXPECT_EQ(TrailsOn(swordTemplate), 2) << "the template keeps its trails";
    EXPECT_EQ(TrailsOn(sword), 0) << "the sword's trails 0 and 1 start off";
    EXPECT_EQ(Track(boss, 0), Morrak_Boss_SenseTrack) << "engaged at once";
    EXPECT_EQ(Track(boss, 2), Morrak_Boss_BehaviourTrack);
    EXPECT_EQ(AIModel_ResolveRef(MB::mo_Target(Vars(boss))), hero);
    EXPECT_EQ(Track(boss, 1), Morrak_Boss_MessageTrack);
    EXPECT_EQ(Track(boss, 4), nullptr) << "the set-up runs once";
}

// The message track empties the queue and sorts by sender: the manager's message and the double's
// own result each have one slot with a flag for new content. Messages with identifier 2 are
// switches that act at once and fill neither slot.
TEST_F(BossModel, messagesLandByTheirSenderAndTheLastTakenStays) {
    OBJ_tdst_GameObject *manager = DroneManager(), *other = Enemy({9.0f, 9.0f, 0.0f});
    OBJ_tdst_GameObject *boss = Double({0.0f, 5.0f, 0.0f});
    AI_tdst_Instance *v = Vars(boss);
    MB::mo_Manager(v) = AIModel_Ref(manager);

    Send(boss, 500000, 500000, 0, manager);
    Run(boss, Morrak_Boss_MessageTrack, 1);
    EXPECT_EQ(MB::mi_ManagerMessageNew(v), 1);
    EXPECT_EQ(MB::mm_ManagerMessage(v).i_Id, 500000);
    EXPECT_EQ(MB::mi_SelfMessageNew(v), 0);

    // Taken from the end: the first sent is the last taken.
    Post(boss, 10002, 100003);
    // Sent second, so taken first. The result 10002 is then written over it in the single slot.
    Post(boss, 10006, 100005);
    Run(boss, Morrak_Boss_MessageTrack, 1);
    EXPECT_EQ(MB::mi_SelfMessageNew(v), 1);
    EXPECT_EQ(MB::mm_SelfMessage(v).i_Id, 10002);
    EXPECT_EQ(MB::mm_SelfMessage(v).i_Int1, 100003);

    // Cleared by hand, because a flag left from the results above would hide whether the switch
    // message set it.
    MB::mi_SelfMessageNew(v) = 0;
    Send(boss, 2, 213, 0, boss);
    Run(boss, Morrak_Boss_MessageTrack, 1);
    EXPECT_EQ(MB::mi_WeaponActive(v), 1) << "2/213 from the double itself arms the sword";
    EXPECT_EQ(MB::mi_SelfMessageNew(v), 0) << "a switch is no result";
    Send(boss, 2, 200, 0, other);
    Run(boss, Morrak_Boss_MessageTrack, 1);
    EXPECT_EQ(MB::mi_ReactionsOn(v), 0);
    // 201 and 214 turn different switches, reactions on and the weapon off, so both effects show
    // after one pass whatever order they are taken in.
    Send(boss, 2, 201, 0, other);
    Send(boss, 2, 214, 0, other);
    Run(boss, Morrak_Boss_MessageTrack, 1);
    EXPECT_EQ(MB::mi_WeaponActive(v), 0);
    EXPECT_EQ(MB::mi_ReactionsOn(v), 1);

    Send(boss, 110, 0, 0, other);
    Run(boss, Morrak_Boss_MessageTrack, 1);
    EXPECT_EQ(Track(boss, 0), Morrak_Boss_SenseTrack) << "engaged by 110";

    // Activity 64 is what the death track sets. The message sent here is the same one that landed
    // at the start of the test, so only the activity explains its loss.
    MB::mi_Activity(v) = 64;
    MB::mi_ManagerMessageNew(v) = 0;
    Send(boss, 500000, 500000, 0, manager);
    Run(boss, Morrak_Boss_MessageTrack, 1);
    EXPECT_EQ(MB::mi_ManagerMessageNew(v), 0) << "a dying double drops its messages";
}

// The trails are put on the sword copy after set-up, so both begin switched on and just the
// message track can change them.
TEST_F(BossModel, armedSwordHasItsTrailsOnAndDisarmedOff) {
    OBJ_tdst_GameObject *boss = Double({0.0f, 5.0f, 0.0f});
    Run(boss, Morrak_Boss_SetupTrack, 4);
    OBJ_tdst_GameObject *sword = AIModel_ResolveRef(MB::mo_Sword(Vars(boss)));
    GiveTrails(sword);
    // Disarming comes first because the trails start on: a count of 0 then has to come from this
    // message, and the later 2 from the arming one.
    Send(boss, 2, 214, 0, hero);
    Run(boss, Morrak_Boss_MessageTrack, 1);
    EXPECT_EQ(TrailsOn(sword), 0);
    Send(boss, 2, 213, 0, hero);
    Run(boss, Morrak_Boss_MessageTrack, 1);
    EXPECT_EQ(TrailsOn(sword), 2);
}

// Perceive turns the hero's state code and combat target into the double's view of the fight. The
// cases run on one double in sequence, so each sets the two carried-over words, attack phase and
// answered, before the call.
TEST_F(BossModel, perceptionFollowsTheHerosFightStateAndTarget) {
    OBJ_tdst_GameObject *boss = Double({0.0f, 2.0f, 0.0f});
    AI_tdst_Instance *v = Vars(boss);
    Morrak_Boss_fn_Engage(boss);
    // phaseBefore and answeredBefore are inputs, and the last four numbers are what Perceive must
    // leave. In the third case a phase of 4 survives code 0 and still counts as an attack, while
    // in the second an answered phase of 3 is cleared to 0.
    struct Case {
        const char *what;
        int32_t code;
        bool targeted;
        int32_t phaseBefore, answeredBefore;
        int32_t attacks, phase, answered, guarding;
    } cases[] = {
        {"a strike at this double", 50, true, 0, 0, 1, 1, 0, 0},
        {"targeted, already answered", 0, true, 3, 1, 0, 0, 1, 0},
        {"targeted, an attack phase from the hero's side", 0, true, 4, 0, 1, 4, 0, 0},
        {"targeted without attacking", 0, true, 0, 0, 0, 0, 1, 0},
        {"another target", 50, false, 3, 0, 0, 0, 0, 0},
        {"guarding (70) cancels the attack", 70, true, 3, 0, 0, 3, 0, 1},
        {"guarding (190) keeps it", 190, true, 3, 0, 1, 3, 0, 1},
        {"the special guard (230)", 230, true, 3, 0, 0, 3, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HeroAnswers(c.code);
        // The word 0 means no target. In that case attack, phase and answered are all cleared,
        // even though the code is that of a strike.
        SlotsVantor::mo_CombatTarget(Vars(hero)) = c.targeted ? AIModel_Ref(boss) : 0;
        MB::mi_HeroAttackPhase(v) = c.phaseBefore;
        MB::mi_Answered(v) = c.answeredBefore;
        Morrak_Boss_fn_Perceive(boss);
        int32_t code = 0;
        Vantor_fn_iGetStateCodeA(hero, &code);
        // Compared with what the hero itself reports, so the stored state must be the same code
        // that other callers would get.
        EXPECT_EQ(MB::mi_HeroFightState(v), code);
        EXPECT_EQ(MB::mi_HeroTargetsMe(v), c.targeted);
        EXPECT_EQ(MB::mi_HeroAttacks(v), c.attacks);
        EXPECT_EQ(MB::mi_HeroAttackPhase(v), c.phase);
        EXPECT_EQ(MB::mi_Answered(v), c.answered);
        EXPECT_EQ(MB::mi_HeroGuarding(v), c.guarding);
    }
    // Action 523 outside the listed states is the special strike (131).
    SlotsVantor::mi_BhvId(Vars(hero)) = 1;
    SlotsVantor::mi_CurrentAction(Vars(hero)) = 523;
    // In the table an answered attack lost its phase. Setting the mark here shows that a new
    // strike starts phase 1 regardless. The last case left the hero targeting this double, which
    // the strike relies on.
    MB::mi_Answered(v) = 1;
    Morrak_Boss_fn_Perceive(boss);
    EXPECT_EQ(MB::mi_HeroFightState(v), 131);
    EXPECT_EQ(MB::mi_HeroAttackPhase(v), 1) << "a strike counts even when answered";
    EXPECT_EQ(MB::mi_HeroAttacks(v), 1);
    SlotsVantor::mi_CurrentAction(Vars(hero)) = 0;
    HeroAnswers(0);
    Morrak_Boss_fn_Perceive(boss);
    EXPECT_EQ(MB::mf_GuardingSince(v), 0.0f) << "out of the guard the time clears";
    // The clock must be above 0 before the guard starts, because 0 in mf_GuardingSince stands for
    // not guarding.
    GameTime = 7.0f;
    Frame();
    HeroAnswers(70);
    Morrak_Boss_fn_Perceive(boss);
    const float since = MB::mf_GuardingSince(v);
    EXPECT_GT(since, 0.0f);
    // Two seconds further on in the same guard the stamp must not move, or the length of the guard
    // could never be measured from it.
    GameTime = 9.0f;
    Frame();
    Morrak_Boss_fn_Perceive(boss);
    EXPECT_EQ(MB::mf_GuardingSince(v), since) << "stamped once when the guard starts";
    SlotsVantor::mi_Health(Vars(hero)) = 0;
    Morrak_Boss_fn_Perceive(boss);
    EXPECT_EQ(MB::mi_HeroWeak(v), 1);
}

// The hero moves once, from (0,5,0) to (1,3,2), before the loop. The first sampling frame records
// the step as (1,-2,0) with the height left out, and later samples find the hero where he was.
TEST_F(BossModel, theSampleEveryFifthFrameKeepsItsDisplacementFlat) {
    OBJ_tdst_GameObject *boss = Double({0.0f, 0.0f, 0.0f});
    AI_tdst_Instance *v = Vars(boss);
    Place(hero, {0.0f, 5.0f, 0.0f});
    Morrak_Boss_fn_Engage(boss);
    Vars(boss)->apst_TrackFunction[0] = Vars(boss)->apst_TrackFunction[2] = nullptr; // the test runs the sense track
    Place(hero, {1.0f, 3.0f, 2.0f});
    int samples = 0;
    for (int i = 0; i < 10; ++i) {
        Frame();
        // Counters 0 to 9 contain two sampling frames five apart. The track is run after the
        // counter is set, since the counter decides whether this pass samples.
        AI_guc_FrameCounter = uint8_t(i);
        const MATH_tdst_Vector before = MB::mv_SamplePosition(v);
        Run(boss, Morrak_Boss_SenseTrack);
        // A sample is recognised by a changed sample position, so the second sampling frame, which
        // finds the same place, is not counted.
        if (!AIModel_VecEqual(&before, &MB::mv_SamplePosition(v))) {
            ++samples;
            const MATH_tdst_Vector d = MB::mv_Displacement(v);
            EXPECT_FLOAT_EQ(d.x, 1.0f);
            EXPECT_FLOAT_EQ(d.y, -2.0f);
            EXPECT_EQ(d.z, 0.0f) << "the height change never counts";
            // Seen from the double at the origin, the squared flat distance falls from 25 to 1 + 9
            // = 10.
            EXPECT_EQ(MB::mi_TargetCameCloser(v), 1);
            EXPECT_EQ(MB::mi_TargetMovedAway(v), 0);
            // The cross product of the two directions is 0 * 3 - 5 * 1 = -5, and a negative value
            // is a clockwise turn seen from above.
            EXPECT_EQ(MB::mi_TurnedClockwise(v), 1) << "from (0,5) to (1,3) seen from the origin turns clockwise";
            EXPECT_EQ(MB::mi_TurnedAnticlockwise(v), 0);
        }
    }
    EXPECT_EQ(samples, 1) << "one sample for a target that moved once";
}

// In behaviours 11, 12 and 16 the double gives itself the manager's order once the delay has run
// out. It writes the order into the manager's message slot, with itself as sender. Behaviours 13
// and 1 show that time alone is not enough.
TEST_F(BossModel, theTimedOrderComesInBehaviours11_12And16Without) {
    OBJ_tdst_GameObject *boss = Double({0.0f, 5.0f, 0.0f});
    AI_tdst_Instance *v = Vars(boss);
    for (int32_t behaviour : {11, 12, 16, 13, 1}) {
        SCOPED_TRACE(behaviour);
        MB::mi_Behaviour(v) = behaviour;
        MB::mi_ManagerMessageNew(v) = 0;
        // The clock keeps growing through the loop, so the start is taken anew for each behaviour.
        // Otherwise later rounds would already be past their delay at the first check.
        MB::mf_OrderStart(v) = GameTime;
        MB::mf_OrderDelay(v) = 1.0f;
        Morrak_Boss_fn_TimedOrder(boss);
        EXPECT_EQ(MB::mi_ManagerMessageNew(v), 0) << "not before the delay";
        GameTime += 1.5f;
        Frame();
        Morrak_Boss_fn_TimedOrder(boss);
        const bool ordered = behaviour == 11 || behaviour == 12 || behaviour == 16;
        EXPECT_EQ(MB::mi_ManagerMessageNew(v), ordered);
        if (ordered) {
            EXPECT_EQ(MB::mm_ManagerMessage(v).i_Id, 500000);
            EXPECT_EQ(MB::mm_ManagerMessage(v).i_Int1, 500000);
            EXPECT_EQ(AIModel_ResolveRef(MB::mm_ManagerMessage(v).st_Sender.ul_Word), boss);
        }
    }
}

// Steps the death track through its phases: the death action is started, phase 3 waits for it to
// finish, and phase 4 plays action 52 and runs the clock until the double is destroyed. The attack
// phase picks the first action, 45 for phase 2 and 51 for phase 0.
TEST_F(BossModel, deathPlaysItsActionsNotifiesOnceAndDestroysAfter5s) {
    OBJ_tdst_GameObject *morrak = ModelObject<SlotsMorrak>(0);
    for (int32_t attack : {2, 0}) {
        SCOPED_TRACE(attack);
        AIModel_ResetStubs();
        // Both rounds share one antagonist, so the word is cleared for the new double.
        SlotsMorrak::mi_DoubleDied(Vars(morrak)) = 0;
        OBJ_tdst_GameObject *boss = Double({0.0f, 3.0f, 0.0f});
        AI_tdst_Instance *v = Vars(boss);
        Run(boss, Morrak_Boss_SetupTrack, 4);
        MB::mo_Spawner(v) = AIModel_Ref(morrak);
        MB::mi_HeroAttackPhase(v) = attack;
        // The target is at the origin and the double at y = 3, so facing it means a sight of
        // (0,-1,0).
        MB::mv_TargetPosition(v) = {0.0f, 0.0f, 0.0f};
        MB::mi_ActionPhase(v) = 1;
        Run(boss, Morrak_Boss_DeathTrack, 3);
        Run(boss, Morrak_Boss_DeathTrack, 3);
        EXPECT_EQ(MB::mi_Activity(v), 64);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(boss), attack == 2 ? 45 : 51);
        MATH_tdst_Vector sight{};
        AI_EvalFunc_OBJSightGet_C(boss, &sight);
        EXPECT_NEAR(sight.y, -1.0f, 1e-4f) << "faces the target at once";
        EXPECT_EQ(SlotsMorrak::mi_DoubleDied(Vars(morrak)), 1) << "the antagonist told";
        EXPECT_EQ(SlotsMorrak::mi_EffectF(Vars(morrak)), 1) << "and fading the double";
        // Taken back to 0 by hand, so a second notice would show as 1 again in the checks that
        // follow.
        SlotsMorrak::mi_DoubleDied(Vars(morrak)) = 0;
        Run(boss, Morrak_Boss_DeathTrack, 3);
        EXPECT_EQ(SlotsMorrak::mi_DoubleDied(Vars(morrak)), 0) << "told once";
        EXPECT_EQ(MB::mi_ActionPhase(v), 3) << "waits for the action";
        // The track leaves phase 3 only when the action reports its end, so the test has to report
        // it.
        SetActionFinished(boss);
        Run(boss, Morrak_Boss_DeathTrack, 3);
        ASSERT_EQ(MB::mi_ActionPhase(v), 4);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(boss), 52);
        EXPECT_EQ(Track(boss, 0), nullptr);
        const float start = MB::mf_OrderStart(v);
        // The two clock settings close in on the end of the wait, counted from the stamp in
        // mf_OrderStart. At 4.8 the track still returns done and keeps the double, and at 4.9 it
        // destroys it.
        GameTime = start + 4.8f;
        Frame();
        EXPECT_EQ(Run(boss, Morrak_Boss_DeathTrack, 3), AIModel_C_TrackDone);
        EXPECT_FALSE(AI_WasDestroyed(boss));
        GameTime = start + 4.9f;
        Frame();
        Run(boss, Morrak_Boss_DeathTrack, 3);
        EXPECT_TRUE(AI_WasDestroyed(boss));
        EXPECT_EQ(SlotsMorrak::mi_DoubleDied(Vars(morrak)), 0) << "the antagonist hears of it once";
    }
}

// Removal undoes both earlier tracks: it destroys the two copies, clears their words and takes the
// double out of the drone, actor and combat managers.
TEST_F(BossModel, removalReleasesCopiesAndRegistrations) {
    OBJ_tdst_GameObject *manager = DroneManager();
    OBJ_tdst_GameObject *boss = Double({0.0f, 3.0f, 0.0f});
    // The manager must be known before init runs, since init registers the double with it.
    MB::mo_Manager(Vars(boss)) = AIModel_Ref(manager);
    Run(boss, Morrak_Boss_InitTrack, 4);
    Run(boss, Morrak_Boss_SetupTrack, 4);
    OBJ_tdst_GameObject *first = AIModel_ResolveRef(MB::mo_FirstCopy(Vars(boss)));
    OBJ_tdst_GameObject *sword = AIModel_ResolveRef(MB::mo_Sword(Vars(boss)));
    EXPECT_EQ(Run(boss, Morrak_Boss_RemoveTrack), AIModel_C_TrackDone);
    EXPECT_TRUE(AI_WasDestroyed(first));
    EXPECT_TRUE(AI_WasDestroyed(sword));
    EXPECT_EQ(MB::mo_FirstCopy(Vars(boss)), 0u);
    EXPECT_EQ(MB::mo_Sword(Vars(boss)), 0u);
    EXPECT_EQ(DMS::mi_DroneCount(Vars(manager)), 0);
    EXPECT_EQ(SlotsActor_Manager::mo_ActiveActors(Vars(actorManager), 0, 1), 0u);
    EXPECT_EQ(SlotsCombatMgr::mi_Remaining(Vars(combatManager)), 0);
    // On this second run the copy words are already 0 and nothing is registered, and the remaining
    // count must hold at 0.
    Run(boss, Morrak_Boss_RemoveTrack);
    EXPECT_EQ(SlotsCombatMgr::mi_Remaining(Vars(combatManager)), 0) << "never below 0";
}

// The copies are destroyed before the registrations are released. When a destruction returns
// something other than done, the track passes that result on at once, so the combat manager still
// counts the double.
TEST_F(BossModel, removalStopsAtADestructionThatDoesNotAnswer1000) {
    OBJ_tdst_GameObject *boss = Double({0.0f, 3.0f, 0.0f});
    Run(boss, Morrak_Boss_InitTrack, 4);
    // The first copy is the double itself: destroying the running object answers 6.
    MB::mo_FirstCopy(Vars(boss)) = AIModel_Ref(boss);
    const int result = Run(boss, Morrak_Boss_RemoveTrack);
    EXPECT_NE(result, AIModel_C_TrackDone);
    EXPECT_EQ(AIModel_ResolveRef(MB::mo_FirstCopy(Vars(boss))), boss) << "the word keeps the copy";
    EXPECT_EQ(SlotsCombatMgr::mi_Remaining(Vars(combatManager)), 1) << "nothing after the stop";
}

// Each procedure sets or reads a single variable, so the test checks the pairing of call and word.
// Some pairings are not obvious: GetPartner returns the first weapon copy, and GetSelectable
// returns whether the hero targets this double.
TEST_F(BossModel, smallProceduresReadAndWriteTheirWords) {
    OBJ_tdst_GameObject *boss = Double({0.0f, 3.0f, 0.0f}), *morrak = Enemy({9.0f, 9.0f, 0.0f});
    AI_tdst_Instance *v = Vars(boss);
    Morrak_Boss_fn_SetCreator(boss, morrak);
    Morrak_Boss_fn_SetCreatorSlot(boss, 4);
    EXPECT_EQ(AIModel_ResolveRef(MB::mo_Spawner(v)), morrak);
    EXPECT_EQ(MB::mi_SpawnValue(v), 4);
    // Any object will do as the copy here, since the procedure just hands back what the word
    // refers to.
    MB::mo_FirstCopy(v) = AIModel_Ref(morrak);
    OBJ_tdst_GameObject *copy = nullptr;
    Morrak_Boss_fn_GetPartner(boss, &copy);
    EXPECT_EQ(copy, morrak);
    MB::mi_HeroTargetsMe(v) = 1;
    int32_t targeted = 0;
    Morrak_Boss_fn_GetSelectable(boss, &targeted);
    EXPECT_EQ(targeted, 1);
    Morrak_Boss_fn_RestartBehavior(boss);
    // Restarting means going back to action phase 1, the phase from which the tracks in these
    // tests begin.
    EXPECT_EQ(MB::mi_ActionPhase(v), 1);
    MB::mi_ReactionBlock(v) = 1;
    Morrak_Boss_fn_ClearReactionBlock(boss);
    EXPECT_EQ(MB::mi_ReactionBlock(v), 0);
    Morrak_Boss_fn_InitEffects(boss);
    EXPECT_EQ(AIModel_ResolveRef(MB::mo_EffectOwner(v)), AI_EvalFunc_FindEntry_C(boss, 3));
    fn_SetAlertFlag(boss);
    EXPECT_EQ(MB::mi_ReactionsOn(v), 1);
}

// A double set up and run by the script passes, against the hero's hurt handling and the dispatcher.
class BossFight : public BossModel {
protected:
    // Makes a double with nothing but init in slot 4. The other slots fill up as set-up and
    // engagement install their tracks, so a test must let frames pass before it reads the weapon
    // or the hit points.
    OBJ_tdst_GameObject *Fighter(const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *boss = Double(at, {nullptr, nullptr, nullptr, nullptr, Morrak_Boss_InitTrack});
        AI_tdst_Instance *v = Vars(boss);
        // Written before the double is initialised, because the current hit points are taken from
        // this word.
        MB::mi_InitialHitPoints(v) = 1;
        {
            ContextScope scope(boss);
            const int32_t saved = AI_gi_CurrentTrackIndex;
            AI_gi_CurrentTrackIndex = 5;
            Morrak_Boss_Init();
            AI_gi_CurrentTrackIndex = saved;
        }
        return boss;
    }
};

// Runs the whole chain by script passes: engagement, closing in, the swing, the sword's contact
// and the hero's own hurt handling. The armed sword stays inside the body for many frames, so a
// single hurt shows that one swing does not hit again on every frame.
TEST_F(BossFight, anEngagedDoubleClosesInAndItsSwingLowersTheHerosHealthOnce) {
    // The hero's body stands where the sword hangs (its hand's bone at the origin).
    OBJ_tdst_GameObject *body = HeroBody({0.0f, 0.0f, -1.0f});
    // Makes this body the object the double engages, in place of the arena's hero, as the check on
    // mo_Target at the end shows.
    AI_EvalFunc_AIGlobalSet_C(body, 0);
    SlotsVantor::mb_ControlsEnabled(Vars(body)) = 1;
    OBJ_tdst_GameObject *boss = Fighter({0.0f, 2.5f, 0.0f});
    AI_tdst_Instance *v = Vars(boss);
    // Slot 4 needs two passes, one for init and one for set-up, before the sword exists.
    Frame();
    Frame();
    ASSERT_NE(MB::mo_Sword(v), 0u) << "set up";
    Send(boss, 110, 0, 0, Enemy({9.0f, 9.0f, 0.0f}));
    int hurts = 0;
    bool armed = false;
    const int32_t health = SlotsVantor::mi_Health(Vars(body));
    for (int frame = 0; frame < 40; ++frame) {
        Frame();
        while (AI_EvalFunc_MSGCount_C(body) > 0) {
            // Taking the last message also removes it from the queue, so the loop ends even when a
            // message is skipped below. It is copied because the hurt handler uses it afterwards.
            const AI_tdst_Message hurt = *AI_EvalFunc_MSGGetLast_C(body);
            if (hurt.i_Id != 1) continue;
            ++hurts;
            int32_t taken = 0;
            // The queue is read by the test, so the hurt is passed on by hand. The hero loses
            // health through this call.
            Vantor_fn_bProcessHurtMessages(body, &taken, &hurt);
            EXPECT_EQ(taken, 1);
        }
        // The swing's event switches the sword on, once.
        if (MB::mi_Behaviour(v) == 1 && MB::mi_ActionPhase(v) == 4 && !MB::mi_WeaponActive(v) && hurts == 0 && !armed) {
            // Nothing in the test plays the animation that would send this event, so it is sent
            // once when behaviour 1 reaches phase 4. The sender can be anyone, as a switch message
            // is accepted from others as well as from the double.
            Send(boss, 2, 213, 0, body);
            armed = true;
        }
    }
    EXPECT_EQ(MB::mo_Target(v), AIModel_Ref(body)) << "engaged on the hero";
    EXPECT_EQ(hurts, 1) << "one hurt for the swing";
    EXPECT_LT(SlotsVantor::mi_Health(Vars(body)), health);
}

// With one hit point the first blow would already be fatal, but it leaves the point in place and
// puts the double in behaviour 10. A blow taken in that behaviour leads to 7, the dying one.
TEST_F(BossFight, twoBlowsOfTheHeroKillADoubleOfOneHitPoint) {
    OBJ_tdst_GameObject *boss = Fighter({0.0f, 2.0f, 0.0f});
    AI_tdst_Instance *v = Vars(boss);
    Frame();
    Frame();
    Send(boss, 110, 0, 0, Enemy({9.0f, 9.0f, 0.0f}));
    Frame();
    Frame();
    EXPECT_EQ(MB::mi_HitPoints(v), 1);
    // Sends a hurt from the hero through the combat manager's dispatcher, the way a real hit
    // reaches an actor, and returns whether it was taken.
    const auto blow = [&] {
        AI_tdst_Message m{};
        m.i_Id = 1;
        m.st_Sender.ul_Word = AIModel_Ref(hero);
        m.i_Int1 = Hurt_WordPack({4, 1, 2, 0, 0});
        m.f_Float1 = 10.0f;
        int32_t out = 0;
        ActorModel_fn_DeliverHurt(combatManager, &out, AIModel_Ref(boss), &m);
        return out;
    };
    EXPECT_EQ(blow(), 1);
    EXPECT_EQ(MB::mi_HitPoints(v), 1) << "the first fatal blow stuns";
    EXPECT_EQ(MB::mi_Behaviour(v), 10);
    // Gives the double a pass in the stunned behaviour before the second blow arrives.
    Frame();
    EXPECT_EQ(blow(), 1);
    EXPECT_EQ(MB::mi_Behaviour(v), 7);
    for (int frame = 0; frame < 80 && !AI_WasDestroyed(boss); ++frame) {
        // No animation runs here, so the death action is reported as finished while the death
        // track waits in phase 3. Without this the double would never reach the timed phase that
        // destroys it.
        if (MB::mi_ActionPhase(v) == 3) SetActionFinished(boss);
        Frame();
        if (frame < 2) {
            EXPECT_EQ(MB::mi_CombatMode(v), 64) << "dying: not hittable";
        }
    }
    EXPECT_TRUE(AI_WasDestroyed(boss)) << "destroyed 5 s after its last action";
}

} // namespace
