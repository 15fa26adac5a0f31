// The surface sprite renderer; see surface_sprite_draw.h.
#include "graphics/textures/surface_sprite_draw.h"

#include <algorithm>
#include <cmath>

#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_sprite.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHscalar.h"

float GFX_gaf_SpriteJitterU[GFX_C_SpriteTable];
float GFX_gaf_SpriteJitterV[GFX_C_SpriteTable];
float GFX_gaf_SpriteScale[GFX_C_SpriteTable];

namespace {

constexpr uint32_t kLayerRepeatU = 0x1, kLayerRepeatV = 0x2;
constexpr uint32_t kBlendShift = 16;
constexpr uint32_t kBlendAdditiveFrom = 4; // blend modes from 4 fade and weigh red, green and blue
constexpr uint16_t kSkipByAlpha = 0x0038;
constexpr float kNearCut = 0.01f;
// Below any depth in use, so the split at it puts the whole rest of the polygon into the last
// band.
constexpr float kLastBand = -1.0e17f;
constexpr float kColourFloor = 0.05f;
// Grid coordinates beyond this no longer step by 1 in a float: such rows and cells are not walked.
constexpr float kGridReach = float(1 << 22);

// Both comparisons are also false for NaN and infinity, so such a range is refused too.
bool Walkable(float first, float last) { return std::fabs(first) < kGridReach && std::fabs(last) < kGridReach; }

bool g_tablesBuilt = false;

void BuildTables() {
    constexpr int half = GFX_C_SpriteTable / 2;
    for (int i = 0; i < half; ++i) {
        const float u = float(MATH_rand() & 0xFF), v = float(MATH_rand() & 0xFF), s = float(MATH_rand() & 0xFF);
        GFX_gaf_SpriteJitterU[i] = (u / 255.0f - 0.5f) * 0.1f;
        GFX_gaf_SpriteJitterV[i] = (v / 255.0f - 0.5f) * 0.1f;
        GFX_gaf_SpriteScale[i] = s / 255.0f - 0.5f;
    }
    for (int k = 0; k < half; ++k) {
        GFX_gaf_SpriteJitterU[half + k] = GFX_gaf_SpriteJitterU[half - 1 - k];
        GFX_gaf_SpriteJitterV[half + k] = GFX_gaf_SpriteJitterV[half - 1 - k];
        GFX_gaf_SpriteScale[half + k] = GFX_gaf_SpriteScale[half - 1 - k];
    }
    g_tablesBuilt = true;
}

uint32_t BlendMode(const GFX_tdst_SpriteContext *c) { return (c->ul_LayerFlags >> kBlendShift) & 15; }

// Needs x, y and z side by side in the key, in the order of the vector's fields. On a gradient key
// the result is a direction, the move per unit of a grid coordinate.
const MATH_tdst_Vector &Position(const GFX_tdst_SpriteKey *k) {
    return *reinterpret_cast<const MATH_tdst_Vector *>(&k->af[GFX_Key_X]);
}

float Dot(const GFX_tdst_SpriteKey *k, const MATH_tdst_Vector &n) {
    return k->af[GFX_Key_X] * n.x + k->af[GFX_Key_Y] * n.y + k->af[GFX_Key_Z] * n.z;
}

GFX_tdst_SpriteKey *NewKey(GFX_tdst_SpriteContext *c) {
    // Scratch keys are not given back one by one; GFX_SpriteTriangle starts the pool again for
    // each triangle. An empty pool sets the flag that makes the split drop its polygon.
    if (c->l_NextScratch >= GFX_C_SpriteScratchKeys) {
        c->b_PoolExhausted = true;
        return nullptr;
    }
    return &c->ast_Scratch[c->l_NextScratch++];
}

// The faded channels: the alpha under blend modes 0-3, else red, green and blue.
template <class F> void ForFadedChannels(const GFX_tdst_SpriteContext *c, F f) {
    if (BlendMode(c) >= kBlendAdditiveFrom) {
        for (int k = GFX_Key_C0; k <= GFX_Key_C2; ++k) f(k);
    } else {
        f(GFX_Key_Alpha);
    }
}

uint32_t CornerColour(const GFX_tdst_SpriteContext *c, uint16_t vertex) {
    const DisplayData *display = c->pst_Display;
    const DisplayWorkBuffer *work = display->pst_WorkBuffer;
    const Geometry *g = c->pst_Geometry;
    // The geometry's own colour block says how many colours it holds.
    const bool own = display->pul_GeometryColors == (g->dul_Colors ? g->dul_Colors + 1 : nullptr);
    uint32_t colour = work->ul_Color;
    if (display->pul_GeometryColors && (!own || vertex < Geometry_ColorCount(g)))
        colour = display->pul_GeometryColors[vertex];
    // Alpha is forced to FF before the exclusive or: a mask of 0xFF000000 therefore gives alpha 0,
    // and 0x00FFFFFF inverts the colour and leaves alpha full.
    if (work->ul_ColorXor) colour = (colour | 0xFF000000u) ^ work->ul_ColorXor;
    return colour;
}

void MakeCornerKey(GFX_tdst_SpriteContext *c, int corner, uint32_t colour) {
    const uint16_t vertex = c->auw_Vertex[corner];
    const float lift = c->pst_Record->f_NormalOffset * 0.1f;
    MATH_tdst_Vector p;
    Vec3_AddScaled(&p, &c->pst_Vertices[vertex], &c->pst_Geometry->dst_Normal[vertex], lift);
    float *k = c->ast_Corners[corner].af;
    k[GFX_Key_X] = p.x, k[GFX_Key_Y] = p.y, k[GFX_Key_Z] = p.z;
    k[GFX_Key_Fade] = 1.0f;
    // In grid units, so that whole numbers of U are the rows and whole numbers of V the cells
    // where sprites stand.
    k[GFX_Key_U] = c->pst_UV[c->auw_UV[corner]][0] * float(c->l_Grid);
    k[GFX_Key_V] = c->pst_UV[c->auw_UV[corner]][1] * float(c->l_Grid);
    k[GFX_Key_Distance] = k[GFX_Key_Spare] = 0.0f;
    const bool premultiplied =
        (c->pst_Record->uw_Flags & TEX_C_Sprite_Premultiplied) && BlendMode(c) >= kBlendAdditiveFrom;
    const float alpha = float(colour >> 24) * 0.9f + kColourFloor;
    for (int ch = 0; ch < 4; ++ch) {
        const float b = float((colour >> (8 * ch)) & 0xFF);
        // Premultiplied red, green and blue are weighted by the scaled alpha: 255 under alpha 255
        // ends near 206.6 instead of 229.55.
        const float weight = ch == 3 || !premultiplied ? 1.0f : alpha / 255.0f;
        k[GFX_Key_C0 + ch] = b * weight * 0.9f + kColourFloor;
    }
}

// The three corner keys ordered by coordinate `along` (lowest, highest, third);
// false when the extremes round to the same integer.
bool Order(GFX_tdst_SpriteKey *k, int along, const GFX_tdst_SpriteKey *out[3]) {
    int lo = 0, hi = 0;
    for (int i = 1; i < 3; ++i) {
        if (k[i].af[along] < k[lo].af[along]) lo = i;
        if (k[i].af[along] >= k[hi].af[along]) hi = i;
    }
    // Equal coordinates already give lo 0 and hi 2 through the >= above, so this is met only when
    // comparisons with NaN fail. It keeps the three indices distinct, which the 3 - lo - hi below
    // needs.
    if (lo == hi) hi = (lo + 1) % 3;
    out[0] = &k[lo], out[1] = &k[hi], out[2] = &k[3 - lo - hi];
    return MATH_RoundToInt(out[0]->af[along]) != MATH_RoundToInt(out[1]->af[along]);
}

// The change of every key value per unit of `across`, from corners ordered along the other coordinate.
bool Gradient(const GFX_tdst_SpriteKey *const o[3], int along, int across, GFX_tdst_SpriteKey *out) {
    // t is where the third corner's along value falls on the edge from lowest to highest, and gap
    // how far that edge point lies from the corner. With along values 0, 10 and 4, t is 0.4; with
    // across values 0, 20 and 2, the edge point is at 8 and the gap is 6, so the key difference is
    // divided by 6.
    const float t = (o[2]->af[along] - o[0]->af[along]) * Math_FastInverse(o[1]->af[along] - o[0]->af[along]);
    const float gap = o[0]->af[across] + (o[1]->af[across] - o[0]->af[across]) * t - o[2]->af[across];
    if (gap == 0.0f || !std::isfinite(gap)) return false; // a flat triangle
    GFX_Key_Gradient(out, o[0], o[1], o[2], t, Math_FastInverse(gap));
    return true;
}

// Sets each key's distance against the plane's normal (minus its distance for depths).
void MeasureKeys(GFX_tdst_SpriteKey *const *keys, int32_t count, const MATH_tdst_Vector &n, float offset) {
    for (int32_t i = 0; i < count; ++i) keys[i]->af[GFX_Key_Distance] = Dot(keys[i], n) - offset;
}

struct Polygon {
    GFX_tdst_SpriteKey *keys[GFX_C_SpritePolygon];
    int32_t count = 0;
};

// Keeps one side of a split at t in the polygon.
void KeepSide(GFX_tdst_SpriteContext *c, Polygon *p, float t, bool keepNear) {
    GFX_SplitKeysByPlane(c, c->apst_Near, c->apst_Far, p->keys, p->count, t);
    GFX_tdst_SpriteKey **side = keepNear ? c->apst_Near : c->apst_Far;
    p->count = keepNear ? c->l_NbNear : c->l_NbFar;
    std::copy_n(side, p->count, p->keys);
}

void Push(GFX_tdst_SpriteContext *c, GFX_tdst_SpriteKey **out, int32_t *count, GFX_tdst_SpriteKey *key) {
    if (*count >= GFX_C_SpritePolygon) {
        c->b_PoolExhausted = true;
        return;
    }
    out[(*count)++] = key;
}

} // namespace

