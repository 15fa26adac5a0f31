// Placement and shape modifiers; see MDFplacement.h.
#include "engine/modifiers/MDFplacement.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJload.h"
#include "engine/animation/GRPgroup.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "engine/script_links.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// Turns modifier records into geometry or matrix changes on the display's current object. Create
// fills defaults or builds a working copy, Load overwrites settings from a cursor, and Apply does
// the per-draw work. The explode and noise-scale modifiers also keep what they displaced in their
// own data, so their Unapply must follow each Apply to put it back. The billboard and camera
// placement read the current display's camera through this helper, which yields null when no
// display is current, and they then leave the owner untouched.
const DisplayCamera *Camera() { return GFX_gpst_CurrentDisplay ? &GFX_gpst_CurrentDisplay->st_Camera : nullptr; }

// Every corner of the copy back at the own geometry's corner position.
void PlaceCorners(const MDF_tdst_ExplodeData *data) {
    // The running index advances by element, triangle, then corner, the same order in which
    // MDF_Explode_Create numbered the copy's points. Changing one loop without the other would put
    // corners on the wrong triangles.
    int32_t p = 0;
    for (int32_t e = 0; e < data->pst_Own->l_NbElements; ++e) {
        const GeometryElement &element = data->pst_Own->dst_Element[e];
        for (int32_t t = 0; t < element.l_NbTriangles; ++t)
            for (uint16_t index : element.dst_Triangle[t].auw_Index) data->pst_Exploded->dst_Point[p++] = data->pst_Own->dst_Point[index];
    }
}

} // namespace

// --- type 2 ---

void MDF_Explode_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *) {
    // Flag and null data are set before the early returns, so an owner without usable geometry
    // still has a valid modifier whose Apply, Reinit and Destroy do nothing.
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
    modifier->p_Data = nullptr;
    auto *own = GraphicObject_GetGeometry(static_cast<GraphicObject *>(OBJ_GetVisualObject(owner)));
    if (!own || GRO_GetType(&own->st_Header) != GRO_C_TypeGeometry) return;
    // The total is needed before allocation because the copy gets three points of its own for each
    // triangle.
    int32_t triangles = 0;
    for (int32_t e = 0; e < own->l_NbElements; ++e) triangles += own->dst_Element[e].l_NbTriangles;
    // Triangles index points by 16 bits: a copy needing more is not made.
    if (3 * triangles > 0xFFFF) return;
    Geometry *copy = Geometry_Create(3 * triangles, own->l_NbUVs, own->l_NbElements, 0);
    if (own->l_NbUVs > 0) std::memcpy(copy->dst_UV, own->dst_UV, sizeof(GEO_tdst_UV) * size_t(own->l_NbUVs));
    copy->ul_GeoFlags = own->ul_GeoFlags;
    int32_t p = 0;
    for (int32_t e = 0; e < own->l_NbElements; ++e) {
        const GeometryElement &from = own->dst_Element[e];
        GeometryElement &to = copy->dst_Element[e];
        // The count is stored before Element_AllocTriangles, which is given nothing but the
        // element to size its array from.
        to.l_NbTriangles = from.l_NbTriangles;
        to.l_MaterialId = from.l_MaterialId;
        Element_AllocTriangles(&to);
        // Copying whole triangles keeps their other fields as they were; only the point indices
        // are renumbered below. The UV array was copied in its original order.
        std::memcpy(to.dst_Triangle, from.dst_Triangle, sizeof(GeometryTriangle) * size_t(from.l_NbTriangles));
        for (int32_t t = 0; t < from.l_NbTriangles; ++t) {
            GeometryTriangle &triangle = to.dst_Triangle[t];
            MATH_tdst_Vector sum{0, 0, 0}, n;
            for (uint16_t &index : triangle.auw_Index) {
                const MATH_tdst_Vector corner = index < own->l_NbPoints ? own->dst_Point[index] : MATH_tdst_Vector{0, 0, 0};
                copy->dst_Point[p] = corner;
                Vec3_AddInPlace(&sum, &corner);
                // Each corner gets the next unused point, so neighbouring triangles stop sharing
                // points and can separate.
                index = uint16_t(p++);
            }
            // The sum of the corners points the same way as their average, so the direction runs
            // from the geometry's origin through the triangle's centre. Corners (3,0,0), (0,3,0)
            // and (0,0,0) give about (0.71, 0.71, 0).
            Vec3_NormalizeOrZero(&n, &sum);
            // The index has already moved past this triangle, so its points are the three just
            // behind it. Sharing one direction makes them move together and keeps the triangle's
            // shape.
            for (int c = 1; c <= 3; ++c) copy->dst_Normal[p - c] = n;
        }
    }
    auto *data = static_cast<MDF_tdst_ExplodeData *>(Mem_AllocZeroed(sizeof(MDF_tdst_ExplodeData)));
    *data = {copy, own, triangles, 3 * triangles, own->l_NbElements, 0.0f, 1.0f, -0.5f};
    modifier->p_Data = data;
}

