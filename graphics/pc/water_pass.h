// The shader water pass.
//
// With the water option (video option 7) and both shader models 1.1, the
// geometry render lists water surfaces (AddObject) instead of drawing them,
// up to 10 a frame; further ones in a frame are not listed, with one logged
// line. After the world, Render copies the picture into work texture A, draws
// every listed surface into the water mask target with alpha only, copies the
// scene's colours under that mask and stretches the result into work texture
// B: the scene with alpha 1 where water lies. Each surface is then drawn
// into the back buffer with the water vertex shader (key bit 23) and pixel
// shader 7, which samples B through refracted screen coordinates and falls
// back to the unbent coordinates where the bent texel is not water, so every
// pixel outside the water keeps the scene's colour. The surfaces themselves
// are the water-surface modifier's, reached through GFX_gst_EngineLinks:
// its step (the object's modifiers applied), its texture-generation frame,
// its draw and the drawn mark cleared between the two draws. The mask target
// lives with the device: made at open and after a reset (when the option and
// capabilities allow), released before a reset and at close; a target that
// cannot be made is logged and leaves the pass unused. The pass keeps the
// render-state cache disabled while it draws the surfaces (mask and final),
// so the kit's material states never override its own. One global pass;
// render thread only.
#pragma once

#include <cstdint>

struct MATH_tdst_Matrix;
struct OBJ_tdst_GameObject;
namespace d3d {
class Device;
class Surface;
class Texture;
} // namespace d3d

constexpr uint32_t kWaterListSize = 10;

// A flat water quad: x and y extents, heights at (x0, y0), (x0, y1), (x1, y0), (x1, y1).
struct PCWaterQuad {
    float x0, x1, y0, y1;
    float z00, z01, z10, z11;
};

class PCWaterPass {
public:
    static void SetDevice(d3d::Device *device);
    // Empties the list; makes the mask target when the option and capabilities allow.
    static void Init();
    static void Release();
    static void ResetList();
    // Lists the object with a copy of its matrix; the 11th and later of a frame are not listed.
    static void AddObject(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix);
    static bool IsListed(const OBJ_tdst_GameObject *object);
    static uint32_t ListedCount();
    // The frame's water: nothing when the list is empty.
    static void Render();
    // One flat quad (draw mode 6, a two-triangle strip).
    static void DrawQuad(const PCWaterQuad &quad);
    static d3d::Surface *MaskTarget();
    // The device-reset table's steps.
    static void ReleaseDeviceObjects() { Release(); }
    static void RestoreDeviceObjects() { Init(); }

private:
    static void PrepareRefraction();
    static void SetStates();
    static void SetObjectConstants(OBJ_tdst_GameObject *object);
    static void End();
};