void GFX_Key_MulAdd(GFX_tdst_SpriteKey *out, const GFX_tdst_SpriteKey *a, const GFX_tdst_SpriteKey *b, float t) {
    for (int i = 0; i < GFX_C_KeyValues; ++i) out->af[i] = a->af[i] * t + b->af[i];
}

void GFX_Key_EdgeDelta(GFX_tdst_SpriteKey *out, const GFX_tdst_SpriteKey *a, const GFX_tdst_SpriteKey *b, float t) {
    for (int i = 0; i < GFX_C_KeyValues; ++i) out->af[i] = (b->af[i] - a->af[i]) * t;
}

void GFX_Key_Gradient(GFX_tdst_SpriteKey *out, const GFX_tdst_SpriteKey *a, const GFX_tdst_SpriteKey *b,
                      const GFX_tdst_SpriteKey *c, float t, float w) {
    for (int i = 0; i < GFX_C_KeyValues; ++i) out->af[i] = (a->af[i] + (b->af[i] - a->af[i]) * t - c->af[i]) * w;
}

void GFX_Key_Lerp(GFX_tdst_SpriteKey *out, const GFX_tdst_SpriteKey *a, const GFX_tdst_SpriteKey *b, float t) {
    for (int i = 0; i < GFX_C_KeyValues; ++i) out->af[i] = a->af[i] + (b->af[i] - a->af[i]) * t;
}

