/*
 * Turns an object about the vertical axis from a single stored angle. Init records the rest sight,
 * converts the limits, restores a saved state and then gives the track to Messages, which empties
 * the queue and passes drive messages to Drive. Drive updates the angle and flags, and Orient
 * rebuilds the sight from the rest sight and the angle. Angle and flags are the whole saved state;
 * they are written on request, and by Deactivate when the registered callback or a message runs
 * it.
 */
#include "logic/objects/DrivenWheel.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "IO_DrivenWheelLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "base/log.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace driven_wheel {

using S = SlotsIO_DrivenWheel;

constexpr int32_t kDrive = 213, kSaveRequest = 7, kSaveNow = 1, kDeactivateNow = 5;
constexpr int32_t kDriveBy = 3, kDriveTo = 1, kRemovalKind = 6;
constexpr float kDegree = 0.017453f;
// The three bits together make 0x07; a saved value with any other bit is refused on loading.
constexpr int32_t kAllFlags = IO_DrivenWheel_C_Turning | IO_DrivenWheel_C_AtForward | IO_DrivenWheel_C_AtBackward;

enum { kKeyMessages, kKeyDeactivate, kKeys };
// The enumerators above index this table, so both must keep the same order.
RefCache<kKeys> g_wheelRefs(std::array<AIModel_tdst_Key, kKeys>{
    {{'\'', IO_DrivenWheel_C_MessageKey}, {'\'', IO_DrivenWheel_C_DeactivateKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// The rest sight turned by -angle about +Z, with +Z up.
void Orient(OBJ_tdst_GameObject *wheel, AI_tdst_Instance *self) {
    // Starts from the rest sight each time and not from the current one, so rounding does not
    // build up and a restored angle can be applied in one step.
    MATH_tdst_Vector up{0.0f, 0.0f, 1.0f}, sight{};
    AI_EvalFunc_MATHVecRotate_C(&S::mv_RestSight(self), &up, -S::mf_Angle(self), &sight);
    AI_EvalFunc_OBJSightBankingSet_C(wheel, &sight, &up);
}

void Drive(OBJ_tdst_GameObject *wheel, AI_tdst_Instance *self, const AI_tdst_Message &m) {
    // A drive value that is not finite would leave the angle NaN for good.
    if (!std::isfinite(m.f_Float1)) {
        AIModel_Trace("IO_DrivenWheel: drive value is not finite, ignored");
        return;
    }
    float step = 0.0f;
    if (m.i_Int1 == kDriveBy) {
        step = m.f_Float1;
        // A relative drive: with a gear ratio of 0.5, a value of 0.2 adds 0.1 radians.
        S::mf_Angle(self) += S::mf_GearRatio(self) * step;
    } else if (m.i_Int1 == kDriveTo) {
        const float back = S::mf_BackwardLimit(self), forward = S::mf_ForwardLimit(self);
        // An absolute drive: the value is a fraction of the way from the backward limit to the
        // forward one. With limits of -1 and 1, a ratio of 1 and a value of 0.75, the angle
        // becomes -1 + 0.75 * 2 = 0.5.
        step = S::mf_GearRatio(self) * (back + m.f_Float1 * (forward - back));
        S::mf_Angle(self) = step;
    } else {
        // The step stays 0, so the angle is unchanged and the turning flag is cleared below.
        AIModel_Trace("IO_DrivenWheel: unknown drive kind");
    }
    int32_t flags = S::mi_WheelFlags(self);
    const float forward = S::mf_ForwardLimit(self), back = S::mf_BackwardLimit(self);
    // The angle is unbounded only when both limits are 0. If just one is 0 it is a real bound:
    // limits of 0 and 1.5 hold the angle between those two.
    if (forward != 0.0f || back != 0.0f) {
        // std::clamp needs its lower bound not to exceed the upper one. The max keeps that rule
        // when the limits are crossed, and the angle is then held at the backward limit.
        S::mf_Angle(self) = std::clamp(S::mf_Angle(self), back, std::max(back, forward));
        // A limit of 0 does not raise its flag, so a wheel resting at angle 0 is not reported as
        // standing at an end.
        flags = forward > 0.0f && S::mf_Angle(self) >= forward ? flags | IO_DrivenWheel_C_AtForward
                                                                : flags & ~IO_DrivenWheel_C_AtForward;
        flags = back < 0.0f && S::mf_Angle(self) <= back ? flags | IO_DrivenWheel_C_AtBackward
                                                         : flags & ~IO_DrivenWheel_C_AtBackward;
    }
    // A wheel pushed against its end does not count as turning: at 1.4 with a forward limit of
    // 1.5, a step of 0.3 leaves it at 1.5 with the forward flag set and the turning flag cleared.
    const bool atLimit = flags & (IO_DrivenWheel_C_AtForward | IO_DrivenWheel_C_AtBackward);
    flags = !AI_EvalFunc_MATHFloatIsZero_C(step) && !atLimit ? flags | IO_DrivenWheel_C_Turning
                                                             : flags & ~IO_DrivenWheel_C_Turning;
    S::mi_WheelFlags(self) = flags;
    Orient(wheel, self);
}

int Init() {
    g_wheelRefs.Refresh();
    OBJ_tdst_GameObject *wheel = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(wheel);
    // Must be read before the first Orient, or the saved angle would become part of the rest sight
    // and be applied twice.
    S::mv_RestSight(self) = VectorOps::SightOf(wheel);
    if (S::mf_ForwardLimit(self) < 0.0f) AIModel_Trace("IO_DrivenWheel: forward limit is negative");
    if (S::mf_BackwardLimit(self) > 0.0f) AIModel_Trace("IO_DrivenWheel: backward limit is positive");
    // Converted from degrees in place, 90 becoming about 1.57, so this must run only once on the
    // same pair of values.
    S::mf_ForwardLimit(self) *= kDegree;
    S::mf_BackwardLimit(self) *= kDegree;
    // Comes before Orient so that a restored angle shows at once. Without a usable save the angle
    // is left as it was.
    DrivenWheel_fn_LoadState(wheel);
    Orient(wheel, self);
    AI_EvalFunc_AIKeyedEntryAdd_C(wheel, wheel, kRemovalKind, g_wheelRefs.Function(kKeyDeactivate));
    AI_EvalFunc_AITrackChange_C(0, g_wheelRefs.Function(kKeyMessages));
    return AIModel_C_TrackDone;
}

int Messages() {
    g_wheelRefs.Refresh();
    OBJ_tdst_GameObject *wheel = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(wheel) > 0) {
        // Copied out of the queue, so the handlers work on a value of their own.
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(wheel);
        if (m.i_Id == kDrive) {
            Drive(wheel, self, m);
        } else if (m.i_Id == kSaveRequest && m.i_Int1 == kSaveNow) {
            DrivenWheel_fn_SaveState(wheel);
        } else if (m.i_Id == kSaveRequest && m.i_Int1 == kDeactivateNow) {
            AIModel_Trace("IO_DrivenWheel: deactivated at once");
            AI_tdst_Function *deactivate = g_wheelRefs.Function(kKeyDeactivate);
            // Taken off before the function is run by hand, so that the later removal of the wheel
            // does not run it a second time.
            AI_EvalFunc_AIKeyedEntryRemove_C(wheel, wheel, kRemovalKind, deactivate);
            const int result = AI_EvalFunc_AIExecute_C(deactivate);
            // Any result other than done is handed on at once, leaving the rest of the queue
            // unread.
            if (result != AIModel_C_TrackDone) return result;
        }
    }
    return AIModel_C_TrackDone;
}

int Deactivate() {
    DrivenWheel_fn_SaveState(Me());
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_DrivenWheel_C_InitKey, ::IO_DrivenWheel_InitTrack},
    {IO_DrivenWheel_C_MessageKey, ::IO_DrivenWheel_MessageTrack},
    {IO_DrivenWheel_C_DeactivateKey, ::IO_DrivenWheel_DeactivateTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace driven_wheel

int IO_DrivenWheel_InitTrack() { return driven_wheel::Init(); }
int IO_DrivenWheel_MessageTrack() { return driven_wheel::Messages(); }
int IO_DrivenWheel_DeactivateTrack() { return driven_wheel::Deactivate(); }
void IO_DrivenWheel_RegisterTracks() { AI_RegisterCompiledList(&driven_wheel::g_list); }

void DrivenWheel_fn_SaveState(OBJ_tdst_GameObject *wheel) {
    // The scope has to stand before Self(), so that the slots read below are those of the wheel
    // passed in, whichever object is current at the call.
    driven_wheel::S::Procedure scope(wheel);
    AI_tdst_Instance *self = Self();
    // The saved state has room for a position but not for a single float, so the angle travels in
    // x, where the loading function reads it back.
    const MATH_tdst_Vector position{driven_wheel::S::mf_Angle(self), 0.0f, 0.0f};
    IO_SaveState(driven_wheel::S::mi_OwnerKey(self), "IO_DrivenWheel: owner key not set",
                 driven_wheel::S::mi_WheelFlags(self), &position);
}

void DrivenWheel_fn_LoadState(OBJ_tdst_GameObject *wheel) {
    using S = driven_wheel::S;
    S::Procedure scope(wheel);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(S::mi_OwnerKey(self), "IO_DrivenWheel: owner key not set");
    if (!saved.b_Integer) return;
    // A save that holds flags but no position keeps the present angle.
    const float angle = saved.b_Position ? saved.st_Position.x : S::mf_Angle(self);
    // Both values are checked before either is written, so a refused save changes nothing. Flags
    // of 9, for example, carry the bit 0x08 and are refused.
    if (!std::isfinite(angle) || (saved.i_Integer & ~driven_wheel::kAllFlags) != 0) {
        LOG_Printf("IO_DrivenWheel: saved state refused (flags %d, angle %g): the wheel keeps its initial state\n",
                   saved.i_Integer, double(angle));
        return;
    }
    S::mi_WheelFlags(self) = saved.i_Integer;
    S::mf_Angle(self) = angle;
}
