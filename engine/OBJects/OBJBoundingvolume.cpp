// Bounding volume kinds, conversions, merge and computation; see OBJBoundingvolume.h.
#include "engine/OBJects/OBJBoundingvolume.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"

static const char *const kBVFile = "OBJBoundingvolume";

static void BVCheckFailed(int line, const char *text, const char *detail) {
    LOG_Printf("%s(%d): %s %s\n", kBVFile, line, text, detail);
}

static int32_t MarkerWord(const float *volume) {
    int32_t word;
    std::memcpy(&word, volume + 5, 4);
    return word;
}

int OBJ_BV_GetType(const float *volume) {
    int32_t word = MarkerWord(volume);
    if (word == -1) return OBJ_C_BV_Sphere;
    if (word == -2) return OBJ_C_BV_Cylinder;
    return OBJ_C_BV_AABBox;
}

void OBJ_BV_SetMarker(float *volume, int type) {
    int32_t word = -type;
    std::memcpy(volume + 5, &word, 4);
}

int OBJ_BV_IsEmpty(const OBJ_tdst_GameObject *object) {
    const float *bv = object->pst_BV;
    if (OBJ_BV_GetType(bv) != OBJ_C_BV_AABBox) return bv[3] == 0.0f;
    return bv[3] == 0.0f && bv[4] == 0.0f && bv[5] == 0.0f;
}

// Stored pair (floats 6-11) from a sphere or cylinder, copied to floats 0-5.
static void RoundToBox(float *bv, float halfHeight) {
    float r = bv[3];
    float minimum[3] = {bv[0] - r, bv[1] - r, bv[2] - halfHeight};
    float maximum[3] = {bv[0] + r, bv[1] + r, bv[2] + halfHeight};
    std::memcpy(bv + 6, minimum, sizeof minimum);
    std::memcpy(bv + 9, maximum, sizeof maximum);
    std::memcpy(bv, bv + 6, 6 * sizeof(float));
}

static void BoxToRound(float *bv, int type) {
    float maxY = bv[4];
    float sum[3] = {bv[6] + bv[9], bv[7] + bv[10], bv[8] + bv[11]};
    float centre[3] = {sum[0] * 0.5f, sum[1] * 0.5f, sum[2] * 0.5f};
    float dx = bv[9] - centre[0], dy = bv[10] - centre[1], dz = bv[11] - centre[2];
    std::memcpy(bv + 6, sum, sizeof sum);
    std::memcpy(bv, centre, sizeof centre);
    bv[3] = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (type == OBJ_C_BV_Cylinder) bv[4] = maxY;
    OBJ_BV_SetMarker(bv, type);
}

void OBJ_BV_Convert(float *bv, int target) {
    if (target == OBJ_C_BV_Current) return;
    if (target > OBJ_C_BV_Current || target < 0) {
        BVCheckFailed(195, "Unknown BV type", "");
        return;
    }
    int current = OBJ_BV_GetType(bv);
    if (current == target) {
        static const struct { int line; const char *text; } same[] = {
            {177, "Cannot convert AABBox BV to that type."},
            {163, "Cannot convert spherical BV to that type."},
            {191, "Cannot convert cylinder BV to that type."},
        };
        BVCheckFailed(same[current].line, same[current].text, "");
        return;
    }
    if (current == OBJ_C_BV_AABBox) {
        BoxToRound(bv, target);
    } else if (target == OBJ_C_BV_AABBox) {
        RoundToBox(bv, current == OBJ_C_BV_Sphere ? bv[3] : bv[4]);
    } else if (target == OBJ_C_BV_Sphere) {
        bv[3] = std::sqrt(bv[3] * bv[3] + bv[4] * bv[4]);
        OBJ_BV_SetMarker(bv, OBJ_C_BV_Sphere);
    } else {
        bv[4] = bv[3];
        OBJ_BV_SetMarker(bv, OBJ_C_BV_Cylinder);
    }
}

