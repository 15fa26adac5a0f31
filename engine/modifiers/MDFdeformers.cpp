// The vertex deformers; see MDFdeformers.h.
#include "engine/modifiers/MDFdeformers.h"

#include <algorithm>
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// The record is seven 4-byte words, its own size word included. The load reads the seventh, the
// element id, in either case, but a size word of 24 or less makes it discard that value for -1.
constexpr uint32_t kWaveRecordBytes = 28, kWaveWithoutElement = 24;

// The cap matters when the link writes into the display's buffer: vertices from GFX_C_WorkVertices
// on have no place there.
int32_t Count(const Geometry *g) { return g && g->dst_Point ? std::min(g->l_NbPoints, GFX_C_WorkVertices) : 0; }

// --- Vertex link -------------------------------------------------------------

MDF_tdst_VertexLinkData *Link(MDF_tdst_Modifier *m) { return static_cast<MDF_tdst_VertexLinkData *>(m->p_Data); }

// The matrices are tested here as well because the link's Apply reads the source's matrices
// without a test of its own once this has given a geometry.
const Geometry *SourceGeometry(const MDF_tdst_VertexLinkData *d) {
    if (!d->pst_Source || !d->pst_Source->pst_Matrices) return nullptr;
    return GraphicObject_GetGeometry(static_cast<GraphicObject *>(OBJ_GetVisualObject(d->pst_Source)));
}

// --- Vertex wave -------------------------------------------------------------

// The first vertex of an element: the first entry of its index list (of its
// first strip when it is stored as strips); -1 for an element without any.
int32_t FirstVertex(const GeometryElement &e) {
    // An element flagged as strips is judged by its first strip alone: if that is empty the result
    // is -1, without falling back to the triangle list.
    if (e.pst_Strips && (e.pst_Strips->ul_Flags & GEO_C_StripsPresent)) {
        const GeometryStripData &s = *e.pst_Strips;
        return s.ul_NbStrips && s.pst_Strips && s.pst_Strips[0].ul_NbVertices && s.pst_Strips[0].pst_Pairs
                   ? s.pst_Strips[0].pst_Pairs[0].uw_Vertex
                   : -1;
    }
    return e.l_NbTriangles > 0 && e.dst_Triangle ? e.dst_Triangle[0].auw_Index[0] : -1;
}

// The vertices the wave moves: every one, or those of the element whose number is the id.
void WaveRange(const MDF_tdst_VertexWaveData *d, const Geometry *g, int32_t count, int32_t *first, int32_t *end) {
    *first = 0;
    *end = count;
    // The full range set above also stands when no element matches the id, so an unknown id moves
    // every vertex.
    if (d->l_ElementId == -1 || !g->dst_Element) return;
    for (int32_t e = 0; e < g->l_NbElements; ++e) {
        // The first element with the material number wins; later elements that share it are not
        // moved.
        if (g->dst_Element[e].l_MaterialId != d->l_ElementId) continue;
        const int32_t start = FirstVertex(g->dst_Element[e]);
        // An element is taken to run up to the first vertex of the one after it. With elements
        // starting at 0, 40 and 100 in 160 vertices, the second gives [40, 100) and the last [100,
        // 160). An element without indices gets an empty range at count, and the clamp keeps the
        // end from falling below the start.
        const int32_t next = e + 1 < g->l_NbElements ? FirstVertex(g->dst_Element[e + 1]) : count;
        *first = start < 0 ? count : std::min(start, count);
        *end = std::clamp(next < 0 ? count : next, *first, count);
        return;
    }
}

