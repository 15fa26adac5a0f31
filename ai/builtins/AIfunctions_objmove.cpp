// Object position, orientation and scale built-ins.
#include <algorithm>

#include "ai/ai.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJorient.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORportal.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIpose.h"
#include "engine/collision/COLframe.h"
#include "engine/collision/COLpass.h"
#include "engine/collision/DYNpass.h"
#include "engine/collision/DYNstruct.h"
#include "engine/events/EVEplayer.h"
#include "engine/events/EVEscript.h"
#include "sdk/MATHs/MATHmatrix.h"

namespace {

using Obj = AI_ArgCalledObject;
using Float = AI_ArgFloat;
using Vector = AI_ArgVector;
using VectorVar = AI_ArgVectorVar;
using Arg = AI_ArgObject;

// Dynamics flag that tells the dynamics a script moved the object.
constexpr uint32_t kDynMovedByScript = 0x800000;

// Both the flag and a father are needed. A flagged object without a father is handled as free
// standing, with no local matrix to keep in step.
bool InHierarchy(const OBJ_tdst_GameObject *o) {
    return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && OBJ_HasFather(o);
}

MATH_tdst_Matrix *Local(OBJ_tdst_GameObject *o) { return OBJ_GetLocalMatrix(o); }

// A child's pst_Matrices is computed from the hierarchy before it is read or turned. For other
// objects this does nothing.
void ComputeGlobal(OBJ_tdst_GameObject *o) {
    if (InHierarchy(o)) OBJ_HierarchyComputeGlobal(o, o->pst_Matrices, 1);
}

// Objects without dynamics are skipped; each pointer on the way is tested because the identity
// flag alone does not prove the structure is there.
void MarkMoved(OBJ_tdst_GameObject *o) {
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && o->pst_Base && o->pst_Base->pst_Dynamics)
        o->pst_Base->pst_Dynamics->ul_DynFlags |= kDynMovedByScript;
}

// Only objects with an extra matrix have a pose to refresh, so callers can call this without
// checking.
void RefreshPose(OBJ_tdst_GameObject *o) {
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrix) ANI_RefreshPose(o, 3);
}

// Inside an event's script call the amount is spread over the event: this
// frame's share of it (the whole amount in an event of duration 0).
float EventShare() {
    // Each condition alone gives the full amount, and the last one also keeps the division below
    // from dividing by zero.
    if (!WOR_gi_EventPassRunning || !EVE_gb_Interpolating || !EVE_guw_InterpolatingDuration) return 1.0f;
    // With a duration of 30 and a step of 0.1 the share is 0.1 / (30 / 60) = 0.2, so a rotation by
    // 90 turns 18 in this frame.
    return EVE_gf_Step / (float(EVE_guw_InterpolatingDuration) / 60.0f);
}

// Works in place: the caller's vector holds the share afterwards, not the full amount. Callers
// that must not change their input scale a copy.
void ScaleByEvent(MATH_tdst_Vector *v) {
    const float share = EventShare();
    *v = {v->x * share, v->y * share, v->z * share};
}

using RotateFn = void (*)(MATH_tdst_Matrix *, float);
// The function names do not follow one pattern across the axes: the plain X and Y functions turn
// about the object's own axes, but the plain Z function belongs to the world table below. Check
// this before swapping an entry.
constexpr RotateFn kOwnAxis[3] = {Matrix_RotateX, Matrix_RotateY, Matrix_RotateLocalZ};
constexpr RotateFn kWorldAxis[3] = {Matrix_RotateParentX, Matrix_RotateParentY, Matrix_RotateZ};

// Turns the object (and its extra matrix) by the angles about its own or the
// world axes; about its own axes a child keeps its place on the father.
void Rotate(OBJ_tdst_GameObject *o, const float angles[3], bool own) {
    const bool h = InHierarchy(o);
    MATH_tdst_Vector place{};
    if (h) {
        // The place is saved before anything is recomputed, because deriving the local matrix from
        // the turned global one overwrites it.
        if (own) place = Local(o)->T;
        ComputeGlobal(o);
    }
    MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(o);
    // The turns are applied in the order X, Y, Z, each on the result of the one before. Rotations
    // do not commute, so another order gives another orientation.
    for (int axis = 0; axis < 3; ++axis) {
        if (angles[axis] == 0.0f) continue;
        const RotateFn turn = (own ? kOwnAxis : kWorldAxis)[axis];
        turn(o->pst_Matrices, angles[axis]);
        // The extra matrix gets the same turn as the main one, so the two stay aligned.
        if (extra) turn(extra, angles[axis]);
    }
    if (h) {
        // The turn was made on the global matrix; the local one is derived again so that the next
        // hierarchy update does not undo it.
        OBJ_HierarchyComputeLocal(o);
        if (own) Local(o)->T = place;
    }
}

