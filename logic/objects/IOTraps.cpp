/*
 * Drives a trap through its run modes, 0 asleep to 9 last step of the reset, by swapping the row
 * on track 2. The message row turns messages into trigger, stop, save and event calls; those
 * mostly set state, which the warm-up, attack and reset rows read at fixed points. These three
 * share the run mode, the mode's time stamp, the pending stop and the restart count, and hand over
 * through IO_Traps_fn_SetRunMode, which needs the row cache refreshed first. Arming and type-15
 * modifier changes are reconciled separately by the follow row, which compares a wanted word with
 * the last one applied.
 */
#include "logic/objects/IOTraps.h"

#include <algorithm>
#include <iterator>

#include "IO_TrapsLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/IOTrapParts.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/WellKnown.h"

namespace {

// These values index g_trapsRefs, so their order must match its initialiser list entry for entry;
// kTrapsKeys comes last and gives the size.
enum { kTrapsHero, kMessageRow, kSetUpRow, kAttackRow, kStartRow, kWarmUpRow, kResetRow, kTrapsKeys };
RefCache<kTrapsKeys> g_trapsRefs({{{'(', AIModel_C_Key_Hero},
                         {'\'', IO_Traps_C_MessageRow},
                         {'\'', IO_Traps_C_SetUpRow},
                         {'\'', IO_Traps_C_AttackRow},
                         {'\'', IO_Traps_C_StartRow},
                         {'\'', IO_Traps_C_WarmUpRow},
                         {'\'', IO_Traps_C_ResetRow}}});

constexpr const char *kTrapsKeyNotSet = "IO Traps: The owner key is not set for this object";
constexpr int32_t kRunTrack = 2;
// The first two are numbers of calls a row lets pass before it acts; kLastMode bounds the saved
// run mode that a restore accepts.
constexpr int32_t kSetUpFrames = 2, kWarmUpFrames = 8, kLastMode = 9;
constexpr int32_t kIdleFlag = 0x4000;
// Change of the rate factor per second: going from 1.0 to 1.5 takes one second.
constexpr float kRateChange = 0.5f;
// The type-15 modifiers (every one of them) the follow row switches.
constexpr int32_t kSoundModifier = 15, kEveryModifier = -1;
// Actions of the trap's kit.
constexpr int32_t kRestAction = int32_t(0x80000000), kArmAction = int32_t(0x80000002);
constexpr int32_t kRightAction = int32_t(0x80000004), kLeftAction = int32_t(0x80000005);
constexpr int32_t kResetAction = int32_t(0x80000007), kRepeatRight = 4, kRepeatLeft = 5;
// Messages.
constexpr int32_t kTrapsStart = 110, kStopMessage = 111, kEvent = 2, kTrapsSave = 7;
constexpr int32_t kArm = 213, kDisarm = 214, kTrapsRelease = 750, kHurtParam = 751, kForget = 752, kStrike = 753;

OBJ_tdst_GameObject *TrapsMe() { return AI_gpst_CurrentGameObject; }
int32_t TrapsType() { return SlotsIO_Traps::mi_TrapType(Self()); }
float TrapsNow() { return AI_EvalFunc_TIMEGet_C(); }
// Measures from the mode's time stamp, so the result depends on who last wrote mf_ModeTime:
// IO_Traps_fn_SetRunMode stamps it, while direct writes to mi_RunMode leave it alone.
bool Waited(float delay) { return AI_EvalFunc_TIMEElapsed_C(SlotsIO_Traps::mf_ModeTime(Self()), delay) != 0; }
bool Stopping() { return SlotsIO_Traps::mi_StopPending(Self()) != 0; }
bool TrapsFinished() { return AI_EvalFunc_ACTActionFinished_C(TrapsMe()) != 0; }
// The null test matters: without it, a row that could not be resolved would match an empty track
// and count as running.
bool RowRuns(int row) {
    AI_tdst_Function *function = g_trapsRefs.Function(row);
    return function && Self()->apst_TrackFunction[kRunTrack] == function;
}

// Plays the action at the trap's rate factor times the action's own rate.
void TrapsPlay(int32_t action) {
    // The action is set before the rate is read, so that the base rate belongs to the new action
    // and not the previous one. Keeping the base apart from the factor lets StepRate rescale it
    // every time without compounding: base 1.2 with factor 0.5 plays at 0.6.
    AI_EvalFunc_ACTActionSet_C(TrapsMe(), action);
    SlotsIO_Traps::mf_BaseRate(Self()) = AI_EvalFunc_ANIPlayerRateGet_C(TrapsMe(), 0);
    AI_EvalFunc_ANIPlayerRateSet_C(TrapsMe(), 0, SlotsIO_Traps::mf_BaseRate(Self()) * SlotsIO_Traps::mf_RateFactor(Self()));
}

// Moves the rate factor linearly towards its target. The min and max stop it at the target instead
// of swinging around it: factor 1.0, target 1.5 and a 0.1 second frame give 1.05, while 1.48 gives
// 1.5. A negative target ends at 0, so the factor does not turn negative.
void StepRate() {
    float &factor = SlotsIO_Traps::mf_RateFactor(Self());
    const float target = SlotsIO_Traps::mf_RateTarget(Self()), step = kRateChange * AI_EvalFunc_TIMEGetDt_C();
    factor = factor < target ? std::min(factor + step, target) : std::max(factor - step, target);
    factor = std::max(factor, 0.0f);
    AI_EvalFunc_ANIPlayerRateSet_C(TrapsMe(), 0, factor * SlotsIO_Traps::mf_BaseRate(Self()));
}

// Run mode 0 is what IO_Traps_fn_Trigger tests to wake the trap, so it has to be set together with
// clearing the track.
void Sleep() {
    SlotsIO_Traps::mi_RunMode(Self()) = 0;
    AI_EvalFunc_OBJFlagsSetMask_C(TrapsMe(), kIdleFlag, 0);
    AI_EvalFunc_AITrackClear_C(kRunTrack);
}

} // namespace

