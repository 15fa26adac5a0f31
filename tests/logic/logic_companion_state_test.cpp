// The companion's supervision and state: the life countdown and its
// regeneration, the far-from-the-hero flag, the small queries, and her saved
// state under her owner key.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GlobalStateLayout.h"
#include "TaliseLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"
#include "support/companion_scene.h"

namespace {

using T = SlotsTalise;

// These cases drive her supervision through whole frames and read the results from her variables.
// The base set-up has to come first, since her instance is needed to take the movement function
// off track 2.
class CompanionState : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        // Supervision alone: the movement track stays out of these cases.
        AI_InstanceOf(her)->apst_TrackFunction[2] = nullptr;
        // One frame now advances the clock by a second, so the frame counts below read as seconds:
        // 29 frames are 29 s.
        RealStep = 1.0f;
    }
    bool Said(int32_t line) const {
        // The list is held in a local so that the begin and end passed to the search belong to the
        // same container.
        const auto lines = Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Line &l) { return l.pst_Speaker == her && l.i_Line == line; });
    }
};

// The level goes from 5 to 4 in the first frame after the start, then down one every 5 s. Five
// more frames give 3, and another twenty give 2, 1, 0 and -1. Level 0 is still a living state; the
// defeat comes with the step to -1.
TEST_F(CompanionState, TheCountdownWarnsStepsEveryFiveSecondsAndEndsInHerDefeat) {
    Talise_fn_SetTimerRunning(her, 1);
    Frame();
    EXPECT_TRUE(Said(34)) << "the first step at level 5";
    EXPECT_EQ(T::mi_LifeLevel(Her()), 4);
    // The deadline is kept so that it can be compared after a second start, which must not move
    // it.
    const float next = T::mf_LifeTimer(Her());
    EXPECT_FLOAT_EQ(next, AI_EvalFunc_TIMEGet_C() + 5.0f);
    Talise_fn_SetTimerRunning(her, 1);
    EXPECT_FLOAT_EQ(T::mf_LifeTimer(Her()), next) << "a running countdown is left alone";
    QuietVoices();
    // Four frames end one second short of the deadline. The fifth lands exactly on it and already
    // counts, so the step is taken when the time is reached and not only once it is passed.
    for (int s = 0; s < 4; ++s) Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 4) << "not before 5 s";
    Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 3);
    EXPECT_TRUE(Said(35));
    for (int s = 0; s < 20; ++s) Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), -1) << "five steps after the first";
    EXPECT_EQ(Action(), 75);
    EXPECT_EQ(T::mi_Mode(Her()), 4) << "defeated";
    EXPECT_FLOAT_EQ(T::mf_LifeTimer(Her()), -1.0f) << "stopped";
    // A timer of -1 means that no countdown runs. Stopping one that is already stopped must keep
    // that value.
    Talise_fn_SetTimerRunning(her, 0);
    EXPECT_FLOAT_EQ(T::mf_LifeTimer(Her()), -1.0f);
}

// With no countdown running, the level goes 3, 4, 5 at 30 s and 60 s and stays at 5 at 90 s. The
// hurt count falls by one with the first gain and then stays at 0, so both values are held at
// their limits.
TEST_F(CompanionState, AStoppedCountdownRegainsOneLevelEveryThirtySecondsUpToFive) {
    T::mi_LifeLevel(Her()) = 3;
    T::mi_HurtCount(Her()) = 1;
    // The thirty seconds are counted from this time. Setting it to the present makes the first
    // gain fall on the thirtieth frame.
    T::mf_LifeChanged(Her()) = AI_EvalFunc_TIMEGet_C();
    for (int s = 0; s < 29; ++s) Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 3);
    Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 4);
    EXPECT_EQ(T::mi_HurtCount(Her()), 0) << "one hit forgotten";
    for (int s = 0; s < 30; ++s) Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 5);
    EXPECT_EQ(T::mi_HurtCount(Her()), 0) << "not below 0";
    for (int s = 0; s < 30; ++s) Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 5) << "at most 5";
}

