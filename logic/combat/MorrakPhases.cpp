// The antagonist's start trigger, per-frame track and phase behaviours. The
// per-frame track (track 1) keeps his, his opponent's and the watched
// object's positions and sights, turns him toward the watched object or
// the opponent, and while the phase switch (word 40) is on sends track 3 to
// the gesture track on a gesture request, or to the behaviour of the
// current phase once the phase trigger (word 34) is set, or, after a
// gesture, back to it with its transition action. The introduction (phase
// 0), waiting (5) and vulnerable (6) phases are step machines on word 39.
#include "MorrakLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakLocal.h"
#include "logic/hero/Vantor.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {

using M = SlotsMorrak;

// kOpenMode is the value that the interaction test in MorrakInteraction.cpp compares with before
// it allows the finish.
constexpr int32_t kStartButton = 12, kNotification = 110, kIntroMode = 128, kOpenMode = 8, kAllInstanceFlags = 255;
// Phase numbers double as stage numbers for MorrakLocal_ChangeStage, except kBeaten, which has no
// stage and no row in kPhaseRows.
constexpr int32_t kIntro = 0, kWaiting = 5, kVulnerable = 6, kBeaten = 7;
constexpr float kPhaseDrain = 1.0f, kVulnerableTime = 15.0f, kFirstTaunt = 2.0f, kHeadHeight = 1.5f;

OBJ_tdst_GameObject *Obj(uint32_t ref) { return AIModel_ResolveRef(ref); }

// The position is written in any case, but the sight keeps its last value when there is no object.
void Look(OBJ_tdst_GameObject *object, MATH_tdst_Vector *position, MATH_tdst_Vector *sight) {
    *position = VectorOps::PositionOf(object);
    if (object) AI_EvalFunc_OBJSightGet_C(object, sight);
}

// Does nothing without a combat manager; the call's result in `out` is not used.
void TargetFlag(AI_tdst_Instance *self, int32_t value) {
    int32_t out = 0;
    if (OBJ_tdst_GameObject *combat = MorrakLocal_CombatManager())
        CombatManager_fn_SetTargetFlag(combat, &out, M::mo_Opponent(self), value);
}

// A phase behaviour's entry: the check of its phase and, at its first step, the drain while calm.
int32_t &PhaseStep(AI_tdst_Instance *self, int32_t phase, const char *track) {
    MorrakLocal_CheckStage(phase, track);
    int32_t &step = M::mi_PhaseStep(self);
    // The drain depends on the step at entry, so it repeats on each frame a behaviour stays at
    // step 0, as the waiting phase does until its action ends. A behaviour entered at a later step
    // does not drain.
    if (step == 0) MorrakLocal_DrainIfCalm(kPhaseDrain);
    return step;
}

// The behaviour of the current phase and its transition action, by phase 1, 3 or 5.
struct PhaseRow {
    int32_t phase, stage, step, transition;
};
// The step is where a phase trigger enters the behaviour. Phase 5 enters at step 1, past the step
// that would set action 96 again, so the trigger is seen at once.
constexpr PhaseRow kPhaseRows[] = {{1, 1, 16, 94}, {3, 3, 10, 95}, {kWaiting, kWaiting, 1, 96}};

const PhaseRow *RowOf(int32_t phase) {
    for (const PhaseRow &row : kPhaseRows)
        if (row.phase == phase) return &row;
    return nullptr;
}

} // namespace

int Morrak_WaitForStart() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    // Polled once a frame until the button is pressed. Then the order goes to himself and track 1
    // is switched to the per-frame track, so the poll ends.
    if (!AI_EvalFunc_INOButtonPressed_C(0, kStartButton)) return AIModel_C_TrackDone;
    VellEnemy_fn_SendOrder(me, me, kNotification, 0);
    MorrakLocal_ChangeTrack1ToMain();
    return AIModel_C_TrackDone;
}

