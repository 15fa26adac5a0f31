/*
 * Builds both masks the same way: each render adds the frame time to its record, works out the
 * current shape in pixels, writes it to the shared scratch mesh and draws it, returning 0 once its
 * time has run out. The mesh must be reserved first with counts that match the points and
 * triangles. Points and quads can then be filled in either order. The window's mask is drawn
 * before its border is built, because both use the same scratch buffers. The window's edges are
 * turned into pixels once and kept, while the iris is laid out afresh from the viewport on each
 * draw.
 */
#include "graphics/effects/effect_window.h"

#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/geometry.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

constexpr float kWindowDepth = 0.1f, kIrisDepth = 0.055f;

// Texture coordinates (0, 0), (1, 0), (1, 1), (0, 1) and `vertices` pixel
// points at the depth, turned into world points with one colour.
void WindowPutPoints(const float (*points)[2], int vertices, float depth, uint32_t colour) {
    static constexpr GEO_tdst_UV kUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    for (int i = 0; i < 4; ++i) geometry->dst_UV[i] = kUV[i];
    for (int i = 0; i < vertices; ++i) {
        geometry->dst_Point[i] = Effect_ScreenToWorld(points[i][0], points[i][1], depth);
        // Colours sit one place after their points: 12 points fill entries 1 to 12, and entry 0 is
        // not written here.
        Effect_gpul_ScratchColors[1 + i] = colour;
    }
    geometry->dst_Element[0].l_MaterialId = 0;
}

// Quad (a, b, c, e) as triangles t and t + 1 over the four texture corners.
void WindowPutQuad(int t, uint16_t a, uint16_t b, uint16_t c, uint16_t e) {
    GeometryTriangle *triangles = Effect_gpst_ScratchGeometry->dst_Element[0].dst_Triangle;
    // The two triangles share the diagonal from a to c, so the corners must be passed in order
    // round the quad.
    triangles[t] = {{a, b, c}, {0, 1, 2}, 0};
    triangles[t + 1] = {{c, e, a}, {2, 3, 0}, 0};
}

void DrawWindowMask(const EffectScreenWindow *w, const EffectScreenFrame &f, float x0, float y0, float x1, float y1) {
    const float l = f.x, t = f.y, r = f.x + f.w, b = f.y + f.h;
    // Points 0-3 are the viewport's corners, 4-7 the window's, and 8-11 the window's side edges
    // carried up and down to the viewport's. The left and right bands take the full height and the
    // top and bottom ones only the span from x0 to x1, so the bands meet without overlapping while
    // the window lies inside the viewport.
    const float points[12][2] = {{l, t},  {r, t},  {r, b},  {l, b},  {x0, y0}, {x1, y0},
                                 {x1, y1}, {x0, y1}, {x0, t}, {x1, t}, {x1, b},  {x0, b}};
    Effect_ReserveScratchMesh(12, 4, 8, 1);
    WindowPutPoints(points, 12, kWindowDepth, w->ul_Color);
    WindowPutQuad(0, 0, 8, 11, 3); // left band
    WindowPutQuad(2, 8, 9, 5, 4);  // top band
    WindowPutQuad(4, 9, 1, 2, 10); // right band
    WindowPutQuad(6, 7, 6, 10, 11); // bottom band
    Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
}