// The two limits keep the flag from flickering between them: 12 leaves it at 0 on the way out, but
// at 1 after 16 has set it, and it takes 9 to clear it. The order of the rows matters, because
// each starts from the flag left by the one before. The last row shows that 16 does not set the
// flag when she is not running.
TEST_F(CompanionState, TheFarFlagSetsBeyondFifteenMetresAndClearsWithinTen) {
    struct Step {
        float y;
        bool run;
        int32_t far;
    } steps[] = {{12, true, 0}, {16, true, 1}, {12, true, 1}, {10.5f, true, 1}, {9, true, 0}, {16, false, 0}};
    for (const Step &s : steps) {
        // Bit 0 of the move flags is the running state that the far flag depends on. The
        // assignment also clears the other bits.
        T::mi_MoveFlags(Her()) = s.run ? 1 : 0;
        Place(her, {0.0f, s.y, 0.0f});
        Frame();
        EXPECT_EQ(T::mi_FarFromHero(Her()), s.far) << s.y << (s.run ? " running" : " walking");
    }
}

// The gauge needs both a level below full and a reason to show it. Level 5 gives 0, level 3 with
// the countdown stopped still gives 0, and level 3 with it running gives 1. No frame passes after
// the start, so the level is still 3 when Talise_fn_GetVar124 hands it back.
TEST_F(CompanionState, TheQueriesAnswerFromHerState) {
    int32_t out = -1;
    Talise_fn_IsLifeGaugeShown(her, &out);
    EXPECT_EQ(out, 0) << "full life";
    T::mi_LifeLevel(Her()) = 3;
    Talise_fn_IsLifeGaugeShown(her, &out);
    EXPECT_EQ(out, 0) << "stopped countdown, not fighting";
    Talise_fn_SetTimerRunning(her, 1);
    Talise_fn_IsLifeGaugeShown(her, &out);
    EXPECT_EQ(out, 1);
    Talise_fn_GetVar124(her, &out);
    EXPECT_EQ(out, 3);

    // The mode is weighed before the action: action 71 gives 110 in mode 5 but 0 in modes 1 and 4.
    // Within mode 5 the action decides, with 110 for 71 and 73 and 50 for 3. Of the modes tried
    // here, 4 alone counts as down.
    struct Case {
        int32_t mode, action, priority, down;
    } cases[] = {{1, 71, 0, 0}, {5, 71, 110, 0}, {5, 73, 110, 0}, {5, 3, 50, 0}, {4, 71, 0, 1}};
    for (const Case &c : cases) {
        T::mi_Mode(Her()) = c.mode;
        AI_EvalFunc_ACTActionSet_C(her, c.action);
        Talise_fn_GetActorPriority(her, &out);
        EXPECT_EQ(out, c.priority) << c.mode << " " << c.action;
        Talise_fn_IsDown(her, &out);
        EXPECT_EQ(out, c.down) << c.mode;
    }
}

TEST_F(CompanionState, HerStateIsSavedUnderHerKeyAndTheFreshMapIgnoresIt) {
    // The save is made under key -1 and the query under a real key, so the key has to change
    // between the two calls. The query must find no record.
    T::mi_OwnerKey(Her()) = -1;
    Talise_fn_SaveState(her);
    T::mi_OwnerKey(Her()) = 0x33005a1e;
    int32_t saved = -1;
    Talise_fn_HasSavedState(her, &saved);
    EXPECT_EQ(saved, 0) << "key -1 saves nothing";

    T::mi_MoveFlags(Her()) = 0;
    // The two switches are saved as 1 and 0 and both set to 0 before the restores. That makes the
    // outcomes distinct: 0 and 1 when the record is ignored and the sidestep gets its starting
    // value, 1 and 0 when the record is read.
    T::mi_CombatEnabled(Her()) = 1;
    T::mi_DodgeEnabled(Her()) = 0;
    Talise_fn_SaveState(her);
    Talise_fn_HasSavedState(her, &saved);
    EXPECT_EQ(saved, 1);

    // She is moved away after the save, so her position tells which path a restore took: 30.5 if
    // she was left alone, 10.5 if the record placed her.
    Place(her, {30.5f, 30.5f, 0.0f});
    T::mi_CombatEnabled(Her()) = 0;
    T::mi_DodgeEnabled(Her()) = 0;
    // With this checkpoint entry the restore passes over the record, although one exists under her
    // key. It still has an effect, because the sidestep is switched on.
    SlotsGlobalState::mi_CheckpointEntry(Vars(globalState)) = int32_t(0x0d002504);
    Talise_fn_RestoreState(her);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(her, &at);
    EXPECT_FLOAT_EQ(at.x, 30.5f) << "the fresh map ignores the record";
    EXPECT_EQ(T::mi_CombatEnabled(Her()), 0);
    EXPECT_EQ(T::mi_DodgeEnabled(Her()), 1) << "she starts with the sidestep allowed";

    // With -1 as the entry the same call uses the record. That it still can shows that the restore
    // which ignored the record did not use it up or delete it.
    SlotsGlobalState::mi_CheckpointEntry(Vars(globalState)) = -1;
    Talise_fn_RestoreState(her);
    AI_EvalFunc_OBJPosGet_C(her, &at);
    EXPECT_FLOAT_EQ(at.x, 10.5f) << "back where she was saved";
    EXPECT_EQ(T::mi_CombatEnabled(Her()), 1);
    EXPECT_EQ(T::mi_DodgeEnabled(Her()), 0);
}

} // namespace