// The scope makes the trap's instance current, so Self() below is the trap's even when the caller
// runs in another object's context. Rows write mi_RunMode directly when they step to a mode of
// their own, and call this when another row must take over.
void IO_Traps_fn_SetRunMode(OBJ_tdst_GameObject *trap, int32_t mode) {
    SlotsIO_Traps::Procedure scope(trap);
    g_trapsRefs.Refresh();
    switch (mode) {
    case 0: AI_EvalFunc_AITrackClear_C(kRunTrack); break;
    case 1: AI_EvalFunc_AITrackChange_C(kRunTrack, g_trapsRefs.Function(kWarmUpRow)); break;
    case 4: AI_EvalFunc_AITrackChange_C(kRunTrack, g_trapsRefs.Function(kAttackRow)); break;
    case 7: AI_EvalFunc_AITrackChange_C(kRunTrack, g_trapsRefs.Function(kResetRow)); break;
    default: break;
    }
    // The delays of modes 1, 4 and 7 count from this stamp.
    SlotsIO_Traps::mf_ModeTime(Self()) = TrapsNow();
    SlotsIO_Traps::mi_RunMode(Self()) = mode;
}

void IO_Traps_fn_Trigger(OBJ_tdst_GameObject *trap, uint32_t activator) {
    SlotsIO_Traps::Procedure scope(trap);
    g_trapsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (SlotsIO_Traps::mi_RunMode(self) == 0) {
        // The activator is taken only on waking; a trigger that reaches a running trap leaves the
        // earlier one in place.
        SlotsIO_Traps::mo_Activator(self) = activator ? activator : g_trapsRefs.Value(kTrapsHero);
        SlotsIO_Traps::mi_StopPending(self) = 0;
        IO_Traps_fn_SetRunMode(trap, 1);
        // The count is 1 after a wake, not 0, which is why a stop has to zero it before the trap
        // can sleep.
        ++SlotsIO_Traps::mi_RestartCount(self);
        return;
    }
    // A running trap with no stop pending ignores further triggers.
    if (!Stopping()) return;
    // Before the reset, withdrawing the stop is enough for the trap to carry on. Once the reset
    // row runs, the stop stays pending so that the reset completes, and the count makes mode 9
    // start a new warm-up.
    if (RowRuns(kWarmUpRow) || RowRuns(kAttackRow))
        SlotsIO_Traps::mi_StopPending(self) = 0;
    else
        ++SlotsIO_Traps::mi_RestartCount(self);
}

