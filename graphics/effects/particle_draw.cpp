// The type-11 render, billboards and mesh particles; see particle_draw.h.
#include "graphics/effects/particle_draw.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "graphics/color.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/effects/particle_emit.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/visual.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// Draws an object's particles as camera-facing or oriented quads or as repeated meshes, and drives
// their movement beforehand. ParticleGen_Render decides whether to queue, simulate, emit and draw,
// then passes the object to ParticleGen_DrawBillboards or ParticleGen_DrawMeshes. Both take a size
// factor from PhaseLook; billboards also take its colour, and get their half-axes from
// ParticleGen_SelectAxes. Quads go into the effect core's shared scratch geometry, which has to be
// reserved, filled and drawn within one call. The display's flags and matrix stack are changed
// during drawing and restored afterwards.
constexpr uint32_t kDrawClear = 0x4000000 | 0x120, kDrawSet = 0x800;
constexpr float kSmallestMesh = 0.0001f;
constexpr float kRadiansPerIndex = 6.2831855f / 1024.0f;

// An instance without a particle array counts as empty whatever its count field holds, in step
// with the drawing loops, which skip it too.
int LiveParticles(const ParticleState *s) {
    int n = 0;
    for (int i = 0; i < s->l_NumInstances; ++i)
        if (s->pst_Instances[i].pst_Particles) n += s->pst_Instances[i].uw_NumParticles;
    return n;
}

// One of the five quad axes, or none.
bool Axis(int selector, const MATH_tdst_Matrix *e, const DisplayData *display, MATH_tdst_Vector *out) {
    // Selectors 1 to 3 take rows 0 to 2 of the instance's frame, while 4 and 5 take rows 0 and 1
    // of the camera matrix. Any other value leaves *out untouched, so the caller has to initialise
    // it.
    if (selector >= 1 && selector <= 3) *out = Matrix_GetRow(e, selector - 1);
    else if (selector == 4 || selector == 5) *out = Matrix_GetRow(&display->st_Camera.st_Matrix, selector - 4);
    else return false;
    return true;
}

// A quad's two triangles (corners a b c and c d a) at vertex 0 and UV 0, by a
// static particle's quarter turns (which turn its corners' UV indices).
constexpr GeometryTriangle kQuadTriangles[4][2] = {
    {{{0, 1, 2}, {0, 1, 2}, 0}, {{2, 3, 0}, {2, 3, 0}, 0}},
    {{{0, 1, 2}, {3, 2, 1}, 0}, {{2, 3, 0}, {1, 0, 3}, 0}},
    {{{0, 1, 2}, {1, 0, 3}, 0}, {{2, 3, 0}, {3, 2, 1}, 0}},
    {{{0, 1, 2}, {2, 3, 0}, 0}, {{2, 3, 0}, {0, 1, 2}, 0}},
};

// Writes a quad's triangles for its first vertex v and first UV u. A triangle
// is read as two 64-bit words (vertex indices and the first UV index, then the
// last two UV indices and the flags), so each index gains its offset in one
// addition per word: no lane carries, as every index fits its 16 bits.
static_assert(std::endian::native == std::endian::little && sizeof(GeometryTriangle) == 16);
void PutQuadTriangles(GeometryTriangle *out, const GeometryTriangle (&quad)[2], uint16_t v, uint16_t u) {
    // The first word holds four 16-bit lanes: v is added to the lower three and u to the top one.
    // With v = 8 and u = 4, indices {0, 1, 2}, {0, 1, 2} become {8, 9, 10}, {4, 5, 6}, and the
    // flags stay as they are.
    const uint64_t first = uint64_t(v) * 0x0000000100010001ull + (uint64_t(u) << 48), second = uint64_t(u) * 0x10001ull;
    const auto *from = reinterpret_cast<const unsigned char *>(quad);
    auto *to = reinterpret_cast<unsigned char *>(out);
    // Two triangles of 16 bytes make four words; even words carry vertex indices and odd ones the
    // remaining UV indices and flags.
    for (int w = 0; w < 4; ++w) {
        uint64_t word;
        std::memcpy(&word, from + 8 * w, 8);
        word += (w & 1) ? second : first;
        std::memcpy(to + 8 * w, &word, 8);
    }
}

