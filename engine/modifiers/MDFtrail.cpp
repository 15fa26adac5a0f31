// The trail modifier; see MDFtrail.h.
#include "engine/modifiers/MDFtrail.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJload.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/layer.h"
#include "graphics/material.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// Room for the larger of the two layouts: 32 smoothed pairs need 64 points, and their 28 open
// joins need 56 triangles.
constexpr uint32_t kSharedCapacity = 64;
// Four pairs for each of the eight ring slots, so that slot s lands on pair 4 * s.
constexpr uint32_t kSmoothPairs = 32;
// An elapsed time far beyond an ordinary period, so that the next draw takes a fresh sample
// instead of waiting.
constexpr float kNotRecently = 1e13f;

struct Shared {
    Geometry *pst_Geometry = nullptr;
    // Borrowed pointers: the modifiers own the records, and MDF_Trail_Destroy blanks its entries
    // here before freeing one.
    MDF_tdst_TrailData *apst_Queue[MDF_C_TrailQueue] = {};
    uint32_t ul_Queued = 0; // trails queued this pass; the entry is the count mod 32
    // Starts past 0 so that a trail just loaded (last drawn 0) never counts as drawn last pass.
    uint32_t ul_Counter = 1;
} g_trail;

// Triangles are allocated while the count stands at full capacity; the counts then drop to the
// unsmoothed layout of 8 pairs, 16 points and 14 triangles. DrawElement sets them again for its
// own layout but does not build the geometry, so this must have run before a trail is drawn.
void EnsureShared() {
    if (g_trail.pst_Geometry) return;
    Geometry *g = Geometry_Create(kSharedCapacity, kSharedCapacity, 1, 0);
    g->dst_Element[0].l_NbTriangles = int32_t(kSharedCapacity);
    Element_AllocTriangles(&g->dst_Element[0]);
    g->l_NbPoints = g->l_NbUVs = 16;
    g->dst_Element[0].l_NbTriangles = 14;
    g_trail.pst_Geometry = g;
}

// The rings of the elements lie back to back in one allocation: with eight slots, element 2 starts
// at slot 16.
MDF_tdst_TrailSlot *Ring(const MDF_tdst_TrailData *data, uint32_t element) {
    return data->dst_Ring + element * MDF_C_TrailSlots;
}