// Only records the request; the rows act on it where the trap can leave its motion, so the trap
// may go on moving for a while.
void IO_Traps_fn_Stop(OBJ_tdst_GameObject *trap) {
    SlotsIO_Traps::Procedure scope(trap);
    g_trapsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (SlotsIO_Traps::mi_RunMode(self) == 0) return;
    if (!Stopping()) {
        SlotsIO_Traps::mi_StopPending(self) = 1;
        // Drops the count left by the wake, otherwise mode 9 would restart the trap instead of
        // putting it to sleep.
        SlotsIO_Traps::mi_RestartCount(self) = 0;
    } else if (RowRuns(kResetRow)) {
        // A second stop during the reset cancels a restart queued since the first. For example
        // stop, trigger, stop leaves the count at 0 and the trap sleeps.
        SlotsIO_Traps::mi_RestartCount(self) = 0;
    }
}

void IO_Traps_fn_SaveState(OBJ_tdst_GameObject *trap) {
    SlotsIO_Traps::Procedure scope(trap);
    AI_tdst_Instance *self = Self();
    // A trap with a stop pending is filed as asleep, so a restore does not wake it.
    IO_SaveState(SlotsIO_Traps::OwnerKey(self), kTrapsKeyNotSet, Stopping() ? 0 : SlotsIO_Traps::mi_RunMode(self));
}

void IO_Traps_fn_RestoreState(OBJ_tdst_GameObject *trap) {
    SlotsIO_Traps::Procedure scope(trap);
    const IO_tdst_SavedState saved = IO_RestoreState(SlotsIO_Traps::OwnerKey(Self()), kTrapsKeyNotSet);
    if (!saved.b_Integer) return;
    // Modes 0 to 9 are accepted; anything else is reported and leaves the trap as initialised.
    if (saved.i_Integer < 0 || saved.i_Integer > kLastMode) {
        AIModel_Trace("IO Traps: the saved run mode is not one of the trap's, the trap starts afresh");
        return;
    }
    // The saved mode only tells running from asleep: a saved 5 does not resume the attack but
    // triggers a fresh start at mode 1, with the hero as activator because 0 is passed.
    if (SlotsIO_Traps::mi_RunMode(Self()) == 0 && saved.i_Integer != 0) IO_Traps_fn_Trigger(TrapsMe(), 0);
}

void Trap_fn_Arm(OBJ_tdst_GameObject *trap) {
    SlotsIO_Traps::Procedure scope(trap);
    TrapParts::SetArmed(trap, true);
}

void Trap_fn_Disarm(OBJ_tdst_GameObject *trap) {
    SlotsIO_Traps::Procedure scope(trap);
    TrapParts::SetArmed(trap, false);
}

void Trap_fn_CheckHit(OBJ_tdst_GameObject *trap) {
    SlotsIO_Traps::Procedure scope(trap);
    TrapParts::CheckHit(trap);
}

int IO_Traps_InitTrack() {
    OBJ_tdst_GameObject *trap = TrapsMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_Traps::Fits(self)) return AIModel_C_TrackDone;
    g_trapsRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(trap);
    // Missing flags are only reported; initialisation goes on.
    if (!AI_EvalFunc_OBJExtFlagsTest_C(trap, 4096) || !AI_EvalFunc_OBJExtFlagsTest_C(trap, 1024))
        AIModel_Trace("IO Traps: the object lacks the extended flags 4096 and 1024");
    if (SlotsIO_Traps::OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kTrapsKeyNotSet);
    // Sets the wanted state only; the follow row applies it when it differs from the shown word.
    if (TrapsType() == 5 || TrapsType() == 8 || TrapsType() == 9) SlotsIO_Traps::mi_Modifier15On(self) = 1;
    SlotsIO_Traps::mi_RunMode(self) = 0;
    TrapParts::Record(trap);
    SlotsIO_Traps::mo_Activator(self) = 0;
    SlotsIO_Traps::mi_HurtParam(self) = 2;
    if (AI_EvalFunc_OBJIdentityFlagsTest_C(trap, 1024)) AI_EvalFunc_COLZoneTagSet_C(trap, 3, 8);
    // Emptied here because the set-up row fills in the parts only some frames later.
    for (int32_t s = 0; s < 3; ++s) SlotsIO_Traps::mo_Part(self, s) = 0;
    // Both words start equal, so the follow row sees no arming change to apply.
    SlotsIO_Traps::mi_Armed(self) = SlotsIO_Traps::mi_ArmedCopy(self) = 0;
    if (AI_EvalFunc_OBJIdentityFlagsTest_C(trap, 2)) TrapsPlay(kRestAction);
    AI_EvalFunc_AITrackCurChange_C(g_trapsRefs.Function(kStartRow));
    return AIModel_C_TrackDone;
}