void PutUVs(const ParticleGenerator *g, int frames) {
    GEO_tdst_UV *uv = Effect_gpst_ScratchGeometry->dst_UV;
    // One image covers the whole texture. The corner order is the same as for atlas frames below
    // and has to match the order in which the billboard loop writes its points.
    if (frames <= 1) {
        uv[0] = {0, 1};
        uv[1] = {0, 0};
        uv[2] = {1, 0};
        uv[3] = {1, 1};
        return;
    }
    const float columns = g->uc_AtlasColumns, rows = g->uc_AtlasRows;
    for (int f = 0; f < frames; ++f) {
        // Frames run along a row, and rows count down from V = 1. In an atlas of 4 columns and 2
        // rows, frame 5 is row 1, column 1: U runs from 0.25 to 0.5 and V from 0.5 down to 0.
        const int row = f / g->uc_AtlasColumns, column = f % g->uc_AtlasColumns;
        const float u0 = float(column) / columns, u1 = float(column + 1) / columns;
        const float t = 1.0f - float(row) / rows, b = 1.0f - float(row + 1) / rows;
        uv[4 * f] = {u0, t};
        uv[4 * f + 1] = {u0, b};
        uv[4 * f + 2] = {u1, b};
        uv[4 * f + 3] = {u1, t};
    }
}

// What the phase look reads of the generator, taken once per draw.
struct Look {
    uint32_t flags, birth, lifeStart, lifeEnd, death;
    float growth;
};

Look LookOf(const ParticleGenerator *g) {
    return {g->ul_Flags, g->ul_ColorBirth, g->ul_ColorLifeStart, g->ul_ColorLifeEnd, g->ul_ColorDeath,
            g->af_Params[ParticleGen_DeathGrowth]};
}

void PhaseLook(const Look &g, const Particle *p, uint32_t *colour, float *size) {
    // The share of the phase still to run: 1 at its start, 0 at its end. SetPhase stores an
    // inverse of 0 for a phase of no length, which gives 0 here without a division.
    const float m = p->f_TimeLeft * p->f_InvDuration;
    uint32_t c;
    // A negative value means that no fade was asked for, since 0 is itself a valid, fully faded
    // result.
    float fade = -1.0f;
    *size = 1.0f;
    if (p->ul_Flags & Particle_Flag_Birth) {
        c = Color_Lerp(g.birth, g.lifeStart, 1.0f - m);
        if (g.flags & ParticleGen_Flag_BirthFade) fade = 1.0f - m;
        if (g.flags & ParticleGen_Flag_BirthGrow) *size = 1.0f - m;
    } else if (p->ul_Flags & Particle_Flag_Death) {
        // The arguments run from the end of the phase to its start because m counts down; the life
        // case below does the same.
        c = Color_Lerp(g.death, g.lifeEnd, m);
        if (g.flags & ParticleGen_Flag_DeathFade) fade = m;
        // Shrinking wins when both flags are set. Growth starts from the normal size: with a
        // growth of 2, the factor is 1 at the start of death, 2 halfway and 3 at the end.
        if (g.flags & ParticleGen_Flag_DeathShrink) *size = m;
        else if (g.flags & ParticleGen_Flag_DeathGrow) *size = (1.0f - m) * g.growth + 1.0f;
    } else {
        c = Color_Lerp(g.lifeEnd, g.lifeStart, m);
    }
    if (fade >= 0.0f) {
        const uint32_t scaled = Color_ScaleFast(c, fade);
        // Unless the whole colour fades, the lower three bytes stay as they were and just the top
        // byte comes from the scaled colour.
        c = (g.flags & ParticleGen_Flag_FadeWholeColour) ? scaled : (c & 0x00FFFFFF) | (scaled & 0xFF000000);
    }
    *colour = c;
}

} // namespace