// Adds the wave to one vertex. The axis bits are tried in the order X, Y, Z and the first one set
// decides; with none set the vertex stays where it is.
void Wave(const MDF_tdst_VertexWaveData *d, MATH_tdst_Vector &v, float w, bool weighted) {
    const float k = d->f_Frequency, p = d->f_Phase;
    // The sines read this copy, so a coordinate already displaced cannot feed into the next term.
    const MATH_tdst_Vector o = v;
    const bool sway = d->ul_Flags & MDF_C_Wave_Sway;
    if (d->ul_Flags & MDF_C_Wave_X) {
        if (sway) {
            // Sway pushes along the chosen axis by the sum of two sines taken from the other two
            // coordinates, so the shift reaches at most 2w.
            v.x += w * Math_FastSin(k * o.y + p) + w * Math_FastSin(k * o.z + p);
        } else {
            // Without sway the vertex is carried round a circle of radius w in the plane across
            // the axis: with k = 1, p = 0 and x = 0, y gains 0 and z gains w.
            v.y += w * Math_FastSin(k * o.x + p);
            v.z += w * Math_FastCos(k * o.x + p);
        }
    } else if (d->ul_Flags & MDF_C_Wave_Y) {
        if (sway) {
            v.y += w * Math_FastSin(k * o.x + p) + w * Math_FastSin(k * o.z + p);
        } else {
            v.x += w * Math_FastSin(k * o.y + p);
            v.z += w * Math_FastCos(k * o.y + p);
        }
    } else if (d->ul_Flags & MDF_C_Wave_Z) {
        // Z sway is the one case that looks at weighted. Without weights it takes its amplitude
        // from the record and not from w, and the whole surface is flat whenever sin(p) is 0.
        if (!sway) {
            v.x += w * Math_FastSin(k * o.z + p);
            v.y += w * Math_FastCos(k * o.z + p);
        } else if (weighted) {
            v.z += w * Math_FastSin(k * o.x + p) + w * Math_FastSin(k * o.y + p);
        } else {
            // A standing wave.
            v.z += (Math_FastSin(k * o.x) + Math_FastSin(k * o.y)) * 2.0f * d->f_Amplitude * Math_FastSin(p);
        }
    }
}

// --- Mirror ------------------------------------------------------------------

// The mirrored coordinate of v.
float &Coordinate(MATH_tdst_Vector &v, uint32_t flags) { return flags & 0x02 ? v.y : flags & 0x04 ? v.z : v.x; }

// Applying this twice gives the first values back, which is why the mirror's Apply and Unapply can
// share it. It writes the geometry's own normals, so the two calls must stay paired.
void NegateNormals(const MDF_tdst_MirrorData *d, Geometry *g) {
    if (!g->dst_Normal) return;
    for (int32_t i = 0; i < g->l_NbPoints; ++i) Coordinate(g->dst_Normal[i], d->ul_Flags) *= -1.0f;
}

// True when a draw of g has a deformation buffer (MDF_DeformationBuffer gives one).
bool Deformable(const Geometry *g) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    return g && g->dst_Point && display && display->pst_WorkBuffer;
}

} // namespace

// A copy gets its own link array, because Destroy frees that array, while the source object is
// shared by pointer. Without links the array stays null from the zeroed allocation.
void MDF_VertexLink_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *d = static_cast<MDF_tdst_VertexLinkData *>(Mem_AllocZeroed(sizeof(MDF_tdst_VertexLinkData)));
    modifier->p_Data = d;
    modifier->pst_GO = owner;
    if (!source) return;
    const auto *s = static_cast<const MDF_tdst_VertexLinkData *>(source);
    d->pst_Source = s->pst_Source;
    d->l_NbLinks = s->l_NbLinks;
    if (s->l_NbLinks > 0) {
        const size_t bytes = size_t(s->l_NbLinks) * sizeof(MDF_tdst_VertexLink);
        d->dst_Links = static_cast<MDF_tdst_VertexLink *>(Mem_AllocZeroed(uint32_t(bytes)));
        std::memcpy(d->dst_Links, s->dst_Links, bytes);
    }
}

// Clearing p_Data at the end makes a second call return at the null test.
void MDF_VertexLink_Destroy(MDF_tdst_Modifier *modifier) {
    MDF_tdst_VertexLinkData *d = Link(modifier);
    if (!d) return;
    Mem_Free(d->dst_Links);
    Mem_Free(d);
    modifier->p_Data = nullptr;
}

// The stream holds one word that is not kept, the source object's key, the link count, and then
// two words for each link.
uint32_t MDF_VertexLink_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    MDF_tdst_VertexLinkData *d = Link(modifier);
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    const uint32_t key = LOA_ReadULong(cursor, 0);
    const uint32_t n = LOA_ReadULong(cursor, 0);
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    // A link takes 8 bytes in the stream, so the count is checked against the data before anything
    // is allocated from it. The second test keeps it within the signed l_NbLinks. A refusal leaves
    // the former source and links in place, since both are replaced further down.
    if (!Fits(cursor, int64_t(n), 8) || n > 0x7FFFFFFF) {
        MDF_RefusePayload(cursor, "MDF_VertexLink: its link count runs past the data");
        return MDF_Consumed(cursor, start);
    }
    d->pst_Source = nullptr;
    // A key that has no position in the data leaves the source null, and Apply then returns early.
    if (key != BIG_C_NoKey && BIG_FindKeyPosition(key) != 0xFFFFFFFFu) OBJ_QueueObjectRef(key, &d->pst_Source);
    Mem_Free(d->dst_Links);
    d->l_NbLinks = int32_t(n);
    d->dst_Links = n ? static_cast<MDF_tdst_VertexLink *>(Mem_AllocZeroed(n * uint32_t(sizeof(MDF_tdst_VertexLink))))
                     : nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        d->dst_Links[i].ul_Vertex = LOA_ReadULong(cursor, 0);
        d->dst_Links[i].ul_SourceVertex = LOA_ReadULong(cursor, 0);
    }
    return MDF_Consumed(cursor, start);
}

