// The soldier's start-up, its message track and its short behaviour tracks
// (waiting for an action, getting up, lying down, falling).
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/combat/VellManTracks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/CameraRequests.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/combat/VellManHurt.h"
#include "logic/combat/VellManReactions.h"
#include "logic/combat/VellManSlice.h"
#include "logic/objects/VCRManager.h"
#include "logic/combat/VellManFrame.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

// The presence state 2 is what start-up leaves behind, and the end of a scripted action brings a
// soldier with another state back through VellEnemy_fn_EnterMode2.
constexpr int32_t kTracksPresent = 2, kHeldLimit = 4, kHitSlots = 5, kSwallowingHit = 70;
constexpr int32_t kDefenceMask = 0x110B, kOccupied = 32, kSkeleton30 = 30, kSecondShape = 2;
// The scripted mask 0x40000004 contains the bit 0x40000000 that the falling track handles by
// itself as kFallingDynamics, so a change to either constant touches both paths.
constexpr int32_t kScriptedControl = 0x40000004, kCollisionZoneFlags = 0x1C40;
constexpr float kReachMargin = 0.5f, kLyingFor = 7.0f, kRewindDrain = 0.3f;
constexpr int32_t kRecoveredChannelMode = 16;
// kFallingBit and kLanded are bits of mi_BehaviourFlags, whereas kFallingDynamics belongs to the
// dynamics flags. The lying-down track tests the bit kLanded as a plain 0x2.
constexpr int32_t kTracksFalling = 4, kLanding = 5, kLandingDust = 2, kFallingDynamics = 0x40000000, kFallingBit = 0x400000,
                  kLanded = 0x2;
constexpr float kLandingDustRadius = 1.0f, kLongFall = 0.8f, kJustHit = 0.05f;
constexpr int32_t kWeaponOn = 213, kWeaponOff = 214;
enum : int32_t { kMapChange = 111, kLevelEvent = 2, kHurt = 1, kScript = 7, kShake = 115, kSpecialOrder = 9345 };

// The enumerators index the key array below, so both must keep the same order. The first two rows
// are read with Object(), the other three with Function().
enum { kTracksKeyCamera, kTracksKeyRewind, kKeyMessage, kKeyLying, kKeyRow612, kTracksKeys };
RefCache<kTracksKeys> g_tracksRefs(std::array<AIModel_tdst_Key, kTracksKeys>{{{'(', AIModel_C_Key_Camera},
                                                            {'(', AIModel_C_Key_RewindManager},
                                                            {'\'', VellMan_C_MessageTrackKey},
                                                            {'\'', VellMan_C_LyingDownKey},
                                                            {'\'', VellMan_C_Row612Key}}});

OBJ_tdst_GameObject *TracksSoldier() { return AI_gpst_CurrentGameObject; }

bool TracksFinished(OBJ_tdst_GameObject *soldier) { return AI_EvalFunc_ACTActionFinished_C(soldier) != 0; }

// Taking control stops gravity and speed; giving it back stops the speed too but writes the fixed
// gravity (0, 0, -25), not the value from before. The two masks of each flag call swap sides
// between the cases, so a change made for one direction needs its mirror in the other.
void SetScriptedControl(OBJ_tdst_GameObject *soldier, bool scripted) {
    const MATH_tdst_Vector still{}, gravity{0.0f, 0.0f, -25.0f};
    AI_EvalFunc_DYNGravitySet_C(soldier, scripted ? &still : &gravity);
    AI_EvalFunc_DYNSpeedSet_C(soldier, &still);
    AI_EvalFunc_DYNFlagsSetMask_C(soldier, scripted ? 0 : kScriptedControl, scripted ? kScriptedControl : 0);
    AI_EvalFunc_COLCobFlagsSetMask_C(soldier, scripted ? 0 : -1, scripted ? -1 : 0);
}

