// The blades modifier; see MDFblades.h.
#include "engine/modifiers/MDFblades.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "engine/render/object_draw.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/layer.h"
#include "graphics/material.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

constexpr uint32_t kKindGrid = 0, kKindScatter = 1, kKindDisc = 2, kKindList = 3, kKindSkinned = 4, kKindStaggered = 5;
constexpr float kMinLength = 0.0001f;
constexpr float kClockWrap = 3600.0f;
constexpr uint32_t kRenderVisible = 0x8, kRenderNoCulling = 0x800, kRenderFog = 0x4000;
constexpr uint32_t kVisualFog = 0x4000;
constexpr uint32_t kSkinBones = 256; // 8-bit bone numbers
// Serialized sizes used to check counts: a list blade is two vectors of three floats (24), an
// entry is one vector, four bone bytes and four weight bytes (12 + 4 + 4 = 20).
constexpr uint32_t kListBladeBytes = 24, kEntryBytes = 20;
constexpr int64_t kMaxDiscSide = 65536;

// DrawField copies one colour per vertex into the display's work buffer, so the largest field must
// not exceed the work vertex count.
static_assert(MDF_C_Blades_MaxVertices <= uint64_t(GFX_C_WorkVertices));

// A field built for the current view, with the matrix it was built under. The modifier is null
// once it has been destroyed before the draw.
struct Recorded {
    MDF_tdst_Modifier *pst_Modifier;
    MATH_tdst_Matrix st_Matrix;
};

// State shared by all blades modifiers: Record fills the table while objects are processed,
// MDF_Blades_DrawFrame draws and empties it and moves the clock on.
struct Shared {
    float f_Clock = 0.0f;
    Recorded ast_Table[MDF_C_Blades_FrameTable];
    uint32_t ul_Count = 0;
    bool b_OverflowLogged = false;
} g_blades;

MDF_tdst_BladesData *DataOf(const MDF_tdst_Modifier *modifier) {
    return static_cast<MDF_tdst_BladesData *>(modifier->p_Data);
}

float Param(const MDF_tdst_BladesData *d, MDF_tdeBladesParam p) { return d->af_Params[p]; }

// Noise input, times the wind clock when the flag animates it.
float Wind(const MDF_tdst_BladesData *d, uint32_t flag, float t) { return (d->ul_Flags & flag) ? t : 1.0f; }

// Running position of a blade: (u, v) on the base parallelogram, (c, d) on the tip one.
struct Coordinates {
    float u, v, c, d;
};

// Each noise is skipped at amplitude 0. The order matters: the length noise samples u and v after
// the base jitter has moved them.
void Jitter(const MDF_tdst_BladesData *d, float t, Coordinates *k, float *size) {
    if (float a = Param(d, MDF_Blades_BaseJitterAmp); a != 0.0f) {
        const float f = Param(d, MDF_Blades_BaseJitterFreq) * Wind(d, MDF_C_Blades_WindBase, t);
        // Both inputs are taken before u changes, so the second noise call below does not see the
        // first one's result.
        const float x = k->u * f, y = k->v * f;
        k->u += a * MDF_Noise2D(x, y);
        k->v += a * MDF_Noise2D(x, x);
    }
    if (float a = Param(d, MDF_Blades_TipJitterAmp); a != 0.0f) {
        const float f = Param(d, MDF_Blades_TipJitterFreq) * Wind(d, MDF_C_Blades_WindTip, t);
        const float x = k->c * f, y = k->d * f;
        k->c += a * MDF_Noise2D(x, y);
        k->d += a * MDF_Noise2D(x, x);
    }
    // Without the wind flag the absolute value is added, so the noise can only lengthen a blade;
    // with it the length swings both ways, but not below 0.
    if (float a = Param(d, MDF_Blades_LengthNoiseAmp); a != 0.0f) {
        const float f = Param(d, MDF_Blades_LengthNoiseFreq) * Wind(d, MDF_C_Blades_WindLength, t);
        const float n = a * MDF_Noise2D(k->u * f, k->v * f);
        *size = std::max(0.0f, *size + ((d->ul_Flags & MDF_C_Blades_WindLength) ? n : std::fabs(n)));
    }
}

// Kinds 3 and 4: the length noise of a blade by index (-1: by its base position).
void LengthNoise(const MDF_tdst_BladesData *d, float t, int32_t index, MDF_tdst_Blade *blade) {
    // Here the absolute value is taken before the amplitude is applied, so a negative amplitude
    // shortens the blades, unlike in Jitter.
    const float a = Param(d, MDF_Blades_LengthNoiseAmp);
    if (a == 0.0f) return;
    const float f = Param(d, MDF_Blades_LengthNoiseFreq), w = Wind(d, MDF_C_Blades_WindLength, t);
    float n = index < 0 ? MDF_Noise2D(f * blade->st_Base.x * w, f * blade->st_Base.y * w)
                        : MDF_Noise1D(float(index + 1) * (f + 0.32412f) * w);
    if (!(d->ul_Flags & MDF_C_Blades_WindLength)) n = std::fabs(n);
    blade->f_Size = std::max(0.0f, blade->f_Size + a * n);
}

// The base and tip parallelograms of the geometry: vertices 0, 1, 2 and 4, 5, 6.
struct Frame {
    // p0 and p4 are the corners, the e vectors the edges leaving them. With p0 at x = 0 and e1 of
    // (2, 0, 0), u = 0.25 puts a base at x = 0.5.
    MATH_tdst_Vector p0, e1, e2, p4, e5, e6;
};

// One blade at (u, v) with tip coordinates (c, d); the jitter moves the
// caller's running coordinates, so it carries over to the following blades.
void Place(const MDF_tdst_BladesData *d, const Frame &frame, float t, Coordinates *k, MDF_tdst_Blade *blade) {
    // The size has to be set before Jitter, which adds the length noise to it.
    blade->f_Size = Param(d, MDF_Blades_Length);
    Jitter(d, t, k, &blade->f_Size);
    MATH_tdst_Vector tip;
    Vec3_AddScaled(&blade->st_Base, &frame.p0, &frame.e1, k->u);
    Vec3_AddScaled(&blade->st_Base, &blade->st_Base, &frame.e2, k->v);
    Vec3_AddScaled(&tip, &frame.p4, &frame.e5, k->c);
    Vec3_AddScaled(&tip, &tip, &frame.e6, k->d);
    // The direction is not normalised: it spans from base to tip point. Build multiplies it by the
    // size, so size 1 ends exactly on the tip parallelogram and size 0.5 halfway there.
    Vec3_Sub(&blade->st_Direction, &tip, &blade->st_Base);
}