void GFX_SplitKeysByPlane(GFX_tdst_SpriteContext *c, GFX_tdst_SpriteKey **nearOut, GFX_tdst_SpriteKey **farOut,
                          GFX_tdst_SpriteKey *const *polygon, int32_t count, float t) {
    int32_t nearCount = 0, farCount = 0;
    const auto place = [&](GFX_tdst_SpriteKey *key) {
        const float d = key->af[GFX_Key_Distance];
        if (d <= t) {
            key->af[GFX_Key_Fade] = 1.0f;
            Push(c, nearOut, &nearCount, key);
        } else {
            // 1 at the split and falling with distance: with a split at 12.5 and a slope of
            // -1/67.5, a key at 46.25 gets 0.5 and one at 80 gets 0.
            key->af[GFX_Key_Fade] = 1.0f - (t - d) * c->f_FadeSlope;
            Push(c, farOut, &farCount, key);
        }
    };
    for (int32_t i = 0; i < count && !c->b_PoolExhausted; ++i) {
        GFX_tdst_SpriteKey *previous = polygon[i == 0 ? count - 1 : i - 1], *current = polygon[i];
        const float dp = previous->af[GFX_Key_Distance], dc = current->af[GFX_Key_Distance];
        if ((dp <= t) != (dc <= t)) {
            GFX_tdst_SpriteKey *cut = NewKey(c);
            if (!cut) break;
            // The two distances lie on different sides of t, so the divisor is not 0. With t 5,
            // current 2 and previous 8 the cut is halfway. The one key goes into both lists, which
            // share it.
            GFX_Key_Lerp(cut, current, previous, (t - dc) / (dp - dc));
            cut->af[GFX_Key_Fade] = 1.0f;
            Push(c, nearOut, &nearCount, cut);
            Push(c, farOut, &farCount, cut);
        }
        place(current);
    }
    // Keys of a non-finite distance can split every edge: such a polygon is dropped.
    if (c->b_PoolExhausted) nearCount = farCount = 0;
    c->l_NbNear = nearCount;
    c->l_NbFar = farCount;
}