// Four L-shaped corner pieces of six points each, inset from the window.
void DrawWindowBorder(const EffectScreenWindow *w, float x0, float y0, float x1, float y1) {
    const float ax = w->f_ArmX, ay = w->f_ArmY, th = w->f_Thickness;
    // Each corner and the directions its arms run in.
    const float corners[4][4] = {{x0 + w->f_InsetX, y0 + w->f_InsetY, 1, 1},
                                 {x1 - w->f_InsetX, y0 + w->f_InsetY, -1, 1},
                                 {x1 - w->f_InsetX, y1 - w->f_InsetY, -1, -1},
                                 {x0 + w->f_InsetX, y1 - w->f_InsetY, 1, -1}};
    float points[24][2];
    for (int c = 0; c < 4; ++c) {
        const float xo = corners[c][0], yo = corners[c][1], sx = corners[c][2], sy = corners[c][3];
        // Point 3 is the inner elbow, and the line from point 0 to it separates the two arms. The
        // signs mirror the piece: at a right-hand corner with xo 600 and an arm of 40, the arm
        // ends at 560.
        const float piece[6][2] = {{xo, yo},
                                   {xo + sx * ax, yo},
                                   {xo + sx * ax, yo + sy * th},
                                   {xo + sx * th, yo + sy * th},
                                   {xo + sx * th, yo + sy * ay},
                                   {xo, yo + sy * ay}};
        for (int i = 0; i < 6; ++i) {
            points[6 * c + i][0] = piece[i][0];
            points[6 * c + i][1] = piece[i][1];
        }
    }
    Effect_ReserveScratchMesh(24, 4, 16, 1);
    WindowPutPoints(points, 24, kWindowDepth, w->ul_BorderColor);
    static constexpr uint16_t kPieceTriangles[4][3] = {{0, 1, 3}, {1, 2, 3}, {0, 3, 5}, {3, 4, 5}};
    GeometryTriangle *triangles = Effect_gpst_ScratchGeometry->dst_Element[0].dst_Triangle;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) {
            const auto first = uint16_t(6 * c);
            // The border is flat: every corner takes texture coordinate 0.
            triangles[4 * c + k] = {{uint16_t(first + kPieceTriangles[k][0]), uint16_t(first + kPieceTriangles[k][1]),
                                     uint16_t(first + kPieceTriangles[k][2])},
                                    {0, 0, 0},
                                    0};
        }
    Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
}

// The window in pixels, once: fractions of the viewport and a centred size.
void ResolveWindow(EffectScreenWindow *w, const EffectScreenFrame &f) {
    const bool centred = w->ul_Flags & EffectWindow_C_Centred, fractions = w->ul_Flags & EffectWindow_C_Fractions;
    if (!centred && !fractions) return;
    if (centred) {
        // A size is a share of the viewport's size, not a place in it.
        const float width = fractions ? f.w * w->f_X0 : w->f_X0, height = fractions ? f.h * w->f_Y0 : w->f_Y0;
        // With a viewport from 0 to 640 and a share of 0.5, the width is 320 and the edges become
        // 160 and 480. Whatever was stored in the second pair of edges is overwritten.
        w->f_X0 = (2.0f * f.x + f.w - width) * 0.5f;
        w->f_X1 = (2.0f * f.x + f.w + width) * 0.5f;
        w->f_Y0 = (2.0f * f.y + f.h - height) * 0.5f;
        w->f_Y1 = (2.0f * f.y + f.h + height) * 0.5f;
    } else {
        w->f_X0 = f.x + f.w * w->f_X0;
        w->f_X1 = f.x + f.w * w->f_X1;
        w->f_Y0 = f.y + f.h * w->f_Y0;
        w->f_Y1 = f.y + f.h * w->f_Y1;
    }
    // The stored edges are now pixels, so leaving the bits set would convert them again on the
    // next draw. It also means the window does not follow a later change of viewport.
    w->ul_Flags &= ~(EffectWindow_C_Centred | EffectWindow_C_Fractions);
}

} // namespace

void *EffectScreenWindow_Create() { return Effect_NewRecord<EffectScreenWindow>(); }

