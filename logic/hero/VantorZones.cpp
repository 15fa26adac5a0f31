/*
 * Places the hero's collision zones by writing centres and sizes through the zone built-ins.
 * Starting a blend stores the current centres, the shifted defaults, the start time and the
 * duration in the hero's block. The update then turns elapsed time into a factor, and both it and
 * the apply call write the interpolated centres. A factor of 1 marks a finished blend, after which
 * the update leaves the zones alone while apply still writes them.
 */
#include "logic/hero/VantorZones.h"

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr uint32_t kFootCarrier = 0x33000a12;
constexpr int32_t kZdeZone = 2;
constexpr int32_t kZdeModes = 6;
// Body zones 0, 1 and 4 in slot order, with their default centres.
constexpr int32_t kBodyZones[3] = {0, 1, 4};
// Indexed by slot, not by zone number: zone 4's centre is entry 2.
constexpr MATH_tdst_Vector kBodyCentres[3] = {{0.0f, 0.0f, 0.5f}, {0.0f, -0.1f, 1.6f}, {0.0f, -0.1f, 1.2f}};

void SetBlendedCentres(OBJ_tdst_GameObject *hero, float t) {
    for (int32_t slot = 0; slot < 3; ++slot) {
        MATH_tdst_Vector centre;
        AI_EvalFunc_MATHVecBlend_C(&S::av_ZoneStartCentres(Self(), slot), &S::av_ZoneTargetCentres(Self(), slot), t,
                                   &centre);
        AI_EvalFunc_COLZoneCenterSet_C(hero, kBodyZones[slot], &centre);
    }
}

} // namespace

void Vantor_SetupZde(OBJ_tdst_GameObject *hero, int32_t mode) {
    S::Procedure scope(hero);
    if (mode < 0 || mode >= kZdeModes) {
        AIModel_Trace("Vantor->SetupZde : invalid mode index.");
        return;
    }
    // Recorded only after the range check, so a rejected mode leaves the last valid one in the
    // block.
    S::i_ZdeMode(Self()) = mode;
    // Centre first: the size built-in keeps the centre it finds.
    AI_EvalFunc_COLZoneCenterSet_C(hero, kZdeZone, &S::av_ZdeCentres(Self(), mode));
    AI_EvalFunc_COLZoneSizeSet_C(hero, kZdeZone, &S::av_ZdeSizes(Self(), mode));
}

void Vantor_fn_ResetZoneCentres(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_EvalFunc_COLZoneCenterSet_C(hero, 0, &kBodyCentres[0]);
    AI_EvalFunc_COLZoneCenterSet_C(hero, 4, &kBodyCentres[2]);
    AI_EvalFunc_COLZoneCenterSet_C(hero, 1, &kBodyCentres[1]);
}

void Vantor_fn_StoreReferenceVectors(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *offset, float duration) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // Rearms the update, which skips any blend whose factor has reached 1.
    S::f_ZoneBlend(self) = 0.0f;
    S::f_ZoneBlendStartTime(self) = AI_EvalFunc_TIMEGet_C();
    MATH_tdst_Vector position;
    AI_EvalFunc_OBJPosGet_C(hero, &position);
    for (int32_t slot = 0; slot < 3; ++slot) {
        MATH_tdst_Vector world, relative;
        AI_EvalFunc_COLZoneCenterGet_C(hero, kBodyZones[slot], &world);
        // The position is taken off first because the centre read back is in world space, while
        // the stored start centre has to be in the hero's own axes.
        relative = {world.x - position.x, world.y - position.y, world.z - position.z};
        AI_EvalFunc_MATHVecToLocal_C(hero, &relative, &S::av_ZoneStartCentres(self, slot));
        const MATH_tdst_Vector &base = kBodyCentres[slot];
        // An offset of (0, 0, -0.5) puts zone 1's target at z 1.1 instead of 1.6.
        S::av_ZoneTargetCentres(self, slot) = {base.x + offset->x, base.y + offset->y, base.z + offset->z};
    }
    S::f_ZoneBlendDuration(self) = duration;
}

void Vantor_fn_UpdateZoneBlend(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    if (S::f_ZoneBlend(self) >= 1.0f) return;
    const float duration = S::f_ZoneBlendDuration(self);
    // A blend of no duration (0 / 0 at its first frame) is at its end.
    float t = duration > 0.0f ? (AI_EvalFunc_TIMEGet_C() - S::f_ZoneBlendStartTime(self)) / duration : 1.0f;
    // With a duration of 0.5, 0.2 s after the start gives 0.4. Anything past 0.5 s clamps to
    // exactly 1, so the final centres are written once more and later updates return early.
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    S::f_ZoneBlend(self) = t;
    SetBlendedCentres(hero, t);
}

void Vantor_fn_ApplyZoneBlend(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    SetBlendedCentres(hero, S::f_ZoneBlend(Self()));
}

void Vantor_fn_SnapFootZDE(OBJ_tdst_GameObject *hero, int32_t foot) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'(', kFootCarrier}}});
    S::Procedure scope(hero);
    refs.Refresh();
    if (foot != 1 && foot != 2) AIModel_Trace("Vantor->fn_SnapFootZDE : Invalid foor index");
    OBJ_tdst_GameObject *father = AIModel_ResolveRef(foot == 1 ? S::o_Foot1(Self()) : S::o_Foot2(Self()));
    OBJ_tdst_GameObject *carrier = refs.Object(0);
    if (!carrier) return;
    AI_EvalFunc_OBJHierarchyAttach_C(carrier, father);
    // Set after the attach, so this pose is relative to the foot: 0.3 along its x axis.
    const MATH_tdst_Vector translation{0.3f, 0.0f, 0.0f}, a{0.0f, 0.0f, 1.0f}, b{0.0f, 1.0f, 0.0f}, c{1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJLocalMatrixSet_C(carrier, &translation, &a, &b, &c);
}