// The vertices a field of that many blades needs; past any field that can be drawn, the largest count.
uint64_t VerticesFor(uint64_t blades, uint32_t flags) {
    // Returning early keeps the multiplications below small, whatever count the data asks for. Ten
    // blades need 40 vertices without ground, 44 with one shared ground quad and 80 with a quad
    // under each blade.
    if (blades > MDF_C_Blades_MaxVertices) return UINT64_MAX;
    if (!(flags & MDF_C_Blades_Ground)) return 4 * blades;
    return (flags & MDF_C_Blades_OneGround) ? 4 * blades + 4 : 8 * blades;
}

void FreeBuilt(MDF_tdst_BladesData *d) {
    // BuildBuffers allocates the structure itself, so it is returned separately after its arrays.
    // The null pointer makes the next build create new buffers.
    if (!d->pst_Geometry) return;
    Geometry_Free(d->pst_Geometry);
    Mem_Free(d->pst_Geometry);
    d->pst_Geometry = nullptr;
}

// True when the field's vertices fit what can be drawn; else logged once a build.
bool Drawable(MDF_tdst_BladesData *d, uint64_t count) {
    if (VerticesFor(count, d->ul_Flags) <= MDF_C_Blades_MaxVertices) return true;
    if (!d->uc_RefusalLogged)
        LOG_Printf("[Error] MDF_Blades: a field of %llu blades needs more than %llu vertices, not grown\n",
                   static_cast<unsigned long long>(count), static_cast<unsigned long long>(MDF_C_Blades_MaxVertices));
    // Stays set until MDF_Blades_Layout sees a different kind, count or ground choice, so a
    // refused field does not log every frame.
    d->uc_RefusalLogged = 1;
    return false;
}

// A new blades array of count entries (none for 0, or for a field of more
// vertices than can be drawn); false when there is none.
bool Allocate(MDF_tdst_BladesData *d, uint64_t count) {
    // A refused field becomes an empty one: the old array is freed, the count is 0, and
    // MDF_Blades_Build then returns false.
    if (!Drawable(d, count)) count = 0;
    Mem_Free(d->dst_Blades);
    d->dst_Blades =
        count ? static_cast<MDF_tdst_Blade *>(Mem_AllocZeroed(uint32_t(count * sizeof(MDF_tdst_Blade)))) : nullptr;
    d->ul_NbBlades = uint32_t(count);
    return count != 0;
}

// Kinds 0 and 5: every grid point, or (staggered) those whose row and column have an even sum.
void LayGrid(MDF_tdst_BladesData *d, const Frame &frame, float t, bool staggered) {
    const int64_t a = d->l_A, b = d->l_B;
    // The array is only replaced on a rebuild; in other frames the same blades are placed again so
    // that the wind can move them. A staggered 3 by 3 grid keeps 5 blades: the four corners and
    // the centre. The products are 64-bit, so two large sides cannot overflow.
    if (d->uc_Rebuild && !Allocate(d, staggered ? uint64_t(a * b + 1) / 2 : uint64_t(a * b))) return;
    // Dividing by the side plus 1 keeps the blades off the border: three columns stand at u =
    // 0.25, 0.5 and 0.75.
    const float du = 1.0f / float(a + 1), dv = 1.0f / float(b + 1);
    uint32_t n = 0;
    Coordinates k{0.0f, dv, 0.0f, 0.0f};
    for (int64_t j = 0; j < b && n < d->ul_NbBlades; ++j, k.v += dv) {
        // Base jitter builds up in u along a row and is dropped here at the start of the next one;
        // in v it carries on from row to row.
        k.u = du;
        for (int64_t i = 0; i < a && n < d->ul_NbBlades; ++i, k.u += du) {
            // The loop header still advances u for a skipped point, so the remaining blades keep
            // their columns.
            if (staggered && ((i + j) & 1)) continue;
            // The tip starts above the base in every step, so tip jitter does not build up; base
            // jitter from earlier blades does reach the tip through u and v.
            k.c = k.u, k.d = k.v;
            Place(d, frame, t, &k, &d->dst_Blades[n++]);
        }
    }
}

void LayScatter(MDF_tdst_BladesData *d, const Frame &frame, float t) {
    // For this kind l_B is the number of blades and l_A seeds their positions. Layout has already
    // raised a negative l_B to 0, which the unsigned cast relies on.
    if (d->uc_Rebuild && !Allocate(d, uint64_t(d->l_B))) return;
    const float s = float(d->l_A);
    for (uint32_t n = 0; n < d->ul_NbBlades; ++n) {
        const float k = float(n);
        // The coordinates come from the blade number and the seed alone, so a blade returns to the
        // same spot each frame. They are fresh for each blade, so jitter does not carry over here.
        Coordinates c{MDF_Noise2D(0.031416f * s, 0.888f * k + 0.01f) + 0.5f,
                      MDF_Noise2D(0.12345f * k + 0.01f, 0.00666f * s) + 0.5f,
                      MDF_Noise2D(0.031416f * s, 0.0846f * k + 0.51f) + 0.5f,
                      MDF_Noise2D(0.21354234f * k + 0.51f, 0.00666f * s) + 0.5f};
        Place(d, frame, t, &c, &d->dst_Blades[n]);
    }
}

// The disc has radius 0.5 around (0.5, 0.5), edge included: (0, 0.5) gives 0.25 and passes, (0, 0)
// gives 0.5 and does not.
bool InDisc(float u, float v) { return (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) <= 0.25f; }