void MDF_Explode_Destroy(MDF_tdst_Modifier *modifier) {
    auto *data = static_cast<MDF_tdst_ExplodeData *>(modifier->p_Data);
    if (!data) return;
    // Only the exploded copy belongs to the modifier; pst_Own stays with the visual and must not
    // be freed here.
    Geometry_Free(data->pst_Exploded);
    Mem_Free(data->pst_Exploded);
    Mem_Free(data);
}

void MDF_Explode_Apply(MDF_tdst_Modifier *modifier, void *) {
    auto *data = static_cast<MDF_tdst_ExplodeData *>(modifier->p_Data);
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(MDF_CurrentOwner(modifier));
    if (!data || !visual) return;
    // The visual's geometry is taken afresh on each Apply so that Unapply returns exactly what was
    // there. A second Apply without an Unapply between them would record the exploded copy as the
    // own geometry.
    data->pst_Own = static_cast<Geometry *>(visual->pst_GraphicObject);
    visual->pst_GraphicObject = data->pst_Exploded;
    const float t = data->f_Time, g = t + TIM_gf_FrameDelta, s = data->f_Speed, k = data->f_Gravity;
    for (int32_t i = 0; i < data->l_NbPoints; ++i) {
        MATH_tdst_Vector &p = data->pst_Exploded->dst_Point[i];
        const MATH_tdst_Vector &n = data->pst_Exploded->dst_Normal[i];
        // Each step adds the difference between the path at the new and the old time, so the
        // current position cancels out and leaves speed * frame time * direction.
        p.x += s * ((p.x + g * n.x) - (p.x + t * n.x));
        p.y += s * ((p.y + g * n.y) - (p.y + t * n.y));
        // Gravity follows k * time squared, again as a difference. With speed 1 and k -0.5, going
        // from time 1 to 1.5 adds -0.5 * (2.25 - 1) = -0.625 to z, besides the outward motion.
        p.z += s * ((p.z + g * n.z + k * g * g) - (p.z + t * n.z + k * t * t));
    }
    data->f_Time = g;
}

void MDF_Explode_Unapply(MDF_tdst_Modifier *modifier, void *) {
    auto *data = static_cast<MDF_tdst_ExplodeData *>(modifier->p_Data);
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(MDF_CurrentOwner(modifier));
    if (data && visual) visual->pst_GraphicObject = data->pst_Own;
}

void MDF_Explode_Reinit(MDF_tdst_Modifier *modifier) {
    auto *data = static_cast<MDF_tdst_ExplodeData *>(modifier->p_Data);
    if (!data) return;
    // Points accumulate their motion, so time and corner positions have to be reset together;
    // resetting only one would restart the fall from the wrong place or speed.
    data->f_Time = 0.0f;
    PlaceCorners(data);
}

uint32_t MDF_AtDraw_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    // The value is read only to move the cursor past it and is then discarded.
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
    return MDF_Consumed(cursor, start);
}

// --- type 5 ---

void MDF_AxisBillboard_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *) {
    modifier->p_Data = nullptr;
}

void MDF_AxisBillboard_Apply(MDF_tdst_Modifier *modifier, void *) {
    OBJ_tdst_GameObject *owner = MDF_CurrentOwner(modifier);
    const DisplayCamera *camera = Camera();
    if (!owner || !camera) return;
    // The global matrix is brought up to date first, because the position and third axis are read
    // from it and the new rows are written into it.
    OBJ_HierarchyUpdateGlobal(owner);
    MATH_tdst_Matrix *m = owner->pst_Matrices;
    MATH_tdst_Vector d, z = Matrix_GetRow(m, 2), x, y;
    Vec3_Sub(&d, &m->T, &camera->st_Matrix.T);
    // The first axis is perpendicular to both the view direction and the fixed third axis. With
    // the camera at the origin, the owner at (0,10,0) and z = (0,0,1), x becomes (1,0,0) and y
    // (0,1,0), pointing away from the camera.
    Vec3_Cross(&x, &d, &z);
    if (Vec3_IsNull(&x)) return; // looking along the axis: no facing to choose
    Vec3_NormalizeInPlace(&x);
    Vec3_Cross(&y, &z, &x);
    Matrix_SetRow(m, 0, &x);
    Matrix_SetRow(m, 1, &y);
    // The rows were changed in the global matrix, so the local one is derived again to agree with
    // it.
    OBJ_HierarchyComputeLocal(owner);
}