int EffectScreenWindow_Render(SpecialEffect *effect) {
    auto *w = static_cast<EffectScreenWindow *>(effect->p_Data);
    const EffectScreenFrame f = Effect_ScreenFrame();
    ResolveWindow(w, f);
    // d: 1 the window as stored, 0 the window grown to the whole viewport.
    float d = 1.0f;
    // Move-out is tested first and so wins when both bits are set.
    if (w->ul_Flags & EffectWindow_C_MoveOut) {
        w->f_Elapsed += Effect_FrameDelta();
        // Leaving here also keeps a move-out time of zero from reaching the division.
        if (w->f_Elapsed >= w->f_MoveOutTime) return 0;
        d = 1.0f - w->f_Elapsed / w->f_MoveOutTime;
    } else if (w->ul_Flags & EffectWindow_C_MoveIn) {
        w->f_Elapsed += Effect_FrameDelta();
        // Nothing is drawn during the delay, but the effect stays alive.
        if (w->f_Elapsed < w->f_Delay) return 1;
        // With a delay of 1 and a move-in of 2, an elapsed time of 2 gives d = 0.5. A move-in time
        // of zero fails this test and skips the division.
        if (w->f_Elapsed < w->f_Delay + w->f_MoveInTime) {
            d = (w->f_Elapsed - w->f_Delay) / w->f_MoveInTime;
        } else {
            w->ul_Flags &= ~EffectWindow_C_MoveIn;
            w->f_Elapsed = 0.0f;
        }
    } else {
        // Both moves share this counter, so it is held at zero while the window rests and a
        // move-out set later runs its full time.
        w->f_Elapsed = 0.0f;
    }
    float x0 = w->f_X0, y0 = w->f_Y0, x1 = w->f_X1, y1 = w->f_Y1;
    if (d != 1.0f) {
        const float l = f.x, t = f.y, r = f.x + f.w, b = f.y + f.h;
        // Each edge travels from its own side of the viewport: at d = 0.5 in a 640 wide view,
        // edges 160 and 480 are drawn at 80 and 560.
        x0 = l + d * (x0 - l);
        y0 = t + d * (y0 - t);
        x1 = r + d * (x1 - r);
        y1 = b + d * (y1 - b);
    }
    DrawWindowMask(w, f, x0, y0, x1, y1);
    if (w->ul_Flags & EffectWindow_C_Border) DrawWindowBorder(w, x0, y0, x1, y1);
    return 1;
}

void *EffectScreenIris_Create() { return Effect_NewRecord<EffectScreenIris>(); }

int EffectScreenIris_Render(SpecialEffect *effect) {
    auto *iris = static_cast<EffectScreenIris *>(effect->p_Data);
    iris->f_Elapsed += Effect_FrameDelta();
    float t = iris->f_Elapsed;
    // The phase is found again from the total time on each draw. With durations 1, 2, 1, 2 and 4.5
    // elapsed, t drops to 0.5 in phase 3, so share is 0.25 and the closure 0.75.
    int phase = 0;
    while (phase < 4 && t > iris->af_Duration[phase]) t -= iris->af_Duration[phase++];
    if (phase == 4) return 0;
    // Closure: 0 open, 1 the blades meet at the centre.
    // A phase of no time is only ever met at its start.
    const float share = iris->af_Duration[phase] > 0.0f ? t / iris->af_Duration[phase] : 0.0f;
    float c = 0.0f;
    if (phase == 1) c = share;
    else if (phase == 2) c = 1.0f;
    else if (phase == 3) c = 1.0f - share;
    const EffectScreenFrame f = Effect_ScreenFrame();
    // Half the viewport's diagonal serves as both the circle's radius and the blades' side, which
    // lets a blade reach from the circle to the centre.
    const float reach = 0.5f * Math_FastSqrt(f.w * f.w + f.h * f.h);
    const float cx = f.x + f.w * 0.5f, cy = f.y + f.h * 0.5f;
    float points[32][2];
    Effect_ReserveScratchMesh(32, 4, 16, 1);
    for (int j = 0; j < 8; ++j) {
        // Each blade is a square turning about its corner on the circle through the viewport's corners.
        const float alpha = float(j) * 0.7853982f, beta = alpha - c * 1.5707964f;
        // When open, beta equals alpha and the first side points straight out, leaving the square
        // outside the circle. A quarter turn later that side lies along the tangent and the square
        // faces inwards.
        const float cosB = Math_FastCos(beta), sinB = Math_FastSin(beta);
        float *p0 = points[4 * j], *p1 = points[4 * j + 1], *p2 = points[4 * j + 2], *p3 = points[4 * j + 3];
        p0[0] = cx + reach * Math_FastCos(alpha);
        p0[1] = cy + reach * Math_FastSin(alpha);
        p1[0] = p0[0] + reach * cosB;
        p1[1] = p0[1] + reach * sinB;
        p2[0] = p1[0] + reach * sinB;
        p2[1] = p1[1] - reach * cosB;
        // This corner closes the iris: for blade 0 it starts at (cx + reach, cy - reach) and ends
        // at (cx, cy). Closed blades each span a quarter turn but stand an eighth apart, so
        // neighbours overlap.
        p3[0] = p0[0] + reach * sinB;
        p3[1] = p0[1] - reach * cosB;
        const auto v = uint16_t(4 * j);
        WindowPutQuad(2 * j, v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 3));
    }
    WindowPutPoints(points, 32, kIrisDepth, iris->ul_Color);
    Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
    return 1;
}