void RotateThree(OBJ_tdst_GameObject *o, const MATH_tdst_Vector *v, bool own) {
    if (!o) return;
    // Scaling is done on a copy, so the caller's angles stay unchanged from one frame of an event
    // to the next.
    MATH_tdst_Vector a = *v;
    ScaleByEvent(&a);
    const float angles[3] = {a.x, a.y, a.z};
    Rotate(o, angles, own);
}

// Builds a three-angle array with one entry filled and lets Rotate skip the zeros. Axis is 0, 1 or
// 2 and indexes both the array and the function tables.
void RotateOne(OBJ_tdst_GameObject *o, int axis, float angle, bool own) {
    if (!o || angle == 0.0f) return;
    float angles[3] = {};
    angles[axis] = angle * EventShare();
    Rotate(o, angles, own);
}

// Sets the axes with the operation, keeping a child's place on its father.
template <class F> void Orient(OBJ_tdst_GameObject *o, F setAxes) {
    const bool h = InHierarchy(o);
    MATH_tdst_Vector place{};
    if (h) {
        place = Local(o)->T;
        ComputeGlobal(o);
    }
    setAxes();
    if (h) {
        OBJ_HierarchyComputeLocal(o);
        Local(o)->T = place;
    }
    RefreshPose(o);
}

// The global matrix as the built-ins read it: a bone's composed from the
// local matrices up to its skeleton owner, else the matrix after its update.
MATH_tdst_Matrix BoneGlobal(OBJ_tdst_GameObject *o) {
    OBJ_tdst_GameObject *owner = OBJ_FindSkeletonOwner(o);
    MATH_tdst_Matrix m, product;
    Matrix_SetIdentity(&m);
    // Stops at the owner without using its local matrix; the owner's own matrix is applied once,
    // after the loop.
    for (OBJ_tdst_GameObject *p = o; p && p != owner && OBJ_pst_GetHierarchy(p); p = OBJ_GetHierarchyFather(p)) {
        // The result goes to a second matrix because m is also an input of the multiplication.
        Matrix_Mul(&product, &m, Local(p));
        m = product;
    }
    Matrix_Mul(&product, &m, owner->pst_Matrices);
    return product;
}

// Copies the whole matrix or the translation alone. Just the whole copy marks the object as moved
// by script.
void CopyPlacement(OBJ_tdst_GameObject *o, OBJ_tdst_GameObject *source, bool whole) {
    if (!o || !source) return;
    const bool h = InHierarchy(o);
    if (h) OBJ_HierarchyUpdateGlobal(source);
    if (whole) {
        OBJ_SetMatrix(o, source->pst_Matrices);
        MarkMoved(o);
    } else {
        OBJ_SetTranslation(o, &source->pst_Matrices->T);
    }
    // The copied values are global, so a child's local matrix has to be derived from them.
    if (h) OBJ_HierarchyComputeLocal(o);
    RefreshPose(o);
}

void ScaleSet(OBJ_tdst_GameObject *o, const MATH_tdst_Vector *scale) {
    if (o) OBJ_SetScale(o, scale);
}

void ScaleGet(OBJ_tdst_GameObject *o, MATH_tdst_Vector *out) {
    if (!o) return;
    // The type bits tell whether the matrix carries a scale. Without the bit the answer is 1 on
    // each axis and the matrix is not read.
    if (o->pst_Matrices->lType & MATH_Ci_Scale)
        Matrix_GetScale(out, o->pst_Matrices);
    else
        *out = {1.0f, 1.0f, 1.0f};
}

// The vector starts at zero and ScaleGet leaves it alone for a null object, so the result is then
// 0. A scale of (1, 2, 0.5) gives 2.
float ScaleMaxGet(OBJ_tdst_GameObject *o) {
    MATH_tdst_Vector s{};
    ScaleGet(o, &s);
    return std::max({s.x, s.y, s.z});
}

} // namespace