// Kind 2 is laid out on a rebuild only. With jitter the placing pass may
// accept more points than the counting pass: it stops at the count.
void LayDisc(MDF_tdst_BladesData *d, const Frame &frame, float t) {
    if (!d->uc_Rebuild) return;
    const int64_t a = d->l_A, b = d->l_B;
    // Counting stops once the field is too large to draw; a side past 16 bits is too large already.
    if (a > kMaxDiscSide || b > kMaxDiscSide) {
        Allocate(d, uint64_t(a) * uint64_t(b));
        return;
    }
    // Dividing by the side minus 1 puts the outer points on the border. With both sides 5 the step
    // is 0.25, and 13 of the 25 points lie in the disc.
    const float du = 1.0f / float(a - 1), dv = 1.0f / float(b - 1);
    // This pass tests the exact grid points, without jitter, to size the array.
    uint64_t count = 0;
    for (int64_t j = 0; j < b && count <= MDF_C_Blades_MaxVertices; ++j)
        for (int64_t i = 0; i < a && count <= MDF_C_Blades_MaxVertices; ++i)
            if (InDisc(float(i) * du, float(j) * dv)) ++count;
    if (!Allocate(d, count)) return;
    uint32_t n = 0;
    Coordinates k{0.0f, 0.0f, 0.0f, 0.0f};
    for (int64_t j = 0; j < b && n < d->ul_NbBlades; ++j, k.v += dv) {
        k.u = 0.0f;
        for (int64_t i = 0; i < a && n < d->ul_NbBlades; ++i, k.u += du) {
            if (!InDisc(k.u, k.v)) continue;
            k.c = k.u, k.d = k.v;
            Place(d, frame, t, &k, &d->dst_Blades[n++]);
        }
    }
    // Jitter can also push points out of the disc, so the count is cut down to the blades really
    // placed; the vertex count is derived from it afterwards.
    d->ul_NbBlades = n;
}

void LayList(MDF_tdst_BladesData *d, float t) {
    // Base and direction stay as loaded. The size is set afresh from the parameter each time, so
    // the noise does not add up over frames.
    for (uint32_t n = 0; n < d->ul_NbBlades; ++n) {
        d->dst_Blades[n].f_Size = Param(d, MDF_Blades_Length);
        LengthNoise(d, t, -1, &d->dst_Blades[n]);
    }
}

// The point kind-4 blades point away from: a bone of the owner (reference
// flag 1), else the reference object (flag 2), else the owner's origin; in
// world space with flag 0x4000, else in the owner's frame.
MATH_tdst_Vector ReferencePoint(const MDF_tdst_BladesData *d, OBJ_tdst_GameObject *owner) {
    const bool world = d->ul_Flags & MDF_C_Blades_World;
    // l_B packs two values for this kind: reference flags in the low 16 bits, bone number in the
    // high 16. 0x00050001 means flag 1 with bone 5.
    const int32_t refFlags = d->l_B & 0xFFFF;
    const uint32_t bone = uint32_t(d->l_B) >> 16;
    MATH_tdst_Matrix m;
    MATH_tdst_Vector r{0.0f, 0.0f, 0.0f};
    // The attachment matrix is relative to the owner, so only the world case needs a transform. If
    // the bone has no matrix, the reference object is tried next, when its flag is set.
    if ((refFlags & MDF_C_Blades_RefBone) && MDF_AttachmentMatrix(owner, bone, &m)) {
        r = m.T;
        if (world) Matrix_TransformVertex(&r, owner->pst_Matrices, &m.T);
    } else if ((refFlags & MDF_C_Blades_RefObject) && d->pst_Reference) {
        // The object's matrix is in world space, so the owner's frame is reached through the
        // inverse of the owner's matrix.
        r = d->pst_Reference->pst_Matrices->T;
        if (!world) {
            Matrix_Invert(&m, owner->pst_Matrices);
            Matrix_TransformVertex(&r, &m, &d->pst_Reference->pst_Matrices->T);
        }
    } else if (world) {
        r = owner->pst_Matrices->T;
    }
    return r;
}

void LaySkinned(MDF_tdst_BladesData *d, Geometry *geometry, float t, OBJ_tdst_GameObject *owner) {
    const int32_t refFlags = d->l_B & 0xFFFF;
    // Needs entries, a skin and an owner, and geometry normals when neither reference flag is set.
    // Otherwise the count becomes 0 and nothing is built.
    if (!d->ul_NbEntries || !geometry->pst_Skin || !owner ||
        !((refFlags & (MDF_C_Blades_RefBone | MDF_C_Blades_RefObject)) || geometry->dst_Normal)) {
        d->ul_NbBlades = 0;
        return;
    }
    if (d->uc_Rebuild && !Allocate(d, d->ul_NbEntries)) return;
    // One table shared by all calls, so layouts must not run at the same time. An entry that a
    // call leaves unwritten still holds the matrix of an earlier object.
    static MATH_tdst_Matrix bones[kSkinBones];
    bool present[kSkinBones] = {};
    Skin_ComputeBoneMatrices(owner, geometry, bones, int32_t(kSkinBones));
    const GEO_tdst_Skin *skin = geometry->pst_Skin;
    // Marks the bones that carry weights in this skin; the loop below uses no other matrix. Bone
    // numbers beyond the table are left out.
    for (uint16_t b = 0; b < skin->uw_NumberOfBones; ++b)
        if (const GEO_tdst_Bone *bone = skin->dpst_Bones[b];
            bone && bone->uw_NumberOfWeights && bone->uw_Index < kSkinBones)
            present[bone->uw_Index] = true;
    const MATH_tdst_Vector r = ReferencePoint(d, owner);
    for (uint32_t k = 0; k < d->ul_NbBlades; ++k) {
        const MDF_tdst_BladeEntry &e = d->dst_Entries[k];
        MDF_tdst_Blade &blade = d->dst_Blades[k];
        blade.st_Base = {0.0f, 0.0f, 0.0f};
        for (int w = 0; w < 4; ++w) {
            // A bone the skin does not move adds nothing.
            if (!e.auc_Weights[w] || !present[e.auc_Bones[w]]) continue;
            // A weight of 255 counts as 1, so 128 and 127 on two bones make a full blend. The sum
            // is not normalised: weight lost on a skipped bone pulls the base towards the origin.
            MATH_tdst_Vector p;
            Matrix_TransformVertex(&p, &bones[e.auc_Bones[w]], &e.st_Position);
            Vec3_AddScaled(&blade.st_Base, &blade.st_Base, &p, float(e.auc_Weights[w]) / 255.0f);
        }
        MATH_tdst_Vector away;
        Vec3_Sub(&away, &blade.st_Base, &r);
        // Unlike in Place, the direction is made unit length, so here the size is the blade's
        // length itself. A base lying on the reference point gets a zero direction.
        Vec3_NormalizeOrZero(&blade.st_Direction, &away);
        blade.f_Size = Param(d, MDF_Blades_Length);
        LengthNoise(d, t, int32_t(k) + 1, &blade);
    }
}

