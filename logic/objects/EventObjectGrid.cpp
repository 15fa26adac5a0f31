/*
 * Writes an event object's footprint into the AI grid, switches its collision, and keeps its mover
 * state and six booleans in one saved word. Marking and clearing share one helper, which turns a
 * line footprint into a start point and an extent for EventObject_fn_GridLine. Saving folds the
 * mover states 1, 2, 4 and 5 into 3 or 6, so loading meets only a few of them; it then puts the
 * motion function back on track 2. The procedures open a Procedure scope before they read Self().
 */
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

constexpr const char *kKeyNotSet = "The owner key is not set for this object [IO_TrapezeTrigger]";
constexpr float kGridStep = 0.2f;
constexpr int32_t kLine = 1, kRectangle = 2, kAllCollision = 255, kIdentityCollision = 0x100;
constexpr int32_t kModeMask = 15, kRestoredMode = 6;
RefCache<1> g_motion(std::array<AIModel_tdst_Key, 1>{{{'\'', EventObject_C_MotionKey}}});

// The boolean word each saved bit stands for.
int32_t &Boolean(AI_tdst_Instance *self, int32_t mask) {
    switch (mask) {
    case 0x10: return SlotsEventObject::mi_Released(self);
    case 0x20: return SlotsEventObject::mi_Retrigger(self);
    case 0x40: return SlotsEventObject::mi_Disabled(self);
    case 0x80: return SlotsEventObject::mi_Answered(self);
    case 0x100: return SlotsEventObject::mi_OpenedByModel(self);
    default: return SlotsEventObject::mi_HoldWhilePressed(self);
    }
}
// Must list the same masks as the switch in Boolean: a mask without its own case there falls to
// the default and would share mi_HoldWhilePressed with 0x200.
constexpr int32_t kBooleans[] = {0x10, 0x20, 0x40, 0x80, 0x100, 0x200};

void EventObjectGridFootprint(OBJ_tdst_GameObject *object, int32_t value) {
    AI_tdst_Instance *self = Self();
    if (SlotsEventObject::mi_FootprintKind(self) == kLine) {
        MATH_tdst_Vector axis{};
        AI_EvalFunc_MATHVecTransform_C(object, &SlotsEventObject::mv_FootprintAxis(self), &axis);
        // Scaling the axis to the half length puts the object in the middle of the line. With the
        // object at x 10 and a half length of 1 along x, start is 9 and the extent 2, which spans
        // 9 to 11.
        AI_EvalFunc_MATHVecSetNorm_C(&axis, SlotsEventObject::mf_FootprintHalfLength(self));
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(object, &at);
        const MATH_tdst_Vector start{at.x - axis.x, at.y - axis.y, at.z - axis.z};
        const MATH_tdst_Vector extent{2.0f * axis.x, 2.0f * axis.y, 2.0f * axis.z};
        EventObject_fn_GridLine(object, &start, &extent, value);
    } else if (SlotsEventObject::mi_FootprintKind(self) == kRectangle && AI_EvalFunc_GRIDCountGet_C() > 0) {
        AI_EvalFunc_GRIDRectAdd_C(&SlotsEventObject::mv_RectMin(self), &SlotsEventObject::mv_RectMax(self), SlotsEventObject::mi_GridMarkValue(self));
    }
}

} // namespace

void EventObject_fn_GridLine(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *start,
                             const MATH_tdst_Vector *extent, int32_t value) {
    SlotsEventObject::Procedure scope(object);
    if (!SlotsEventObject::mi_FootprintKind(Self()) || AI_EvalFunc_GRIDCountGet_C() <= 0) return;
    const float length = std::sqrt(extent->x * extent->x + extent->y * extent->y + extent->z * extent->z);
    // An extent of zero length has no direction, and the division below would be by zero.
    if (length <= 0.0f) return;
    const MATH_tdst_Vector unit{extent->x / length, extent->y / length, extent->z / length};
    // Steps 0.2 at a time and stops short of the end: an extent of length 1 is sampled at 0, 0.2,
    // 0.4, 0.6 and 0.8. Each distance is worked out from i, so rounding errors do not add up.
    for (int32_t i = 0; float(i) * kGridStep < length; ++i) {
        const float walked = float(i) * kGridStep;
        const MATH_tdst_Vector at{start->x + unit.x * walked, start->y + unit.y * walked, start->z + unit.z * walked};
        AI_EvalFunc_GRIDCellSet_C(&at, value);
    }
}