// Moves each linked vertex onto its source vertex by going through world space: out with the
// source object's matrix, then back in with the inverse of the drawn object's.
void MDF_VertexLink_Apply(MDF_tdst_Modifier *modifier, void *subject) {
    MDF_tdst_VertexLinkData *d = Link(modifier);
    auto *g = static_cast<Geometry *>(subject);
    const Geometry *from = SourceGeometry(d);
    OBJ_tdst_GameObject *drawn = MDF_CurrentOwner(modifier);
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!from || !from->dst_Point || !g || !g->dst_Point || !drawn || !drawn->pst_Matrices) return;
    // The buffer is the target only once an earlier modifier of this draw has moved vertices into
    // it; otherwise the link would write where the draw does not look.
    const bool buffered = display && (display->ul_DrawFlags & GFX_C_DrawFlag_VerticesMoved) && display->pst_Vertices;
    MATH_tdst_Vector *target = buffered ? display->pst_Vertices : g->dst_Point;
    const uint32_t count = uint32_t(buffered ? Count(g) : g->l_NbPoints);
    MATH_tdst_Matrix inverse;
    Matrix_Invert(&inverse, drawn->pst_Matrices);
    for (int32_t i = 0; i < d->l_NbLinks; ++i) {
        MDF_tdst_VertexLink &l = d->dst_Links[i];
        // The indices are unsigned, so these upper bounds are the whole range test; a link that
        // fails is passed over and the rest go on.
        if (l.ul_Vertex >= count || l.ul_Vertex >= uint32_t(g->l_NbPoints) ||
            l.ul_SourceVertex >= uint32_t(std::max(from->l_NbPoints, 0)))
            continue;
        // The value saved is the geometry's own, whichever array is written below, because Unapply
        // writes back there without asking which target was used.
        l.st_Saved = g->dst_Point[l.ul_Vertex];
        MATH_tdst_Vector world;
        // For unrotated objects with the source at x = 10 and the drawn one at x = 4, a source
        // vertex at x = 1 is at 11 in the world and is written as 7.
        Matrix_TransformVertex(&world, d->pst_Source->pst_Matrices, &from->dst_Point[l.ul_SourceVertex]);
        Matrix_TransformVertex(&target[l.ul_Vertex], &inverse, &world);
    }
}

void MDF_VertexLink_Unapply(MDF_tdst_Modifier *modifier, void *subject) {
    MDF_tdst_VertexLinkData *d = Link(modifier);
    auto *g = static_cast<Geometry *>(subject);
    const Geometry *from = SourceGeometry(d);
    if (!from || !from->dst_Point || !g || !g->dst_Point) return;
    for (int32_t i = 0; i < d->l_NbLinks; ++i) {
        const MDF_tdst_VertexLink &l = d->dst_Links[i];
        if (l.ul_Vertex < uint32_t(g->l_NbPoints) && l.ul_SourceVertex < uint32_t(std::max(from->l_NbPoints, 0)))
            g->dst_Point[l.ul_Vertex] = l.st_Saved;
    }
}

void MDF_VertexWave_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    // In field order: no flags, phase 0, amplitude 1, frequency 1, speed 0.1, all vertices. As no
    // axis bit is set, Wave moves nothing until the flags are changed.
    MDF_NewData(modifier, source, MDF_tdst_VertexWaveData{0, 0.0f, 1.0f, 1.0f, 0.1f, -1});
    modifier->pst_GO = owner;
}

uint32_t MDF_VertexWave_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *d = static_cast<MDF_tdst_VertexWaveData *>(modifier->p_Data);
    const uint32_t size = LOA_ReadULong(cursor, 0);
    d->ul_Flags = LOA_ReadULong(cursor, 0);
    d->f_Phase = LOA_ReadFloat(cursor, 0);
    d->f_Amplitude = LOA_ReadFloat(cursor, 0);
    d->f_Frequency = LOA_ReadFloat(cursor, 0);
    d->f_Speed = LOA_ReadFloat(cursor, 0);
    d->l_ElementId = int32_t(LOA_ReadULong(cursor, 0));
    if (size <= kWaveWithoutElement) d->l_ElementId = -1;
    static_assert(kWaveRecordBytes == 7 * 4);
    return MDF_Consumed(cursor, start);
}