// Explicit selectors take precedence, then the plane flags in the order tested, and the camera's
// two axes serve when neither applies. The axes are cleared first, so a selector outside 1 to 5
// gives a zero axis instead of leftover memory.
bool ParticleGen_SelectAxes(OBJ_tdst_GameObject *object, const ParticleGenerator *g, const ParticleInstance *instance,
                            const DisplayData *display, MATH_tdst_Vector *a, MATH_tdst_Vector *b) {
    const MATH_tdst_Matrix *e = ParticleInstance_Frame(instance, object);
    *a = *b = {0, 0, 0};
    // Both selectors must be set and differ, as two equal axes would flatten the quad to a line. A
    // = 1 with B = 3 is used; A = 2 with B = 2 falls through to the flags.
    if (g->uc_AxisA && g->uc_AxisB && g->uc_AxisA != g->uc_AxisB) {
        Axis(g->uc_AxisA, e, display, a);
        Axis(g->uc_AxisB, e, display, b);
    } else if (g->ul_Flags & ParticleGen_Flag_AxesYZ) {
        Axis(2, e, display, a);
        Axis(3, e, display, b);
    } else if (g->ul_Flags & ParticleGen_Flag_AxesXZ) {
        Axis(1, e, display, a);
        Axis(3, e, display, b);
    } else if (g->ul_Flags & ParticleGen_Flag_AxesXY) {
        Axis(1, e, display, a);
        Axis(2, e, display, b);
    } else {
        Axis(4, e, display, a);
        Axis(5, e, display, b);
    }
    const float *k = g->af_Params;
    // With equal minimum and maximum sizes the scaling can be done once per instance instead of
    // once per particle. Sorted generators do not take this path.
    const bool constant = k[ParticleGen_SizeAMin] == k[ParticleGen_SizeAMax] &&
                          k[ParticleGen_SizeBMin] == k[ParticleGen_SizeBMax] && !(g->ul_Flags & ParticleGen_Flag_Sorted);
    if (!constant) return false;
    Vec3_Scale(a, k[ParticleGen_SizeAMin]);
    Vec3_Scale(b, (g->ul_Flags & ParticleGen_Flag_Square) ? k[ParticleGen_SizeAMin] : k[ParticleGen_SizeBMin]);
    return true;
}

void ParticleGen_DrawBillboards(OBJ_tdst_GameObject *object) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    ParticleState *s = g ? Particle_GetState(object) : nullptr;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!s || !display) return;
    // Vertices are indexed in 16 bits: what does not fit is not drawn this frame.
    const int n = std::min(LiveParticles(s), Effect_C_MaxScratchVertices / 4);
    if (n <= 0) return;
    // The product is kept in 8 bits, as in ParticleGen_Simulate. A 16 by 16 atlas would give 256,
    // stored as 0, and draw as one whole image.
    const int frames = uint8_t(g->uc_AtlasColumns * g->uc_AtlasRows);
    // Each quad needs four points and two triangles, but the UVs are shared: four per atlas frame,
    // however many particles show it.
    Effect_ReserveScratchMesh(4 * n, frames > 1 ? 4 * frames : 4, 2 * n, 1);
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    geometry->dst_Element[0].l_MaterialId = 0;
    // The scratch object borrows this object's material for the draw, or none when the object has
    // no visual.
    OBJ_tdst_Visual *own = GFX_gst_EngineLinks.pfnpst_ObjectVisual(object);
    if (OBJ_tdst_Visual *scratch = GFX_gst_EngineLinks.pfnpst_ObjectVisual(Effect_gpst_ScratchObject))
        scratch->pst_Material = own ? own->pst_Material : nullptr;
    PutUVs(g, frames);
    const Look look = LookOf(g);
    // Locals: stores through them cannot be taken to change the arrays' addresses.
    MATH_tdst_Vector *const points = geometry->dst_Point;
    // Entry 0 is passed over, so the colour of vertex v lies at entry v + 1 of the scratch array.
    uint32_t *const colours = Effect_gpul_ScratchColors + 1;
    GeometryTriangle *const triangles = geometry->dst_Element[0].dst_Triangle;
    int q = 0;
    for (int i = 0; i < s->l_NumInstances && q < n; ++i) {
        const ParticleInstance &I = s->pst_Instances[i];
        if (!I.pst_Particles) continue;
        MATH_tdst_Vector A1, A2;
        const bool scaled = ParticleGen_SelectAxes(object, g, &I, display, &A1, &A2);
        // Taken once: the stores below may alias the instance.
        const Particle *const particles = I.pst_Particles;
        // The remaining room n - q caps the last instance, so no write goes past the reserved
        // arrays.
        const int count = std::min(int(I.uw_NumParticles), n - q);
        for (int j = 0; j < count; ++j, ++q) {
            const Particle &p = particles[j];
            uint32_t colour;
            float k;
            PhaseLook(look, &p, &colour, &k);
            MATH_tdst_Vector a1 = A1, a2 = A2;
            if (!scaled) {
                Vec3_Scale(&a1, p.f_SizeA * k);
                Vec3_Scale(&a2, p.f_SizeB * k);
            }
            // Static particles keep the orientation stored by ParticleGen_AddParticleAt. Rows 0
            // and 1 of its matrix replace the axes chosen for the instance.
            if (p.ul_Flags & Particle_Flag_Static) {
                const MATH_tdst_Quaternion orientation = Particle_GetOrientation(&p);
                MATH_tdst_Matrix m;
                Matrix_SetIdentity(&m);
                Matrix_FromQuat(&m, &orientation);
                a1 = Effect_VecScale(Matrix_GetRow(&m, 0), p.f_SizeA);
                a2 = Effect_VecScale(Matrix_GetRow(&m, 1), p.f_SizeB);
            } else if (p.ul_Rotation) {
                // The top ten bits of the rotation word index a sine table of 1024 entries, and
                // the cosine is read a quarter turn, 256 entries, further on. At index 256 the
                // sine is 1 and the cosine 0, so a1 becomes a2 and a2 becomes -a1.
                const uint32_t index = p.ul_Rotation >> 22;
                const float sine = MATH_gst_Sin.af_Sin[index], cosine = MATH_gst_Sin.af_Sin[(index + 256) & 1023];
                // Held in r1 until a2 is computed, because that line still needs the unturned a1.
                const MATH_tdst_Vector r1 = Effect_VecAdd(Effect_VecScale(a1, cosine), Effect_VecScale(a2, sine));
                a2 = Effect_VecSub(Effect_VecScale(a2, cosine), Effect_VecScale(a1, sine));
                a1 = r1;
            }
            const int v = 4 * q;
            const MATH_tdst_Vector minus = Effect_VecSub(p.st_Pos, a1), plus = Effect_VecAdd(p.st_Pos, a1);
            // Corners go round the quad from -a1-a2. With the UV order of PutUVs, a1 points
            // towards rising U and a2 towards falling V.
            points[v] = Effect_VecSub(minus, a2);
            points[v + 1] = Effect_VecAdd(minus, a2);
            points[v + 2] = Effect_VecAdd(plus, a2);
            points[v + 3] = Effect_VecSub(plus, a2);
            for (int c = 0; c < 4; ++c) colours[v + c] = colour;
            // The frame is capped at the last one, so its UV index stays within the UVs written by
            // PutUVs. The inner max covers a frame count of 0.
            const int frame = frames > 1 ? int((p.ul_Flags & Particle_Flag_Frame) >> Particle_C_FrameShift) : 0;
            const uint16_t u = uint16_t(4 * std::min(frame, std::max(frames - 1, 0)));
            const int turns = (p.ul_Flags & Particle_Flag_Static) ? int((p.ul_Flags & Particle_Flag_CornerTurns) >> 4) : 0;
            PutQuadTriangles(&triangles[2 * q], kQuadTriangles[turns], uint16_t(v), u);
        }
    }
    Effect_DrawScratchFlagged(kDrawClear, kDrawSet);
}

