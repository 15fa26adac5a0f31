/*
 * Draws a textured ribbon trail behind a moving emitter, kept as a ring of slices that each hold
 * one set of emitter points. The parameter hooks supply the point, strip and ring counts, and the
 * arrays are allocated once all three are non-zero; until then, writes to points and strips are
 * dropped and nothing is rendered. Each frame the live slices move under gravity and damping, a
 * slice is recorded or rewritten at the head, and neighbouring live slices are joined into strips.
 * The slice flags are shared by all these steps: zero means off, and drawing rewrites the others
 * to carry vertex numbers.
 */
#include "graphics/effects/effect_ribbon.h"

#include <algorithm>

#include "base/log.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/geometry.h"

namespace {

constexpr float kRibbonSubStep = 0.02f;

// At least 1, because Draw divides by the row count and uses it to wrap the texture coordinates.
int Rows(const EffectRibbonTrail *r) { return std::max(r->l_TextureRows, 1); }

// Slices lie one after another in a single array: with 4 points, slice 3 starts at entry 12.
EffectRibbonSlicePoint *Slice(EffectRibbonTrail *r, int slice) { return r->dst_SlicePoints + slice * r->l_PointCount; }

int Next(const EffectRibbonTrail *r, int slice) { return slice + 1 == r->l_RingLength ? 0 : slice + 1; }
int Previous(const EffectRibbonTrail *r, int slice) { return slice == 0 ? r->l_RingLength - 1 : slice - 1; }

// Called after each accepted count, so the three may arrive in any order; the one that completes
// the set triggers the allocation. From then on the counts are frozen, as the arrays are sized by
// them.
void Initialise(EffectRibbonTrail *r) {
    if (r->l_Initialised || !r->l_PointCount || !r->l_StripCount || !r->l_RingLength) return;
    r->dst_Strips = Effect_NewArray<EffectRibbonStrip>(r->l_StripCount);
    r->dst_Points = Effect_NewArray<EffectRibbonPoint>(r->l_PointCount);
    r->dul_SliceFlags = Effect_NewArray<uint32_t>(r->l_RingLength);
    r->dst_SlicePoints = Effect_NewArray<EffectRibbonSlicePoint>(r->l_RingLength * r->l_PointCount);
    r->l_Initialised = 1;
    // Replaces a row count sent earlier, so 12111 takes effect only after the three counts.
    r->l_TextureRows = 4;
}

// A count set before initialisation; a point count or ring length whose
// product would pass the scratch geometry's vertices is refused.
void SetCount(EffectRibbonTrail *r, int32_t *count, int32_t value, int32_t other, const char *what) {
    if (r->l_Initialised) return;
    // The other factor may still be 0 when this count arrives, so it is taken as 1; the product is
    // tested again when that one is set. A negative result is a refusal and keeps the old count.
    const int fitted = Effect_FitCount(value, std::max(other, 1), what);
    if (fitted < 0) return;
    *count = fitted;
    Initialise(r);
}

// Turns a vector from the emitter's axes into world directions without adding the origin, so it
// serves for velocities as well as offsets. The axes are used as sent, so their length scales the
// result.
MATH_tdst_Vector InFrame(const EffectRibbonTrail *r, const MATH_tdst_Vector &v) {
    MATH_tdst_Vector out = Effect_VecScale(r->st_AxisX, v.x);
    Vec3_AddScaled(&out, &out, &r->st_AxisY, v.y);
    Vec3_AddScaled(&out, &out, &r->st_AxisZ, v.z);
    return out;
}

MATH_tdst_Vector Spread(const MATH_tdst_Vector &base, const MATH_tdst_Vector &spread) {
    MATH_tdst_Vector v = base;
    // Each component draws its own random number; a spread of 0 leaves the base value unchanged.
    v.x += Effect_Random() * spread.x;
    v.y += Effect_Random() * spread.y;
    v.z += Effect_Random() * spread.z;
    return v;
}

// The emitter points' places now, into the slice.
void Record(EffectRibbonTrail *r, int slice) {
    EffectRibbonSlicePoint *points = Slice(r, slice);
    for (int i = 0; i < r->l_PointCount; ++i) {
        const EffectRibbonPoint &p = r->dst_Points[i];
        const MATH_tdst_Vector offset = Spread(p.st_Offset, p.st_OffsetSpread);
        const MATH_tdst_Vector velocity = Spread(p.st_Velocity, p.st_VelocitySpread);
        // The mask cuts the top colour byte to a multiple of 0x20, so 0xFF becomes 0xE0 and seven
        // of Emit's fade steps bring it exactly to 0.
        points[i] = {Effect_VecAdd(r->st_Origin, InFrame(r, offset)), InFrame(r, velocity), {0, 0, 1},
                     p.ul_Color & 0xE0FFFFFF, p.f_Floor};
    }
}

// Halfway between the first and last points; those in between do not count towards the spacing.
MATH_tdst_Vector Middle(EffectRibbonTrail *r, int slice) {
    const EffectRibbonSlicePoint *points = Slice(r, slice);
    return Effect_VecScale(Effect_VecAdd(points[0].st_Position, points[r->l_PointCount - 1].st_Position), 0.5f);
}

void Step(EffectRibbonTrail *r, float dt) {
    for (int s = 0; s < r->l_RingLength; ++s) {
        if (!r->dul_SliceFlags[s]) continue;
        EffectRibbonSlicePoint *points = Slice(r, s);
        for (int i = 0; i < r->l_PointCount; ++i) {
            EffectRibbonSlicePoint &p = points[i];
            // Velocity changes before position: from rest, gravity -10 and a step of 0.02 give a
            // velocity of -0.2 and a move of -0.004.
            p.st_Velocity.z += dt * r->f_Gravity;
            Vec3_AddScaled(&p.st_Position, &p.st_Position, &p.st_Velocity, dt);
            // Only the position is held at the floor; the velocity stays, so the clamp is needed
            // at every step.
            if (p.st_Position.z < p.f_Floor) p.st_Position.z = p.f_Floor;
            // Damping is the share of velocity lost per call, whatever dt is: 0.1 keeps 90
            // percent.
            p.st_Velocity.x *= 1.0f - r->st_Damping.x;
            p.st_Velocity.y *= 1.0f - r->st_Damping.y;
            p.st_Velocity.z *= 1.0f - r->st_Damping.z;
        }
    }
}

void Emit(EffectRibbonTrail *r) {
    if (!r->dul_SliceFlags[r->l_Head]) return;
    // When the last slice lay too close to its neighbour, the head stays and is recorded over.
    // Otherwise the head moves on and takes the "on" flag with it.
    if (!r->l_Replace) {
        const uint32_t flag = r->dul_SliceFlags[r->l_Head];
        r->l_Head = Next(r, r->l_Head);
        r->dul_SliceFlags[r->l_Head] = flag;
    }
    Record(r, r->l_Head);
    r->l_Replace = 0;
    const int previous = Previous(r, r->l_Head);
    if (r->l_Head != 0 && r->dul_SliceFlags[previous]) {
        const MATH_tdst_Vector gap = Effect_VecSub(Middle(r, r->l_Head), Middle(r, previous));
        // With a minimum of 0.5, a gap of 0.3 marks this slice to be rewritten next frame; at 0.6
        // it is kept and the old end of the trail fades a step.
        if (Vec3_Length(&gap) < r->f_MinSpacing) {
            r->l_Replace = 1;
        } else {
            // The oldest nine slices fade.
            for (int k = 1, s = Next(r, r->l_Head); k <= 9; ++k, s = Next(r, s)) {
                // Starts just past the head, where the oldest slices are. The test before the
                // subtraction stops the top byte from wrapping round to opaque.
                EffectRibbonSlicePoint *points = Slice(r, s);
                for (int i = 0; i < r->l_PointCount; ++i)
                    if (points[i].ul_Color >= 0x20000000u) points[i].ul_Color -= 0x20000000u;
            }
        }
    }
    // Keeps one slot off after the head, so that Draw does not join the newest slice to the
    // oldest.
    r->dul_SliceFlags[Next(r, r->l_Head)] = 0;
}

void Draw(EffectRibbonTrail *r, bool shown) {
    const int ring = r->l_RingLength, points = r->l_PointCount, strips = r->l_StripCount, rows = Rows(r);
    int vertices = 0, segments = 0;
    for (int s = 0; s < ring; ++s) {
        if (!r->dul_SliceFlags[s]) continue;
        // Stores the slice's first vertex as 2 x vertex + 1, which is non-zero even for vertex 0.
        // With 4 points the third live slice starts at vertex 8 and gets 17, read back below as
        // (17 - 1) / 2 = 8.
        r->dul_SliceFlags[s] = uint32_t(2 * vertices + 1);
        vertices += points;
        if (r->dul_SliceFlags[Previous(r, s)]) ++segments;
    }
    r->l_Vertices = vertices;
    // An upper limit, since strips that name missing points are skipped; the real number is set
    // after the loop.
    r->l_Triangles = segments * strips * 2;
    r->l_UVs = strips * (rows + 1) * 2;
    if (vertices == 0 || r->l_Triangles == 0) return;
    Effect_ReserveScratchMesh(vertices, r->l_UVs, r->l_Triangles, 1);
    Geometry *g = Effect_gpst_ScratchGeometry;
    // Must visit the live slices in the same order as the loop above, or the vertex numbers in the
    // flags would point at the wrong slices.
    for (int s = 0, v = 0; s < ring; ++s) {
        if (!r->dul_SliceFlags[s]) continue;
        const EffectRibbonSlicePoint *slice = Slice(r, s);
        for (int i = 0; i < points; ++i, ++v) {
            g->dst_Point[v] = slice[i].st_Position;
            g->dst_Normal[v] = slice[i].st_Normal;
            Effect_gpul_ScratchColors[1 + v] = slice[i].ul_Color;
        }
    }
    for (int row = 0, uv = 0; row <= rows; ++row) {
        // Four rows give u = 1, 0.75, 0.5, 0.25 and 0, one more line of coordinates than there are
        // rows.
        const float u = 1.0f - float(row) / float(rows);
        for (int j = 0; j < strips; ++j) {
            g->dst_UV[uv++] = {u, r->dst_Strips[j].f_VA};
            g->dst_UV[uv++] = {u, r->dst_Strips[j].f_VB};
        }
    }
    GeometryTriangle *t = g->dst_Element[0].dst_Triangle;
    int written = 0, n = 0;
    // The first coordinate of the last line. That line can only close a segment, so n goes back to
    // 0 on reaching it.
    const int end = 2 * strips * rows;
    // Starting with the last slot as the previous one joins the trail across the end of the ring.
    for (int s = 0, previous = ring - 1; s < ring; previous = s, ++s) {
        const uint32_t before = r->dul_SliceFlags[previous], now = r->dul_SliceFlags[s];
        if (!before || !now) {
            // Skipped segments still use up a texture row, so the texture stays tied to ring slots
            // and does not slide as slices go on and off.
            n += 2 * strips;
        } else {
            const int o = int(before - 1) / 2, m = int(now - 1) / 2;
            for (int j = 0; j < strips; ++j, n += 2) {
                const int a = r->dst_Strips[j].uw_PointA, b = r->dst_Strips[j].uw_PointB;
                // A strip naming a point past the list is not drawn.
                if (a >= points || b >= points) continue;
                // The same strip's pair one line further on. With 2 strips, n = 2 gives up = 6:
                // the previous slot uses coordinates 2 and 3, this one 6 and 7.
                const uint16_t up = uint16_t(n + 2 * strips);
                t[written++] = {{uint16_t(m + a), uint16_t(m + b), uint16_t(o + b)},
                                {up, uint16_t(up + 1), uint16_t(n + 1)}, 0};
                t[written++] = {{uint16_t(o + b), uint16_t(o + a), uint16_t(m + a)},
                                {uint16_t(n + 1), uint16_t(n), up}, 0};
            }
        }
        // A row count changed mid-trail may step past the end: wrap there too.
        if (n >= end) n = 0;
    }
    Effect_ReserveElementTriangles(0, written);
    g->dst_Element[0].l_MaterialId = 0;
    // A hidden owner stops only the drawing; the trail has already moved and grown, so it is up to
    // date when shown again.
    if (shown && written > 0) Effect_DrawScratchFlagged(0x100, Effect_C_DrawSet);
}

} // namespace

