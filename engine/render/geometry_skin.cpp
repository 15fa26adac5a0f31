// Skinning: each bone's matrix is its bind matrix followed by the matrix of
// the skeleton bone it names (the skinned object's additional matrices, one
// per bone, written by the pose pass); the deformed positions are the
// weighted sums of every vertex through its bones, into the display's work
// buffer, or the matrices go to the vertex shader's bone constants when the
// geometry's device buffer is skinned there (vertex format 3). Main thread
// only. See object_draw.h.
#include <algorithm>
#include <cstring>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/render/object_draw.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/pc/pc_shader_state.h"

namespace {

constexpr uint32_t kRender_Skinned = 0x20000;
constexpr uint32_t kVisual_Mirrored = 0x8000;

// The skeleton's matrix of bone `index`, or null beyond the skeleton.
const MATH_tdst_Matrix *SkeletonMatrix(const OBJ_tdst_GameObject *object, uint32_t index) {
    const OBJ_tdst_AddMatrices *add = object->pst_Base ? object->pst_Base->pst_AddMatrices : nullptr;
    if (!add || !add->p_Entries || index >= uint32_t(std::max(add->l_Count, 0))) return nullptr;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer) {
        const auto *ref = static_cast<const OBJ_tdst_AddMatrixRef *>(add->p_Entries) + index;
        return static_cast<const MATH_tdst_Matrix *>(Mem_WordToPtr(ref->ul_Matrix));
    }
    return static_cast<const MATH_tdst_Matrix *>(add->p_Entries) + index;
}

void NegateRows(MATH_tdst_Matrix *m) {
    for (float *f : {&m->Ix, &m->Iy, &m->Iz, &m->Jx, &m->Jy, &m->Jz, &m->Kx, &m->Ky, &m->Kz, &m->T.x, &m->T.y, &m->T.z})
        *f = -*f;
}

// Bind matrix x skeleton matrix as a plain affine transform (scale folded in);
// a missing skeleton bone gives the identity. Mirrored visuals negate the
// bind matrix's rows before the product and the product's after.
void BoneMatrix(const OBJ_tdst_GameObject *object, const GEO_tdst_Bone *bone, bool mirrored, MATH_tdst_Matrix *out) {
    const MATH_tdst_Matrix *skeleton = SkeletonMatrix(object, bone->uw_Index);
    if (!skeleton) {
        Matrix_SetIdentity(out);
        return;
    }
    MATH_tdst_Matrix bind = bone->st_BindMatrix;
    if (mirrored) NegateRows(&bind);
    Matrix_Mul(out, &bind, skeleton);
    if (mirrored) NegateRows(out);
    Matrix_ApplyScale(out, out);
}

// target[v] += (m x source[v]) x weight for every weight word of the bone.
void BlendBone(const MATH_tdst_Matrix &m, const GEO_tdst_Bone *bone, const MATH_tdst_Vector *source,
           MATH_tdst_Vector *target) {
    const uint32_t *words = bone->p_Weights;
    for (uint32_t w = 0; w < bone->uw_NumberOfWeights; ++w) {
        const uint32_t v = GEO_WordIndex(words[w]);
        const float weight = GEO_WordAsFloat(words[w]);
        const MATH_tdst_Vector &p = source[v];
        target[v].x += (p.x * m.Ix + p.y * m.Jx + p.z * m.Kx + m.T.x) * weight;
        target[v].y += (p.x * m.Iy + p.y * m.Jy + p.z * m.Ky + m.T.y) * weight;
        target[v].z += (p.x * m.Iz + p.y * m.Jz + p.z * m.Kz + m.T.z) * weight;
    }
}

const OBJ_tdst_Visual *VisualOf(const OBJ_tdst_GameObject *object) { return OBJ_pst_GetVisual(object); }

} // namespace

void Skin_ComputeBoneMatrices(OBJ_tdst_GameObject *object, Geometry *geometry, MATH_tdst_Matrix *out,
                              int32_t capacity) {
    const GEO_tdst_Skin *skin = geometry ? geometry->pst_Skin : nullptr;
    if (!skin) return;
    const OBJ_tdst_Visual *visual = VisualOf(object);
    const bool mirrored = visual && (visual->ul_VisualFlags & kVisual_Mirrored);
    for (int32_t b = skin->uw_NumberOfBones - 1; b >= 0; --b) {
        const GEO_tdst_Bone *bone = skin->dpst_Bones[b];
        if (bone && bone->uw_NumberOfWeights && bone->uw_Index < capacity)
            BoneMatrix(object, bone, mirrored, &out[bone->uw_Index]);
    }
}

void Geometry_Deform(OBJ_tdst_GameObject *object, Geometry *geometry) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    const GEO_tdst_Skin *skin = geometry->pst_Skin;
    if (!skin || geometry->l_NbPoints > GFX_C_WorkVertices || !(display->ul_RenderFlags & kRender_Skinned) ||
        !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix))
        return;
    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    const bool again = display->ul_DrawFlags & GFX_C_DrawFlag_VerticesMoved;
    const MATH_tdst_Vector *source = again ? work->ast_Positions : geometry->dst_Point;
    MATH_tdst_Vector *target = again ? work->ast_Positions2 : work->ast_Positions;
    const int32_t n = std::min(geometry->l_NbPoints, GFX_C_WorkVertices);
    const bool inShader = geometry->l_VertexFormat == GEO_C_VertexFormatSkinned;
    if (!inShader) std::memset(target, 0, sizeof(MATH_tdst_Vector) * size_t(std::max(n, 0)));
    const OBJ_tdst_Visual *visual = VisualOf(object);
    const bool mirrored = visual && (visual->ul_VisualFlags & kVisual_Mirrored);
    int32_t shaderBones = 0;
    for (int32_t b = skin->uw_NumberOfBones - 1; b >= 0; --b) {
        const GEO_tdst_Bone *bone = skin->dpst_Bones[b];
        if (!bone || !bone->uw_NumberOfWeights) continue;
        MATH_tdst_Matrix m;
        BoneMatrix(object, bone, mirrored, &m);
        if (!inShader) {
            BlendBone(m, bone, source, target);
        } else if (bone->uw_Index < kMaxBones) {
            g_PCShaderState.SetBone(bone->uw_Index, m);
            shaderBones = std::max(shaderBones, int32_t(bone->uw_Index) + 1);
        }
    }
    if (inShader) {
        g_PCShaderState.SetBones(shaderBones);
        return;
    }
    if (again) std::memcpy(work->ast_Positions, work->ast_Positions2, sizeof(MATH_tdst_Vector) * size_t(n));
    display->ul_DrawFlags |= GFX_C_DrawFlag_VerticesMoved;
    display->pst_Vertices = work->ast_Positions;
}