// A child is scaled in global terms: its global matrix is brought up to date, scaled, and the
// local one derived from the result.
void AI_EvalFunc_OBJScaleUniformSet_C(OBJ_tdst_GameObject *o, float scale) {
    if (!o) return;
    const bool h = InHierarchy(o);
    if (h) OBJ_HierarchyUpdateGlobal(o);
    OBJ_SetUniformScale(o, scale);
    if (h) OBJ_HierarchyComputeLocal(o);
}

void AI_EvalFunc_OBJTranslate_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *v) {
    if (!object) return;
    // The parameter is not const because the event share is written back into it.
    ScaleByEvent(v);
    MATH_tdst_Matrix *m = object->pst_Matrices;
    m->T = {m->T.x + v->x, m->T.y + v->y, m->T.z + v->z};
    // The type bits describe what the matrix holds, so the translation bit must be set for an
    // object that had none before.
    m->lType |= MATH_Ci_Translation;
    MarkMoved(object);
}

// Brings the position into the object's own axes, adds the offset there and turns the sum back.
// The offset therefore follows the object's orientation, unlike in the plain translate.
void AI_EvalFunc_OBJTranslateLocal_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *v) {
    if (!object) return;
    ScaleByEvent(v);
    MATH_tdst_Matrix *m = object->pst_Matrices;
    MATH_tdst_Vector local;
    Matrix_InvTransformVector(&local, m, &m->T);
    local = {local.x + v->x, local.y + v->y, local.z + v->z};
    Matrix_TransformDirection(&m->T, m, &local);
    m->lType |= MATH_Ci_Translation;
    MarkMoved(object);
}

void AI_EvalFunc_OBJRotateLocal_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *angles) {
    RotateThree(object, angles, true);
}
void AI_EvalFunc_OBJRotateAround_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *angles) {
    RotateThree(object, angles, false);
}
void AI_EvalFunc_OBJRotateLocalX_C(OBJ_tdst_GameObject *object, float angle) { RotateOne(object, 0, angle, true); }
void AI_EvalFunc_OBJRotateLocalY_C(OBJ_tdst_GameObject *object, float angle) { RotateOne(object, 1, angle, true); }
void AI_EvalFunc_OBJRotateLocalZ_C(OBJ_tdst_GameObject *object, float angle) { RotateOne(object, 2, angle, true); }
void AI_EvalFunc_OBJRotateAroundX_C(OBJ_tdst_GameObject *object, float angle) { RotateOne(object, 0, angle, false); }
void AI_EvalFunc_OBJRotateAroundY_C(OBJ_tdst_GameObject *object, float angle) { RotateOne(object, 1, angle, false); }
void AI_EvalFunc_OBJRotateAroundZ_C(OBJ_tdst_GameObject *object, float angle) { RotateOne(object, 2, angle, false); }

// The turn matrix is the first factor for both the main and the extra matrix. The angle is applied
// whole, without the event share the other rotations use.
void AI_EvalFunc_OBJRotateAxis_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *axis, float angle) {
    if (!object) return;
    const bool h = InHierarchy(object);
    ComputeGlobal(object);
    MATH_tdst_Matrix turn, product;
    Matrix_SetIdentity(&turn);
    Matrix_FromAxisAngle(&turn, axis, angle, nullptr, true);
    for (MATH_tdst_Matrix *m : {object->pst_Matrices, OBJ_GetExtraMatrix(object)}) {
        // An object may have no extra matrix, and then the main one alone is turned.
        if (!m) continue;
        Matrix_Mul(&product, &turn, m);
        *m = product;
    }
    if (h) OBJ_HierarchyComputeLocal(object);
}

void AI_EvalFunc_OBJPosSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position) {
    if (!object) return;
    // A hero put elsewhere is crossing no portal any more.
    if (object == AI_gpst_MainActors[0]) WOR_ForgetCrossedPortal();
    const bool h = InHierarchy(object);
    // The global matrix is refreshed first, so that the new translation is joined to current axes
    // when the local matrix is derived.
    if (h) OBJ_HierarchyUpdateGlobal(object);
    OBJ_SetTranslation(object, position);
    if (h) OBJ_HierarchyComputeLocal(object);
    // During the event pass the pose is not refreshed here.
    if (!WOR_gi_EventPassRunning) RefreshPose(object);
    MarkMoved(object);
}