void GFX_SpriteSpan(GFX_tdst_SpriteContext *c, const GFX_tdst_SpriteKey *a, const GFX_tdst_SpriteKey *b) {
    const GFX_tdst_SpriteKey *left = a->af[GFX_Key_V] <= b->af[GFX_Key_V] ? a : b, *right = left == a ? b : a;
    const float lv = left->af[GFX_Key_V], rv = right->af[GFX_Key_V];
    // A cell belongs to the span from its left end up to, but not including, its right end: 2.3 to
    // 5.0 gives cells 3 and 4. Two spans that meet at a whole number therefore do not both draw
    // its sprite.
    float first = std::ceil(lv), end = rv;
    if (!(c->ul_LayerFlags & kLayerRepeatV)) {
        first = std::max(first, 0.0f);
        end = std::min(end, float(c->l_Grid));
    }
    if (!(end > first) || !Walkable(first, end)) return;
    const TEX_tdst_SpriteRecord *r = c->pst_Record;
    const int32_t row = c->l_Row;
    // Depends on the row and the cell alone modulo 256, as h grows by 1 with each cell, so a
    // sprite keeps its jitter when clipping moves the start of the span. Row 5 from cell 3 gives
    // 32 + 2 + 1 + 3 = 38, and the table index is 38 ^ 5 = 35.
    uint32_t h = (1u << (row & 15)) + uint32_t((row >> 1) & 15) + uint32_t((row >> 2) & 7) + uint32_t(int32_t(first));

    GFX_tdst_SpriteKey step = c->st_GradientV;
    // Fade is 1 at each corner, so the triangle's gradient holds no change of it and its step
    // comes from the two ends of the span; with the fade flag so do the channels the band has
    // scaled.
    const float across = Math_FastInverse(rv - lv);
    step.af[GFX_Key_Fade] = (right->af[GFX_Key_Fade] - left->af[GFX_Key_Fade]) * across;
    if (r->uw_Flags & TEX_C_Sprite_Fade)
        ForFadedChannels(c, [&](int k) { step.af[k] = (right->af[k] - left->af[k]) * across; });
    GFX_tdst_SpriteKey key;
    GFX_Key_MulAdd(&key, &step, left, first - lv);

    // The first corner's normal serves the whole triangle; the absolute value at its use keeps the
    // lift on one side of the surface.
    const MATH_tdst_Vector &normal = c->pst_Geometry->dst_Normal[c->auw_Vertex[0]];
    const MATH_tdst_Vector &eu = c->st_EdgeU, &ev = c->st_EdgeV, &x = c->st_AxisX, &y = c->st_AxisY;
    for (float v = first; v < end; v += 1.0f) {
        const uint32_t i = (h & 255) ^ uint32_t(row & 255);
        MATH_tdst_Vector p = Position(&key);
        Vec3_AddScaled(&p, &p, &eu, GFX_gaf_SpriteJitterU[i] * r->f_Jitter);
        Vec3_AddScaled(&p, &p, &ev, GFX_gaf_SpriteJitterV[i] * r->f_Jitter);
        Vec3_AddScaled(&p, &p, &normal, std::fabs(GFX_gaf_SpriteJitterV[i]) * r->f_Height);
        float size = c->f_QuadSize;
        if (r->uw_Flags & TEX_C_Sprite_SizeByFade) size *= key.af[GFX_Key_Fade];
        if (r->uw_Flags & TEX_C_Sprite_SizeByAlpha) size *= key.af[GFX_Key_Alpha] / 255.0f;
        size *= 1.0f + GFX_gaf_SpriteScale[i] * r->f_SizeVariation;
        if (size != 0.0f) {
            GFX_tdst_SpriteQuad quad;
            quad.ul_Color = 0;
            for (int ch = 0; ch < 4; ++ch) {
                // Stepping can carry a channel outside 0 to 255, where the conversion to an
                // integer would spill into the next byte or be undefined.
                const float value = std::clamp(key.af[GFX_Key_C0 + ch], 0.0f, 255.0f);
                quad.ul_Color |= uint32_t(value) << (8 * ch);
            }
            MATH_tdst_Vector a[4];
            // Corners along the surface's own directions, so the quad lies flat and takes the
            // cell's length and shear; the other branch uses the view's axes, so it faces the
            // viewer.
            if (r->uw_Flags & TEX_C_Sprite_InSurface) {
                a[0] = {ev.x + eu.x, ev.y + eu.y, ev.z + eu.z};
                a[1] = {ev.x - eu.x, ev.y - eu.y, ev.z - eu.z};
                a[2] = {-eu.x - ev.x, -eu.y - ev.y, -eu.z - ev.z};
                a[3] = {eu.x - ev.x, eu.y - ev.y, eu.z - ev.z};
            } else {
                a[0] = {x.x - y.x, x.y - y.y, x.z - y.z};
                a[1] = {-x.x - y.x, -x.y - y.y, -x.z - y.z};
                a[2] = {y.x - x.x, y.y - x.y, y.z - x.z};
                a[3] = {x.x + y.x, x.y + y.y, x.z + y.z};
            }
            for (int k = 0; k < 4; ++k) Vec3_AddScaled(&quad.ast_Corners[k], &p, &a[k], size);
            // Passes the address of a local, so the driver has to be done with the quad when the
            // call returns.
            c->pst_Display->st_Driver.Request(DRV_C_Request_SpriteQuad, reinterpret_cast<intptr_t>(&quad));
            ++c->ul_Quads;
        }
        for (int k = 0; k < GFX_C_KeyValues; ++k) key.af[k] += step.af[k];
        h = (h & 255) + 1;
    }
}

