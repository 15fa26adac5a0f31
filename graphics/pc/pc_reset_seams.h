// The device-reset hooks of the renderer managers that are not built yet:
// the post-processing and shadow managers, the water pass and the occlusion
// queries. Their bodies are seams that hold no device objects.
#pragma once

class PostFXMgr {
public:
    static void ReleaseDeviceObjects();
    static void RestoreDeviceObjects();
};

class ShadowMgr {
public:
    static void RestoreDevice();
};

class PCWaterPass {
public:
    static void ReleaseDeviceObjects();
    static void RestoreDeviceObjects();
};

class PCOcclusionQueries {
public:
    static void ReleaseDeviceObjects();
    static void RestoreDeviceObjects();
};
