// Speed accessors; see DYNspeed.h.
#include "engine/collision/DYNspeed.h"

#include <cmath>

#include "engine/OBJects/OBJstruct.h"

// Finds an object's dynamics record and converts between speed and the stored momentum through the
// inverse mass.
DYN_tdst_Dynamics *AI_EvalFunc_DYNGet_C(OBJ_tdst_GameObject *object) {
    return object && object->pst_Base ? object->pst_Base->pst_Dynamics : nullptr;
}

void AI_DYNSpeedVectorGet(const DYN_tdst_Dynamics *dyn, MATH_tdst_Vector *speed) {
    Vec3_ScaledCopy(speed, &dyn->st_Momentum, dyn->f_InvMass);
}

void AI_DYNSpeedVectorSet(DYN_tdst_Dynamics *dyn, const MATH_tdst_Vector *speed) {
    // The inverse mass must not be zero, so the record has to have been through DYN_Init.
    Vec3_ScaledCopy(&dyn->st_Momentum, speed, 1.0f / dyn->f_InvMass);
}

void AI_DYNSpeedNormSet(DYN_tdst_Dynamics *dyn, float length) {
    float l = Vec3_Length(&dyn->st_Momentum);
    // A zero momentum has no direction to scale, and the division below would fail.
    if (l == 0.0f) return;
    Vec3_Scale(&dyn->st_Momentum, (1.0f / dyn->f_InvMass) * length / l);
}

bool DYN_GravityDirection(const DYN_tdst_Dynamics *dyn, MATH_tdst_Vector *out) {
    if (!dyn->pst_Forces) return false;
    const MATH_tdst_Vector &g = dyn->pst_Forces->st_Gravity;
    if (Vec3_IsNull(&g)) return false;
    Vec3_Normalize(out, &g);
    return true;
}