void MDF_VertexWave_Apply(MDF_tdst_Modifier *modifier, void *subject) {
    auto *d = static_cast<MDF_tdst_VertexWaveData *>(modifier->p_Data);
    const auto *g = static_cast<const Geometry *>(subject);
    // The phase moves on before the buffer is asked for, so the wave keeps time even in a call
    // that deforms nothing. Speed 0.1 with a delta of 1/30 adds 0.1 radian.
    d->f_Phase += d->f_Speed * 30.0f * TIM_gf_FrameDelta;
    if (d->f_Phase > kTwoPi)
        d->f_Phase -= kTwoPi;
    else if (d->f_Phase < 0.0f)
        d->f_Phase += kTwoPi;
    int32_t count = 0;
    MATH_tdst_Vector *V = MDF_DeformationBuffer(g, &count);
    if (!V) return;
    int32_t first = 0, end = 0;
    WaveRange(d, g, count, &first, &end);
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(modifier->pst_GO);
    const auto *own = visual ? static_cast<const GraphicObject *>(visual->pst_GraphicObject) : nullptr;
    // The weights come from the geometry of the modifier's own object, not from the subject. The
    // type is tested first because the graphic object is then cast to a Geometry.
    const uint32_t *colours = own && own->pst_Type && own->pst_Type->l_Type == GRO_C_TypeGeometry
                                  ? reinterpret_cast<const Geometry *>(own)->dul_Colors
                                  : nullptr;
    const bool weighted = (d->ul_Flags & MDF_C_Wave_ColourWeight) && colours;
    // Entry 0 of the colour array is its length, and the colour of vertex i is at 1 + i. Vertices
    // past that length keep the full amplitude.
    const uint32_t nbColours = colours ? colours[0] : 0;
    for (int32_t i = first; i < end; ++i) {
        float w = d->f_Amplitude;
        if (weighted && uint32_t(i) < nbColours) {
            // The weight is the colour's top byte over 256: 128 gives 0.5, and 255 gives about
            // 0.996, so inverting a full weight still leaves a trace of movement.
            const float c = float(colours[1 + i] >> 24) / 256.0f;
            w = d->ul_Flags & MDF_C_Wave_InvertWeight ? d->f_Amplitude * (1.0f - c) : d->f_Amplitude * c;
        }
        Wave(d, V[i], w, weighted);
    }
}

void MDF_Mirror_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    // Flags of 1 hold neither 0x02 nor 0x04, so the default mirrors X, about the origin.
    MDF_NewData(modifier, source, MDF_tdst_MirrorData{1, 0.0f});
    modifier->pst_GO = owner;
}

uint32_t MDF_Mirror_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *d = static_cast<MDF_tdst_MirrorData *>(modifier->p_Data);
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    d->ul_Flags = LOA_ReadULong(cursor, 0);
    d->f_Plane = LOA_ReadFloat(cursor, 0);
    return MDF_Consumed(cursor, start);
}

void MDF_Mirror_Apply(MDF_tdst_Modifier *modifier, void *subject) {
    const auto *d = static_cast<const MDF_tdst_MirrorData *>(modifier->p_Data);
    auto *g = static_cast<Geometry *>(subject);
    int32_t count = 0;
    MATH_tdst_Vector *V = MDF_DeformationBuffer(g, &count);
    if (!V) return;
    for (int32_t i = 0; i < count; ++i) {
        float &c = Coordinate(V[i], d->ul_Flags);
        // Reflection about the plane: with the plane at 5, a coordinate of 3 becomes 7. For a
        // plane at 0 the formula comes down to the plain sign change.
        c = d->f_Plane != 0.0f ? 2.0f * d->f_Plane - c : -c;
    }
    // Reached only when a buffer was found; the early return above and the test in Unapply must
    // agree, or the normals would stay turned after the draw.
    NegateNormals(d, g);
}

void MDF_Mirror_Unapply(MDF_tdst_Modifier *modifier, void *subject) {
    const auto *d = static_cast<const MDF_tdst_MirrorData *>(modifier->p_Data);
    auto *g = static_cast<Geometry *>(subject);
    if (Deformable(g)) NegateNormals(d, g); // the normals turned only where the Apply found a buffer
}
