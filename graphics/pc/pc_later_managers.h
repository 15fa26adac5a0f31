// The renderer managers the device reset and the display driver reach beyond
// the core renderer that have no header of their own yet: the shadow manager,
// the water pass and the occlusion queries. Their bodies are in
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

class ShadowMgr {
public:
    static void Init(d3d::Device *device);
    static void RestoreDevice();
    // A drawn object that receives shadows this frame.
    static void AddReceiver(OBJ_tdst_GameObject *object);
    // The shadow texture of the owner's shadow modifier, when it has one, from the geometry just drawn.
    static void RenderShadowTexture(OBJ_tdst_GameObject *owner, Geometry *geometry);
};

class PCWaterPass {
public:
    // Whether the object is drawn by this frame's water pass.
    static bool IsListed(const OBJ_tdst_GameObject *object);
    // Hands the object and its matrix to the water pass.
    static void AddObject(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix);
    // The frame's water surfaces.
    static void Render();
    static void SetDevice(d3d::Device *device);
    static void ReleaseDeviceObjects();
    static void RestoreDeviceObjects();
};

class PCOcclusionQueries {
public:
    // The frame's queries and the draws they decide.
    static void Render();
    static void SetDevice(d3d::Device *device);
    static void ReleaseDeviceObjects();
    static void RestoreDeviceObjects();
};