int Morrak_Main() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    Look(me, &M::mv_OwnPosition(self), &M::mv_Sight(self));
    Look(Obj(M::mo_Opponent(self)), &M::mv_TargetPosition(self), &M::mv_TargetSight(self));
    OBJ_tdst_GameObject *watched = Obj(M::mo_Watched(self));
    if (watched) Look(watched, &M::mv_WatchedPosition(self), &M::mv_WatchedSight(self));
    // The watched object has priority; without one he turns to the opponent. The position is
    // copied after both have been updated, so it is this frame's.
    const MATH_tdst_Vector toward = watched ? M::mv_WatchedPosition(self) : M::mv_TargetPosition(self);
    int32_t facing = 0;
    Morrak_fn_TurnTowards(me, &facing, &toward, 1.0f);
    // The introduction and the vulnerable phase run with this word at 0, so nothing here can take
    // track 3 from them.
    if (M::mi_PhaseActive(self)) {
        const PhaseRow *row = RowOf(M::mi_Phase(self));
        if (!M::mi_TransitionPending(self)) {
            // A gesture request wins over a phase trigger on the same frame; the trigger is not
            // cleared here, so it can still act later.
            if (M::mi_InterruptA(self) || M::mi_InterruptB(self) || M::mi_InterruptC(self)) {
                MorrakLocal_ChangeStage(MorrakLocal_C_Gesture);
            } else if (M::mi_PhaseTrigger(self) && row) {
                // The step is set before the stage changes, so the behaviour begins at the row's
                // step, such as 16 for phase 1.
                M::mi_PhaseStep(self) = row->step;
                MorrakLocal_ChangeStage(row->stage);
            }
        } else if (MorrakLocal_ActionDone(me)) {
            // After a gesture the step word is left alone, so the behaviour goes on from where it
            // stood. The pending word is cleared even without a row, or this branch would be taken
            // for good.
            if (row) {
                AI_EvalFunc_ACTActionSet_C(me, row->transition);
                MorrakLocal_ChangeStage(row->stage);
            }
            M::mi_TransitionPending(self) = 0;
        }
    }
    // Taken after the turn, from his position raised by 1.5, and given to both head objects every
    // frame.
    const MATH_tdst_Vector head = VectorOps::Add(VectorOps::PositionOf(me), {0.0f, 0.0f, kHeadHeight});
    for (uint32_t ref : {M::mo_HeadObjectA(self), M::mo_HeadObjectB(self)})
        if (OBJ_tdst_GameObject *object = Obj(ref)) AI_EvalFunc_OBJPosSet_C(object, &head);
    return AIModel_C_TrackDone;
}

