// Projected shadows.
//
// ShadowMgr (one global, g_ShadowMgr) keeps one shadow state for each object
// that carries a shadow modifier (at most MaxShadowStates), hands out the
// texture manager's shadow textures and runs both passes of a frame: the
// geometry draw renders each marked caster's silhouette, seen from below
// through an orthographic shadow camera, into a shadow texture and registers
// the drawn shadow receivers; after the view's objects, RenderReceivers draws
// every receiver again, culled and depth tested, with each rendered shadow
// projected onto it (blend mode 15: the destination times one minus the
// shadow colour), then gives the textures back. A state draws only in a
// frame its modifier marked (MarkForClear); a 33rd state is refused and a
// 17th caster of a frame skipped, each logged. Shadows exist only while the texture manager holds
// shadow textures (capability bit 0x1 and a shadow level of 1 or more). The
// object's bounding volume and the overlap test come from the engine through
// GFX_gst_EngineLinks. States are made and freed on the loader thread too,
// which never runs beside the main thread: those calls touch no device. The
// draws run on the main thread.
#pragma once

#include "graphics/pc/texture_mgr.h"
#include "platform/d3d/d3dx_math.h"

#include <cstdint>

struct Geometry;
struct OBJ_tdst_GameObject;
namespace d3d {
class Device;
}

struct ShadowState {
    int32_t index;
    int32_t texture;  // 0..15, -1 when none is held
    uint8_t clear;    // marked this frame: clear the texture before the first draw into it
    uint8_t rendered; // drawn into its texture this frame
    d3d::D3DXMATRIX lightView;
    d3d::D3DXMATRIX lightProjection;
    const uint32_t *colour; // the modifier's shadow colour word (red in the low byte); null: free
    OBJ_tdst_GameObject *object;
};

class ShadowMgr {
public:
    static constexpr int32_t MaxShadowStates = 32;
    static constexpr int32_t kMaxReceivers = 512;
    static constexpr int32_t kShadowTextures = PCTextureMgr::MaxShadows;

    void Init(d3d::Device *device) { m_device = device; }
    void RestoreDevice();
    // The object's state, null (logged) when all are taken.
    ShadowState *CreateShadow(OBJ_tdst_GameObject *object, const uint32_t *colour);
    void FreeShadow(OBJ_tdst_GameObject *object);
    // The object's shadow is drawn this frame.
    void MarkForClear(OBJ_tdst_GameObject *object);
    // False (logged once a frame) when all shadow textures are held.
    bool AssignShadowTextureIndex(ShadowState &state);
    void RenderShadowTexture(OBJ_tdst_GameObject *object, Geometry *geometry);
    void AddReceiver(OBJ_tdst_GameObject *object);
    void RenderReceivers();

    // Whether the passes run at all.
    static bool ShadowsExist();
    ShadowState *Find(const OBJ_tdst_GameObject *object);
    const ShadowState &State(int32_t index) const { return m_states[index]; }
    int32_t ReceiverCount() const { return m_receiverCount; }
    bool TextureInUse(int32_t n) const { return m_inUse[n] != 0; }

private:
    struct Receiver {
        OBJ_tdst_GameObject *object;
        d3d::D3DXMATRIX matrix;
    };

    d3d::Device *m_device = nullptr;
    ShadowState m_states[MaxShadowStates] = {};
    Receiver m_receivers[kMaxReceivers] = {};
    int32_t m_receiverCount = 0;
    uint8_t m_inUse[kShadowTextures] = {};
    bool m_skipLogged = false; // the frame's "too many shadows" line is written
};

extern ShadowMgr g_ShadowMgr;

// The shadow camera's orthographic projection for a caster of bounding radius
// r seen from 10 units below: width and height, near and far.
struct ShadowProjection {
    float size, zNear, zFar;
};
ShadowProjection ShadowMgr_Projection(float radius);