MATH_tdst_Vector Mid(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

MDF_tdst_TrailSlot MidSlot(const MDF_tdst_TrailSlot &a, const MDF_tdst_TrailSlot &b) {
    return {Mid(a.A, b.A), Mid(a.B, b.B)};
}

// One level of the smoothing: pairs every a known, the ones between made and
// every pair eased towards its neighbours.
void Subdivide(MDF_tdst_TrailSlot *pairs, uint32_t a) {
    // The pairs are treated as a closed ring, so the midpoint between the last known pair and pair
    // 0 is made apart from the loop. With a = 4 it goes to pair 30, from pairs 28 and 0.
    const uint32_t h = a / 2;
    pairs[kSmoothPairs - h] = MidSlot(pairs[0], pairs[kSmoothPairs - a]);
    for (uint32_t k = 0; k < kSmoothPairs - a; k += a) pairs[k + h] = MidSlot(pairs[k], pairs[k + a]);
    // Easing starts only once all the midpoints exist, because they must come from the uneased
    // pairs. A pair keeps three quarters of itself and takes an eighth from each neighbour: for 0,
    // 8, 0 the midpoints are 4 and 4, and the 8 becomes 6.
    pairs[0] = MidSlot(pairs[0], MidSlot(pairs[kSmoothPairs - h], pairs[h]));
    for (uint32_t k = a; k <= kSmoothPairs - a; k += a) pairs[k] = MidSlot(pairs[k], MidSlot(pairs[k - h], pairs[k + h]));
}

// Writes the current position of each element into the slot at ul_Head, which MDF_Trail_Draw has
// already set to either the oldest slot or the newest one. The slot before it supplies the
// reference from which modes 3 to 6 measure motion.
void Sample(MDF_tdst_TrailData *data) {
    const bool centred = data->ul_Flags & MDF_C_Trail_Centred;
    for (uint32_t e = data->ul_NbElements; e-- > 0;) {
        MDF_tdst_TrailSlot *ring = Ring(data, e);
        MDF_tdst_TrailSlot &s = ring[data->ul_Head], &p = ring[(data->ul_Head + MDF_C_TrailSlots - 1) % MDF_C_TrailSlots];
        const float width = data->dst_Element[e].f_Width;
        // A centred slot holds only its two edges, so the point followed is recovered as their
        // middle.
        const MATH_tdst_Vector reference = data->ul_Mode == 3 || centred ? Mid(p.A, p.B) : p.A;
        MATH_tdst_Vector position, side;
        MDF_Trail_GetPoint(data->pst_Owner, data->dst_Element[e].ul_Index, data->ul_Mode, &reference, &data->st_Offset,
                           &position, &side);
        // No width yet: the side from MDF_Trail_GetPoint is dropped, and FaceCamera spreads the
        // edges once all the slots are in place.
        if (data->ul_Mode == 3) {
            s.A = s.B = position;
        } else if (centred) {
            // The width is split over both edges: a width of 2 puts A one unit before the point
            // and B one unit after it.
            Vec3_AddScaled(&s.A, &position, &side, -width * 0.5f);
            Vec3_AddScaled(&s.B, &position, &side, width * 0.5f);
        } else {
            s.A = position;
            Vec3_AddScaled(&s.B, &position, &side, width);
        }
    }
}

// Mode 3: every slot's side rebuilt facing the camera along the trail.
void FaceCamera(MDF_tdst_TrailData *data) {
    // Runs after Sample has finished and ul_Head has moved on, so ul_Head is the oldest slot here.
    // The whole ring is redone at each draw, since older sides were turned to an earlier camera.
    const bool centred = data->ul_Flags & MDF_C_Trail_Centred;
    const MATH_tdst_Vector c = Matrix_GetRow(&GFX_gpst_CurrentDisplay->st_Camera.st_Matrix, 2);
    for (uint32_t e = data->ul_NbElements; e-- > 0;) {
        MDF_tdst_TrailSlot *ring = Ring(data, e);
        const float width = data->dst_Element[e].f_Width;
        // Slots from earlier draws are already spread, so their middle is the point; a slot just
        // sampled has A equal to B and is unchanged by this.
        if (centred)
            for (uint32_t k = 0; k < MDF_C_TrailSlots; ++k) ring[k].A = Mid(ring[k].A, ring[k].B);
        // Work from a copy: in the centred case A is overwritten as the loop goes, while the next
        // slot still needs its neighbour's original point.
        MATH_tdst_Vector points[MDF_C_TrailSlots];
        for (uint32_t k = 0; k < MDF_C_TrailSlots; ++k) points[k] = ring[k].A;
        for (uint32_t k = 0; k < MDF_C_TrailSlots; ++k) {
            MATH_tdst_Vector d, side;
            // Directions run from older to newer. The oldest slot has no older neighbour, and the
            // slot before it in the ring is the newest, so it looks forward to the next one
            // instead.
            if (k == data->ul_Head)
                Vec3_Sub(&d, &points[(k + 1) % MDF_C_TrailSlots], &points[k]);
            else
                Vec3_Sub(&d, &points[k], &points[(k + MDF_C_TrailSlots - 1) % MDF_C_TrailSlots]);
            Vec3_Cross(&side, &c, &d);
            Vec3_NormalizeOrZero(&side, &side);
            if (centred) {
                Vec3_AddScaled(&ring[k].A, &points[k], &side, -width * 0.5f);
                Vec3_AddScaled(&ring[k].B, &points[k], &side, width * 0.5f);
            } else {
                Vec3_AddScaled(&ring[k].B, &points[k], &side, width);
            }
        }
    }
}

// Lays one element's ring out as a strip in the shared geometry and draws it at once, because the
// next element overwrites the same buffers.
void DrawElement(MDF_tdst_TrailData *data, uint32_t e) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    Geometry *g = g_trail.pst_Geometry;
    GeometryElement &element = g->dst_Element[0];
    const bool smooth = data->ul_Flags & MDF_C_Trail_Smooth;
    const uint32_t pairs = smooth ? kSmoothPairs : MDF_C_TrailSlots;
    const float step = smooth ? 0.035714287f : 0.14285715f;
    // The pair of the oldest sample: slot 3 is pair 3 unsmoothed and pair 12 smoothed. The step
    // makes the texture coordinate reach 1 at the newest sample, 7 pairs on or 28 pairs on.
    const uint32_t head = data->ul_Head, first = head * pairs / MDF_C_TrailSlots;
    std::memset(element.dst_Triangle, 0, sizeof(GeometryTriangle) * kSharedCapacity);
    std::memset(g->dst_Point, 0, sizeof(MATH_tdst_Vector) * kSharedCapacity);
    // Each slot's two edges overlay two consecutive points, so pair p owns points 2p and 2p + 1.
    // This needs a slot to stay exactly two vectors.
    auto *vertices = reinterpret_cast<MDF_tdst_TrailSlot *>(g->dst_Point);
    const MDF_tdst_TrailSlot *ring = Ring(data, e);
    if (smooth) {
        const uint32_t newest = (head + MDF_C_TrailSlots - 1) % MDF_C_TrailSlots;
        for (uint32_t s = 0; s < MDF_C_TrailSlots; ++s) vertices[4 * s] = ring[s];
        // Spacing 4 must come before 2, which relies on the pairs made by the first level. Each
        // level also blends the oldest and newest samples across the ring's gap, so both are put
        // back before the next level reads them.
        for (uint32_t spacing : {4u, 2u}) {
            Subdivide(vertices, spacing);
            vertices[4 * head] = ring[head];
            vertices[4 * newest] = ring[newest];
        }
    } else {
        std::memcpy(vertices, ring, sizeof(MDF_tdst_TrailSlot) * MDF_C_TrailSlots);
    }
    g->l_NbPoints = g->l_NbUVs = int32_t(2 * pairs);
    display->pst_Vertices = g->dst_Point;
    element.l_MaterialId = 0;
    const bool swap = data->ul_Flags & MDF_C_Trail_SwapUV;
    for (uint32_t p = 0; p < pairs; ++p) {
        // Age along the trail counted from the oldest pair, whatever its place in the ring:
        // unsmoothed with first = 3, pair 3 gets 0 and pair 2 gets 7 steps, which is 1.
        const float t = float((p + pairs - first) % pairs) * step;
        g->dst_UV[2 * p] = swap ? GEO_tdst_UV{t, 0} : GEO_tdst_UV{0, t};
        g->dst_UV[2 * p + 1] = swap ? GEO_tdst_UV{t, 1} : GEO_tdst_UV{1, t};
    }
    // The joins from the newest sample's pair on to the oldest one's close the ring: left out.
    const uint32_t skipped = pairs / MDF_C_TrailSlots;
    int32_t count = 0;
    for (uint32_t n = 0; n < pairs; ++n) {
        const uint32_t k = (n + pairs - first) % pairs;
        // Each n joins pair n to the one before it. Smoothed, k = 0 and k = 29 to 31 are dropped,
        // leaving 28 joins; unsmoothed, only k = 0 is, leaving 7.
        if (k == 0 || k > pairs - skipped) continue;
        const uint16_t m = uint16_t((n + pairs - 1) % pairs), a = uint16_t(2 * n), b = uint16_t(2 * m);
        element.dst_Triangle[count++] = {{a, uint16_t(a + 1), uint16_t(b + 1)}, {a, uint16_t(a + 1), uint16_t(b + 1)}, 0};
        element.dst_Triangle[count++] = {{a, uint16_t(b + 1), b}, {a, uint16_t(b + 1), b}, 0};
    }
    element.l_NbTriangles = count;
    Layer_DrawElement(g, data->pst_Material, &element);
}

