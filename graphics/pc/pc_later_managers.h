// The renderer managers the device reset and the display driver reach beyond
// the core renderer that have no header of their own yet: the water pass and
// the occlusion queries. Their bodies are in water_seam.cpp.
#pragma once

#include <cstdint>

struct MATH_tdst_Matrix;
struct OBJ_tdst_GameObject;
namespace d3d {
class Device;
}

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