// The field's geometry for the laid-out blades: vertices, colours, the four
// UVs, the blade element and (ground quads) the ground element.
void BuildBuffers(MDF_tdst_BladesData *d) {
    FreeBuilt(d);
    const uint32_t n = d->ul_NbBlades;
    const bool ground = d->ul_Flags & MDF_C_Blades_Ground, one = d->ul_Flags & MDF_C_Blades_OneGround;
    auto *g = static_cast<Geometry *>(Mem_AllocZeroed(sizeof(Geometry)));
    GraphicObject_Init(&g->st_Header, GRO_C_TypeGeometry);
    // MDF_Blades_Build compares this count with the one it needs to decide whether the buffers
    // still fit. Blade vertices come first, ground vertices after them.
    g->l_NbPoints = int32_t(VerticesFor(n, d->ul_Flags));
    g->l_NbUVs = 4;
    g->l_NbElements = ground ? 2 : 1;
    g->l_NoDeviceBuffer = 1;
    Geometry_AllocArrays(g, false, g->l_NbPoints);
    // Vertices 0 and 1 of a blade are its base pair and 2 and 3 its tip pair, so the first
    // coordinate runs from base to tip and the second across the blade.
    g->dst_UV[0] = {0.0f, 0.0f}, g->dst_UV[1] = {0.0f, 1.0f}, g->dst_UV[2] = {1.0f, 0.0f}, g->dst_UV[3] = {1.0f, 1.0f};
    g->dst_Element[0].l_NbTriangles = int32_t(2 * n);
    g->dst_Element[0].l_MaterialId = 0;
    Element_AllocTriangles(&g->dst_Element[0]);
    // Ground quads go into an element of their own with material number 1, so they can look
    // different from the blades, which use 0.
    if (ground) {
        g->dst_Element[1].l_NbTriangles = one ? 2 : int32_t(2 * n);
        g->dst_Element[1].l_MaterialId = 1;
        Element_AllocTriangles(&g->dst_Element[1]);
    }
    d->pst_Geometry = g;
}

// Quad q of the vertices from first: triangles (a, b, c) and (b, c, d) with UVs 0-2 and 1-3.
void SetQuad(GeometryTriangle *triangles, uint32_t first) {
    // Vertex numbers are 16-bit, so first + 3 must not pass 65535. A first vertex of 8 gives
    // triangles (8, 9, 10) and (9, 10, 11).
    const auto v = uint16_t(first);
    triangles[0] = {{v, uint16_t(v + 1), uint16_t(v + 2)}, {0, 1, 2}, 0};
    triangles[1] = {{uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 3)}, {1, 2, 3}, 0};
}

struct GroundAxes {
    MATH_tdst_Vector x, y;
};

void GroundQuad(const MDF_tdst_BladesData *d, const MATH_tdst_Vector &centre, const MATH_tdst_Vector &eye,
                const GroundAxes &axes, float w, float shade, MATH_tdst_Vector *vertices, uint32_t *colours) {
    uint32_t colour = Color_Scale(d->aul_Colours[2], shade);
    // With this flag the colour is also scaled by the cosine between the direction to the eye and
    // the ground normal: full when seen from straight above, darker at a flat angle.
    if (d->ul_Flags & MDF_C_Blades_GroundByView) {
        MATH_tdst_Vector view;
        Vec3_Sub(&view, &eye, &centre);
        Vec3_NormalizeOrZero(&view, &view);
        colour = Color_Scale(colour, Vec3_Dot(&view, &d->st_Normal));
    }
    // h is half the quad's side. It follows the blade's width noise unless the plain width flag is
    // set.
    const float h = Param(d, MDF_Blades_Width) + ((d->ul_Flags & MDF_C_Blades_GroundPlainWidth) ? 0.0f : w);
    // Bit 0 of the corner picks the side along x and bit 1 the side along y: corners 0 to 3 are
    // (-h, -h), (h, -h), (-h, h) and (h, h), the order SetQuad expects.
    for (int corner = 0; corner < 4; ++corner) {
        MATH_tdst_Vector &p = vertices[corner];
        Vec3_AddScaled(&p, &centre, &axes.x, (corner & 1) ? h : -h);
        Vec3_AddScaled(&p, &p, &axes.y, (corner & 2) ? h : -h);
        colours[corner] = colour;
    }
}

// The two vertices at a point of the blade: the point -/+ the side facing the eye, half width long.
void Side(const MATH_tdst_Vector &eye, const MATH_tdst_Vector &at, const MATH_tdst_Vector &direction, float half,
          MATH_tdst_Vector *out) {
    MATH_tdst_Vector view, side;
    Vec3_Sub(&view, &eye, &at);
    // The cross product is at right angles to both the view and the blade, which turns the strip
    // towards the eye. Looking straight along the blade it is zero, and both vertices fall on the
    // point.
    Vec3_Cross(&side, &view, &direction);
    Vec3_NormalizeOrZero(&side, &side);
    Vec3_Scale(&side, half);
    Vec3_Sub(&out[0], &at, &side);
    Vec3_Add(&out[1], &at, &side);
}