void GFX_SpriteRows(GFX_tdst_SpriteContext *c, GFX_tdst_SpriteKey *const *polygon, int32_t count) {
    if (count < 3) return;
    int32_t lowest = 0, highest = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (polygon[i]->af[GFX_Key_U] < polygon[lowest]->af[GFX_Key_U]) lowest = i;
        if (polygon[i]->af[GFX_Key_U] > polygon[highest]->af[GFX_Key_U]) highest = i;
    }
    float first = std::ceil(polygon[lowest]->af[GFX_Key_U]), last = polygon[highest]->af[GFX_Key_U];
    if (!(c->ul_LayerFlags & kLayerRepeatU)) {
        first = std::max(first, 0.0f);
        last = std::min(last, float(c->l_Grid));
    }
    if (!(first <= last) || !Walkable(first, last)) return;

    // The two chains from the lowest-u key to the highest, one each way round.
    struct Chain {
        // from and to are the ends of the edge in use, equal until the chain has started; at is
        // where that edge meets the current row.
        int32_t from, to, direction;
        GFX_tdst_SpriteKey step, at;
    } chains[2] = {{lowest, lowest, 1, {}, {}}, {lowest, lowest, -1, {}, {}}};
    const auto next = [count](int32_t i, int32_t direction) { return (i + direction + count) % count; };
    const auto advance = [&](Chain &chain, float row) {
        bool moved = chain.to == chain.from;
        if (moved) chain.to = next(chain.from, chain.direction);
        // Moves on past edges that end below the row and past edges of constant U, which cross no
        // row at a single point. The highest key stops it.
        while (chain.to != highest && (polygon[chain.to]->af[GFX_Key_U] < row ||
                                       polygon[chain.to]->af[GFX_Key_U] == polygon[chain.from]->af[GFX_Key_U])) {
            chain.from = chain.to;
            chain.to = next(chain.to, chain.direction);
            moved = true;
        }
        const GFX_tdst_SpriteKey *s = polygon[chain.from], *e = polygon[chain.to];
        const float du = e->af[GFX_Key_U] - s->af[GFX_Key_U];
        if (du == 0.0f) return false;
        if (moved) GFX_Key_EdgeDelta(&chain.step, s, e, Math_FastInverse(du));
        // Worked out from the edge's start for each row, so rounding errors do not add up over the
        // rows.
        GFX_Key_MulAdd(&chain.at, &chain.step, s, row - s->af[GFX_Key_U]);
        return true;
    };
    for (float row = first; row < last; row += 1.0f) {
        if (!advance(chains[0], row) || !advance(chains[1], row)) return;
        c->l_Row = int32_t(row);
        GFX_SpriteSpan(c, &chains[0].at, &chains[1].at);
    }
}