void AI_EvalFunc_OBJPosCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    CopyPlacement(object, source, false);
}
void AI_EvalFunc_OBJMatrixCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    CopyPlacement(object, source, true);
}

void AI_EvalFunc_OBJRotationSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight,
                                  const MATH_tdst_Vector *up) {
    if (object) Orient(object, [&] { OBJ_SetOrientation(object, sight, up); });
}
void AI_EvalFunc_OBJSightSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight) {
    if (object) Orient(object, [&] { OBJ_SetSight(object, sight); });
}
void AI_EvalFunc_OBJSightBankingSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight,
                                      const MATH_tdst_Vector *banking) {
    if (object) Orient(object, [&] { OBJ_SetSightAndBanking(object, sight, banking); });
}
void AI_EvalFunc_OBJBankingSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *banking) {
    if (object) Orient(object, [&] { OBJ_SetBanking(object, banking); });
}

void AI_EvalFunc_OBJTurnToObject_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *target) {
    if (!object || !target) return;
    // The subtraction below reads the object's global position, so a child's must be up to date
    // first.
    if (InHierarchy(object)) OBJ_HierarchyUpdateGlobal(object);
    const MATH_tdst_Vector &from = object->pst_Matrices->T, &to = target->pst_Matrices->T;
    // The sight runs from the object to the target: from (1, 2, 0) to (4, 6, 0) it is (3, 4, 0).
    // It is not normalised here, and Z serves as up. It is computed before Orient touches the
    // matrix that from refers to.
    const MATH_tdst_Vector sight{to.x - from.x, to.y - from.y, to.z - from.z}, up{0.0f, 0.0f, 1.0f};
    Orient(object, [&] { OBJ_SetOrientation(object, &sight, &up); });
}

// A null object leaves the output as it was, as in the other vector getters here. Bones take their
// own path, composed up the skeleton, and return early.
void AI_EvalFunc_OBJPosGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    if (!object) return;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) {
        *out = BoneGlobal(object).T;
        return;
    }
    if (InHierarchy(object)) OBJ_HierarchyUpdateGlobal(object);
    *out = object->pst_Matrices->T;
}

void AI_EvalFunc_OBJSightGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    if (!object) return;
    MATH_tdst_Matrix m;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) {
        m = BoneGlobal(object);
    } else {
        ComputeGlobal(object);
        m = *object->pst_Matrices;
    }
    // The sight is the opposite of row 1: a row of (0, 1, 0) reads as a sight of (0, -1, 0).
    const MATH_tdst_Vector j = Matrix_GetRow(&m, 1);
    *out = {-j.x, -j.y, -j.z};
}

void AI_EvalFunc_OBJInitPosGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    if (object) *out = *OBJ_GetInitPosition(object);
}

void AI_EvalFunc_OBJInitSightGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    if (!object) return;
    // Done before the initial sight is asked for, so that the fallback reads a current matrix.
    if (InHierarchy(object)) OBJ_HierarchyUpdateGlobal(object);
    // Without an initial matrix the matrix itself is read.
    if (!OBJ_GetInitSight(object, out)) OBJ_GetSight(object, out);
}

// The three axis getters share one pattern: compute the child's global matrix, then read one axis
// from it.
void AI_EvalFunc_OBJAxisGetA_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    if (!object) return;
    ComputeGlobal(object);
    OBJ_GetBankingAxis(object, out);
}
void AI_EvalFunc_OBJAxisGetB_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    if (!object) return;
    ComputeGlobal(object);
    OBJ_GetFirstAxis(object, out);
}
void AI_EvalFunc_OBJAxisGetC_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    if (!object) return;
    ComputeGlobal(object);
    OBJ_GetSecondAxis(object, out);
}

// Left squared, so thresholds must be squared too: an offset of (3, 4, 12) gives 169. A missing
// object gives 0, the same answer as two objects at one point.
float AI_EvalFunc_OBJDistSquared_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    if (!object || !other) return 0.0f;
    const MATH_tdst_Vector &a = object->pst_Matrices->T, &b = other->pst_Matrices->T;
    const MATH_tdst_Vector d{a.x - b.x, a.y - b.y, a.z - b.z};
    return Vec3_SquaredLength(&d);
}