void *EffectRibbonTrail_Create() { return Effect_NewRecord<EffectRibbonTrail>(); }

// Releases the four arrays made by Initialise, not the record itself.
void EffectRibbonTrail_Destroy(void *data) {
    auto *r = static_cast<EffectRibbonTrail *>(data);
    Mem_Free(r->dst_Points);
    Mem_Free(r->dst_Strips);
    Mem_Free(r->dul_SliceFlags);
    Mem_Free(r->dst_SlicePoints);
}

int EffectRibbonTrail_Render(SpecialEffect *effect) {
    auto *r = static_cast<EffectRibbonTrail *>(effect->p_Data);
    if (!r->l_Initialised) return 1;
    float delta = Effect_FrameDelta();
    // Long frames are cut up: 0.05 seconds runs as 0.02, 0.02 and a rest of about 0.01.
    for (; delta > kRibbonSubStep; delta -= kRibbonSubStep) Step(r, kRibbonSubStep);
    Step(r, delta);
    // Emitting after the steps puts the new slice at the emitter for this frame's drawing, not yet
    // moved by its velocity.
    Emit(r);
    Draw(r, Effect_OwnerShown(effect));
    return 1;
}

void EffectRibbonTrail_IntHook(void *data, int number, int32_t value) {
    auto *r = static_cast<EffectRibbonTrail *>(data);
    // Cursors are stored unchecked, so every write through them depends on these two tests.
    const bool point = r->l_Initialised && r->l_PointCursor >= 0 && r->l_PointCursor < r->l_PointCount;
    const bool strip = r->l_Initialised && r->l_StripCursor >= 0 && r->l_StripCursor < r->l_StripCount;
    switch (number) {
    case 12100: return SetCount(r, &r->l_PointCount, value, r->l_RingLength, "ribbon point count");
    // The factor is the number of texture coordinates per strip, two on each of rows + 1 lines.
    case 12101: return SetCount(r, &r->l_StripCount, value, 2 * (Rows(r) + 1), "ribbon strip count");
    case 12102:
        // A ring of 50 gives 255 / 50 = 5; the clamp turns the 0 of a ring over 255 into 1, and
        // the 255 of a ring of 1 into 127.
        if (!r->l_Initialised) r->l_ColorStep = std::clamp(value > 0 ? 255 / value : 0, 1, 127);
        return SetCount(r, &r->l_RingLength, value, r->l_PointCount, "ribbon ring length");
    case 12103:
        if (!r->l_Initialised) return;
        // A slice switched on starts where the emitter is, not at stale points.
        if (value && !r->dul_SliceFlags[r->l_Head]) Record(r, r->l_Head);
        // Any non-zero value means on, and Emit hands it from slice to slice until 0 arrives.
        r->dul_SliceFlags[r->l_Head] = uint32_t(value);
        // Moving past the slot just switched off leaves a gap, so a trail started later is not
        // joined to this one.
        if (!value) r->l_Head = Next(r, r->l_Head);
        return;
    case 12104: r->l_PointCursor = value; return;
    case 12105: r->l_StripCursor = value; return;
    case 12106: if (strip) r->dst_Strips[r->l_StripCursor].uw_PointA = uint16_t(value); return;
    case 12107: if (strip) r->dst_Strips[r->l_StripCursor].uw_PointB = uint16_t(value); return;
    case 12108: if (strip) r->dst_Strips[r->l_StripCursor].l_Unused = value; return;
    case 12109: if (point) r->dst_Points[r->l_PointCursor].ul_Color = uint32_t(value); return;
    case 12110: if (point) r->dst_Points[r->l_PointCursor].l_Unused = value; return;
    case 12111:
        // The texture coordinates, 2 x strips x (rows + 1), are indexed in 16 bits too.
        if (Effect_FitCount(std::max(value, 1) + 1, 2 * std::max(r->l_StripCount, 1), "ribbon texture rows") >= 0)
            r->l_TextureRows = value;
        return;
    default: return;
    }
}