// The restore comes before the automatic start. If it has already woken the trap, the second
// trigger finds it running with no stop pending and does nothing.
int IO_Traps_StartTrack() {
    if (!SlotsIO_Traps::Fits(Self())) return AIModel_C_TrackDone;
    g_trapsRefs.Refresh();
    IO_Traps_fn_RestoreState(TrapsMe());
    AI_EvalFunc_AITrackChange_C(0, g_trapsRefs.Function(kMessageRow));
    if (SlotsIO_Traps::mi_AutoStart(Self())) IO_Traps_fn_Trigger(TrapsMe(), 0);
    return AIModel_C_TrackDone;
}

int IO_Traps_SetUpTrack() {
    OBJ_tdst_GameObject *trap = TrapsMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_Traps::Fits(self)) return AIModel_C_TrackDone;
    // Calls that find the count at 0 or 1 only raise it; the call that finds 2 builds the parts.
    if (SlotsIO_Traps::mi_FrameCount(self) < kSetUpFrames) {
        ++SlotsIO_Traps::mi_FrameCount(self);
        return AIModel_C_TrackDone;
    }
    TrapParts::SetUp(trap);
    // Disarming follows the set-up so that it also reaches the parts just made. The row then
    // clears its own track, so the set-up is not repeated.
    Trap_fn_Disarm(trap);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int IO_Traps_MessageTrack() {
    OBJ_tdst_GameObject *trap = TrapsMe();
    if (!SlotsIO_Traps::Fits(Self())) return AIModel_C_TrackDone;
    // Empties the whole queue in one call, so several messages in a frame all take effect, in the
    // order the queue hands them out.
    while (AI_EvalFunc_MSGCount_C(trap) > 0) {
        // Copied by value, so the handlers do not depend on the queue's storage while they run.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(trap);
        if (message.i_Id == kTrapsStart) {
            // The sender becomes the activator of a sleeping trap; a zero sender word falls back
            // to the hero.
            IO_Traps_fn_Trigger(TrapsMe(), message.st_Sender.ul_Word);
        } else if (message.i_Id == kStopMessage) {
            IO_Traps_fn_Stop(TrapsMe());
        } else if (message.i_Id == kTrapsSave && message.i_Int1 == 1) {
            IO_Traps_fn_SaveState(TrapsMe());
        } else if (message.i_Id == kEvent) {
            switch (message.i_Int1) {
            case kArm: Trap_fn_Arm(trap); break;
            case kDisarm: Trap_fn_Disarm(trap); break;
            case kTrapsRelease: TrapParts::ReleaseHeld(trap); break;
            case kHurtParam: SlotsIO_Traps::mi_HurtParam(Self()) = message.i_Int2; break;
            case kForget: TrapParts::ClearHits(); break;
            case kStrike: TrapParts::StrikeEffects(trap, message.i_Int2); break;
            default: break;
            }
        }
    }
    // Expiry and the rate step run on every call, with or without messages, so the rate keeps
    // moving to its target whichever row holds track 2.
    TrapParts::ExpireHits();
    StepRate();
    return AIModel_C_TrackDone;
}