// A code-213/214 message waits for its partner in the list of held messages.
struct Held {
    std::array<AI_tdst_Message, kHeldLimit> messages{};
    int32_t count = 0;
    // Keeps a copy, so the caller's message may go out of scope. Four fit; a fifth is traced and
    // dropped.
    void Hold(const AI_tdst_Message &message) {
        if (count >= kHeldLimit) {
            AIModel_Trace("AI Error: Too many held weapon messages");
            return;
        }
        messages[size_t(count++)] = message;
    }
};

// Works on one level event for the soldier whose track is running. The number is taken from
// i_Int2, but some codes read f_Float1 or the second reference instead; a code without a case is
// dropped silently.
void OnLevelEvent(OBJ_tdst_GameObject *soldier, const AI_tdst_Message &message, Held &held) {
    AI_tdst_Instance *self = Self();
    const int32_t value = message.i_Int2;
    switch (message.i_Int1) {
    case kWeaponOn:
        // With a 214 still queued this message is held for the next run and also acts now. If the
        // 213 is read first, it clears the slots, the 214 then finds no partner in the queue and
        // resets the weapon flags, and the 213 sent back acts again on the next run.
        if (AI_EvalFunc_MSGFind_C(soldier, kLevelEvent, kWeaponOff) >= 0) held.Hold(message);
        CombatActor::fn_ClearCombatSlots(soldier);
        CombatActor::fn_ClearHitList(soldier);
        break;
    case kWeaponOff:
        // Unlike the 213, a held 214 does nothing yet: its clearing and flag reset wait until it
        // is read with no 213 in the queue.
        if (AI_EvalFunc_MSGFind_C(soldier, kLevelEvent, kWeaponOn) >= 0) {
            held.Hold(message);
        } else {
            CombatActor::fn_ClearCombatSlots(soldier);
            CombatActor::VellEnemy_fn_ResetWeaponFlags(soldier);
        }
        break;
    case 224:
    case 225: {
        // The index starts at -1, which Enemy_fn_SetWeaponGlowMode refuses, so a channel lookup
        // that leaves it untouched changes no weapon.
        int32_t weapon = -1;
        CombatActor::fni_GetWeaponChannelIndex(soldier, &weapon, value);
        Enemy_fn_SetWeaponGlowMode(soldier, weapon, message.i_Int1 == 224 ? 1 : 2);
        break;
    }
    case 236:
    case 551: S::mo_Group(self) = message.st_Second.ul_Word; break;
    case 527: VellMan_fn_GrantAttackerSlot(soldier, value); break;
    case 528: VellMan_fn_ReleaseAttackerSlot(soldier, value); break;
    case 550: VellMan_fn_OnSpawnOrder(soldier, &message); break;
    case 552:
        // Both numbers must be above 0, which also keeps the division below from dividing by zero.
        // A message value of 6 with a distance class of 2 passes on 3.
        if (message.f_Float1 <= 0.0f || S::mf_DistanceClass(self) <= 0.0f)
            AIModel_Trace("AI Error: A value and its divisor must be positive");
        else
            VellEnemy_fn_SetValue(soldier, message.f_Float1 / S::mf_DistanceClass(self));
        break;
    case 556: {
        // The conversion cuts the fraction off, so 80.9 becomes 80 and 0.9 becomes 0. The trace
        // only reports a 0; life and maximum are written either way, and always to the same
        // number.
        const int32_t life = int32_t(message.f_Float1);
        if (life == 0) AIModel_Trace("AI Error: A life of 0 for the soldier");
        S::mi_Life(self) = life;
        S::mi_LifeMax(self) = life;
        break;
    }
    case 558:
    case 559: VellMan_fn_CheckScriptMessage(soldier, &message); break;
    default: break;
    }
}