// Height is ignored: the offset (3, 4, 12) gives 9 + 16 = 25.
float AI_EvalFunc_OBJDistSquared2D_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    if (!object || !other) return 0.0f;
    const MATH_tdst_Vector &a = object->pst_Matrices->T, &b = other->pst_Matrices->T;
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The type list after the function gives its parameters in order, so it must change together with
// the function's signature. VectorVar is used where the function takes a vector it can write to.
AI_tdst_Node *AI_EvalFunc_OBJTranslate(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJTranslate_C, Obj, VectorVar>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJTranslateLocal(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJTranslateLocal_C, Obj, VectorVar>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJRotateLocal(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJRotateLocal_C, Obj, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJRotateLocalX(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_OBJRotateLocalX_C, Obj, Float>(node); }
AI_tdst_Node *AI_EvalFunc_OBJRotateLocalY(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_OBJRotateLocalY_C, Obj, Float>(node); }
AI_tdst_Node *AI_EvalFunc_OBJRotateLocalZ(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_OBJRotateLocalZ_C, Obj, Float>(node); }
AI_tdst_Node *AI_EvalFunc_OBJRotateAround(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJRotateAround_C, Obj, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJRotateAroundX(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_OBJRotateAroundX_C, Obj, Float>(node); }
AI_tdst_Node *AI_EvalFunc_OBJRotateAroundY(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_OBJRotateAroundY_C, Obj, Float>(node); }
AI_tdst_Node *AI_EvalFunc_OBJRotateAroundZ(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_OBJRotateAroundZ_C, Obj, Float>(node); }
AI_tdst_Node *AI_EvalFunc_OBJRotateAxis(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJRotateAxis_C, Obj, Vector, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJPosSet(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_OBJPosSet_C, Obj, Vector>(node); }
AI_tdst_Node *AI_EvalFunc_OBJPosCopy(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_OBJPosCopy_C, Obj, Arg>(node); }
AI_tdst_Node *AI_EvalFunc_OBJMatrixCopy(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJMatrixCopy_C, Obj, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJRotationSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJRotationSet_C, Obj, Vector, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJSightSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJSightSet_C, Obj, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJSightBankingSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJSightBankingSet_C, Obj, Vector, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJBankingSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJBankingSet_C, Obj, Vector>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJTurnToObject(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJTurnToObject_C, Obj, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJScaleSet(AI_tdst_Node *node) { return MakeEvaluator<&ScaleSet, Obj, Vector>(node); }
AI_tdst_Node *AI_EvalFunc_OBJScaleUniformSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJScaleUniformSet_C, Obj, Float>(node);
}
// The vector form supplies the output parameter itself, so the list names the object alone.
AI_tdst_Node *AI_EvalFunc_OBJPosGet(AI_tdst_Node *node) { return MakeVectorEvaluator<&AI_EvalFunc_OBJPosGet_C, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJSightGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_OBJSightGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJInitPosGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_OBJInitPosGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJInitSightGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_OBJInitSightGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJAxisGetA(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_OBJAxisGetA_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJAxisGetB(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_OBJAxisGetB_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJScaleGet(AI_tdst_Node *node) { return MakeVectorEvaluator<&ScaleGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJScaleMaxGet(AI_tdst_Node *node) { return MakeEvaluator<&ScaleMaxGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_OBJDistSquared(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJDistSquared_C, Obj, Arg>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJDistSquared2D(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJDistSquared2D_C, Obj, Arg>(node);
}

// Moves one object and resolves its collisions at once, in that order. It needs a current world,
// which holds the collision reports.
void AI_OBJPhysicsStep(OBJ_tdst_GameObject *object) {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world || !object) return;
    // The report count is taken before the step so that responses start with this step's reports:
    // with 5 already present, they start at index 5 and the earlier ones are not applied again.
    const int firstReport = world->l_NbReports;
    DYN_ObjectStep(object);
    COL_CollideObjectNow(object);
    COL_ApplyReportResponses(world, firstReport);
}
AI_tdst_Node *AI_EvalFunc_OBJPhysicsStep(AI_tdst_Node *node) { return MakeEvaluator<&AI_OBJPhysicsStep, Obj>(node); }
