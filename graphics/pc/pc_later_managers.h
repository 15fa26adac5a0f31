// The renderer managers the device reset and the display driver reach beyond
// the core renderer: the post-processing manager (its screen quad is in
// postfx_quad.cpp), the shadow manager, the glow-mask recorder, the water pass
// and the occlusion queries. The rest of their bodies are in
// postfx_shadow_seam.cpp and water_seam.cpp.
#pragma once

#include <cstdint>

struct DisplayData;
struct Geometry;
struct MATH_tdst_Matrix;
struct OBJ_tdst_GameObject;
namespace d3d {
class Device;
}

class PostFXMgr {
public:
    static void Init(d3d::Device *device, DisplayData *display);
    // The frame's post-processing effects.
    static void Render();
    // A pre-transformed quad between the edges (x0, y0) and (x1, y1), pixels,
    // in one colour (red in the low byte), with stage s's texture coordinates
    // from uv[s] = (u0, v0, u1, v1); invalidates the render-state cache.
    static void DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour, const float uv[4][4]);
    // Gives back the quad's vertex buffer (driver close).
    static void ReleaseQuad();
    static void ReleaseDeviceObjects();
    static void RestoreDeviceObjects();
};

class ShadowMgr {
public:
    static void Init(d3d::Device *device);
    static void RestoreDevice();
    // A drawn object that receives shadows this frame.
    static void AddReceiver(OBJ_tdst_GameObject *object);
    // The shadow texture of the owner's shadow modifier, when it has one, from the geometry just drawn.
    static void RenderShadowTexture(OBJ_tdst_GameObject *owner, Geometry *geometry);
};

class PCGlowMaskRecorder {
public:
    static void Init(d3d::Device *device);
};

class PCWaterPass {
public:
    // Whether the object is drawn by this frame's water pass.
    static bool IsListed(const OBJ_tdst_GameObject *object);
    // Hands the object and its matrix to the water pass.
    static void AddObject(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix);
    static void SetDevice(d3d::Device *device);
    static void ReleaseDeviceObjects();
    static void RestoreDeviceObjects();
};

class PCOcclusionQueries {
public:
    static void SetDevice(d3d::Device *device);
    static void ReleaseDeviceObjects();
    static void RestoreDeviceObjects();
};