void OnScript(OBJ_tdst_GameObject *soldier, const AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    // Asked once before the switch, so each case judges the script as it stood before this message
    // changed anything.
    int32_t idle = 0;
    VellMan_fn_IsScriptIdle(soldier, &idle);
    switch (message.i_Int1) {
    case 2: {
        // A sender that can't be resolved counts as not listed and takes the direct path. A listed
        // sender starts the action only while the script is idle.
        int32_t listed = 0;
        if (OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message.st_Sender.ul_Word))
            VellEnemy_fn_bIsListedActor(soldier, &listed, sender);
        if (!listed)
            VellMan_fn_PlayScriptedAction(soldier);
        else if (idle)
            VellMan_fn_StartScriptedAction(soldier);
        // Control is taken in every branch, also when a listed sender found the script busy and
        // nothing new was started.
        SetScriptedControl(soldier, true);
        break;
    }
    case 3:
        // A running script with a parameter other than -1 isn't ended here; the release is only
        // marked as pending. The message track clears that mark at the start of its next run, so
        // it has to be read before then.
        if (S::mi_ScriptParameter(self) != -1 && !idle)
            S::mi_ScriptedReleasePending(self) = 1;
        else
            VellMan_fn_EndScriptedAction(soldier);
        if (S::mi_PresenceState(self) != kTracksPresent) CombatActor::VellEnemy_fn_EnterMode2(soldier);
        SetScriptedControl(soldier, false);
        break;
    case 9: VellMan_fn_StoreScriptedAction(soldier, &message); break;
    case 10:
        // Code 10 plays what an earlier code 9 stored. Without one it is traced; with one but a
        // busy script the message passes without effect.
        if (!S::mi_ScriptStored(self))
            AIModel_Trace("AI Error: No scripted action stored");
        else if (idle)
            VellMan_fn_StartScriptedAction(soldier);
        break;
    default: break;
    }
}

// A shake (duration, roll and sight amplitudes; force, fade-in, fade-out) unless a hit swallows it.
void OnShake(const AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    bool swallowed = false;
    // The loop doesn't stop at the first match: every slot holding 70 is emptied, so two such hits
    // together swallow one shake, not two.
    for (int32_t i = 0; i < kHitSlots; ++i)
        if (S::mo_HitList(self, i) == kSwallowingHit) {
            S::mo_HitList(self, i) = 0;
            swallowed = true;
        }
    if (swallowed) return;
    g_tracksRefs.Refresh();
    // The keys are refreshed first because the camera is looked up anew for each shake. Without a
    // camera the shake is dropped.
    if (OBJ_tdst_GameObject *camera = g_tracksRefs.Object(kTracksKeyCamera))
        Camera_fn_StartShake(camera, message.af_Vector1[0], message.af_Vector1[1], message.af_Vector1[2],
                             AIModel_FloatSwitch(message.af_Vector2[0]), message.af_Vector2[1], message.af_Vector2[2]);
}

void OnCombatOrder(OBJ_tdst_GameObject *soldier, const AI_tdst_Message &message) {
    // The order is posted before the waiting question is asked, so the question sees the state
    // after posting. Only when no order waits does track 2 go to the lying-down function.
    CombatActor::fn_PostCombatOrder(soldier, &message);
    CombatActor::fn_UpdateTargetMessage(soldier, 0, 1);
    int32_t waiting = 0;
    CombatActor::fni_IsNextOrderWaiting(soldier, &waiting);
    g_tracksRefs.Refresh();
    if (!waiting) AI_EvalFunc_AITrackChange_C(2, g_tracksRefs.Function(kKeyLying));
}

} // namespace