void GFX_SpriteTriangle(GFX_tdst_SpriteContext *c) {
    const TEX_tdst_SpriteRecord *r = c->pst_Record;
    c->l_NextScratch = 0;
    c->b_PoolExhausted = false;
    // The cuts before the bands run with slope 0, which leaves every fade at 1.
    c->f_FadeSlope = 0.0f;
    uint32_t colours[3], any = 0;
    for (int corner = 0; corner < 3; ++corner) {
        colours[corner] = CornerColour(c, c->auw_Vertex[corner]);
        any |= colours[corner];
        MakeCornerKey(c, corner, colours[corner]);
    }
    // The mask is empty only when red, green and blue are below 4 at all three corners; blend
    // modes from 4 then draw nothing. The next test does the same with alpha for records that ask
    // for it.
    if (!(any & 0xFCFCFCu) && BlendMode(c) >= kBlendAdditiveFrom) return;
    if (!(any & 0xFC000000u) && (r->uw_Flags & kSkipByAlpha)) return;

    const GFX_tdst_SpriteKey *byU[3], *byV[3];
    GFX_tdst_SpriteKey gradientU;
    // Corners ordered along U give the change per unit of V, and the other way round; the position
    // part is how far one cell reaches in the geometry's space.
    if (!Order(c->ast_Corners, GFX_Key_U, byU) || !Gradient(byU, GFX_Key_U, GFX_Key_V, &c->st_GradientV)) return;
    if (!Order(c->ast_Corners, GFX_Key_V, byV) || !Gradient(byV, GFX_Key_V, GFX_Key_U, &gradientU)) return;
    c->st_EdgeV = Position(&c->st_GradientV);
    c->st_EdgeU = Position(&gradientU);

    MATH_tdst_Vector cross;
    Vec3_Cross(&cross, &c->st_EdgeU, &c->st_EdgeV);
    // The side of the square with the area of one cell. Cell edges of 4 and 1 at right angles give
    // 2, so f_MaxStretch must be at least 2 for the triangle to be drawn.
    const float s = Math_FastSqrt(Vec3_Length(&cross));
    const float longer = std::max(Vec3_Length(&c->st_EdgeU), Vec3_Length(&c->st_EdgeV));
    if (!(longer <= s * r->f_MaxStretch)) return;
    c->f_CellSize = s;
    c->f_ScaledCellSize = 200.0f * s;
    const float S = c->f_ScaledCellSize, base = r->f_Size * 0.01f;
    const bool absolute = r->uw_Flags & TEX_C_Sprite_AbsoluteSize;
    // With a cell side of 0.5 and f_Size 3, base is 0.03 and S is 100: the relative size is 3, the
    // absolute one 0.03.
    c->f_QuadSize = absolute ? base : base * S;

    Polygon p;
    for (GFX_tdst_SpriteKey &k : c->ast_Corners) p.keys[p.count++] = &k;
    // The side planes are moved outwards by this much, so sprites centred just outside the view
    // are kept.
    const float margin = absolute ? base * 0.1f + S * 0.03f / 200.0f : base * S * 0.03f / 200.0f;
    for (int side = 0; side < 4 && p.count; ++side) {
        MeasureKeys(p.keys, p.count, c->ast_Planes[side].st_Normal, 0.0f);
        KeepSide(c, &p, c->ast_Planes[side].f_Distance + margin, true);
    }
    if (!p.count) return;

    const GFX_tdst_SpritePlane &view = c->ast_Planes[4];
    MeasureKeys(p.keys, p.count, view.st_Normal, view.f_Distance);
    float lo = p.keys[0]->af[GFX_Key_Distance], hi = lo;
    for (int32_t i = 1; i < p.count; ++i) {
        lo = std::min(lo, p.keys[i]->af[GFX_Key_Distance]);
        hi = std::max(hi, p.keys[i]->af[GFX_Key_Distance]);
    }
    if (!(hi >= kNearCut)) return;
    // Bigger cells and a narrower field of view carry the sprites farther. A reach of 100 gives a
    // far limit of 80 and full strength up to 12.5.
    const float reach = r->f_LodDistance * S * c->f_Projection;
    c->f_Far = reach * 0.8f;
    c->f_Near = reach * 0.125f;
    if (!(lo <= c->f_Far)) return;
    if (lo < kNearCut) KeepSide(c, &p, kNearCut, false);
    if (c->f_Far < hi && p.count) KeepSide(c, &p, c->f_Far, true);
    if (!p.count) return;

    // Bands: the far one fades out toward far, the near one draws whole.
    float start = hi <= c->f_Near ? c->f_Near : c->f_Far;
    // At most two passes: from f_Far to f_Near with fading, then from f_Near to kLastBand, after
    // which start lies below lo. A triangle wholly within f_Near takes just the second.
    while (lo <= start && p.count) {
        const float end = start > c->f_Near ? c->f_Near : kLastBand;
        c->f_FadeSlope = end <= 0.0f ? 0.0f : -1.0f / (start - end);
        GFX_SplitKeysByPlane(c, c->apst_Near, c->apst_Far, p.keys, p.count, end);
        Polygon band;
        band.count = c->l_NbFar;
        std::copy_n(c->apst_Far, band.count, band.keys);
        p.count = c->l_NbNear;
        std::copy_n(c->apst_Near, p.count, p.keys);
        if (r->uw_Flags & TEX_C_Sprite_Fade) {
            for (int32_t i = 0; i < band.count; ++i) {
                float *k = band.keys[i]->af;
                k[GFX_Key_Fade] = std::max(k[GFX_Key_Fade], 0.0f);
                ForFadedChannels(c, [&](int ch) {
                    // The floor is taken off and put back, so a channel faded out ends at 0.05 and
                    // not below.
                    k[ch] = (k[ch] - kColourFloor) * k[GFX_Key_Fade] + kColourFloor;
                });
            }
        }
        // Drawn before the next split, which rewrites the fade of cut keys that the band and the
        // rest share.
        GFX_SpriteRows(c, band.keys, band.count);
        start = end;
    }
}