void Record(MDF_tdst_Modifier *modifier) {
    // A field past the end of the table is dropped for this view. The log flag is cleared by
    // MDF_Blades_DrawFrame, so the message appears at most once between two draws.
    if (g_blades.ul_Count >= MDF_C_Blades_FrameTable) {
        if (!g_blades.b_OverflowLogged)
            LOG_Printf("[Error] MDF_Blades: more than %u fields in a view, the others are not drawn\n",
                       MDF_C_Blades_FrameTable);
        g_blades.b_OverflowLogged = true;
        return;
    }
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    Recorded &entry = g_blades.ast_Table[g_blades.ul_Count++];
    entry.pst_Modifier = modifier;
    // The matrix is copied by value because the display's current matrix is a different one by the
    // time the table is drawn.
    entry.st_Matrix = display && display->pst_CurrentMatrix ? *display->pst_CurrentMatrix : MATH_IdentityMatrix;
}

void DrawField(DisplayData *display, MDF_tdst_Modifier *modifier, const MATH_tdst_Matrix *matrix) {
    MDF_tdst_BladesData *d = DataOf(modifier);
    Geometry *g = d->pst_Geometry;
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    if (!g) return;
    // The display state saved below is put back at the end. The current object and matrix are not:
    // MDF_Blades_DrawFrame restores those once after the last field.
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(owner);
    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    const uint32_t renderFlags = display->ul_RenderFlags;
    MATH_tdst_Vector *vertices = display->pst_Vertices;
    uint32_t *geometryColours = display->pul_GeometryColors, *objectColours = display->pul_ObjectColors;
    uint32_t *colourSource = work ? work->pul_ColorSource : nullptr;
    display->pst_Object = owner;
    display->pst_CurrentMatrix = const_cast<MATH_tdst_Matrix *>(matrix);
    if (display->st_Driver.SetMatrix) display->st_Driver.SetMatrix(matrix);
    display->ul_RenderFlags |= kRenderNoCulling | kRenderVisible;
    // Fog is only ever taken away here: it stays on if the display already had it and the owner's
    // visual asks for it.
    if (!visual || !(visual->ul_VisualFlags & kVisualFog)) display->ul_RenderFlags &= ~kRenderFog;
    display->pst_Vertices = g->dst_Point;
    Geometry_SendFog(display, visual ? visual->pst_RefObject2 : nullptr);
    // The field's colours are the draw's, whichever array the material's layers take them from.
    uint32_t *colours = g->dul_Colors + 1;
    display->pul_GeometryColors = display->pul_ObjectColors = colours;
    if (work) {
        std::copy_n(colours, g->l_NbPoints, work->aul_Colors);
        work->pul_ColorSource = work->aul_Colors;
    }
    // Without a material of its own or a work buffer the field draws nothing, but the state is
    // still restored below.
    if (d->pst_Material && work) {
        Layer_DrawElement(g, d->pst_Material, &g->dst_Element[0]);
        if ((d->ul_Flags & MDF_C_Blades_Ground) && g->l_NbElements > 1)
            Layer_DrawElement(g, d->pst_Material, &g->dst_Element[1]);
    }
    // Must come back before the next draw, or other objects would take their colours from this
    // field's vertices.
    if (work) work->pul_ColorSource = colourSource;
    display->pul_GeometryColors = geometryColours, display->pul_ObjectColors = objectColours;
    display->ul_RenderFlags = renderFlags;
    display->pst_Vertices = vertices;
}

} // namespace

float MDF_Blades_WindClock() { return g_blades.f_Clock; }
void MDF_Blades_SetWindClock(float t) { g_blades.f_Clock = t; }
uint32_t MDF_Blades_Recorded() { return g_blades.ul_Count; }

void MDF_Blades_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    auto *d = static_cast<MDF_tdst_BladesData *>(Mem_AllocZeroed(sizeof(MDF_tdst_BladesData)));
    modifier->p_Data = d;
    if (source) {
        const auto *s = static_cast<const MDF_tdst_BladesData *>(source);
        *d = *s;
        // The copy owns its arrays: the stored list and the entries are its own, the rest is built anew.
        d->pst_Geometry = nullptr;
        // The structure copy took over the source's pointers. They are cleared before anything can
        // free them, or both modifiers would own the same arrays.
        d->dst_Blades = nullptr;
        d->ul_NbBlades = 0;
        // Only the list kind loads its blades from data; for the other kinds the next layout fills
        // the array again.
        if (s->ul_Kind == kKindList && s->ul_NbBlades) {
            d->dst_Blades = static_cast<MDF_tdst_Blade *>(Mem_AllocZeroed(s->ul_NbBlades * sizeof(MDF_tdst_Blade)));
            std::memcpy(d->dst_Blades, s->dst_Blades, s->ul_NbBlades * sizeof(MDF_tdst_Blade));
            d->ul_NbBlades = s->ul_NbBlades;
        }
        if (s->ul_NbEntries) {
            d->dst_Entries =
                static_cast<MDF_tdst_BladeEntry *>(Mem_AllocZeroed(s->ul_NbEntries * sizeof(MDF_tdst_BladeEntry)));
            std::memcpy(d->dst_Entries, s->dst_Entries, s->ul_NbEntries * sizeof(MDF_tdst_BladeEntry));
        }
        // The material is shared with the source, so the copy takes a reference of its own, which
        // MDF_Blades_Destroy gives back.
        GRO_AddRef(d->pst_Material);
    } else {
        // The zeroed block is already kind 0, so a new modifier is a grid with a single white
        // blade of length 1.
        d->l_A = d->l_B = 1;
        d->af_Params[MDF_Blades_Length] = 1.0f;
        d->af_Params[MDF_Blades_Width] = 0.1f;
        d->af_Params[MDF_Blades_Shade] = 1.0f;
        d->aul_Colours[0] = d->aul_Colours[1] = 0xFFFFFFFF;
        d->ul_MaterialKey = BIG_C_NoKey;
    }
    // Forces the first layout to allocate its blades and the first build to create its buffers.
    d->uc_Rebuild = 1;
}

