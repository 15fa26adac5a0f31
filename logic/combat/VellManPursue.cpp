// The soldier's pursuit. The end of its path is reached when it has none
// or stands in the cell of its last point (Enemy_fn_IsInRange); there it
// stands in its layout place within the walking arrival distance (0.5). Its
// way is planned again to the best place against its target (its layout
// place, or the target itself), or without one to its order point.
#include "logic/combat/VellManPursue.h"

#include <array>
#include <cmath>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManPath.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kPresent = 2, kHeld = 1;
constexpr float kInPlace = 0.5f;
constexpr int32_t kPlaceEverything = MatrixLayout_C_Marker | MatrixLayout_C_Slots | MatrixLayout_C_Radial |
                                     MatrixLayout_C_Layout | MatrixLayout_C_Angular;

enum { kKeyGlobal, kKeyCombat, kKeys };
RefCache<kKeys> g_refs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_Global},
                                                            {'(', AIModel_C_Key_CombatManager}}});

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }

bool Paused() {
    int32_t positive = 0;
    if (OBJ_tdst_GameObject *global = g_refs.Object(kKeyGlobal)) Global::fni_IsCounterPositive(global, &positive);
    return positive != 0;
}

bool InPlace(const MATH_tdst_Vector &at, const MATH_tdst_Vector &place) {
    return !Vec3_IsNull(&place) && std::hypot(at.x - place.x, at.y - place.y) <= kInPlace;
}

} // namespace

int VellMan_Pursue() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_refs.Refresh();
    if (Paused() || S::mi_EventHold(self) == kHeld || S::mi_PresenceState(self) != kPresent)
        return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat);
    int32_t available = 0;
    if (combat) CombatActor_fn_bIsAvailable(combat, &available);
    if (!available) return AIModel_C_TrackDone;

    VellMan_fn_FollowPath(soldier);
    int32_t inRange = 0;
    Enemy_fn_IsInRange(soldier, &inRange);
    if (!inRange) return AIModel_C_TrackDone;
    const uint32_t target = S::mo_Target(self);
    OBJ_tdst_GameObject *foe = AIModel_ResolveRef(target);
    if (foe && InPlace(S::mv_Position(self), S::mv_LayoutPosition(self))) {
        MatrixLayout_fn_PlaceActor(combat, target, AIModel_Ref(soldier), kPlaceEverything);
        AI_tdst_Message order{};
        CombatOrder_fn_BuildKind2(soldier, &order, target);
        CombatActor::fn_PostCombatOrder(soldier, &order);
        return AIModel_C_TrackDone;
    }
    int32_t granted = 0;
    if (foe) CombatManager_fn_bIsTargetAvailable(combat, &granted, target);
    if (granted) {
        VellMan_fn_TakeActionForSituation(soldier, inRange);
        return AIModel_C_TrackDone;
    }
    MATH_tdst_Vector destination = S::mv_OrderPoint(self);
    if (foe) Enemy_fn_GetBestTargetPosition(soldier, foe, &destination);
    int32_t path = -1;
    Enemy_fn_CheckPathTo(soldier, &path, &destination);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{VellMan_C_PursueTrackKey, VellMan_Pursue}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr};

} // namespace

void VellManPursue_Register() { AI_RegisterCompiledList(&g_list); }