void GFX_DrawSurfaceSprites(Geometry *geometry, GeometryElement *element, MaterialLayer *layer) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!display || !geometry || !element || !layer || !geometry->dst_Normal || !display->pst_Vertices) return;
    const TEX_tdst_Texture *texture = layer->w_Texture >= 0 ? TEX_List_GetTexture(layer->w_Texture) : nullptr;
    const auto *record = texture ? static_cast<const TEX_tdst_SpriteRecord *>(texture->p_Data) : nullptr;
    const DisplayWorkBuffer *work = display->pst_WorkBuffer;
    if (!record || !work || !work->pst_DrawUV || !display->st_MatrixStack.pst_Top || !display->st_Driver.Request)
        return;
    if (!g_tablesBuilt) BuildTables();

    GFX_tdst_SpriteContext c{};
    c.pst_Display = display;
    c.pst_Geometry = geometry;
    c.ul_LayerFlags = layer->ul_Flags;
    c.pst_Layer = layer;
    c.pst_Record = record;
    c.pst_Vertices = display->pst_Vertices;
    c.pst_UV = static_cast<const float (*)[2]>(work->pst_DrawUV);
    c.l_NbUV = work->pst_DrawUV == geometry->dst_UV ? geometry->l_NbUVs : GFX_C_WorkVertices;
    c.l_Grid = GFX_C_SpriteGrid;

    const float halfField = display->st_Camera.f_FieldOfView * 0.5f;
    const float cosine = Math_FastCos(halfField), sine = Math_FastSin(halfField);
    // The cotangent of half the field of view: 90 degrees gives 1, a narrower field more.
    c.f_Projection = cosine * Math_FastInverse(sine);
    const MATH_tdst_Matrix *top = display->st_MatrixStack.pst_Top;
    c.st_AxisX = {top->Ix, top->Jx, top->Kx};
    c.st_AxisY = {top->Iy, top->Jy, top->Ky};
    MATH_tdst_Matrix inverse;
    Matrix_Invert(&inverse, top);
    MATH_tdst_Vector eye;
    const MATH_tdst_Vector origin{0.0f, 0.0f, 0.0f};
    Matrix_TransformVertex(&eye, &inverse, &origin);
    // Unit normals in view space pointing out of the view at its four sides, then the view
    // direction. At a field of 90 degrees a point with y above z lies outside the second plane.
    const MATH_tdst_Vector directions[5] = {{0.0f, -cosine, -sine},
                                            {0.0f, cosine, -sine},
                                            {-cosine, 0.0f, -sine},
                                            {cosine, 0.0f, -sine},
                                            {0.0f, 0.0f, 1.0f}};
    for (int i = 0; i < 5; ++i) {
        MATH_tdst_Vector n;
        Matrix_TransformVertex(&n, &inverse, &directions[i]);
        // Subtracting the eye takes the translation out again and leaves a direction. All five
        // planes pass through the eye, which gives their distance.
        Vec3_Sub(&n, &n, &eye);
        c.ast_Planes[i] = {n, Vec3_Dot(&n, &eye)};
    }

    // The picture drawn is the record's texture; the layer's own texture only carries the record.
    display->st_Driver.SetRenderFlags(record->w_Texture, layer->ul_Flags, layer->ul_Anim);
    display->st_Driver.Request(DRV_C_Request_SpritesBegin, 0);
    const bool uvByVertex = display->ul_DrawFlags & GFX_C_DrawFlag_UVPerVertex;
    const auto triangle = [&](const uint16_t vertex[3], const uint16_t uv[3]) {
        for (int k = 0; k < 3; ++k) {
            const uint16_t coordinate = uvByVertex ? vertex[k] : uv[k];
            if (vertex[k] >= geometry->l_NbPoints || coordinate >= c.l_NbUV) return;
            c.auw_Vertex[k] = vertex[k];
            c.auw_UV[k] = coordinate;
        }
        GFX_SpriteTriangle(&c);
    };
    const GeometryStripData *strips = element->pst_Strips;
    if (strips && (strips->ul_Flags & GEO_C_StripsPresent)) {
        for (uint32_t s = 0; s < strips->ul_NbStrips; ++s) {
            const GeometryStrip &strip = strips->pst_Strips[s];
            // Each run of three pairs is a triangle, so 5 vertices make 3. Adding 2 on the left
            // keeps a strip of fewer than 3 from wrapping below 0.
            for (uint32_t i = 0; i + 2 < strip.ul_NbVertices; ++i) {
                const GeometryStripPair *q = &strip.pst_Pairs[i];
                const uint16_t vertex[3] = {q[0].uw_Vertex, q[1].uw_Vertex, q[2].uw_Vertex};
                const uint16_t uv[3] = {q[0].uw_UV, q[1].uw_UV, q[2].uw_UV};
                triangle(vertex, uv);
            }
        }
    } else if (element->dst_Triangle) {
        for (int32_t t = 0; t < element->l_NbTriangles; ++t)
            triangle(element->dst_Triangle[t].auw_Index, element->dst_Triangle[t].auw_UV);
    }
    display->st_Driver.Request(DRV_C_Request_SpritesEnd, 0);
}
