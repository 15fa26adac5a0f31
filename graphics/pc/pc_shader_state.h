// The vertex-shader feature key and the shader constants of every draw.
//
// PCShaderState (one global, g_PCShaderState) keeps a mirror of the 192
// vertex-shader constant registers (transforms, texture transform, lights,
// bones, fog...) and a feature key saying what the vertex shader of the next
// draw must do. Operations write the mirror and mark upload groups; Flush,
// called right before each draw, selects the shader for the key when it
// changed (VertexShaderMgr) and uploads only the groups marked, so a draw
// that changes only the object matrix sends 12 registers. Main thread only.
#pragma once

#include "platform/d3d/d3dx_math.h"

#include <cstdint>

namespace d3d {
class Device;
}
struct MATH_tdst_Matrix;

// Feature key bits.
enum : uint32_t {
    PCKEY_TexTransform = 1u << 0,
    PCKEY_Lighting = 1u << 1,
    PCKEY_LightTypes = 0xFFFu << 2, // three bits a light, lights 0..3
    PCKEY_Skinning = 1u << 14,
    PCKEY_DynamicElements = 1u << 15,
    PCKEY_SwappedStreams = 1u << 16,
    PCKEY_VertexColour = 1u << 17,
    PCKEY_Transformed = 1u << 18,
    PCKEY_Normals = 1u << 19,
    PCKEY_TextureSets = 7u << 20,
    PCKEY_Water = 1u << 23,
    PCKEY_TexGen0 = 1u << 24,
    PCKEY_TexGen1 = 1u << 25,
    PCKEY_DepthPush = 1u << 26,
    PCKEY_PointSprites = 1u << 27,
    PCKEY_ShadowMap = 1u << 28,
};
constexpr uint32_t PCKEY_TextureSetShift = 20;
constexpr uint32_t PCKey_LightShift(uint32_t slot) { return 2 + 3 * slot; }
constexpr uint32_t PCKey_LightType(uint32_t key, uint32_t slot) { return (key >> PCKey_LightShift(slot)) & 7; }

// Light kinds in the key.
enum : uint32_t { PCLIGHT_None, PCLIGHT_Directional, PCLIGHT_AttenuatedDirectional, PCLIGHT_Omni, PCLIGHT_Spot };
constexpr uint32_t kMaxShaderLights = 4;

// Upload groups of the constant mirror.
enum : uint32_t {
    PCDIRTY_Shader = 0x1,      // select the shader for the key
    PCDIRTY_Bones = 0x2,       // c42 + 3b
    PCDIRTY_TexMatrix = 0x4,   // c12..c15
    PCDIRTY_Transform = 0x10,  // c0..c11
    PCDIRTY_Projection = 0x20, // c21..c24, sent with 0x10
    PCDIRTY_Lights = 0x40,     // c25..c41
    PCDIRTY_Fog = 0x80,        // c20
    PCDIRTY_TexGen = 0x100,    // c17, c18
    PCDIRTY_PointParams = 0x200, // c19
};

constexpr uint32_t kShaderRegisters = 192;
constexpr uint32_t kBoneRegister = 42;
constexpr uint32_t kMaxBones = 50;

// What a light slot needs of the kit's current light.
struct PCLight {
    uint32_t colour; // red in byte 0
    float position[3];
    float direction[3];
    float nearDistance, farDistance;
    float innerAngle, outerAngle; // cone half-angles, radians
};

class PCShaderState {
public:
    PCShaderState();
    // Copies keep their own block: the block pointer never points into another state.
    PCShaderState(const PCShaderState &other) : PCShaderState() { *this = other; }
    PCShaderState &operator=(const PCShaderState &other);

    // A new device holds none of the mirror: everything goes up again.
    void SetDevice(d3d::Device *device) {
        m_device = device;
        m_dirty = 0xFFFFFFFFu;
    }
    d3d::Device *Device() const { return m_device; }
    void Flush();
    // False while the selected key has no usable vertex shader (its creation
    // failed, or a water key without the water shader): its draws are skipped.
    bool CanDraw() const { return m_canDraw; }

    void SetWorldMatrix(const d3d::D3DXMATRIX &m);
    void SetProjection(const d3d::D3DXMATRIX &p);
    void ResetKey();