// Empties the whole queue in one run and hands each message to its handler by identifier. Unknown
// identifiers are consumed without effect, and the track reports itself done on every path.
int VellMan_MessageTrack() {
    OBJ_tdst_GameObject *soldier = TracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    // The pending release lasts for one run only; code 3 of a script message sets it again if it
    // is still needed.
    S::mi_ScriptedReleasePending(self) = 0;
    Held held;
    while (AI_EvalFunc_MSGCount_C(soldier) > 0) {
        // Tested before each message, not once, so a handler that sets the flag makes the rest of
        // the queue vanish. This return also leaves the held messages unsent.
        if (S::mi_IgnoreMessages(self) == 1) {
            AI_EvalFunc_MSGClearAll_C(soldier);
            return AIModel_C_TrackDone;
        }
        // Taken as a copy because the handlers search the queue again and may hold the message
        // beyond this pass.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(soldier);
        switch (message.i_Id) {
        case kMapChange: S::mi_MapChangeSeen(self) = 1; break;
        case kLevelEvent: OnLevelEvent(soldier, message, held); break;
        case kHurt: {
            int32_t taken = 0;
            VellEnemy_fn_ProcessHurt(soldier, &taken, &message);
            break;
        }
        case kScript: OnScript(soldier, message); break;
        case kShake: OnShake(message); break;
        case CombatActor::C_CombatOrderId: OnCombatOrder(soldier, message); break;
        case kSpecialOrder:
            if (message.i_Int1 == 6235) VellMan_fn_OnDestinationMessage(soldier, &message);
            break;
        default: break;
        }
    }
    // Sent back only after the loop. Inside it they would raise the count again, the partner
    // search would start over, and the loop could keep itself alive.
    for (int32_t i = 0; i < held.count; ++i) AI_EvalFunc_MSGSend_C(soldier, &held.messages[size_t(i)]);
    g_tracksRefs.Refresh();
    // A diagnostic only, changing nothing: it reports a behaviour that isn't done while track 2
    // runs something other than row 612 and track 3 is empty.
    if (S::mi_BehaviourDone(self) == 0 && self->apst_TrackFunction[2] != g_tracksRefs.Function(kKeyRow612) &&
        !self->apst_TrackFunction[3])
        AIModel_Trace("AI Error: The soldier's behaviour waits on no action");
    return AIModel_C_TrackDone;
}

