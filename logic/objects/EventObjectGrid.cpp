#include <cmath>

#include "EventObjectLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/objects/EventObject.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"

namespace {

using S = SlotsEventObject;

constexpr const char *kKeyNotSet = "The owner key is not set for this object [IO_TrapezeTrigger]";
constexpr float kGridStep = 0.2f;
constexpr int32_t kLine = 1, kRectangle = 2, kAllCollision = 255, kIdentityCollision = 0x100;
constexpr int32_t kModeMask = 15, kRestoredMode = 6;
RefCache<1> g_motion(std::array<AIModel_tdst_Key, 1>{{{'\'', EventObject_C_MotionKey}}});

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }

// The boolean word each saved bit stands for.
int32_t &Boolean(AI_tdst_Instance *self, int32_t mask) {
    switch (mask) {
    case 0x10: return S::mi_Released(self);
    case 0x20: return S::mi_Retrigger(self);
    case 0x40: return S::mi_Disabled(self);
    case 0x80: return S::mi_Answered(self);
    case 0x100: return S::mi_OpenedByModel(self);
    default: return S::mi_HoldWhilePressed(self);
    }
}
constexpr int32_t kBooleans[] = {0x10, 0x20, 0x40, 0x80, 0x100, 0x200};

void Line(const MATH_tdst_Vector &start, const MATH_tdst_Vector &extent, int32_t value) {
    if (!S::mi_FootprintKind(Self()) || AI_EvalFunc_GRIDCountGet_C() <= 0) return;
    const float length = std::sqrt(extent.x * extent.x + extent.y * extent.y + extent.z * extent.z);
    if (length <= 0.0f) return;
    const MATH_tdst_Vector unit{extent.x / length, extent.y / length, extent.z / length};
    for (int32_t i = 0; float(i) * kGridStep < length; ++i) {
        const float walked = float(i) * kGridStep;
        const MATH_tdst_Vector at{start.x + unit.x * walked, start.y + unit.y * walked, start.z + unit.z * walked};
        AI_EvalFunc_GRIDCellSet_C(&at, value);
    }
}

void Footprint(OBJ_tdst_GameObject *object, int32_t value) {
    AI_tdst_Instance *self = Self();
    if (S::mi_FootprintKind(self) == kLine) {
        MATH_tdst_Vector axis{};
        AI_EvalFunc_MATHVecTransform_C(object, &S::mv_FootprintAxis(self), &axis);
        AI_EvalFunc_MATHVecSetNorm_C(&axis, S::mf_FootprintHalfLength(self));
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(object, &at);
        const MATH_tdst_Vector start{at.x - axis.x, at.y - axis.y, at.z - axis.z};
        const MATH_tdst_Vector extent{2.0f * axis.x, 2.0f * axis.y, 2.0f * axis.z};
        Line(start, extent, value);
    } else if (S::mi_FootprintKind(self) == kRectangle && AI_EvalFunc_GRIDCountGet_C() > 0) {
        AI_EvalFunc_GRIDRectAdd_C(&S::mv_RectMin(self), &S::mv_RectMax(self), S::mi_GridMarkValue(self));
    }
}

} // namespace

void EventObject_fn_GridLine(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *start,
                             const MATH_tdst_Vector *extent, int32_t value) {
    S::Procedure scope(object);
    Line(*start, *extent, value);
}

void EventObject_fn_MarkGrid(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    Footprint(object, S::mi_GridMarkValue(Self()));
}

void EventObject_fn_ClearGrid(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    Footprint(object, S::mi_GridClearValue(Self()));
}

void EventObject_fn_SetCollision(OBJ_tdst_GameObject *object, int32_t on) {
    S::Procedure scope(object);
    if (!S::mi_CollisionSwitching(Self()) || !AI_EvalFunc_OBJIdentityFlagsTest_C(object, kIdentityCollision)) return;
    AI_EvalFunc_COLInstanceFlags_C(object, on ? kAllCollision : 0, on ? 0 : kAllCollision);
}

void EventObject_fn_SaveFlags(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    const int32_t mode = S::mi_MoverState(self);
    int32_t word = S::mi_OpenedByModel(self) ? 3 : mode == 1 || mode == 2 ? 3 : mode == 4 || mode == 5 ? 6 : mode;
    word &= kModeMask;
    for (int32_t mask : kBooleans)
        if (Boolean(self, mask)) word |= mask;
    IO_SaveState(S::mi_OwnerKey(self), kKeyNotSet, word);
}

void EventObject_fn_LoadFlags(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(S::mi_OwnerKey(self), kKeyNotSet);
    if (!saved.b_Integer) return;
    const int32_t mode = saved.i_Integer & kModeMask;
    if ((saved.i_Integer & ~0x3FF) || mode > 6) {
        AIModel_Trace("EventObject : the saved flags are not an event object's, it starts afresh");
        return;
    }
    for (int32_t mask : kBooleans)
        if (saved.i_Integer & mask) Boolean(self, mask) = 1;
    S::mi_MoverState(self) = mode;
    g_motion.Refresh();
    if (mode) AI_EvalFunc_AITrackChange_C(2, g_motion.Function(0));
    if (mode == kRestoredMode) {
        const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        if (AIModel_VecEqual(&S::mv_SavedReference(self), &zero)) {
            AI_EvalFunc_OBJPosSet_C(object, &S::mv_OpenPose(self));
            AI_EvalFunc_COLZoneOffsetSet_C(object, &S::mv_OpenPose(self));
        } else {
            AI_EvalFunc_OBJRotationSet_C(object, &S::mv_OpenPose(self), &up);
        }
    }
    S::mf_RestoreTime(self) = AI_EvalFunc_TIMEGet_C();
}