int OBJ_MergeBVs(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    int mine = OBJ_BV_GetType(object->pst_BV), theirs = OBJ_BV_GetType(other->pst_BV);
    if (mine == OBJ_C_BV_AABBox && theirs == OBJ_C_BV_Sphere) return 0;
    if (mine != OBJ_C_BV_AABBox || theirs != OBJ_C_BV_AABBox) {
        static const int lines[3][3] = {{0, 0, 576}, {610, 613, 616}, {628, 631, 634}};
        BVCheckFailed(lines[mine][theirs], "Operation not supported", "Modify OBJ_MergeBVs");
        return 0;
    }
    const float *t = &object->pst_Matrices->T.x, *u = &other->pst_Matrices->T.x;
    float *bv = object->pst_BV;
    const float *ov = other->pst_BV;
    for (int axis = 0; axis < 3; ++axis) {
        bv[axis] = std::fmin(bv[axis], u[axis] + ov[axis] - t[axis]);
        bv[3 + axis] = std::fmax(bv[3 + axis], u[axis] + ov[3 + axis] - t[axis]);
    }
    return 1;
}

void OBJ_CopyBV(const OBJ_tdst_GameObject *source, OBJ_tdst_GameObject *copy) {
    std::memcpy(copy->pst_BV, source->pst_BV, OBJ_BVFloats(source->ul_IdentityFlags) * sizeof(float));
}

void OBJ_BV_FlatAxisRule(float *minimum, float *maximum) {
    for (int axis = 0; axis < 3; ++axis)
        if (minimum[axis] == maximum[axis]) minimum[axis] -= 0.01f;
}

void OBJ_GetBVCenterGlobal(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    const float *bv = object->pst_BV;
    MATH_tdst_Matrix *m = object->pst_Matrices;
    if (OBJ_BV_GetType(bv) != OBJ_C_BV_AABBox) {
        MATH_tdst_Vector centre{bv[0], bv[1], bv[2]};
        Matrix_TransformVertexNoScale(out, m, &centre);
        return;
    }
    *out = {(bv[0] + bv[3]) * 0.5f + m->T.x, (bv[1] + bv[4]) * 0.5f + m->T.y, (bv[2] + bv[5]) * 0.5f + m->T.z};
}

static void SetUnitVolume(OBJ_tdst_GameObject *object, int kind) {
    float *bv = object->pst_BV;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV) {
        const float large[6] = {-1, -1, -1, 1, 1, 1};
        std::memcpy(bv + 12, large, sizeof large);
    } else if (kind == OBJ_C_BV_Sphere) {
        bv[0] = bv[1] = bv[2] = 0.0f;
        bv[3] = 1.0f;
        OBJ_BV_SetMarker(bv, OBJ_C_BV_Sphere);
    } else {
        const float box[6] = {-1, -1, -1, 1, 1, 1};
        std::memcpy(bv, box, sizeof box);
        std::memcpy(bv + 6, box, sizeof box);
    }
}

int OBJ_ComputeBV(OBJ_tdst_GameObject *object, int onlyWhenEmpty, int kind) {
    int current = OBJ_BV_GetType(object->pst_BV);
    if (kind == OBJ_C_BV_Current) {
        kind = current;
    } else if (!OBJ_BV_IsEmpty(object) && kind != current) {
        OBJ_BV_Convert(object->pst_BV, kind);
        return 0;
    }
    if (onlyWhenEmpty != 1 && (object->ul_ControlFlags & OBJ_C_ControlFlag_FixedBV)) return 0;
    if (onlyWhenEmpty && !OBJ_BV_IsEmpty(object)) return 0;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_UnitVolume) {
        SetUnitVolume(object, kind);
        return 1;
    }
    return 0;
}

void BV_ExtendBoxByVector(float *box, const MATH_tdst_Matrix *matrix, const MATH_tdst_Vector *vector, int noScale) {
    MATH_tdst_Vector v;
    if (noScale)
        Matrix_TransformVectorNoScale(&v, matrix, vector);
    else
        Matrix_TransformVector(&v, matrix, vector);
    const float p[3] = {v.x, v.y, v.z};
    for (int axis = 0; axis < 3; ++axis) {
        box[axis] = std::min(box[axis], p[axis]);
        box[axis + 3] = std::max(box[axis + 3], p[axis]);
    }
}