int IO_Traps_WarmUpTrack() {
    OBJ_tdst_GameObject *trap = TrapsMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_Traps::Fits(self)) return AIModel_C_TrackDone;
    g_trapsRefs.Refresh();
    // Leaving the switch with break runs the next mode in the same call, while return waits for
    // the next one. A trap without an arm action can thus pass from mode 1 through 3 to the attack
    // row in a single call.
    for (;;) {
        switch (SlotsIO_Traps::mi_RunMode(self)) {
        case 1:
            // Counts 0 to 7 return at once; the warm-up delay is tested only from 8 on, and both
            // must be met.
            if (SlotsIO_Traps::mi_FrameCount(self) < kWarmUpFrames) {
                ++SlotsIO_Traps::mi_FrameCount(self);
                return AIModel_C_TrackDone;
            }
            if (!Waited(SlotsIO_Traps::mf_WarmUpDelay(self))) return AIModel_C_TrackDone;
            // Type 1 lies in wait here, testing the reach on each call. A stop puts it straight to
            // sleep, with no reset, as no action of this cycle has been played yet; the pending
            // flag is cleared by hand because mode 9 is skipped.
            if (TrapsType() == 1) {
                if (Stopping()) {
                    SlotsIO_Traps::mi_StopPending(self) = 0;
                    IO_Traps_fn_SetRunMode(TrapsMe(), 0);
                    return AIModel_C_TrackDone;
                }
                if (!TrapParts::HeroInReach(trap)) return AIModel_C_TrackDone;
                Trap_fn_Arm(trap);
            }
            TrapParts::WarmUp(trap);
            if (SlotsIO_Traps::mi_UseArmAction(self)) {
                TrapsPlay(kArmAction);
                SlotsIO_Traps::mi_RunMode(self) = 2;
            } else {
                SlotsIO_Traps::mi_RunMode(self) = 3;
                SlotsIO_Traps::mf_ModeTime(self) = TrapsNow();
            }
            break;
        case 2:
            // Type 4 can already hurt while its arm action plays.
            if (TrapsType() == 4) Trap_fn_CheckHit(trap);
            if (!TrapsFinished()) return AIModel_C_TrackDone;
            SlotsIO_Traps::mi_RunMode(self) = 3;
            SlotsIO_Traps::mf_ModeTime(self) = TrapsNow();
            break;
        case 3:
            // A stop that came during the warm-up is honoured here, and the attack is skipped.
            if (Stopping()) {
                IO_Traps_fn_SetRunMode(TrapsMe(), 7);
            } else {
                // The side has to be chosen before the attack row runs, since mode 4 picks its
                // action from the side words.
                if (TrapsType() == TrapParts::C_BladeWall) TrapParts::ChooseSide(trap);
                if (TrapsType() == 5 || TrapsType() == 9) TrapParts::ShowEffects(true);
                IO_Traps_fn_SetRunMode(TrapsMe(), 4);
            }
            Trap_fn_CheckHit(trap);
            return AIModel_C_TrackDone;
        default: return AIModel_C_TrackDone;
        }
    }
}