void ParticleGen_DrawMeshes(OBJ_tdst_GameObject *object) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    ParticleState *s = g ? Particle_GetState(object) : nullptr;
    OBJ_tdst_GameObject *mesh = g ? g->pst_MeshObject : nullptr;
    const MATH_tdst_Matrix *own = mesh ? GFX_gst_EngineLinks.pfnpst_ObjectMatrix(mesh, -1) : nullptr;
    if (!s || !own) return;
    // Each particle starts from this copy, so nothing the draw call does to the object's own
    // matrix can build up from one particle to the next.
    const MATH_tdst_Matrix saved = *own;
    const bool hasScale = saved.lType & MATH_Ci_Scale;
    // The scale fields count only when the type word says so; otherwise the mesh is taken as
    // unscaled.
    const MATH_tdst_Vector scale = hasScale ? MATH_tdst_Vector{saved.Sx, saved.Sy, saved.Sz} : MATH_tdst_Vector{1, 1, 1};
    const Look look = LookOf(g);
    for (int i = 0; i < s->l_NumInstances; ++i) {
        const ParticleInstance &I = s->pst_Instances[i];
        for (int j = 0; j < I.uw_NumParticles && I.pst_Particles; ++j) {
            const Particle &p = I.pst_Particles[j];
            uint32_t colour;
            float k;
            PhaseLook(look, &p, &colour, &k);
            const float size = p.f_SizeA * k;
            // Particles shrunk almost to nothing are skipped before any matrix work, instead of
            // being drawn with a nearly collapsed matrix.
            if (size < kSmallestMesh) continue;
            MATH_tdst_Matrix m = saved;
            const uint32_t second0 = I.pul_SecondRotations ? I.pul_SecondRotations[2 * j] : 0;
            const uint32_t second1 = I.pul_SecondRotations ? I.pul_SecondRotations[2 * j + 1] : 0;
            if (p.ul_Rotation || second0 || second1) {
                // Each word's top ten bits count 1/1024 turns, so 256 is a quarter turn. The three
                // rotations do not commute, so their order is part of the look.
                Matrix_RotateParentX(&m, float(p.ul_Rotation >> 22) * kRadiansPerIndex);
                Matrix_RotateParentY(&m, float(second0 >> 22) * kRadiansPerIndex);
                Matrix_RotateZ(&m, float(second1 >> 22) * kRadiansPerIndex);
            }
            // Position and scale are written after the rotations, so these cannot alter them. The
            // type flags must be added too, as the source matrix may have had neither part.
            m.T = p.st_Pos;
            m.Sx = scale.x * size;
            m.Sy = scale.y * size;
            m.Sz = scale.z * size;
            m.lType |= MATH_Ci_Translation | MATH_Ci_Scale;
            GFX_gst_EngineLinks.pfnv_DrawObjectWithMatrix(mesh, &m);
        }
    }
}