    // `ambient` is the display's light colour (red in byte 0).
    void SetLighting(bool on, uint32_t ambient);
    bool IsLighting() const { return (m_key & PCKEY_Lighting) != 0; }
    void SetLight(const PCLight &light, uint32_t type, uint32_t slot);
    int32_t LightCount() const { return m_lightCount; }

    // False (with a log line) above kMaxBones.
    bool SetBones(int32_t count);
    void SetBone(uint32_t index, const MATH_tdst_Matrix &matrix);
    int32_t BoneCount() const { return m_boneCount; }
    // The bones a skin may use: the capability word's bits 3-8, at most kMaxBones.
    static uint32_t BoneCapacity(uint32_t caps);

    // Six floats (u' = m0 u + m1 v + m4, v' = m2 u + m3 v + m5), or null.
    void SetTextureTransform(const float *m);
    void SetTexGen(uint32_t stage, bool on);
    void SetTexGenPlanes(const d3d::D3DXMATRIX &c);
    void SetTexGenColour(const float colour[4], const d3d::D3DXMATRIX &c);
    void SetShadowProjection(const d3d::D3DXMATRIX *s);
    void SetFog(bool on, float start, float end, float density);
    void SetWater(bool on);
    void SetDepthPush(bool on);
    void SetDepthPushAmount(float amount);
    void SetPointSprites(bool on);

    // The key's input bits (set by the draw modes and the element draws).
    void SetDynamicElements(bool on) { SetKeyBit(PCKEY_DynamicElements, on); }
    void SetSwappedStreams(bool on) { SetKeyBit(PCKEY_SwappedStreams, on); }
    void SetVertexColour(bool on) { SetKeyBit(PCKEY_VertexColour, on); }
    void SetTransformed(bool on) { SetKeyBit(PCKEY_Transformed, on); }
    void SetNormals(bool on) { SetKeyBit(PCKEY_Normals, on); }
    void SetTextureSets(uint32_t count);

    void CopyFrom(const PCShaderState &other);

    uint32_t Key() const { return m_key; }
    const d3d::D3DXMATRIX &ModelView() const { return m_modelView; }
    const d3d::D3DXMATRIX &Projection() const { return m_projection; }
    uint32_t LastKey() const { return m_lastKey; }
    uint32_t Dirty() const { return m_dirty; }
    bool FogOn() const { return m_fogOn; }
    const float *Register(uint32_t index) const { return m_block[index]; }
    // Registers sent to the device since construction.
    uint64_t UploadedRegisters() const { return m_uploaded; }

private:
    void SetKeyBit(uint32_t bit, bool on);
    void SetKeyBits(uint32_t mask, uint32_t value);
    void Upload(uint32_t first, uint32_t count);
    void UploadNow(uint32_t first, const float *data, uint32_t count);
    void SetRegister(uint32_t index, float x, float y, float z, float w);
    void UpdateTransform();

    int32_t m_lightCount = 0;
    uint32_t m_dirty = 0xFFFFFFFFu;
    d3d::Device *m_device = nullptr;
    uint32_t m_key = 1;
    uint32_t m_keyWord2 = 0;
    uint32_t m_lastKey = 0, m_lastKeyWord2 = 0;
    int32_t m_boneCount = 0;
    d3d::D3DXMATRIX m_modelView;
    d3d::D3DXMATRIX m_projection;
    float m_block[kShaderRegisters][4] = {};
    float (*m_blockPointer)[4];
    bool m_fogOn = false;
    bool m_canDraw = true;
    uint64_t m_uploaded = 0;
};

extern PCShaderState g_PCShaderState;

// A kit matrix (rows I, J, K, T) as a device matrix, its scale folded into the rotation rows.
d3d::D3DXMATRIX PCShaderState_KitMatrix(const MATH_tdst_Matrix &matrix);

// The graphics kit's way to g_PCShaderState.ResetKey (back to the default
// per-object key before each object).
void PCShaderState_ResetKey();
// The renderer's sprite state: sprites draw as point sprites while it is on
// (and the device draws points large enough), as quads otherwise.
void PCRender_SetSpriteState(bool on);