int VellMan_StartUpTrack() {
    OBJ_tdst_GameObject *soldier = TracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    const float now = AI_EvalFunc_TIMEGet_C();
    const MATH_tdst_Vector still{}, down{0.0f, 0.0f, -1.0f};
    AI_EvalFunc_MSGEnable_C(soldier);
    AI_EvalFunc_DYNHighFlagSet_C(soldier);
    // The mask is placed as when a script gives control back, but gravity is set to zero below and
    // stays so until something else sets it.
    AI_EvalFunc_DYNFlagsSetMask_C(soldier, kScriptedControl, 0);
    AI_EvalFunc_DYNMassSet_C(soldier, 1.0f);
    AI_EvalFunc_DYNVectorSet_C(soldier, &down);
    AI_EvalFunc_DYNParamSet_C(soldier, 0.5f);
    AI_EvalFunc_DYNGravitySet_C(soldier, &still);
    AI_EvalFunc_DYNSpeedSet_C(soldier, &still);
    AI_EvalFunc_COLZoneFlagsSetMask_C(soldier, kCollisionZoneFlags, 0);
    AI_EvalFunc_OBJHiddenSet_C(soldier, 0);
    AI_EvalFunc_OBJUserBitsSetMask_C(soldier, 0, 4);

    // The random part of up to a second gives soldiers started in the same frame different times.
    // The lying-down track does nothing further until this time has passed.
    S::mf_IdleTime(self) = now + AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
    // The 7 second limit of DiesLyingDown counts from here. Left at 0, a soldier created at a game
    // time of 20 would show 20 seconds since its last hit and die on its first lying-down check.
    S::mf_LastHitTime(self) = now;
    S::mi_WeaponsAttached(self) = 0;
    S::mo_WeaponOwner(self) = AIModel_Ref(soldier);
    VellEnemy_fn_StorePlacement(soldier);
    VellEnemy_fn_UpdateTargetVectors(soldier, nullptr);

    CombatActor::fn_ClearCombatSlots(soldier);
    S::mi_RequestedAction(self) = -1;

    const MATH_tdst_Vector at = S::mv_Position(self);
    // Read before the soldier marks the cell further down, so both stored values hold what the
    // cell contained without this soldier's own mark.
    const int32_t cell = AI_EvalFunc_GRIDCellGet_C(&at);
    S::mi_CellValue(self) = cell;
    S::mi_SavedCellValue(self) = cell;
    S::mi_PathIndex(self) = -1;
    S::mi_GridMarked(self) = 0;
    Enemy_fn_RestoreGridCell(soldier);

    S::mi_StartFlag(self) = 1;
    VellMan_fn_RegisterActions(soldier);
    if (S::mi_LifeMax(self) == 0) AIModel_Trace("AI Error: The soldier's life maximum is 0");
    // Life and reserve start full. A maximum of 0 is only traced, and the soldier then starts with
    // a life of 0.
    S::mi_Life(self) = S::mi_LifeMax(self);
    S::mi_ReservePoints(self) = S::mi_ReserveMax(self);

    S::mo_SkeletonEntry30(self) = AIModel_Ref(AI_EvalFunc_FindEntry_C(soldier, kSkeleton30));
    // The pelvis entry number comes from a slot, so it can differ between soldiers. The wound and
    // mark procedures work through this reference; the second shape is what the effect particles
    // follow.
    S::mo_Pelvis(self) = AIModel_Ref(AI_EvalFunc_FindEntry_C(soldier, S::mi_PelvisEntry(self)));
    S::mo_SecondShape(self) = AIModel_Ref(AI_EvalFunc_FindEntry_C(soldier, kSecondShape));
    if (!S::mo_SkeletonEntry30(self)) AIModel_Trace("AI Error: Skeleton entry 30 not found");
    if (!S::mo_Pelvis(self)) AIModel_Trace("AI Error: Pelvis not found");

    float reach = 0.0f;
    // Only listed actions other than 0 count, and the longest distance wins. Distances of 2.0 and
    // 3.5 give a reach of 3.0 after the margin; 0.3 alone would give -0.2 and is raised to 0.
    for (int32_t i = 0; i < CombatActor::C_ListedActions; ++i)
        if (S::ai_ListedActions(self, i) != 0) reach = std::max(reach, S::af_ComboDistance(self, i));
    if (reach <= 0.0f) AIModel_Trace("AI Error: No attack range above 0");
    S::mf_AttackReach(self) = std::max(reach - kReachMargin, 0.0f);

    S::mi_DefenceMask(self) = kDefenceMask;
    S::mi_GridUse(self) = AI_EvalFunc_GRIDPosIsOnGrid_C(&at);
    if (S::mi_GridUse(self)) AI_EvalFunc_GRIDPosSnap_C(&at, &S::mv_MarkedCell(self));
    // The cell is marked only when the soldier stands on the grid and the value read earlier
    // wasn't already 32. mi_GridMarked records that the mark is the soldier's own, so a cell
    // occupied beforehand isn't claimed.
    if (S::mi_GridUse(self) && cell != kOccupied) {
        AI_EvalFunc_GRIDCellSet_C(&at, kOccupied);
        S::mi_GridMarked(self) = 1;
    }
    S::mi_PresenceState(self) = kTracksPresent;
    g_tracksRefs.Refresh();
    // Comes last, so the message track finds life, skeleton entries and grid slots already filled
    // when it first runs.
    AI_EvalFunc_AITrackChange_C(1, g_tracksRefs.Function(kKeyMessage));
    return AIModel_C_TrackDone;
}

int VellMan_WaitTrack() {
    OBJ_tdst_GameObject *soldier = TracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    // The done flag is rewritten on every run and follows the action's end; the attack counter is
    // reset only on the finished side.
    if (TracksFinished(soldier)) {
        S::mi_BehaviourDone(self) = 1;
        S::mi_AttackCounter(self) = 0;
    } else {
        S::mi_BehaviourDone(self) = 0;
    }
    return AIModel_C_TrackDone;
}