void EventObject_fn_MarkGrid(OBJ_tdst_GameObject *object) {
    SlotsEventObject::Procedure scope(object);
    EventObjectGridFootprint(object, SlotsEventObject::mi_GridMarkValue(Self()));
}

void EventObject_fn_ClearGrid(OBJ_tdst_GameObject *object) {
    SlotsEventObject::Procedure scope(object);
    EventObjectGridFootprint(object, SlotsEventObject::mi_GridClearValue(Self()));
}

void EventObject_fn_SetCollision(OBJ_tdst_GameObject *object, int32_t on) {
    SlotsEventObject::Procedure scope(object);
    // Objects without collision switching or without identity flag 0x100 keep their collision as
    // it is.
    if (!SlotsEventObject::mi_CollisionSwitching(Self()) || !AI_EvalFunc_OBJIdentityFlagsTest_C(object, kIdentityCollision)) return;
    AI_EvalFunc_COLInstanceFlags_C(object, on ? kAllCollision : 0, on ? 0 : kAllCollision);
}

void EventObject_fn_SaveFlags(OBJ_tdst_GameObject *object) {
    SlotsEventObject::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    const int32_t mode = SlotsEventObject::mi_MoverState(self);
    // The low four bits hold the folded state and the booleans lie above them. State 2 with
    // mi_Released and mi_Answered set gives 3 + 0x10 + 0x80 = 0x93.
    int32_t word = SlotsEventObject::mi_OpenedByModel(self) ? 3 : mode == 1 || mode == 2 ? 3 : mode == 4 || mode == 5 ? 6 : mode;
    word &= kModeMask;
    for (int32_t mask : kBooleans)
        if (Boolean(self, mask)) word |= mask;
    IO_SaveState(SlotsEventObject::mi_OwnerKey(self), kKeyNotSet, word);
}

void EventObject_fn_LoadFlags(OBJ_tdst_GameObject *object) {
    SlotsEventObject::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(SlotsEventObject::mi_OwnerKey(self), kKeyNotSet);
    if (!saved.b_Integer) return;
    const int32_t mode = saved.i_Integer & kModeMask;
    // Four state bits and the six booleans fill exactly 0x3FF, so a higher bit or a state above 6
    // cannot come from EventObject_fn_SaveFlags. The test comes before the first write, so a
    // rejected word changes nothing.
    if ((saved.i_Integer & ~0x3FF) || mode > 6) {
        AIModel_Trace("EventObject : the saved flags are not an event object's, it starts afresh");
        return;
    }
    // Bits only switch booleans on; one that is already set stays set when its bit is 0.
    for (int32_t mask : kBooleans)
        if (saved.i_Integer & mask) Boolean(self, mask) = 1;
    SlotsEventObject::mi_MoverState(self) = mode;
    g_motion.Refresh();
    if (mode) AI_EvalFunc_AITrackChange_C(2, g_motion.Function(0));
    if (mode == kRestoredMode) {
        const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        // The same vector mv_OpenPose serves two purposes: with a zero mv_SavedReference it is a
        // position, used for the object and its zone offset, otherwise a rotation.
        if (AIModel_VecEqual(&SlotsEventObject::mv_SavedReference(self), &zero)) {
            AI_EvalFunc_OBJPosSet_C(object, &SlotsEventObject::mv_OpenPose(self));
            AI_EvalFunc_COLZoneOffsetSet_C(object, &SlotsEventObject::mv_OpenPose(self));
        } else {
            AI_EvalFunc_OBJRotationSet_C(object, &SlotsEventObject::mv_OpenPose(self), &up);
        }
    }
    SlotsEventObject::mf_RestoreTime(self) = AI_EvalFunc_TIMEGet_C();
}