namespace {

// The pose began at the current time, so the bit 0x80 is still set after one frame (1 s) and gone
// after the second (2 s), on either side of the 1.5 s limit. The look is treated unevenly: it
// fades step by step under action 3, but jumps straight to 1 under action 1.
TEST_F(CompanionState, TheHurtPoseEndsAfterOneAndAHalfSecondsAndTheHeadLookFollowsStanding) {
    T::mi_MoveFlags(Her()) = 0x80;
    T::mf_HurtTime(Her()) = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_ACTActionSet_C(her, 3);
    T::mf_HeadLookBlend(Her()) = 0.5f;
    Frame();
    // The frame time is set by hand to a small step, giving 0.5 - 0.2 = 0.3. A whole second taken
    // from 0.5 would go past zero and hide the rate.
    T::mf_FrameTime(Her()) = 0.2f;
    Run(Talise_HeadLookTrack);
    EXPECT_EQ(T::mi_MoveFlags(Her()) & 0x80, 0x80) << "1 s";
    EXPECT_FLOAT_EQ(T::mf_HeadLookBlend(Her()), 0.3f) << "walking: the look fades by the frame time";
    Frame();
    Run(Talise_HeadLookTrack);
    EXPECT_EQ(T::mi_MoveFlags(Her()) & 0x80, 0) << "2 s";
    AI_EvalFunc_ACTActionSet_C(her, 1);
    Run(Talise_HeadLookTrack);
    EXPECT_FLOAT_EQ(T::mf_HeadLookBlend(Her()), 1.0f) << "standing: full look";
}

// Deactivation empties global entry 1 whichever map is requested, while the save depends on that
// map: the first value leaves a record and the second does not.
TEST_F(CompanionState, DeactivatedSheIsNoLongerTheCompanionAndSavesUnlessTheFrontEndIsNext) {
    struct Case {
        uint32_t requested;
        int32_t saved;
    } cases[] = {{0x0b0000aa, 1}, {0x0e00016c, 0}};
    // The key is raised before each case, so the second case looks under a key that the first
    // never wrote to. With a shared key, the record from the first case would make the second one
    // fail.
    int32_t key = 0x33005a00;
    for (const Case &c : cases) {
        // The track clears this entry, so it has to be filled again for each case, or the second
        // check would pass on what the first left behind.
        AI_EvalFunc_AIGlobalSet_C(her, 1);
        T::mi_OwnerKey(Her()) = ++key;
        SlotsGlobalState::mi_RequestedMap(Vars(globalState)) = c.requested;
        Run(Talise_DeactivationTrack);
        EXPECT_EQ(AI_EvalFunc_AIGlobalGet_C(1), nullptr);
        int32_t saved = -1;
        Talise_fn_HasSavedState(her, &saved);
        EXPECT_EQ(saved, c.saved) << std::hex << c.requested;
    }
    // The just-activated answer depends on the time since this track ran: 1 straight away and 0
    // after five frames of a second each.
    Run(Talise_ActivationTrack);
    int32_t fresh = 0;
    Talise_fn_IsJustActivated(her, &fresh);
    EXPECT_EQ(fresh, 1);
    for (int s = 0; s < 5; ++s) Frame();
    Talise_fn_IsJustActivated(her, &fresh);
    EXPECT_EQ(fresh, 0) << "5 s later";
}

} // namespace