void ParticleGen_Render(OBJ_tdst_GameObject *object) {
    ParticleGenerator *g = Particle_GetGenerator(object);
    ParticleState *s = g ? Particle_GetState(object) : nullptr;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!s || !display) return;
    if (!(g->ul_Flags & ParticleGen_Flag_On)) {
        GFX_gst_EngineLinks.pfnv_SetNothingToDraw(object, true);
        return;
    }
    MatrixStack &stack = display->st_MatrixStack;
    // On the first pass a sorted generator is just queued, with its depth read from the current
    // top matrix while the stack temporarily points at its bottom entry. Returning here leaves
    // simulation to the later pass from the list.
    if (!(display->ul_DrawFlags & GFX_C_DrawFlag_Transparent) && (g->ul_Flags & ParticleGen_Flag_Sorted)) {
        MATH_tdst_Matrix *top = stack.pst_Top;
        stack.pst_Top = &stack.ast_Matrices[0];
        DepthList_QueueObjectAt(display, object, top->T.z);
        stack.pst_Top = top;
        return;
    }
    // Simulation comes before emission, so new particles are not aged or moved by the main step in
    // the frame that creates them.
    if (s->ul_LastFrame != display->ul_FrameCounter) {
        if (Effect_LoopRunning() && !(g->ul_Flags & ParticleGen_Flag_Frozen) &&
            GFX_gst_EngineLinks.pfnb_ObjectInWorldLists(object)) {
            const float dt = GFX_gst_EngineLinks.pfnf_FrameDelta();
            if (!(g->ul_Flags & ParticleGen_Flag_NoSimulation)) ParticleGen_Simulate(object, g, s, dt, 0);
            // The simulation can switch a finished generator off and refill its emission count for
            // the next start. Emitting now would begin that next run at once.
            if (!(g->ul_Flags & ParticleGen_Flag_On)) return;
            if (!(g->ul_Flags & ParticleGen_Flag_NoEmission)) ParticleGen_Emit(object, g, s, dt, 0, 0);
        }
        // Marked even when the loop is stopped or the generator frozen, so a later view of this
        // frame does not try again.
        s->ul_LastFrame = display->ul_FrameCounter;
    }
    if (GFX_gst_EngineLinks.pfnuc_ObjectVisibility(object) && LiveParticles(s) > 0) {
        const uint32_t savedDraw = display->ul_DrawFlags, savedRender = display->ul_RenderFlags;
        display->ul_DrawFlags |= GFX_C_DrawFlag_DrawAtOnce;
        const bool fromList = savedDraw & GFX_C_DrawFlag_DepthList;
        // A draw from the depth list leaves the stack alone; otherwise it is saved here and
        // restored below, and the driver is told of the restored matrix as well.
        if (!fromList) MatrixStack_Save(&stack);
        display->pst_CurrentMatrix = stack.pst_Top;
        if (display->st_Driver.SetMatrix) display->st_Driver.SetMatrix(stack.pst_Top);
        // A mesh generator without a mesh object falls back to billboards.
        if ((g->ul_Flags & ParticleGen_Flag_Mesh) && g->pst_MeshObject) ParticleGen_DrawMeshes(object);
        else ParticleGen_DrawBillboards(object);
        display->ul_RenderFlags = savedRender;
        display->ul_DrawFlags = savedDraw;
        if (!fromList) {
            MatrixStack_Restore(&stack);
            if (display->st_Driver.SetMatrix) display->st_Driver.SetMatrix(stack.pst_Top);
        }
    }
    // Done after drawing, as removal may change the instance array that the draw loops walk.
    ParticleGen_RemoveFinishedInstances(g, s);
}