int VellMan_RecoveryTrack() {
    OBJ_tdst_GameObject *soldier = TracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    // Held at 0 while the action runs, so the behaviour can't be left before the soldier stands.
    S::mi_BehaviourDone(self) = 0;
    if (!TracksFinished(soldier)) {
        // Getting up he turns with his target, so that he stands facing it; a few looks a second suffice.
        OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self));
        if (target && AI_EvalFunc_AIEvery5Frames_C(soldier)) {
            const MATH_tdst_Vector point = VectorOps::PositionOf(target);
            VellEnemy_fn_SetAttackSource(soldier, &point);
        }
        return AIModel_C_TrackDone;
    }
    S::mi_BehaviourDone(self) = 1;
    S::mi_HitReaction(self) = 0;
    S::mi_OnPath(self) = 0;
    // Integer halves round down: a maximum of 5 gives 2, and a maximum of 1 gives 0. The reserve,
    // by contrast, is filled completely.
    S::mi_Life(self) = S::mi_LifeMax(self) / 2;
    S::mi_ReservePoints(self) = S::mi_ReserveMax(self);
    Enemy_fn_CheckGuardZone(soldier);
    if (S::mo_Target(self))
        CombatActor::fn_UpdateTargetMessage(soldier, 0, 1);
    else
        CombatActor::fn_UpdateTargetMessage(soldier, 1, 0);
    // Ends wound glows still in progress, so none carries on from before the recovery; the opened
    // wound marks remain.
    Enemy_fn_ResetPelvisChannels(soldier);
    Enemy_fn_SetAnimChannelMode(soldier, kRecoveredChannelMode, 0, 1);
    return AIModel_C_TrackDone;
}

namespace {

// A soldier down for too long since its last hit dies as a respawned one does (draining the rewind budget once), a
// dissolving one then ending its dissolve; true when it did.
bool DiesLyingDown(OBJ_tdst_GameObject *soldier, float now) {
    AI_tdst_Instance *self = Self();
    // Exactly 7 seconds is still alive: a soldier last hit at 10 survives the check at 17 and dies
    // at the first one after it. A new hit time restarts the count.
    if (now - S::mf_LastHitTime(self) <= kLyingFor) return false;
    g_tracksRefs.Refresh();
    if (OBJ_tdst_GameObject *rewind = g_tracksRefs.Object(kTracksKeyRewind)) VCR_Manager_fn_DrainRewindBudget(rewind, kRewindDrain);
    VellMan_fn_PlayDeath(soldier);
    if (S::mf_DissolveDeath(self) > 0.0f) Enemy_fn_EndDissolve(soldier);
    // The reset comes after the death and the end of the dissolve, which therefore still work on
    // the soldier's old state.
    VellEnemy_fn_Reset(soldier, 0);
    return true;
}

bool TracksPlays(OBJ_tdst_GameObject *soldier, int32_t action) { return AI_EvalFunc_ACTCurrentActionGet_C(soldier) == action; }

// The fall ends on the ground: dust and the landing.
void Land(OBJ_tdst_GameObject *soldier) {
    // A strength of 2 with radius 1 gives, in Enemy_fn_RaiseDust, the burst at the feet and two
    // more within 0.4 along each axis. The landing action set next is what the falling track's
    // first branch looks for.
    Enemy_fn_RaiseDust(soldier, kLandingDust, kLandingDustRadius);
    CombatActor::fn_SetAction(soldier, kLanding);
}

} // namespace

int VellMan_LyingDownTrack() {
    OBJ_tdst_GameObject *soldier = TracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector still{};
    // Speed is cleared on each run and before the death check, so the soldier is still even in the
    // frame it dies.
    AI_EvalFunc_DYNSpeedSet_C(soldier, &still);
    const float now = AI_EvalFunc_TIMEGet_C();
    if (DiesLyingDown(soldier, now)) return AIModel_C_TrackDone;
    if (S::mf_IdleTime(self) > now) return AIModel_C_TrackDone;
    // Once the wait is over the time is set to 0, so later runs pass the check above at once and,
    // with the landed bit set, store the target message each time.
    S::mf_IdleTime(self) = 0.0f;
    if (S::mi_BehaviourFlags(self) & 0x2) CombatActor::fn_StoreTargetMessage(soldier);
    return AIModel_C_TrackDone;
}

