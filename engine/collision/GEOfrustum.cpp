// The view-volume test; see GEOfrustum.h.
#include "engine/collision/GEOfrustum.h"

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/animation/ANIobject.h"
#include "graphics/camera.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// Planes in the order the box test takes them.
enum Plane { View, PlusX, MinusX, PlusY, MinusY, PlaneCount };

// World-space volume kept between calls. The plane normals are directions without positions,
// because a point is measured from the eye and then compared with the offset.
struct PreparedVolume {
    MATH_tdst_Vector ast_Normals[PlaneCount];
    MATH_tdst_Vector st_Eye;
    float f_Offset;
    uint8_t auc_Signs[PlaneCount][3]; // 1 where the normal's component is > 0
};

// Static storage starts zeroed, and a test made before the first setup then gets 0 from its dot
// products against offset 0 and rejects nothing.
PreparedVolume g_volume;

// The corner of the box farthest along the plane's normal, or the nearest one.
MATH_tdst_Vector Corner(int plane, const MATH_tdst_Vector *min, const MATH_tdst_Vector *max, bool farthest) {
    const uint8_t *signs = g_volume.auc_Signs[plane];
    // With a normal of (0.6, -0.8, 0) the signs are 1, 0, 0, so the farthest corner is (max x, min
    // y, min z) and the nearest is (min x, max y, max z). A zero component counts as negative,
    // which is harmless because that axis adds nothing to the dot product.
    return {(signs[0] != 0) == farthest ? max->x : min->x, (signs[1] != 0) == farthest ? max->y : min->y,
            (signs[2] != 0) == farthest ? max->z : min->z};
}

// Signed reach of a point along the plane's normal, positive on the side the normal points to.
float FromEye(int plane, const MATH_tdst_Vector &p) {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &p, &g_volume.st_Eye);
    return Vec3_Dot(&g_volume.ast_Normals[plane], &d);
}

// The identity flags decide what type the visual record is cast to, with the animation flag taking
// precedence. Null means there is nowhere to store the bits, and the box test then skips working
// them out.
uint8_t *StraddleByte(const OBJ_tdst_GameObject *object) {
    void *record = object->pst_Base ? object->pst_Base->pst_Visual : nullptr;
    if (!record) return nullptr;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) return ANI_StraddleByte(static_cast<ANI_tdst_Anim *>(record));
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) return &static_cast<OBJ_tdst_Visual *>(record)->uc_Straddle;
    return nullptr;
}

// The box of the volume moved by the object's position only.
void PlacedBox(const OBJ_tdst_GameObject *object, MATH_tdst_Vector *min, MATH_tdst_Vector *max) {
    const float *bv = object->pst_BV;
    const MATH_tdst_Vector &t = object->pst_Matrices[0].T;
    *min = {bv[0] + t.x, bv[1] + t.y, bv[2] + t.z};
    *max = {bv[3] + t.x, bv[4] + t.y, bv[5] + t.z};
}

// Any volume that is not an axis-aligned box is read as a sphere, centre in floats 0 to 2 and
// radius in float 3. False means the caller must run the box test, and the result is untouched.
bool TestAsSphere(const OBJ_tdst_GameObject *object, int *result) {
    const float *bv = object->pst_BV;
    if (OBJ_BV_GetType(bv) == OBJ_C_BV_AABBox) return false;
    MATH_tdst_Vector local = {bv[0], bv[1], bv[2]}, centre;
    Matrix_TransformVertexNoScale(&centre, &object->pst_Matrices[0], &local);
    *result = GEO_Frustum_TestSphere(&centre, bv[3]);
    return true;
}

} // namespace

void GEO_Frustum_Setup(const DisplayCamera *camera) {
    const MATH_tdst_Matrix *m = &camera->st_Matrix;
    // The camera stores them as +y, -y, -x, +x.
    Matrix_TransformVector(&g_volume.ast_Normals[PlusY], m, &camera->st_PlaneTop);
    Matrix_TransformVector(&g_volume.ast_Normals[MinusY], m, &camera->st_PlaneBottom);
    Matrix_TransformVector(&g_volume.ast_Normals[MinusX], m, &camera->st_PlaneRight);
    Matrix_TransformVector(&g_volume.ast_Normals[PlusX], m, &camera->st_PlaneLeft);
    g_volume.ast_Normals[View] = Matrix_GetRow(m, 2);
    g_volume.st_Eye = m->T;
    // A perspective volume has its side planes through the eye, hence 0. With an orthographic
    // scale of 2 and size of 5 the offset is -10, so a box is rejected only when its farthest
    // corner lies more than 10 behind a plane through the eye. The view plane uses the same
    // offset.
    g_volume.f_Offset =
        (camera->ul_Flags & CAM_C_Flag_Perspective) ? 0.0f : -(camera->f_OrthoScale * camera->f_OrthoSize);
    // Must follow the normals, since the corner choice in every later test relies on these signs.
    for (int plane = 0; plane < PlaneCount; ++plane)
        for (int axis = 0; axis < 3; ++axis)
            g_volume.auc_Signs[plane][axis] = (&g_volume.ast_Normals[plane].x)[axis] > 0.0f;
}