// --- type 7 ---

void MDF_CameraPlacement_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
    MDF_NewData<MDF_tdst_CameraPlacementData>(modifier, source, {2, {}, -1, nullptr, 5.0f, {5.0f, 5.0f}});
}

uint32_t MDF_CameraPlacement_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *data = static_cast<MDF_tdst_CameraPlacementData *>(modifier->p_Data);
    const uint32_t layout = LOA_ReadULong(cursor, 0);
    data->uc_Mode = uint8_t(LOA_ReadULong(cursor, 0));
    data->f_Distance = LOA_ReadFloat(cursor, 0);
    // Only layout 28 stores a group number. The field must be read conditionally, or the key and
    // the values after it would be taken from the wrong position.
    data->l_GroupNumber = layout == 28 ? int32_t(LOA_ReadULong(cursor, 0)) : -1;
    const uint32_t key = LOA_ReadULong(cursor, 0);
    if (layout == 4) {
        data->af_Stored[0] = data->af_Stored[1] = 1000.0f;
    } else {
        data->af_Stored[0] = LOA_ReadFloat(cursor, 0);
        data->af_Stored[1] = LOA_ReadFloat(cursor, 0);
    }
    data->pst_Reference = nullptr;
    // The queue receives the address of the field, so the reference starts as null and Apply must
    // cope with that. A group number takes precedence over the key.
    if (data->l_GroupNumber == -1 && key != BIG_C_NoKey) OBJ_QueueObjectRef(key, &data->pst_Reference);
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
    return MDF_Consumed(cursor, start);
}

void MDF_CameraPlacement_Apply(MDF_tdst_Modifier *modifier, void *) {
    auto *data = static_cast<MDF_tdst_CameraPlacementData *>(modifier->p_Data);
    OBJ_tdst_GameObject *owner = MDF_CurrentOwner(modifier);
    const DisplayCamera *camera = Camera();
    if (!data || !owner || !camera) return;
    // The group member is looked up on each Apply, so a change in the group is picked up; a null
    // result ends modes 1 and 2 below.
    if (data->l_GroupNumber != -1) data->pst_Reference = GRP_GetObject(MDF_GetGroup(modifier), uint32_t(data->l_GroupNumber));
    const MATH_tdst_Matrix &c = camera->st_Matrix;
    MATH_tdst_Matrix *m = owner->pst_Matrices;
    const MATH_tdst_Vector ci = Matrix_GetRow(&c, 0), cj = Matrix_GetRow(&c, 1), ck = Matrix_GetRow(&c, 2);
    MATH_tdst_Vector i, j, k;
    if (data->uc_Mode == 0) {
        // Mode 0 puts the owner f_Distance along the camera's third axis, with its second axis
        // turned back towards the camera and its third opposite the camera's second.
        Vec3_AddScaled(&m->T, &c.T, &ck, data->f_Distance);
        Vec3_ScaledCopy(&j, &ck, -1.0f);
        Vec3_ScaledCopy(&k, &cj, -1.0f);
        MDF_SetRows(m, &ci, &j, &k);
        const MATH_tdst_Vector screen{0, 0, data->f_Distance};
        MATH_tdst_Vector view;
        // Converts screen point (0,0) at the owner's depth to camera space, giving the extent that
        // the bounding box is stretched to meet.
        Camera_ScreenToCamera(camera, &view, &screen);
        const float *box = owner->pst_BV + ((owner->ul_IdentityFlags & OBJ_C_IdentityFlag_LargeBV) ? 15 : 3);
        // A flat box would divide by zero, so the scale is then left alone.
        if (box[0] != 0.0f && box[2] != 0.0f) {
            // The z term is negated because the owner's third axis runs against the camera's
            // second. With view.y = 3 and box[2] = -1.5 the scale is 2, which puts that box side
            // at 3 along the camera's axis.
            const MATH_tdst_Vector scale{view.x / box[0], 1.0f, -view.y / box[2]};
            Matrix_SetScale(m, &scale);
        }
        return;
    }
    OBJ_tdst_GameObject *h = data->pst_Reference;
    if (!h) return;
    const MATH_tdst_Vector &hp = h->pst_Matrices->T;
    if (data->uc_Mode == 1) {
        MATH_tdst_Vector v;
        Vec3_Sub(&v, &c.T, &hp);
        const float v2 = Vec3_SquaredLength(&v), r = data->f_Distance;
        if (!(v2 > 0.0f)) return; // the camera at the sphere's centre
        // The halo's centre lies on the line to the camera at radius squared / distance from the
        // sphere's centre. For radius 5 and a camera 10 away, the factor is 25 / 100, so the
        // offset is 2.5.
        Vec3_AddScaled(&m->T, &hp, &v, r * r / v2);
        Vec3_Normalize(&j, &v);
        Vec3_Scale(&j, -1.0f);
    } else {
        // The other modes keep the owner's position and only point its second axis away from the
        // reference.
        Vec3_Sub(&j, &m->T, &hp);
        Vec3_NormalizeOrZero(&j, &j);
    }
    // Crossing with the camera's first axis keeps the third axis perpendicular to it; the first is
    // then rebuilt from the other two.
    Vec3_Cross(&k, &ci, &j);
    Vec3_NormalizeOrZero(&k, &k);
    Vec3_Cross(&i, &j, &k);
    MDF_SetRows(m, &i, &j, &k);
    if (data->uc_Mode == 1) { // the halo's width: the circle where the sphere meets the view
        MATH_tdst_Vector o;
        Vec3_Sub(&o, &m->T, &hp);
        // By Pythagoras, radius 5 and offset 2.5 give 25 - 6.25 = 18.75, a half-width of about
        // 4.33 and a scale of 0.0433. A camera inside the sphere makes this negative, and the
        // width becomes 0.
        const float w2 = data->f_Distance * data->f_Distance - Vec3_SquaredLength(&o);
        const float w = w2 > 0.0f ? Math_FastSqrt(w2) : 0.0f;
        const MATH_tdst_Vector scale{w / 100.0f, 1.0f, w / 100.0f};
        Matrix_SetScale(m, &scale);
        m->lType |= MATH_Ci_Scale;
    }
}