// Rebuilds the stack from the camera instead of popping, so whatever earlier draws left on it does
// not matter. The driver callback is optional.
void SetCameraMatrix(const MATH_tdst_Matrix *pushed) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    MatrixStack_Reset(&display->st_MatrixStack, &display->st_Camera.st_InverseMatrix);
    if (pushed) MatrixStack_Push(&display->st_MatrixStack, pushed);
    display->pst_CurrentMatrix = display->st_MatrixStack.pst_Top;
    if (display->st_Driver.SetMatrix) display->st_Driver.SetMatrix(display->pst_CurrentMatrix);
}

} // namespace

Geometry *MDF_Trail_SharedGeometry() {
    EnsureShared();
    return g_trail.pst_Geometry;
}

void MDF_Trail_FreeShared() {
    if (!g_trail.pst_Geometry) return;
    Geometry_Free(g_trail.pst_Geometry);
    // The geometry's contents go first, then its own block. Clearing the pointer lets EnsureShared
    // build it again.
    Mem_Free(g_trail.pst_Geometry);
    g_trail.pst_Geometry = nullptr;
}

void MDF_Trail_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    EnsureShared();
    auto *data = static_cast<MDF_tdst_TrailData *>(Mem_AllocZeroed(sizeof(MDF_tdst_TrailData)));
    modifier->p_Data = data;
    if (source) {
        *data = *static_cast<const MDF_tdst_TrailData *>(source);
        if (data->ul_NbElements) {
            // The record copy brought over the source's array pointers. Both arrays are
            // duplicated, so each modifier frees its own and samples into its own ring.
            const size_t elements = sizeof(MDF_tdst_TrailElement) * data->ul_NbElements;
            const size_t ring = sizeof(MDF_tdst_TrailSlot) * MDF_C_TrailSlots * data->ul_NbElements;
            data->dst_Element = static_cast<MDF_tdst_TrailElement *>(Mem_AllocZeroed(uint32_t(elements)));
            std::memcpy(data->dst_Element, static_cast<const MDF_tdst_TrailData *>(source)->dst_Element, elements);
            data->dst_Ring = static_cast<MDF_tdst_TrailSlot *>(Mem_AllocZeroed(uint32_t(ring)));
            std::memcpy(data->dst_Ring, static_cast<const MDF_tdst_TrailData *>(source)->dst_Ring, ring);
        }
    } else {
        data->ul_MaterialKey = BIG_C_NoKey;
        modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
    }
    // Set last, since the record copy would otherwise leave the source's owner in place.
    data->pst_Owner = owner;
}