int IO_Traps_AttackTrack() {
    OBJ_tdst_GameObject *trap = TrapsMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_Traps::Fits(self)) return AIModel_C_TrackDone;
    g_trapsRefs.Refresh();
    const bool bladeWall = TrapsType() == TrapParts::C_BladeWall;
    for (;;) {
        switch (SlotsIO_Traps::mi_RunMode(self)) {
        case 4:
            if (!Waited(SlotsIO_Traps::mf_AttackDelay(self))) return AIModel_C_TrackDone;
            SlotsIO_Traps::mf_ModeTime(self) = 0.0f;
            // Sets only the target; StepRate brings the playing rate there gradually.
            SlotsIO_Traps::mf_RateTarget(self) = SlotsIO_Traps::mf_AttackRate(self);
            // The left side wins when both words are set; with neither, no action is played here.
            if (SlotsIO_Traps::mi_LeftSide(self))
                TrapsPlay(kLeftAction);
            else if (SlotsIO_Traps::mi_RightSide(self))
                TrapsPlay(kRightAction);
            TrapParts::StartAttack(trap);
            SlotsIO_Traps::mi_RunMode(self) = 5;
            break;
        case 5: {
            // Traps other than the blade wall repeat the left action for as long as mode 5 lasts,
            // so its end does not end the attack.
            if (!bladeWall && SlotsIO_Traps::mi_LeftSide(self) && TrapsFinished()) TrapsPlay(kLeftAction);
            // Tested before the end checks, so the last call of an attack can still hurt.
            Trap_fn_CheckHit(trap);
            const bool checked = TrapParts::AttackDone(trap);
            // The end of an action finishes the attack for a right-side trap and for either side
            // of the blade wall. A trap with only the left side set leaves by a stop or by
            // TrapParts::AttackDone.
            const bool swung = (SlotsIO_Traps::mi_RightSide(self) || (bladeWall && SlotsIO_Traps::mi_LeftSide(self))) && TrapsFinished();
            if (!(swung || Stopping() || checked)) return AIModel_C_TrackDone;
            // Zero marks the first pass of mode 6, which then stamps the time and disarms once;
            // without it the cool-down would be measured from an old stamp.
            SlotsIO_Traps::mf_ModeTime(self) = 0.0f;
            SlotsIO_Traps::mi_RunMode(self) = 6;
            break;
        }
        case 6:
            if (SlotsIO_Traps::mf_ModeTime(self) == 0.0f) {
                SlotsIO_Traps::mf_ModeTime(self) = TrapsNow();
                // Type 1 stays armed through its cool-down and until mode 9 disarms it.
                if (TrapsType() != 1) Trap_fn_Disarm(trap);
            }
            // A stop does not wait for the cool-down, only for the current action to finish, so
            // the motion is not cut off.
            if (Stopping()) {
                if (TrapsFinished()) {
                    SlotsIO_Traps::mf_RateTarget(self) = 1.0f;
                    IO_Traps_fn_SetRunMode(TrapsMe(), 7);
                }
                return AIModel_C_TrackDone;
            }
            if (!Waited(SlotsIO_Traps::mf_CoolDown(self))) return AIModel_C_TrackDone;
            // Type 1 strikes once per cycle and goes to the reset even without a stop; mode 9 then
            // rearms it.
            if (TrapsType() == 1) {
                SlotsIO_Traps::mf_RateTarget(self) = 1.0f;
                IO_Traps_fn_SetRunMode(TrapsMe(), 7);
                return AIModel_C_TrackDone;
            }
            // The blade wall chooses its side again for each repeat.
            if (bladeWall) {
                TrapParts::ChooseSide(trap);
                TrapsPlay(SlotsIO_Traps::mi_LeftSide(self) ? kRepeatLeft : kRepeatRight);
            } else if (SlotsIO_Traps::mi_RightSide(self)) {
                TrapsPlay(kRepeatRight);
                SlotsIO_Traps::mi_HurtParam(self) = 1;
            }
            // The repeat enters mode 5 and not 4, so neither the attack delay nor
            // TrapParts::StartAttack is run again.
            SlotsIO_Traps::mf_ModeTime(self) = 0.0f;
            SlotsIO_Traps::mi_RunMode(self) = 5;
            // Undoes the disarming of the cool-down, without which the repeated attack would start
            // disarmed.
            Trap_fn_Arm(trap);
            return AIModel_C_TrackDone;
        default: return AIModel_C_TrackDone;
        }
    }
}

int IO_Traps_ResetTrack() {
    OBJ_tdst_GameObject *trap = TrapsMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_Traps::Fits(self)) return AIModel_C_TrackDone;
    g_trapsRefs.Refresh();
    for (;;) {
        switch (SlotsIO_Traps::mi_RunMode(self)) {
        case 7:
            if (!Waited(SlotsIO_Traps::mf_ResetDelay(self))) return AIModel_C_TrackDone;
            if (TrapsType() == 5 || TrapsType() == 9) SlotsIO_Traps::mi_Modifier15On(self) = 1;
            if (TrapsType() == 5 || TrapsType() == 8) AI_EvalFunc_COLInstanceFlags_C(trap, 0, 255);
            // Type 4 can hurt on its way back too: armed here, tested during mode 8 and disarmed
            // in mode 9.
            if (TrapsType() == 4) Trap_fn_Arm(trap);
            if (SlotsIO_Traps::mi_UseResetAction(self)) {
                TrapsPlay(kResetAction);
                SlotsIO_Traps::mi_RunMode(self) = 8;
            } else {
                SlotsIO_Traps::mi_RunMode(self) = 9;
            }
            break;
        case 8:
            if (TrapsType() == 4) Trap_fn_CheckHit(trap);
            if (!TrapsFinished()) return AIModel_C_TrackDone;
            SlotsIO_Traps::mi_RunMode(self) = 9;
            // With a reset action, the rearm delay counts from the end of that action. Without
            // one, it counts from the entry to mode 7: a reset delay of 2 and a rearm delay of 3
            // seconds leave 1 more second to wait.
            if (TrapsType() == 1) SlotsIO_Traps::mf_ModeTime(self) = TrapsNow();
            break;
        case 9:
            Trap_fn_Disarm(trap);
            if (Stopping()) {
                if (TrapsType() == 5 || TrapsType() == 9) {
                    TrapParts::ShowEffects(false);
                    TrapParts::ResetSlide(trap);
                }
                // Cleared before the restart below, or the new warm-up would run straight into the
                // old stop.
                SlotsIO_Traps::mi_StopPending(self) = 0;
            } else if (TrapsType() == 1) {
                if (Waited(SlotsIO_Traps::mf_RearmDelay(self))) IO_Traps_fn_SetRunMode(TrapsMe(), 1);
                return AIModel_C_TrackDone;
            }
            // The count serves as a yes or no: three triggers during the reset give one restart,
            // not three.
            if (SlotsIO_Traps::mi_RestartCount(self)) {
                IO_Traps_fn_SetRunMode(TrapsMe(), 1);
                SlotsIO_Traps::mi_RestartCount(self) = 0;
            } else {
                Sleep();
            }
            return AIModel_C_TrackDone;
        default: return AIModel_C_TrackDone;
        }
    }
}