// --- type 26 ---

void MDF_NoiseScale_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    modifier->ul_Flags = MDF_C_Flag_ApplyAtDraw;
    // Minimum and maximum both start at 1, so the scale stays 1 on each axis until other limits
    // are loaded.
    MDF_NewData<MDF_tdst_NoiseScaleData>(modifier, source, {{1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
}

void MDF_NoiseScale_Destroy(MDF_tdst_Modifier *modifier) {
    Mem_Free(modifier->p_Data);
    modifier->p_Data = nullptr;
}

uint32_t MDF_NoiseScale_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *data = static_cast<MDF_tdst_NoiseScaleData *>(modifier->p_Data);
    LOA_ReadULong(cursor, 0);
    LOA_ReadVector(cursor, &data->st_Min, 0);
    LOA_ReadVector(cursor, &data->st_Max, 0);
    LOA_ReadVector(cursor, &data->st_Frequency, 0);
    modifier->ul_Flags = MDF_C_Flag_ApplyAtDraw;
    return MDF_Consumed(cursor, start);
}

void MDF_NoiseScale_Apply(MDF_tdst_Modifier *modifier, void *) {
    auto *data = static_cast<MDF_tdst_NoiseScaleData *>(modifier->p_Data);
    OBJ_tdst_GameObject *owner = MDF_CurrentOwner(modifier);
    if (!data || !owner) return;
    const float t = ENG_gst_ScriptLinks.pfnf_ScriptTime();
    // Separate offsets make the axes sample different parts of the noise; with equal frequencies
    // and limits they would otherwise scale in step.
    const float offsets[3] = {6.11f, 22.0f, 16.34f};
    const float *lo = &data->st_Min.x, *hi = &data->st_Max.x, *freq = &data->st_Frequency.x;
    float *current = &data->st_Current.x;
    for (int a = 0; a < 3; ++a)
        current[a] = lo[a] + (MDF_Noise1D(t * freq[a] + offsets[a]) + 1.0f) * 0.5f * (hi[a] - lo[a]);
    // The scale is saved before it is overwritten, since Unapply has no other source for it.
    Matrix_GetScale(&data->st_Saved, owner->pst_Matrices);
    Matrix_SetScale(owner->pst_Matrices, &data->st_Current);
    OBJ_HierarchyComputeLocal(owner);
}

void MDF_NoiseScale_Unapply(MDF_tdst_Modifier *modifier, void *) {
    auto *data = static_cast<MDF_tdst_NoiseScaleData *>(modifier->p_Data);
    OBJ_tdst_GameObject *owner = MDF_CurrentOwner(modifier);
    if (data && owner) Matrix_SetScale(owner->pst_Matrices, &data->st_Saved);
}
