/*
 * Supplies the steps the effect types repeat around a draw: timing and visibility queries through
 * the engine's link tables, a size check, and the path from four corners to a drawn quad.
 * Effect_DrawQuad reserves the shared scratch mesh, fills it through Effect_PutQuad and ends in
 * Effect_DrawScratchFlagged, so the mesh holds that quad only until its next user. The screen
 * helpers read the current display's camera at each call, so that display must be set first.
 */
#include "graphics/effects/effect_draw.h"

#include "base/log.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/display_links.h"
#include "graphics/effects/effect.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "sdk/MATHs/MATHrand.h"

float Effect_FrameDelta() { return GFX_gst_EngineLinks.pfnf_FrameDelta(); }

bool Effect_LoopRunning() { return GFX_gst_AppLinks.pi_LoopRunning && *GFX_gst_AppLinks.pi_LoopRunning; }

bool Effect_OwnerShown(const SpecialEffect *effect) {
    return !effect->pst_Owner || GFX_gst_EngineLinks.pfnuc_ObjectVisibility(effect->pst_Owner) != 0;
}

float Effect_Random() { return float(MATH_rand()) / float(MATH_RAND_MAX); }

int Effect_FitCount(int count, int perItem, const char *what) {
    if (count <= 0) return 0;
    // The product is taken in 64 bits so that a large count cannot overflow: at 4 vertices per
    // item, 16384 items give 65536 and pass, 16385 are refused.
    if (int64_t(count) * perItem <= Effect_C_MaxScratchVertices) return count;
    LOG_Printf("effect: %s of %d needs more than %d vertices, kept as it was\n", what, count,
               Effect_C_MaxScratchVertices);
    return -1;
}

void Effect_PutQuad(int q, const MATH_tdst_Vector corners[4], uint32_t colour) {
    static constexpr GEO_tdst_UV kUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Geometry *geometry = Effect_gpst_ScratchGeometry;
    const int v = 4 * q;
    for (int i = 0; i < 4; ++i) {
        geometry->dst_Point[v + i] = corners[i];
        geometry->dst_UV[v + i] = kUV[i];
        // Word 0 of the colour table holds the vertex count, so the colour of vertex v sits at v +
        // 1.
        Effect_gpul_ScratchColors[1 + v + i] = colour;
    }
    const uint16_t a = uint16_t(v), b = uint16_t(v + 1), c = uint16_t(v + 2), d = uint16_t(v + 3);
    GeometryTriangle *triangles = geometry->dst_Element[0].dst_Triangle;
    triangles[2 * q] = {{a, b, c}, {a, b, c}, 0};
    triangles[2 * q + 1] = {{c, d, a}, {c, d, a}, 0};
}

void Effect_DrawQuad(const MATH_tdst_Vector corners[4], uint32_t colour) {
    Effect_ReserveScratchMesh(4, 4, 2, 1);
    Effect_PutQuad(0, corners, colour);
    Effect_gpst_ScratchGeometry->dst_Element[0].l_MaterialId = 0;
    Effect_DrawScratchFlagged(Effect_C_DrawClear, Effect_C_DrawSet);
}

void Effect_DrawScratchFlagged(uint32_t clear, uint32_t set) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    const uint32_t saved = display->ul_RenderFlags;
    // Clear is applied first, so a bit named in both masks ends up on.
    display->ul_RenderFlags = (saved & ~clear) | set;
    Effect_DrawScratch();
    display->ul_RenderFlags = saved;
}

EffectScreenFrame Effect_ScreenFrame() {
    const DisplayCamera &camera = GFX_gpst_CurrentDisplay->st_Camera;
    return {float(camera.l_VpPixelX), float(camera.l_VpPixelY), camera.f_ViewWidth, camera.f_ViewHeight};
}

MATH_tdst_Vector Effect_ScreenToWorld(float x, float y, float depth) {
    const MATH_tdst_Vector screen = {x, y, depth};
    MATH_tdst_Vector world;
    Camera_ScreenToWorld(&GFX_gpst_CurrentDisplay->st_Camera, &world, &screen);
    return world;
}