int GEO_Frustum_TestBox(const MATH_tdst_Vector *min, const MATH_tdst_Vector *max, uint8_t *straddle) {
    if (straddle) *straddle = 0;
    const float m = g_volume.f_Offset;
    for (int plane = 0; plane < PlaneCount; ++plane) {
        // If even the farthest corner is behind the plane, the whole box is. Each plane is judged
        // alone, so 0 also covers a box that no single plane excludes.
        if (FromEye(plane, Corner(plane, min, max, true)) < m) return 1;
        if (!straddle) continue;
        uint8_t bit = plane == View ? 1 : 2;
        // The farthest corner has passed, so a nearest corner below the offset means the plane
        // cuts the box. The four side planes share one bit, and once it is set the second corner
        // is skipped. A rejection by a later plane leaves the bits already set.
        if (!(*straddle & bit) && m > FromEye(plane, Corner(plane, min, max, false))) *straddle |= bit;
    }
    return 0;
}

int GEO_Frustum_TestEyeRelativeBox(const MATH_tdst_Vector *min, const MATH_tdst_Vector *max) {
    for (int plane = 0; plane < PlaneCount; ++plane) {
        MATH_tdst_Vector p = Corner(plane, min, max, true);
        if (Vec3_Dot(&g_volume.ast_Normals[plane], &p) < g_volume.f_Offset) return 1;
    }
    return 0;
}

int GEO_Frustum_TestSphere(const MATH_tdst_Vector *centre, float radius) {
    for (int plane = PlusX; plane < PlaneCount; ++plane) {
        const uint8_t *signs = g_volume.auc_Signs[plane];
        // Takes the corner of the cube around the sphere, which reaches at least as far as the
        // sphere. For a normal of (0.6, 0.8, 0) and radius 1 the reach is 1.4 instead of 1, so
        // borderline spheres are kept.
        MATH_tdst_Vector p = {centre->x + (signs[0] ? radius : -radius), centre->y + (signs[1] ? radius : -radius),
                              centre->z + (signs[2] ? radius : -radius)};
        if (FromEye(plane, p) < 0.0f) return 1;
    }
    return 0;
}

// An empty volume is reported as not outside. The sphere path returns before the straddle byte is
// touched, so only boxes update it.
int GEO_Frustum_TestObjectBV(const OBJ_tdst_GameObject *object, const DisplayCamera *) {
    if (OBJ_BV_IsEmpty(object)) return 0;
    int result = 0;
    if (TestAsSphere(object, &result)) return result;
    MATH_tdst_Vector min, max;
    PlacedBox(object, &min, &max);
    return GEO_Frustum_TestBox(&min, &max, StraddleByte(object));
}

int GEO_Frustum_TestObjectBVEyeRelative(const OBJ_tdst_GameObject *object, const DisplayCamera *) {
    if (!object->pst_BV) return 0;
    int result = 0;
    if (TestAsSphere(object, &result)) return result;
    MATH_tdst_Vector min, max;
    PlacedBox(object, &min, &max);
    // Both corners move by the same amount, which gives the eye-relative box the next call expects
    // and saves it a subtraction per plane.
    Vec3_SubInPlace(&min, &g_volume.st_Eye);
    Vec3_SubInPlace(&max, &g_volume.st_Eye);
    return GEO_Frustum_TestEyeRelativeBox(&min, &max);
}

int GEO_Frustum_TestTransformedBoxInCamera(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b,
                                           const MATH_tdst_Matrix *objectMatrix, const DisplayCamera *camera) {
    MATH_tdst_Matrix toCamera;
    Matrix_Mul(&toCamera, objectMatrix, &camera->st_InverseMatrix);
    MATH_tdst_Vector corners[8];
    float depth = -10000.0f;
    for (int k = 0; k < 8; ++k) {
        // All eight combinations of the two corners are taken, so a and b need not be sorted into
        // minimum and maximum.
        MATH_tdst_Vector local = {(k & 1) ? a->x : b->x, (k & 2) ? a->y : b->y, (k & 4) ? a->z : b->z};
        Matrix_TransformVertexNoScale(&corners[k], &toCamera, &local);
        depth = Math_FMax(depth, corners[k].z);
    }
    // The deepest corner is still behind the eye, so the whole box is.
    if (depth < 0.0f) return 1;
    const MATH_tdst_Vector *normals[4] = {&camera->st_PlaneLeft, &camera->st_PlaneTop, &camera->st_PlaneRight,
                                          &camera->st_PlaneBottom};
    for (const MATH_tdst_Vector *n : normals) {
        float reach = -10000.0f;
        for (const MATH_tdst_Vector &c : corners) reach = Math_FMax(reach, Vec3_Dot(n, &c));
        // The planes pass through the camera-space origin, so the sign of the largest dot product
        // decides. A corner exactly on the plane keeps the box.
        if (reach < 0.0f) return 1;
    }
    return 0;
}
