// The soldier's pursuit. The end of its path is reached when it has none
// or stands in the cell of its last point (Enemy_fn_IsInRange); there it
// stands in its layout place within the walking arrival distance (0.5). On
// its way to a target it takes the chooser's action for the situation (its
// walk), as the approach decision does: nothing else walks it; and it plans
// again when its path no longer ends at its best place (its layout place
// comes after the target, and the target moves), or when it stands still
// with its way ahead blocked (a crowd stands in it: followed on, the path
// would hold it there for good, short of its place). Its
// way is planned again to the best place against its target (its layout
// place, or the target itself), or without one to its order point. A soldier
// without a target takes the one the combat manager finds for it: the nearest
// of its targets within the soldier's engage radius and height band.
#include "logic/combat/VellManPursue.h"

#include <array>
#include <cmath>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManPath.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/combat/VellManQueries.h"
#include "logic/combat/VellManFrame.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kPursuePresent = 2, kHeld = 1;
constexpr float kInPlace = 0.5f;
// Slower than this (m/s) with its way ahead blocked, the soldier is held up rather than walking round the block.
constexpr float kHeldUp = 0.1f;
constexpr int32_t kPlaceEverything = MatrixLayout_C_Marker | MatrixLayout_C_Slots | MatrixLayout_C_Radial |
                                     MatrixLayout_C_Layout | MatrixLayout_C_Angular;

enum { kPursueKeyCombat, kPursueKeys };
RefCache<kPursueKeys> g_pursueRefs(std::array<AIModel_tdst_Key, kPursueKeys>{{{'(', AIModel_C_Key_CombatManager}}});

constexpr int32_t kSeekOptions = C_FindTarget_WithinReach | C_FindTarget_Nearest | C_FindTarget_InHeight;
// A path that ends farther than this from the best place against the target is planned again.
constexpr float kReplanBeyond = 1.0f;

bool InPlace(const MATH_tdst_Vector &at, const MATH_tdst_Vector &place) {
    return !Vec3_IsNull(&place) && std::hypot(at.x - place.x, at.y - place.y) <= kInPlace;
}

// Plans the way to the best place against the foe (its layout place once it has one), unless asked only when
// the path ends elsewhere and it ends there.
void HeadFor(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *foe, bool always) {
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector place{};
    Enemy_fn_GetBestTargetPosition(soldier, foe, &place);
    const MATH_tdst_Vector end = S::av_PathPoints(self, 0);
    if (!always && S::mi_PathIndex(self) != -1 && std::hypot(end.x - place.x, end.y - place.y) <= kReplanBeyond) return;
    int32_t path = -1;
    Enemy_fn_CheckPathTo(soldier, &path, &place);
}

} // namespace

void VellMan_fn_SeekTarget(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *combat) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!combat || AIModel_ResolveRef(S::mo_Target(self))) return;
    const MATH_tdst_Vector at = S::mv_Position(self), reach{S::mf_EngageRadius(self), 0.0f, 0.0f};
    MATH_tdst_Vector zone{};
    if (OBJ_tdst_GameObject *reference = AIModel_ResolveRef(S::mo_ZoneReference(self)))
        AI_EvalFunc_OBJPosGet_C(reference, &zone);
    uint32_t found = 0;
    CombatMgr_fn_FindBestTarget(combat, &found, 1, AIModel_Ref(soldier), &at, &reach, 0.0f,
                                zone.z + S::mf_ZoneLow(self), zone.z + S::mf_ZoneHigh(self), kSeekOptions);
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(found);
    if (!target) return;
    VellEnemy_fn_UpdateTargetVectors(soldier, target);
    HeadFor(soldier, target, true);
}

int VellMan_Pursue() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_pursueRefs.Refresh();
    if (Global::fn_IsPaused() || S::mi_EventHold(self) == kHeld || S::mi_PresenceState(self) != kPursuePresent)
        return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *combat = g_pursueRefs.Object(kPursueKeyCombat);
    int32_t available = 0;
    if (combat) CombatActor_fn_bIsAvailable(combat, &available);
    if (!available) return AIModel_C_TrackDone;

    VellMan_fn_SeekTarget(soldier, combat);
    VellMan_fn_FollowPath(soldier);
    int32_t inRange = 0;
    Enemy_fn_IsInRange(soldier, &inRange);
    const uint32_t target = S::mo_Target(self);
    OBJ_tdst_GameObject *foe = AIModel_ResolveRef(target);
    if (!inRange) {
        if (!foe) return AIModel_C_TrackDone;
        const bool heldUp = (S::mi_CombatFlags(self) & VellMan_C_WayAheadBlocked) &&
                            AI_EvalFunc_DYNSpeedNormGet_C(soldier) < kHeldUp;
        HeadFor(soldier, foe, heldUp);
        VellMan_fn_TakeActionForSituation(soldier, inRange);
        return AIModel_C_TrackDone;
    }
    if (foe && InPlace(S::mv_Position(self), S::mv_LayoutPosition(self))) {
        MatrixLayout_fn_PlaceActor(combat, target, AIModel_Ref(soldier), kPlaceEverything);
        AI_tdst_Message order{};
        CombatOrder_fn_BuildKind2(soldier, &order, target);
        CombatActor::fn_PostCombatOrder(soldier, &order);
        // Taken at once, as every order a soldier gives itself: the pursuit ends there.
        CombatActor::fn_UpdateTargetMessage(soldier, 0, 0);
        CombatActor::fn_StoreTargetMessage(soldier);
        return AIModel_C_TrackDone;
    }
    // Away from its place at its path's end it plans its way again, whether or not the combat manager would
    // grant the target (CombatManager_fn_bIsTargetAvailable: left alone for 2 s). Taking the chooser's action
    // on that grant instead, as the pursuit's description offers, stands the soldier where its path ended,
    // short of its place: a crowd then never reaches the places it strikes from, nobody strikes, and the target
    // stays left alone, granted for good.
    MATH_tdst_Vector destination = S::mv_OrderPoint(self);
    if (foe) Enemy_fn_GetBestTargetPosition(soldier, foe, &destination);
    int32_t path = -1;
    Enemy_fn_CheckPathTo(soldier, &path, &destination);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{VellMan_C_PursueTrackKey, VellMan_Pursue}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsVellMan::Info().ul_Words};

} // namespace

void VellManPursue_Register() { AI_RegisterCompiledList(&g_list); }