int Morrak_Phase_Intro() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    int32_t &step = PhaseStep(self, kIntro, "Morrak_Phase_Intro");
    switch (step) {
    case 0: {
        // Switched off first, so that the per-frame track does not send track 3 elsewhere during
        // the introduction.
        M::mi_PhaseActive(self) = 0;
        Morrak_fn_PlaceAtSpawn(me, 0);
        // The sight is taken after he has been placed at the spawn, since the direction to the
        // opponent depends on where he stands.
        const MATH_tdst_Vector look =
            VectorOps::Sub(VectorOps::PositionOf(Obj(M::mo_Opponent(self))), VectorOps::PositionOf(me));
        AI_EvalFunc_OBJSightSet_C(me, &look);
        Morrak_fn_SetPresent(me, 1);
        M::mi_MorrakMode(self) = kIntroMode;
        MorrakLocal_Voice(me, 1, 2, 1.0f);
        step = 1;
        break;
    }
    case 1:
        // The opening voice line paces this step; the later ones wait for the action set in the
        // step before.
        if (!AI_EvalFunc_SNDVoiceIdle_C()) break;
        AI_EvalFunc_SNDStateRequest_C(3);
        AI_EvalFunc_ACTActionSet_C(me, 36);
        Morrak_fn_ResetAttack(me);
        M::mi_IntroDone(self) = 1;
        step = 4;
        break;
    case 4:
        if (!MorrakLocal_ActionDone(me)) break;
        TargetFlag(self, 1);
        MorrakLocal_Voice(me, 16, 2, 0.5f);
        AI_EvalFunc_ACTActionSet_C(me, 89);
        step = 5;
        break;
    case 5:
        if (!MorrakLocal_ActionDone(me)) break;
        AI_EvalFunc_ACTActionSet_C(me, 71);
        step = 6;
        break;
    case 6:
        if (!MorrakLocal_ActionDone(me)) break;
        AI_EvalFunc_ACTActionSet_C(me, 84);
        step = 7;
        break;
    case 7:
        // Does not wait for action 84, which was set one frame earlier. The step word is shared by
        // the behaviours, so it goes back to 0 for phase 1.
        MorrakLocal_ChangeStage(1);
        M::mi_Phase(self) = 1;
        step = 0;
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int Morrak_Phase_Waiting() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    int32_t &step = PhaseStep(self, kWaiting, "Morrak_Phase_Waiting");
    switch (step) {
    case 0:
        // Coming from the vulnerable phase, this waits for the end of action 86, and only then
        // lets the per-frame track act again.
        if (!MorrakLocal_ActionDone(me)) break;
        M::mi_PhaseActive(self) = 1;
        AI_EvalFunc_ACTActionSet_C(me, 96);
        step = 1;
        break;
    case 1:
        if (!M::mi_PhaseTrigger(self)) break;
        // Switched off before the change of stage, as the trigger word is still set and the
        // per-frame track would otherwise keep acting on it. The vulnerable phase relies on the
        // action and the mode set here.
        M::mi_PhaseActive(self) = 0;
        MorrakLocal_ChangeStage(kVulnerable);
        AI_EvalFunc_ACTActionSet_C(me, 58);
        M::mi_MorrakMode(self) = kOpenMode;
        M::mi_Phase(self) = kVulnerable;
        step = 0;
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

namespace {

void FinalBlow(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    Vantor_fn_EnableControls(MorrakLocal_HeroObject(), 0);
    if (OBJ_tdst_GameObject *listener = Obj(M::mo_Listener(self)))
        VellEnemy_fn_SendOrder(me, listener, kNotification, 0);
    for (uint32_t ref : {M::mo_PropB(self), M::mo_PropA(self)}) {
        if (OBJ_tdst_GameObject *prop = Obj(ref)) {
            AI_EvalFunc_OBJHiddenSet_C(prop, 1);
            AI_EvalFunc_COLInstanceFlags_C(prop, 0, kAllInstanceFlags);
        }
    }
    M::mi_MorrakMode(self) = 0;
    TargetFlag(self, 0);
    // This runs from the behaviour on track 3 itself, so clearing it ends the vulnerable phase.
    // Phase 7 has no row, so the per-frame track has no behaviour to go back to.
    AI_EvalFunc_AITrackClear_C(3);
    M::mi_PhaseStep(self) = 0;
    M::mi_FinalBlow(self) = 0;
    M::mi_Phase(self) = kBeaten;
}

} // namespace

int Morrak_Phase_Vulnerable() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    int32_t &step = PhaseStep(self, kVulnerable, "Morrak_Phase_Vulnerable");
    // Read before the switch, so an action set in this frame is not taken for finished until a
    // later one.
    const bool finished = MorrakLocal_ActionDone(me);
    switch (step) {
    case 0:
        Morrak_fn_ResetDefense(me);
        Morrak_fn_SetCounterWindow(me, 1);
        step = 1;
        break;
    case 1: {
        // Waits for action 58, set by the waiting phase, so the 15 seconds start only when he is
        // down in the loop of action 43.
        if (!finished) break;
        AI_EvalFunc_ACTActionSet_C(me, 43);
        const float now = AI_EvalFunc_TIMEGet_C();
        M::mf_PhaseStartTime(self) = now;
        M::mf_PhaseDuration(self) = kVulnerableTime;
        M::mf_LastTauntTime(self) = now;
        M::mf_TauntDelay(self) = kFirstTaunt;
        step = 2;
        break;
    }
    case 2:
        // Tested before the time, so a final blow on the very frame the 15 seconds run out still
        // counts.
        if (M::mi_FinalBlow(self)) {
            FinalBlow(me, self);
        } else if (AI_EvalFunc_TIMEElapsed_C(M::mf_PhaseStartTime(self), M::mf_PhaseDuration(self))) {
            step = 3;
            Morrak_fn_SetCounterWindow(me, 0);
            // A request that comes too late must not stay set, or the next vulnerable phase would
            // end with it at once.
            M::mi_FinalBlow(self) = 0;
        } else if (finished) {
            // Taunts wait for the end of an action. If action 43 ends after 1.5 s, it is played
            // again, as the first delay is 2 s; if it ends next at 3 s, the taunt follows. Later
            // delays are drawn with the bounds 3 and 5.
            if (AI_EvalFunc_TIMEElapsed_C(M::mf_LastTauntTime(self), M::mf_TauntDelay(self))) {
                MorrakLocal_Voice(me, 30, 2, 0.5f);
                AI_EvalFunc_ACTActionSet_C(me, 44);
                M::mf_LastTauntTime(self) = AI_EvalFunc_TIMEGet_C();
                M::mf_TauntDelay(self) = float(AI_EvalFunc_MATHRandInt_C(3, 5));
            } else {
                AI_EvalFunc_ACTActionSet_C(me, 43);
            }
        }
        break;
    case 3:
        if (!finished) break;
        Morrak_fn_ResetAttack(me);
        AI_EvalFunc_ACTActionSet_C(me, 59);
        // The mode goes back to 0 as he recovers, which closes the finishing interaction.
        M::mi_MorrakMode(self) = 0;
        step = 4;
        break;
    case 4:
        if (!finished) break;
        MorrakLocal_Voice(me, 14, 2, 0.5f);
        AI_EvalFunc_ACTActionSet_C(me, 71);
        step = 5;
        break;
    case 5:
        if (!finished) break;
        AI_EvalFunc_ACTActionSet_C(me, 86);
        step = 6;
        break;
    case 6:
        // Without a final blow the fight returns to the waiting phase, so the two phases alternate
        // until the blow lands.
        MorrakLocal_ChangeStage(kWaiting);
        M::mi_Phase(self) = kWaiting;
        step = 0;
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}