void MDF_Blades_Destroy(MDF_tdst_Modifier *modifier) {
    MDF_tdst_BladesData *d = DataOf(modifier);
    if (!d) return;
    // A field may be destroyed after it was recorded and before it is drawn. Its entries are
    // nulled, not removed, and MDF_Blades_DrawFrame skips them.
    for (uint32_t i = 0; i < g_blades.ul_Count; ++i)
        if (g_blades.ast_Table[i].pst_Modifier == modifier) g_blades.ast_Table[i].pst_Modifier = nullptr;
    FreeBuilt(d);
    Mem_Free(d->dst_Blades);
    Mem_Free(d->dst_Entries);
    GRO_Release(d->pst_Material);
    Mem_Free(d);
    modifier->p_Data = nullptr;
}

// Each read moves the cursor, and the result is the number of bytes consumed, also after a
// refusal. Fields the modifier does not use are still read to keep the position right.
uint32_t MDF_Blades_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    MDF_tdst_BladesData *d = DataOf(modifier);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    if (version >= 1) {
        d->ul_Flags = LOA_ReadULong(cursor, 0);
        d->ul_Kind = LOA_ReadULong(cursor, 0);
        switch (d->ul_Kind) {
        case kKindGrid:
        case kKindDisc:
        case kKindStaggered:
            d->l_A = int32_t(LOA_ReadULong(cursor, 0));
            d->l_B = int32_t(LOA_ReadULong(cursor, 0));
            break;
        case kKindScatter:
            // The scatter kind stores its values in the opposite order: the blade count first,
            // then the seed.
            d->l_B = int32_t(LOA_ReadULong(cursor, 0));
            d->l_A = int32_t(LOA_ReadULong(cursor, 0));
            break;
        case kKindList: {
            LOA_ReadULong(cursor, LOA_C_NotInStream);
            const uint32_t n = LOA_ReadULong(cursor, 0);
            // The count is checked against the remaining data before it sizes an allocation.
            if (cursor->b_Failed || !Fits(cursor, n, kListBladeBytes)) {
                MDF_RefusePayload(cursor, "MDF_Blades: its blade count runs past the data");
                return MDF_Consumed(cursor, start);
            }
            Mem_Free(d->dst_Blades);
            // The block is zeroed because only base and direction are stored; the layout fills in
            // the size.
            d->dst_Blades = n ? static_cast<MDF_tdst_Blade *>(Mem_AllocZeroed(n * sizeof(MDF_tdst_Blade))) : nullptr;
            d->ul_NbBlades = n;
            for (uint32_t i = 0; i < n; ++i) {
                LOA_ReadVector(cursor, &d->dst_Blades[i].st_Base, 0);
                LOA_ReadVector(cursor, &d->dst_Blades[i].st_Direction, 0);
            }
            break;
        }
        case kKindSkinned: {
            d->l_A = int16_t(LOA_ReadUShort(cursor, 0));
            LOA_ReadFloat(cursor, LOA_C_NotInStream);
            const uint32_t key = LOA_ReadULong(cursor, 0);
            // Stays null until the queued reference is resolved; ReferencePoint then falls back to
            // the owner's origin.
            d->pst_Reference = nullptr;
            if (!cursor->b_Failed && key != 0 && key != BIG_C_NoKey) OBJ_QueueObjectRef(key, &d->pst_Reference);
            // Rebuilds the packed l_B: the flags exist from version 3 on, the bone number from
            // version 6. Older data leaves these parts 0.
            uint32_t b = 0;
            if (version <= 2)
                LOA_ReadUChar(cursor, LOA_C_NotInStream);
            else
                b = LOA_ReadUShort(cursor, 0);
            LOA_ReadULong(cursor, LOA_C_NotInStream);
            if (version >= 6) b |= uint32_t(LOA_ReadUShort(cursor, 0)) << 16;
            d->l_B = int32_t(b);
            const uint32_t n = LOA_ReadULong(cursor, 0);
            // Entries take 20 bytes from version 7 on. Before that there are 4 bytes for each, and
            // none at all in streamed data, so there the check uses 0.
            const uint32_t each = version >= 7 ? kEntryBytes : (LOA_IsStreaming() ? 0 : 4);
            if (cursor->b_Failed || !Fits(cursor, n, each)) {
                MDF_RefusePayload(cursor, "MDF_Blades: its entry count runs past the data");
                return MDF_Consumed(cursor, start);
            }
            Mem_Free(d->dst_Entries);
            d->dst_Entries = nullptr;
            d->ul_NbEntries = 0;
            // The old entry data is skipped and no entries are kept, so LaySkinned grows nothing
            // for these versions.
            if (version < 7) {
                LOA_ReadData(cursor, nullptr, 4 * n, LOA_C_NotInStream);
                break;
            }
            if (n)
                d->dst_Entries = static_cast<MDF_tdst_BladeEntry *>(Mem_AllocZeroed(n * sizeof(MDF_tdst_BladeEntry)));
            d->ul_NbEntries = n;
            for (uint32_t i = 0; i < n; ++i) {
                MDF_tdst_BladeEntry &e = d->dst_Entries[i];
                LOA_ReadVector(cursor, &e.st_Position, 0);
                for (uint8_t &bone : e.auc_Bones) bone = LOA_ReadUChar(cursor, 0);
                for (uint8_t &weight : e.auc_Weights) weight = LOA_ReadUChar(cursor, 0);
            }
            break;
        }
        default: break;
        }
        for (float &p : d->af_Params) p = LOA_ReadFloat(cursor, 0);
        for (uint32_t &c : d->aul_Colours) c = LOA_ReadULong(cursor, 0);
        d->ul_MaterialKey = LOA_ReadULong(cursor, 0);
        // Loading can run on a modifier that already has a material, so the old reference is given
        // back before the pointer is cleared and queued again.
        GRO_Release(d->pst_Material);
        d->pst_Material = nullptr;
        if (!cursor->b_Failed && d->ul_MaterialKey != 0 && d->ul_MaterialKey != BIG_C_NoKey)
            OBJ_QueueRef(d->ul_MaterialKey, reinterpret_cast<void **>(&d->pst_Material), GFX_LoadGraphicObject);
    }
    if (version >= 2) d->ul_Identifier = LOA_ReadULong(cursor, 0);
    // Colours from versions up to 3 are mixed halfway towards 0. This includes version 0, which
    // reads no colours and so halves the ones already there.
    if (version <= 3)
        for (uint32_t &c : d->aul_Colours) c = Color_Lerp(c, 0, 0.5f);
    d->uc_Rebuild = 1;
    return MDF_Consumed(cursor, start);
}