int VellMan_FallingTrack() {
    OBJ_tdst_GameObject *soldier = TracksSoldier();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector at = S::mv_Position(self), start = S::mv_FallStart(self);
    const float dx = at.x - start.x, dy = at.y - start.y, dz = at.z - start.z;
    // This is the full distance from the start of the fall, not the height alone: 0.6 sideways and
    // 0.6 down give about 0.85, already above the 0.8 limit.
    const float fall = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (TracksPlays(soldier, kLanding)) {
        AI_EvalFunc_DYNFlagsSetMask_C(soldier, 0, kFallingDynamics);
        if (TracksFinished(soldier)) {
            // Falling is swapped for landed in one write, so no reader sees both bits or neither.
            // This bit is what the lying-down track then asks for.
            S::mi_BehaviourFlags(self) = (S::mi_BehaviourFlags(self) & ~kFallingBit) | kLanded;
            S::mi_BehaviourDone(self) = 1;
            S::mi_OnPath(self) = 0;
        }
        return AIModel_C_TrackDone;
    }
    if (!TracksPlays(soldier, kTracksFalling)) return AIModel_C_TrackDone;
    const float now = AI_EvalFunc_TIMEGet_C(), sinceHit = now - S::mf_LastHitTime(self);
    const bool twoItems = AI_EvalFunc_ACTActionItemCountGet_C(soldier, kTracksFalling) == 2;
    // The two-item action lands only in a frame whose time equals the last hit time exactly, so
    // the hit must have been stamped at this same clock value.
    if (twoItems && sinceHit == 0.0f) {
        const int32_t item = AI_EvalFunc_ACTItemGet_C(soldier);
        const float half = 0.5f * float(AI_EvalFunc_ANIPlayerFrameCountGet_C(soldier, 0));
        // The second item lands at once, the first only past its middle. With 25 frames half is
        // 12.5, so frame 12 goes on falling and frame 13 lands.
        if (item == 1 || (item == 0 && AI_EvalFunc_ANIPlayerFrameGet_C(soldier, 0) > half)) {
            Land(soldier);
            return AIModel_C_TrackDone;
        }
    }
    if (DiesLyingDown(soldier, now)) return AIModel_C_TrackDone;
    // An action with any other item count goes by distance and a hit less than 0.05 s old. The
    // death check stands before it, so a soldier that just died isn't sent into the landing.
    if (!twoItems && fall > kLongFall && sinceHit < kJustHit) Land(soldier);
    return AIModel_C_TrackDone;
}

namespace {

// Each row ties a key to its function. g_tracksRefs looks up the message and lying-down tracks by
// these same keys, so a key changed here through its constant stays in step there.
const AI_tdst_CompiledRow kTracksRows[] = {{VellMan_C_MessageTrackKey, VellMan_MessageTrack},
                                     {VellMan_C_StartUpKey, VellMan_StartUpTrack},
                                     {VellMan_C_LyingDownKey, VellMan_LyingDownTrack},
                                     {VellMan_C_WaitTrackKey, VellMan_WaitTrack},
                                     {VellMan_C_RecoveryTrackKey, VellMan_RecoveryTrack},
                                     {VellMan_C_FallingTrackKey, VellMan_FallingTrack}};
AI_tdst_CompiledList g_tracksList{kTracksRows, int32_t(std::size(kTracksRows)), nullptr, SlotsVellMan::Info().ul_Words};

} // namespace

void VellManTracks_Register() { AI_RegisterCompiledList(&g_tracksList); }