void MDF_Trail_Destroy(MDF_tdst_Modifier *modifier) {
    auto *data = static_cast<MDF_tdst_TrailData *>(modifier->p_Data);
    if (!data) return;
    // A trail can be destroyed between being queued and being drawn; MDF_Trail_DrawQueued skips
    // the null entries left here. One trail may hold several entries, so the whole queue is
    // searched.
    for (MDF_tdst_TrailData *&entry : g_trail.apst_Queue)
        if (entry == data) entry = nullptr;
    Mem_Free(data->dst_Element);
    Mem_Free(data->dst_Ring);
    GRO_Release(data->pst_Material);
    Mem_Free(data);
}

uint32_t MDF_Trail_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    EnsureShared();
    const uint8_t *start = cursor->pc_Pos;
    auto *data = static_cast<MDF_tdst_TrailData *>(modifier->p_Data);
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    // The stored bit is ignored: it is set again below only when this load really queues a
    // material reference.
    data->ul_Flags = LOA_ReadULong(cursor, 0) & ~MDF_C_Trail_RefQueued;
    const uint32_t n = LOA_ReadULong(cursor, 0);
    // Each element takes 8 bytes of the payload: a count the data cannot hold is refused before allocating.
    if (cursor->b_Failed || n > LOA_Remaining(cursor) / 8) {
        MDF_RefusePayload(cursor, "trail element count");
        return MDF_Consumed(cursor, start);
    }
    // Arrays from Create or an earlier load are replaced only after the count has passed its
    // check, so a refused payload leaves them and their count as they were.
    Mem_Free(data->dst_Element);
    Mem_Free(data->dst_Ring);
    data->dst_Element = nullptr, data->dst_Ring = nullptr;
    data->ul_NbElements = n;
    if (n) {
        data->dst_Element = static_cast<MDF_tdst_TrailElement *>(Mem_AllocZeroed(sizeof(MDF_tdst_TrailElement) * n));
        data->dst_Ring =
            static_cast<MDF_tdst_TrailSlot *>(Mem_AllocZeroed(sizeof(MDF_tdst_TrailSlot) * MDF_C_TrailSlots * n));
    }
    for (uint32_t e = 0; e < n; ++e) {
        data->dst_Element[e].ul_Index = LOA_ReadULong(cursor, 0);
        data->dst_Element[e].f_Width = LOA_ReadFloat(cursor, 0);
    }
    data->ul_MaterialKey = LOA_ReadULong(cursor, 0);
    data->pst_Material = nullptr;
    // Both key values mean that the trail has no material of its own, and the pointer stays null.
    if (data->ul_MaterialKey != 0 && data->ul_MaterialKey != BIG_C_NoKey) {
        OBJ_QueueRef(data->ul_MaterialKey, reinterpret_cast<void **>(&data->pst_Material), GFX_LoadGraphicObject);
        data->ul_Flags |= MDF_C_Trail_RefQueued;
    }
    // Fields added by later versions get neutral values in older payloads. A period of 0 makes
    // every draw take a new sample.
    data->ul_Mode = version >= 1 ? LOA_ReadULong(cursor, 0) : 0;
    data->f_Period = version >= 2 ? LOA_ReadFloat(cursor, 0) : 0.0f;
    data->ul_Identifier = version >= 3 ? LOA_ReadULong(cursor, 0) : 0;
    data->st_Offset = {0, 0, 0};
    if (version >= 4) LOA_ReadVector(cursor, &data->st_Offset, 0);
    data->pst_Owner = modifier->pst_GO;
    data->ul_LastDrawn = 0;
    data->ul_Head = 0;
    return MDF_Consumed(cursor, start);
}