namespace {

using Absent = OBJ_tdst_GameObject *;

// What her procedures answer, and which block they would write, when the
// object handed over (entry 1 of the global object table) is empty.
TEST_F(CompanionState, WithoutHerEveryProcedureAnswersNeutrallyAndChangesNothing) {
    // Her table entry is emptied, but she still exists and the test still holds her pointer. A
    // procedure that reached her by some other way would therefore show up in her variables.
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
    const uint8_t *block = AI_InstanceOf(her)->pc_VarsBuffer;
    // This is a byte copy of her whole variable block, sized as its number of words times four. It
    // is compared once at the end, after the calls for both kinds of absent object.
    const std::vector<uint8_t> before(block, block + T::Info().ul_Words * 4);
    // Each answer starts from a value that is not the neutral one, mostly 77, so a procedure that
    // returns early without writing its result fails too. The lambdas capture nothing and can
    // therefore be stored as plain function pointers, which brings procedures with different
    // parameters into one table. The neutral answer of Talise_fn_SelectInteractionSlot is -1,
    // since 0 is a usable slot index.
    struct Answer {
        const char *what;
        int32_t neutral;
        int32_t (*call)(Absent);
    } answers[] = {
        {"GetCounter", 0, [](Absent c) { int32_t o = 77; Talise_fn_GetCounter(c, &o); return o; }},
        {"GetVar124", 0, [](Absent c) { int32_t o = 77; Talise_fn_GetVar124(c, &o); return o; }},
        {"IsLifeGaugeShown", 0, [](Absent c) { int32_t o = 77; Talise_fn_IsLifeGaugeShown(c, &o); return o; }},
        {"IsDown", 0, [](Absent c) { int32_t o = 77; Talise_fn_IsDown(c, &o); return o; }},
        {"GetActorPriority", 0, [](Absent c) { int32_t o = 77; Talise_fn_GetActorPriority(c, &o); return o; }},
        {"IsJustActivated", 0, [](Absent c) { int32_t o = 77; Talise_fn_IsJustActivated(c, &o); return o; }},
        {"HasSavedState", 0, [](Absent c) { int32_t o = 77; Talise_fn_HasSavedState(c, &o); return o; }},
        {"IsGroundMissing", 0, [](Absent c) { int32_t o = 77; Talise_fn_IsGroundMissing(c, &o); return o; }},
        {"PickIdleVariant", 0, [](Absent c) { int32_t o = 77; Talise_fn_PickIdleVariant(c, &o); return o; }},
        {"IsCrossingAhead", 0, [](Absent c) { int32_t o = 77; Talise_fn_IsCrossingAhead(c, &o); return o; }},
        {"IsNearBlockedCell", 0, [](Absent c) { int32_t o = 77; Talise_fn_IsNearBlockedCell(c, &o); return o; }},
        {"ReleaseReservedObjects", 0,
         [](Absent c) { int32_t o = 77; Talise_fn_ReleaseReservedObjects(c, &o); return o; }},
        {"SelectInteractionSlot", -1,
         [](Absent c) { int32_t o = 77; Talise_fn_SelectInteractionSlot(c, &o); return o; }},
        {"FindLastOpenPoint", 0, [](Absent c) { int32_t o = 77; Talise_fn_FindLastOpenPoint(c, &o, 5); return o; }},
        {"PlanPathTo", 0,
         [](Absent c) {
             // The destination is an ordinary point, so the answer of 0 has to come from the
             // missing object and not from a bad argument.
             int32_t o = 77;
             const MATH_tdst_Vector to{3.0f, 3.0f, 0.0f};
             Talise_fn_PlanPathTo(c, &o, &to);
             return o;
         }},
        {"CanSeeHero", 0, [](Absent c) { int32_t o = 77; Talise_fn_CanSeeHero(c, &o, 40.0f, 1, 1.5f); return o; }},
        {"GetHeadEntry", 0,
         [](Absent c) { uint32_t o = 77; Talise_fn_GetHeadEntry(c, &o); return int32_t(o); }},
        {"GetAttachedPosition", 0,
         [](Absent c) {
             // The vector starts at 7, 7, 7 and is folded into one number: 0 only if all three
             // components were written as zero, otherwise 1.
             MATH_tdst_Vector o{7.0f, 7.0f, 7.0f};
             Talise_fn_GetAttachedPosition(c, &o);
             return int32_t(o.x != 0.0f || o.y != 0.0f || o.z != 0.0f);
         }},
        {"RayToGoal", 0,
         [](Absent c) { Absent o = Absent(1); Talise_fn_RayToGoal(c, &o); return int32_t(o != nullptr); }},
        {"RayToWaypoint", 0,
         [](Absent c) { Absent o = Absent(1); Talise_fn_RayToWaypoint(c, &o); return int32_t(o != nullptr); }},
        {"ProcessEventMessages", 0,
         [](Absent c) {
             int32_t o = 77;
             const AI_tdst_Message m{};
             Talise_ProcessEventMessages(c, &o, &m);
             return o;
         }},
        {"ProcessHurtMessages", 0,
         [](Absent c) {
             int32_t o = 77;
             const AI_tdst_Message m{};
             Talise_ProcessHurtMessages(c, &o, &m);
             return o;
         }},
        {"ProcessNotifyMessages", 0,
         [](Absent c) {
             int32_t o = 77;
             const AI_tdst_Message m{};
             Talise_ProcessNotifyMessages(c, &o, &m);
             return o;
         }},
    };
    // These procedures give no answer to check. They are judged by what they leave behind, namely
    // her variable block and the camera's messages, and by the test getting through them at all.
    void (*const steps[])(Absent) = {
        [](Absent c) { Talise_fn_OrderWalkTo(c, 1); },
        [](Absent c) { Talise_fn_OrderRunToMainActor(c); },
        [](Absent c) { Talise_fn_OrderTeleportTo(c, 1); },
        [](Absent c) { Talise_fn_RequestInteraction(c, 1); },
        [](Absent c) { Talise_fn_ClearOrders(c); },
        [](Absent c) { Talise_fn_ForgetObject(c, 1); },
        [](Absent c) { Talise_fn_ForgetTarget(c, nullptr); },
        [](Absent c) { Talise_fn_RemoveInteractionPoint(c, 1); },
        [](Absent c) { Talise_fn_ResetInteractionSlots(c); },
        [](Absent c) { Talise_fn_UpdateInteractionSlots(c); },
        [](Absent c) { Talise_fn_ApplyInteractionSlot(c, 0); },
        [](Absent c) { Talise_fn_FollowPath(c, 1); },
        [](Absent c) { Talise_fn_SetStateWord(c, 9); },
        [](Absent c) { Talise_fn_SetStateWord2(c, 9); },
        [](Absent c) { Talise_fn_SetStateWord3(c, 9); },
        [](Absent c) { Talise_fn_SetVoiceBank(c, 9); },
        [](Absent c) { Talise_fn_SetSlot408(c, 9); },
        [](Absent c) { Talise_fn_SetAttachedObject(c, 1); },
        [](Absent c) { Talise_fn_SetTimerRunning(c, 1); },
        [](Absent c) { Talise_fn_ShowWeaponEntry(c, 1); },
        [](Absent c) { Talise_fn_ShowGearEntries(c, 1); },
        [](Absent c) {
            const MATH_tdst_Vector at{3.0f, 3.0f, 0.0f};
            Talise_fn_PlaceAt(c, &at, &at);
        },
        [](Absent c) { Talise_fn_ResetMoveState(c); },
        [](Absent c) { Talise_fn_ResumeNormal(c, 5); },
        [](Absent c) { Talise_fn_WithdrawFromManagers(c); },
        [](Absent c) { Talise_fn_Release(c); },
        [](Absent c) { Talise_fn_SaveState(c); },
        [](Absent c) { Talise_fn_RestoreState(c); },
        [](Absent c) { Talise_fn_ApplySavedBits(c, -1); },
        [](Absent c) {
            const AI_tdst_Message m{};
            Talise_fn_TakeHit(c, &m);
        },
        [](Absent c) { Talise_fn_StartDefeat(c, 75); },
    };
    // Both lists run twice. The second value is not an address but the small number 2 in a
    // pointer's place, so a plain null test would let it through and reading from it would fault.
    for (Absent absent : {Absent(nullptr), Absent(2)}) {
        SCOPED_TRACE(absent ? "reference code 2" : "no object");
        for (const Answer &a : answers) EXPECT_EQ(a.call(absent), a.neutral) << a.what;
        for (auto step : steps) step(absent);
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), block)) << "her block is untouched";
    // The list contains both a hit and a defeat, so an empty message count on the camera covers an
    // effect that her own block would not show.
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(camera), 0) << "no defeat reached the camera";
}

} // namespace