void EffectRibbonTrail_FloatHook(void *data, int number, float value) {
    auto *r = static_cast<EffectRibbonTrail *>(data);
    const bool point = r->l_Initialised && r->l_PointCursor >= 0 && r->l_PointCursor < r->l_PointCount;
    const bool strip = r->l_Initialised && r->l_StripCursor >= 0 && r->l_StripCursor < r->l_StripCount;
    switch (number) {
    case 12000: r->f_Gravity = value; return;
    case 12001: if (strip) r->dst_Strips[r->l_StripCursor].f_VA = value; return;
    case 12002: if (strip) r->dst_Strips[r->l_StripCursor].f_VB = value; return;
    case 12003: if (point) r->dst_Points[r->l_PointCursor].f_Floor = value; return;
    // At 0 or below no gap is too small, so slices are not rewritten for being close.
    case 12004: r->f_MinSpacing = value; return;
    default: return;
    }
}

void EffectRibbonTrail_VectorHook(void *data, int number, const MATH_tdst_Vector *value) {
    auto *r = static_cast<EffectRibbonTrail *>(data);
    EffectRibbonPoint *p = r->l_Initialised && r->l_PointCursor >= 0 && r->l_PointCursor < r->l_PointCount
                               ? &r->dst_Points[r->l_PointCursor]
                               : nullptr;
    switch (number) {
    case 12200: if (p) p->st_Offset = *value; return;
    case 12201: if (p) p->st_Velocity = *value; return;
    case 12202: r->st_Damping = *value; return;
    case 12203: r->st_AxisX = *value; return;
    case 12204: r->st_AxisY = *value; return;
    case 12205: r->st_AxisZ = *value; return;
    // Affects only slices recorded from now on; those already laid keep their world positions,
    // which is what leaves a trail.
    case 12206: r->st_Origin = *value; return;
    case 12207: if (p) p->st_OffsetSpread = *value; return;
    case 12208: if (p) p->st_VelocitySpread = *value; return;
    default: return;
    }
}