// The state is saved first, while the run mode still stands, and the parts are destroyed last
// because the result of that is the row's own.
int IO_Traps_CleanUpTrack() {
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_Traps::Fits(self)) return AIModel_C_TrackDone;
    IO_Traps_fn_SaveState(TrapsMe());
    TrapParts::ClearHits();
    SlotsIO_Traps::mo_Activator(self) = 0;
    return TrapParts::Destroy();
}

int IO_Traps_FollowTrack() {
    OBJ_tdst_GameObject *trap = TrapsMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_Traps::Fits(self)) return AIModel_C_TrackDone;
    const int32_t wanted = SlotsIO_Traps::mi_Modifier15On(self);
    // Must come before the shown word is updated below: the comparison is true only on the call
    // where the wanted state changes, and that is when the emission is switched.
    TrapParts::FollowEffects(trap, wanted != SlotsIO_Traps::mi_Modifier15Shown(self));
    if (wanted != SlotsIO_Traps::mi_Modifier15Shown(self)) {
        AI_EvalFunc_MDFEnable_C(trap, kSoundModifier, kEveryModifier, wanted ? 0 : 1);
        SlotsIO_Traps::mi_Modifier15Shown(self) = wanted;
    }
    // TrapParts::SetArmed writes both words, so a difference means that mi_Armed was written
    // directly; the collision flags are then brought into line with it.
    if (SlotsIO_Traps::mi_Armed(self) != SlotsIO_Traps::mi_ArmedCopy(self)) {
        TrapParts::SetArmed(trap, SlotsIO_Traps::mi_Armed(self) != 0);
        SlotsIO_Traps::mi_ArmedCopy(self) = SlotsIO_Traps::mi_Armed(self);
    }
    return AIModel_C_TrackDone;
}

int IO_Traps_SaveRow() {
    if (SlotsIO_Traps::Fits(Self())) IO_Traps_fn_SaveState(TrapsMe());
    return AIModel_C_TrackDone;
}

namespace {

// Ties each row key to the function that runs it; a new row needs its entry here, and one in
// g_trapsRefs as well if this code is to put it on a track.
const AI_tdst_CompiledRow kTrapsRows[] = {
    {IO_Traps_C_MessageRow, IO_Traps_MessageTrack}, {IO_Traps_C_SetUpRow, IO_Traps_SetUpTrack},
    {IO_Traps_C_AttackRow, IO_Traps_AttackTrack},   {IO_Traps_C_CleanUpRow, IO_Traps_CleanUpTrack},
    {IO_Traps_C_InitRow, IO_Traps_InitTrack},       {IO_Traps_C_StartRow, IO_Traps_StartTrack},
    {IO_Traps_C_WarmUpRow, IO_Traps_WarmUpTrack},   {IO_Traps_C_ResetRow, IO_Traps_ResetTrack},
    {IO_Traps_C_FollowRow, IO_Traps_FollowTrack},   {IO_Traps_C_SaveRow, IO_Traps_SaveRow},
};
// Kept at namespace scope because registration passes its address, which must stay valid
// afterwards.
AI_tdst_CompiledList g_trapsList{kTrapsRows, int32_t(std::size(kTrapsRows)), nullptr, SlotsIO_Traps::Info().ul_Words};

} // namespace

void IO_Traps_RegisterTracks() { AI_RegisterCompiledList(&g_trapsList); }