void MDF_Blades_MarkUsedTextures(MDF_tdst_Modifier *modifier, uint8_t *usedTextures) {
    GraphicObject *material = DataOf(modifier)->pst_Material;
    // Without an own material the one of the owner's visual is marked instead.
    if (!material)
        if (const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(modifier->pst_GO))
            material = static_cast<GraphicObject *>(visual->pst_Material);
    if (material) Material_MarkTexturesUsed(material, usedTextures);
}

void MDF_Blades_Layout(MDF_tdst_BladesData *d, Geometry *geometry, float t, OBJ_tdst_GameObject *owner) {
    // Without a geometry (a face set has none of its own) nothing grows.
    if (!geometry || !geometry->dst_Point) {
        d->ul_NbBlades = 0;
        return;
    }
    const int32_t points = geometry->l_NbPoints;
    const MATH_tdst_Vector *p = geometry->dst_Point;
    // Skinned fields have no ground. The flag is cleared before the ground axes, the build
    // comparison and the vertex count use it.
    if (d->ul_Kind == kKindSkinned) d->ul_Flags &= ~MDF_C_Blades_Ground;
    if ((d->ul_Flags & MDF_C_Blades_Ground) && points >= 3) {
        Vec3_Sub(&d->st_EdgeU, &p[1], &p[0]);
        Vec3_Sub(&d->st_EdgeV, &p[2], &p[0]);
        // The normal is taken from the edges before they are shortened to unit length for use as
        // ground axes.
        Vec3_Cross(&d->st_Normal, &d->st_EdgeU, &d->st_EdgeV);
        Vec3_NormalizeOrZero(&d->st_Normal, &d->st_Normal);
        Vec3_NormalizeOrZero(&d->st_EdgeU, &d->st_EdgeU);
        Vec3_NormalizeOrZero(&d->st_EdgeV, &d->st_EdgeV);
    }
    // Negative counts would turn huge in the unsigned casts of the layouts. The list and skinned
    // kinds are left out because l_B holds packed bits there, and scatter's l_A because a seed may
    // be negative.
    if (d->ul_Kind != kKindList && d->ul_Kind != kKindSkinned) {
        d->l_B = std::max(d->l_B, 0);
        if (d->ul_Kind != kKindScatter) d->l_A = std::max(d->l_A, 0);
    }
    // Arrays built for another kind, count or ground choice are built again.
    const MDF_tdst_BladesBuild now{d->ul_Kind, d->l_A, d->l_B,
                                   d->ul_Flags & (MDF_C_Blades_Ground | MDF_C_Blades_OneGround), d->ul_NbEntries};
    // The structures are compared byte by byte, so padding in MDF_tdst_BladesBuild could make
    // equal values look different. A change also allows the refusal message again.
    if (std::memcmp(&now, &d->st_Built, sizeof now) != 0) d->uc_Rebuild = 1, d->uc_RefusalLogged = 0;
    d->st_Built = now;
    Frame frame{};
    // Vertices up to number 6 are read below. With fewer points the grid, staggered, scatter and
    // disc kinds are not laid out.
    const bool parallelograms = points >= 7;
    if (parallelograms) {
        frame.p0 = p[0], frame.p4 = p[4];
        Vec3_Sub(&frame.e1, &p[1], &p[0]);
        Vec3_Sub(&frame.e2, &p[2], &p[0]);
        Vec3_Sub(&frame.e5, &p[5], &p[4]);
        Vec3_Sub(&frame.e6, &p[6], &p[4]);
    }
    switch (d->ul_Kind) {
    case kKindGrid:
    case kKindStaggered:
        if (parallelograms) LayGrid(d, frame, t, d->ul_Kind == kKindStaggered);
        break;
    case kKindScatter:
        if (parallelograms) LayScatter(d, frame, t);
        break;
    case kKindDisc:
        if (parallelograms) LayDisc(d, frame, t);
        break;
    case kKindList: LayList(d, t); break;
    case kKindSkinned: LaySkinned(d, geometry, t, owner); break;
    default: break;
    }
}

