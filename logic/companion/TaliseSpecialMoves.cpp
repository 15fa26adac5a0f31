// The companion's special moves: their start and the obstacle climb.
#include "logic/companion/TaliseSpecialMoves.h"

#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/TaliseOrient.h"
#include "logic/shared/AIModel.h"

namespace {

using S = SlotsTalise;

constexpr uint32_t kFallTrack = 0x33000750, kArrivalTrack = 0x3300074e, kClimbTrack = 0x0a000511;
constexpr uint32_t kNoClimbModel = 0xb6002471;
constexpr int32_t kKeepsHierarchy = 0x8, kMovedDown = 0x20, kModeSpecial = 2;
constexpr int32_t kNoGravityFlag = 0x40000000;
constexpr float kFacing = 0.707107f;

// Indexes into g_refs, so both lists must keep the same order.
enum { kKeyFall, kKeyArrival, kKeyClimb, kKeyNoClimb };
RefCache<4> g_refs({{{'\'', kFallTrack}, {'\'', kArrivalTrack}, {'\'', kClimbTrack}, {'*', kNoClimbModel}}});

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }

} // namespace

// Records where and when the move starts, picks the track that will follow it and then plays the
// action.
void Talise_fn_StartSpecialMove(OBJ_tdst_GameObject *companion, int32_t action, int32_t keepHierarchy,
                                int32_t flag8, int32_t a, int32_t b, int32_t c) {
    S::Procedure scope(companion);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_COLCobFlagsSetMask_C(companion, 1, 0);
    // A flag8 of 0 leaves the bit as it was. It is separate from keepHierarchy, which alone
    // decides the detachment below.
    if (flag8) S::mi_MoveFlags(self) |= kKeepsHierarchy;
    S::mi_MoveFlags(self) &= ~kMovedDown;
    AI_EvalFunc_OBJPosGet_C(companion, &S::mv_SpecialStart(self));
    S::mf_FallStartZ(self) = 0.0f;
    S::mf_SpecialStartTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mi_Mode(self) = kModeSpecial;
    // Without keepHierarchy she leaves her father and goes on with the fall track; otherwise she
    // stays attached and goes on with the arrival track.
    if (!keepHierarchy) {
        AI_EvalFunc_OBJHierarchyDetach_C(companion);
        AI_EvalFunc_DYNFlagsSetMask_C(companion, 0, kNoGravityFlag);
        AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyFall));
    } else {
        AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyArrival));
    }
    // With -1 in a, b and c are not used. Otherwise a is cut to 16 bits and b and c to 8, so a b
    // of 256 would arrive as 0.
    if (a == -1)
        AI_EvalFunc_ACTActionSet_C(companion, action);
    else
        AI_EvalFunc_ACTActionSetEx_C(companion, action, uint16_t(a), uint8_t(b), uint8_t(c));
    // Tested after the action is set, since that call may start the transition. The slot is the
    // duration of orientation step 0, so a step stored earlier loses its duration here.
    if (AI_EvalFunc_ACTTransitionPending_C(companion)) S::mf_OrientDuration(self, 0) = 0.1f;
}

// Looks for an edge ahead, refuses it by owner, direction or height, and otherwise starts the
// matching climb action and track. The result is 1 only when the climb has started; mi_ClimbFound
// is set before the height is known and does not tell that.
void Talise_fn_TryClimbOver(OBJ_tdst_GameObject *companion, int32_t *out, int32_t zone) {
    *out = 0;
    S::Procedure scope(companion);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    if (!AI_EvalFunc_COLReportExists_C(companion, zone) || S::mi_PathIndex(self) < 0) return;
    const MATH_tdst_Vector origin{};
    if (AI_EvalFunc_COLLineEvtTestAxes_C(companion, 0, &origin, 1.5f, 3.1f) <= 0) return;
    // Both the nearest edge and the height are measured from this stored position, not from a
    // fresh read.
    const MATH_tdst_Vector feet = S::mv_LastPosition(self);
    const int32_t m = AI_EvalFunc_COLLineEvtNearestGet_C(0, &feet, 0, 0);
    if (m < 0) return;
    const auto *refused = Mem_WordTo<AI_tdst_Model>(g_refs.Value(kKeyNoClimb));
    OBJ_tdst_GameObject *owner = AI_EvalFunc_COLLineEvtOwnerGet_C(0, m);
    // When the model does not resolve or the edge has no owner, this refusal is skipped and the
    // climb may go on.
    if (refused && owner && AI_EvalFunc_AIModelIs_C(owner, refused)) return;
    MATH_tdst_Vector edge{}, sight{}, closest{};
    AI_EvalFunc_COLLineEvtUpGet_C(0, m, &edge);
    AI_EvalFunc_OBJSightGet_C(companion, &sight);
    // For unit vectors the limit is the cosine of 45 degrees, so she must face within 45 degrees
    // of the edge's vector.
    if (edge.x * sight.x + edge.y * sight.y + edge.z * sight.z < kFacing) return;
    S::mf_ClimbBlend(self) = 0.0f;
    S::mi_ClimbFound(self) = 1;
    S::mv_ClimbNormal(self) = edge;
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, m, &feet, &closest);
    const float h = closest.z - feet.z;
    int32_t action = 0;
    float blend = 0.0f;
    // Each band maps the height to a blend from 0 to 1: 0.5 gives action 84 with 0.5, 1.4 gives 85
    // with 0.5, and 2.4 gives 86 with 0.5. The last band reaches 1 at 3.0, so heights from there
    // to 3.1 are held at 1.
    if (h >= 0.1f && h < 1.0f) {
        action = 84;
        blend = h;
    } else if (h >= 1.0f && h < 1.8f) {
        action = 85;
        blend = (h - 1.0f) / 0.8f;
    } else if (h >= 1.8f && h <= 3.1f) {
        action = 86;
        blend = (h - 1.8f) / 1.2f < 1.0f ? (h - 1.8f) / 1.2f : 1.0f;
    } else {
        return;
    }
    S::mf_ClimbBlend(self) = blend;
    AI_EvalFunc_ACTActionSet_C(companion, action);
    // For action 85 the blend is only stored; the other two also weight channel 1 with it after
    // the player is reset.
    if (action != 85) {
        AI_EvalFunc_ANIPlayerReset_C(companion);
        AI_EvalFunc_ANIChannelWeightSet_C(companion, 1, blend);
    }
    AI_EvalFunc_DYNFlagsSetMask_C(companion, 0, kNoGravityFlag);
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyClimb));
    *out = 1;
}