void MDF_Trail_MarkUsedTextures(MDF_tdst_Modifier *modifier, uint8_t *usedTextures) {
    auto *data = static_cast<MDF_tdst_TrailData *>(modifier->p_Data);
    GraphicObject *material = data->pst_Material;
    // Without its own material the trail marks the textures of its owner's visual, if there is
    // one.
    if (!material)
        if (const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(data->pst_Owner))
            material = static_cast<GraphicObject *>(visual->pst_Material);
    if (material) Material_MarkTexturesUsed(material, usedTextures);
}

// Only queues the trail; drawing waits for MDF_Trail_DrawQueued. Past 32 entries the earliest are
// overwritten: the 33rd takes entry 0, and a trail displaced this way misses the pass and restarts
// its ring when next drawn.
void MDF_Trail_Apply(MDF_tdst_Modifier *modifier, void *) {
    g_trail.apst_Queue[g_trail.ul_Queued % MDF_C_TrailQueue] = static_cast<MDF_tdst_TrailData *>(modifier->p_Data);
    ++g_trail.ul_Queued;
}

void MDF_Trail_DrawQueued() {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!display) return;
    display->ul_DrawFlags = (display->ul_DrawFlags & ~GFX_C_DrawFlag_VerticesMoved) | GFX_C_DrawFlag_Transparent;
    // From the display's base mode: the flags the last object drawn left may
    // lack its textures, and the trails' materials would be skipped.
    display->ul_RenderFlags = display->ul_RenderMask | 0x800;
    // Advances once per pass, which is how a trail queued twice is drawn once and how
    // MDF_Trail_Draw recognises one that missed a pass.
    ++g_trail.ul_Counter;
    for (uint32_t i = std::min(g_trail.ul_Queued, MDF_C_TrailQueue); i-- > 0;) {
        MDF_tdst_TrailData *data = g_trail.apst_Queue[i];
        if (!data || data->ul_LastDrawn == g_trail.ul_Counter) continue;
        MDF_Trail_Draw(data);
        data->ul_LastDrawn = g_trail.ul_Counter;
    }
    std::fill(std::begin(g_trail.apst_Queue), std::end(g_trail.apst_Queue), nullptr);
    g_trail.ul_Queued = 0;
}