// Expects MDF_Blades_Layout to have run for the same frame. Returns false when there is nothing to
// draw, and the caller then records nothing.
bool MDF_Blades_Build(MDF_tdst_BladesData *d, float t, OBJ_tdst_GameObject *owner) {
    const uint32_t n = d->ul_NbBlades;
    if (!n || !d->dst_Blades || !Drawable(d, n)) return false;
    // Buffers are kept between frames and only their contents rewritten. They are recreated on a
    // rebuild, or when the blade or ground count has changed the number of vertices.
    if (d->uc_Rebuild || !d->pst_Geometry || uint64_t(d->pst_Geometry->l_NbPoints) != VerticesFor(n, d->ul_Flags))
        BuildBuffers(d);
    Geometry *g = d->pst_Geometry;
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    MATH_tdst_Matrix inverse = MATH_IdentityMatrix;
    // The translation of the inverted matrix is the eye's position in the field's own space. With
    // the world flag it is carried on through the owner's matrix. Without a display the eye stays
    // at the origin.
    if (display && display->pst_CurrentMatrix) Matrix_Invert(&inverse, display->pst_CurrentMatrix);
    if ((d->ul_Flags & MDF_C_Blades_World) && owner) {
        const MATH_tdst_Matrix local = inverse;
        Matrix_Mul(&inverse, &local, owner->pst_Matrices);
    }
    const MATH_tdst_Vector eye = inverse.T;
    const bool ground = d->ul_Flags & MDF_C_Blades_Ground, one = d->ul_Flags & MDF_C_Blades_OneGround;
    GroundAxes axes{d->st_EdgeU, d->st_EdgeV};
    if (ground && (d->ul_Flags & MDF_C_Blades_GroundFacesCamera)) {
        // The first two rows of the inverse are the camera's right and up axes seen from the
        // field, so the quads lie parallel to the screen.
        const MATH_tdst_Vector x = Matrix_GetRow(&inverse, 0), y = Matrix_GetRow(&inverse, 1);
        Vec3_NormalizeOrZero(&axes.x, &x);
        Vec3_NormalizeOrZero(&axes.y, &y);
    }
    MATH_tdst_Vector *v = g->dst_Point;
    uint32_t *colours = g->dul_Colors + 1;
    GeometryTriangle *triangles = g->dst_Element[0].dst_Triangle;
    GeometryTriangle *groundTriangles = ground ? g->dst_Element[1].dst_Triangle : nullptr;
    const float width = Param(d, MDF_Blades_Width);
    for (uint32_t i = 0; i < n; ++i) {
        const MDF_tdst_Blade &blade = d->dst_Blades[i];
        const MATH_tdst_Vector &base = blade.st_Base;
        float k = Param(d, MDF_Blades_Shade);
        if (float a = Param(d, MDF_Blades_ShadeNoiseAmp); a != 0.0f) {
            const float f = Param(d, MDF_Blades_ShadeNoiseFreq) * Wind(d, MDF_C_Blades_WindShade, t);
            k += a * MDF_Noise2D(f * base.x, f * base.y);
        }
        if (d->ul_Flags & MDF_C_Blades_FadeAlongAxis) {
            MATH_tdst_Vector view;
            Vec3_Sub(&view, &eye, &base);
            Vec3_NormalizeOrZero(&view, &view);
            // Fades a blade seen end-on. For a unit direction, a cosine of 0.998 or less changes
            // nothing, 0.999 halves the shade and 1 brings it to about 0.
            const float along = Vec3_Dot(&view, &blade.st_Direction) - 0.998f;
            if (along > 0.0f) k *= 1.0f - 499.99997f * along;
        }
        // Noise and fade can both leave the range, so the clamp comes after them and before the
        // colours are scaled.
        k = std::clamp(k, 0.0f, 1.0f);
        float w = 0.0f;
        if (float a = Param(d, MDF_Blades_WidthNoiseAmp); a != 0.0f) {
            const float f = Param(d, MDF_Blades_WidthNoiseFreq) * Wind(d, MDF_C_Blades_WindWidth, t);
            w = a * MDF_Noise2D(f * base.x, f * base.y);
        }
        MATH_tdst_Vector tip;
        // The size scales the direction: a factor for blades from Place, a length for skinned
        // ones.
        Vec3_AddScaled(&tip, &base, &blade.st_Direction, blade.f_Size);
        Side(eye, base, blade.st_Direction, width + w, &v[4 * i]);
        Side(eye, tip, blade.st_Direction, width + w, &v[4 * i + 2]);
        // Colour 0 is used at the base and colour 1 at the tip, both with the same shade, so the
        // blade blends between them.
        colours[4 * i] = colours[4 * i + 1] = Color_Scale(d->aul_Colours[0], k);
        colours[4 * i + 2] = colours[4 * i + 3] = Color_Scale(d->aul_Colours[1], k);
        SetQuad(&triangles[2 * i], 4 * i);
        if (ground && !one) {
            // Ground vertices start behind all blade vertices, at 4 * n. With 10 blades, blade 3
            // uses vertices 12 to 15 and its ground quad 52 to 55.
            GroundQuad(d, base, eye, axes, w, k, &v[4 * n + 4 * i], &colours[4 * n + 4 * i]);
            SetQuad(&groundTriangles[2 * i], 4 * n + 4 * i);
        }
    }
    if (ground && one) {
        const MATH_tdst_Vector origin{0.0f, 0.0f, 0.0f};
        // The shared quad lies at the origin of the field's space and takes the plain shade,
        // without noise, fade or clamp.
        GroundQuad(d, origin, eye, axes, 0.0f, Param(d, MDF_Blades_Shade), &v[4 * n], &colours[4 * n]);
        SetQuad(groundTriangles, 4 * n);
    }
    return true;
}

void MDF_Blades_Unapply(MDF_tdst_Modifier *modifier, void *subject) {
    MDF_tdst_BladesData *d = DataOf(modifier);
    // A field this short would not be visible, so it is neither laid out nor recorded.
    if (Param(d, MDF_Blades_Length) <= kMinLength) return;
    OBJ_tdst_GameObject *owner = MDF_CurrentOwner(modifier);
    MDF_Blades_Layout(d, GraphicObject_GetGeometry(static_cast<GraphicObject *>(subject)), g_blades.f_Clock, owner);
    // Layout, build and record must run in this order: the build uses the blades just laid out,
    // and a field is recorded only once its buffers are filled.
    if (!MDF_Blades_Build(d, g_blades.f_Clock, owner)) return;
    Record(modifier);
    // Cleared only after a successful build, because both the layout and the build read it. A
    // field that failed tries a full rebuild next time.
    d->uc_Rebuild = 0;
}

void MDF_Blades_DrawFrame() {
    if (DisplayData *display = GFX_gpst_CurrentDisplay) {
        // DrawField replaces the current matrix and object for each field, so they are saved once
        // around the whole loop.
        MATH_tdst_Matrix *current = display->pst_CurrentMatrix;
        OBJ_tdst_GameObject *object = display->pst_Object;
        for (uint32_t i = 0; i < g_blades.ul_Count; ++i)
            if (Recorded &entry = g_blades.ast_Table[i]; entry.pst_Modifier)
                DrawField(display, entry.pst_Modifier, &entry.st_Matrix);
        display->pst_CurrentMatrix = current;
        display->pst_Object = object;
    }
    // The wind only runs while fields are being recorded; a view without any sets it back to 0.
    // The table is emptied below even without a display, so old entries do not pile up.
    g_blades.f_Clock = g_blades.ul_Count ? g_blades.f_Clock + TIM_gf_FrameDelta : 0.0f;
    // Subtracting keeps the remainder, so 3600.5 becomes 0.5. The wrap keeps the clock small
    // enough for a float to resolve single frame steps.
    if (g_blades.f_Clock > kClockWrap) g_blades.f_Clock -= kClockWrap;
    g_blades.ul_Count = 0;
    g_blades.b_OverflowLogged = false;
}
