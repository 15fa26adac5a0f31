// What the game settings ask of the PC renderer and its texture manager. The
// renderer is not built yet: these are seams; no renderer instance exists, so
// every caller sees a renderer without a device.
#pragma once

#include <cstdint>

class PCRender {
public:
    static PCRender *GetInstance(); // null while no renderer exists
    bool HasDevice() const;
    uint32_t GetBackBufferFormat() const; // a Direct3D format code, 0 before the device exists
    // Gamma 0..1; does nothing without the full-screen gamma capability.
    void SetGamma(float value);
    // Applies width, height, depth, full screen and vertical sync from the live
    // game settings; 0 when there is no device.
    int ApplyDisplayMode();
    void CreateWaterTarget();
    void ReleaseWaterTarget();
};

class PCTextureMgr {
public:
    static void CreateShadowTextures();
    static void ReleaseShadowTextures();
};
