// The companion's slide down a ladder she has taken from its top: the start
// once she stands at the ladder, and the slide itself until its action ends.
#include <algorithm>
#include <cmath>

#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseMoves.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {

using S = SlotsTalise;

constexpr int32_t kNoSlide = 0x100, kLadderZoneFlag = 8;
constexpr float kReach = 0.55f, kSlideWithin = 0.6f, kLadderSlideTurnRate = 10.0f;

} // namespace

// Only a pass that finds the ladder reference, a clear 0x100 flag and a short enough distance
// changes anything; on the other paths she keeps her action and this track. The distance runs from
// a point 0.55 along her sight, not from her own position, so she has to face the ladder as well
// as stand near it.
int Talise_SlideStartTrack() {
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    OBJ_tdst_GameObject *anchor = AIModel_ResolveRef(S::mo_Ladder(self));
    if (!anchor || (S::mi_MoveFlags(self) & kNoSlide)) return AIModel_C_TrackDone;
    MATH_tdst_Vector at{}, sight{}, there{};
    AI_EvalFunc_OBJPosGet_C(me, &at);
    AI_EvalFunc_OBJSightGet_C(me, &sight);
    AI_EvalFunc_OBJPosGet_C(anchor, &there);
    const MATH_tdst_Vector reach = VectorOps::Add(at, VectorOps::Scale(sight, kReach));
    // Measured in half metres, as the ladder's rungs lie.
    const float distance = std::round(VectorOps::Length(VectorOps::Sub(there, reach)) * 2.0f) / 2.0f;
    // Rounding to halves moves the real limit: a length of 0.74 becomes 0.5 and passes, while 0.75
    // becomes 1.0 and fails.
    if (distance >= kSlideWithin) return AIModel_C_TrackDone;
    // The slide action is set before the track changes, because Talise_SlideTrack ends as soon as
    // the current action reports finished.
    AI_EvalFunc_ACTActionSet_C(me, Talise_C_SlideAction);
    AI_EvalFunc_AITrackCurChange_C(Mem_WordTo<AI_tdst_Function>(AIModel_ResolveKey('\'', Talise_C_SlideTrackKey)));
    return AIModel_C_TrackDone;
}

int Talise_SlideTrack() {
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    MATH_tdst_Vector sight{}, turned{};
    AI_EvalFunc_OBJSightGet_C(me, &sight);
    // The share is capped at 1 so that a long frame can't turn her past the wanted sight: 0.05 s
    // gives 0.5, while 0.2 s would give 2.
    AI_EvalFunc_MATHVecSlerp_C(&sight, &S::mv_Sight(self), std::min(1.0f, kLadderSlideTurnRate * AI_EvalFunc_TIMEGetDt_C()),
                               &turned);
    AI_EvalFunc_OBJSightSet_C(me, &turned);
    AI_EvalFunc_COLZoneFlagsSetMask_C(me, 0, kLadderZoneFlag);
    if (!AI_EvalFunc_ACTActionFinished_C(me)) return AIModel_C_TrackDone;
    // Reached once, when the action has finished; the mode passed on is 2 while alert time is left
    // and 1 otherwise.
    Talise_fn_ResumeNormal(me, S::mf_AlertTime(self) > 0.0f ? 2 : 1);
    return AIModel_C_TrackDone;
}