void MDF_Trail_GetPoint(OBJ_tdst_GameObject *owner, uint32_t index, uint32_t mode, const MATH_tdst_Vector *reference,
                        const MATH_tdst_Vector *offset, MATH_tdst_Vector *position, MATH_tdst_Vector *side) {
    MATH_tdst_Matrix m;
    MDF_AttachmentMatrix(owner, index, &m);
    MATH_tdst_Vector local;
    // The offset is added before the owner's matrix and is not turned by the attachment's own
    // rotation.
    Vec3_Add(&local, &m.T, offset);
    Matrix_TransformVertex(position, owner->pst_Matrices, &local);
    if (mode == 3) {
        const MATH_tdst_Matrix *top = GFX_gpst_CurrentDisplay->st_MatrixStack.pst_Top;
        *side = top ? MATH_tdst_Vector{top->Iz, top->Jz, top->Kz} : MATH_tdst_Vector{0, 0, 1};
    } else {
        // The attachment axis used as the side: mode 0 takes row 2, mode 1 row 1, mode 5 row 1.
        // Larger modes wrap, so mode 7 behaves as mode 0.
        static constexpr int kRow[7] = {2, 1, 0, 2, 0, 1, 2};
        const MATH_tdst_Vector axis = Matrix_GetRow(&m, kRow[mode % 7]);
        Matrix_TransformVector(side, owner->pst_Matrices, &axis);
    }
    // These modes use the axis only to make a side at right angles to both it and the motion since
    // the reference. Without motion the cross product is zero.
    if (mode >= 3 && mode <= 6) {
        MATH_tdst_Vector motion, cross;
        Vec3_Sub(&motion, position, reference);
        Vec3_Cross(&cross, side, &motion);
        Vec3_NormalizeOrZero(side, &cross);
    }
}

// Takes or refreshes a sample, then draws every element. Between draws ul_Head is the oldest slot,
// the next to be written, and the slot before it is the newest.
void MDF_Trail_Draw(MDF_tdst_TrailData *data) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!data->ul_NbElements || !display) return;
    display->pst_Object = nullptr;
    const bool recent = data->ul_LastDrawn == g_trail.ul_Counter - 1;
    if (!recent) data->ul_Head = 0, data->f_Elapsed = kNotRecently;
    data->f_Elapsed += TIM_gf_FrameDelta;
    // When the period is up the oldest slot is replaced; otherwise the head steps back so that the
    // newest slot is refreshed and the trail stays attached to its owner. With a period of 0.1 and
    // frames of 0.04, two draws refresh and the third, at 0.12, adds a sample.
    if (data->f_Elapsed >= data->f_Period)
        data->f_Elapsed = 0.0f;
    else
        data->ul_Head = (data->ul_Head + MDF_C_TrailSlots - 1) % MDF_C_TrailSlots;
    Sample(data);
    data->ul_Head = (data->ul_Head + 1) % MDF_C_TrailSlots;
    // After a gap the old samples are meaningless, so the ring collapses onto the new one and the
    // trail grows again from there, without a streak from its former place.
    if (!recent) {
        data->ul_Head = 0;
        data->f_Elapsed = kNotRecently;
        for (uint32_t e = 0; e < data->ul_NbElements; ++e)
            std::fill(Ring(data, e) + 1, Ring(data, e) + MDF_C_TrailSlots, Ring(data, e)[0]);
    }
    if (data->ul_Mode == 3) FaceCamera(data);
    SetCameraMatrix((data->ul_Flags & MDF_C_Trail_World) ? nullptr : data->pst_Owner->pst_Matrices);
    for (uint32_t e = data->ul_NbElements; e-- > 0;) DrawElement(data, e);
    // Leaves only the camera on the stack, so the owner's matrix does not carry over into later
    // draws.
    SetCameraMatrix(nullptr);
}
