// The shader constant mirror and feature key (see pc_shader_state.h).
#include "graphics/pc/pc_shader_state.h"

#include "base/log.h"
#include "graphics/pc/pc_colour.h"
#include "graphics/pc/vertex_shader_mgr.h"
#include "platform/d3d/device.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHscalar.h"

#include <cmath>
#include <cstring>

// Keeps the vertex-shader constants in m_block and the wanted features in m_key, and sends both
// from Flush. Setters write registers and mark groups in m_dirty; m_key is what the next draw
// wants, m_lastKey what was selected last. Some setters bypass the mirror with UploadNow because
// features share registers: c12..c15 serve the texture transform, the shadow projection and water,
// c19 serves depth push and point sprites. Switching one of these direct users off marks the
// shared group, so the next flush puts the mirror's values back.
PCShaderState g_PCShaderState;

void PCShaderState_ResetKey() { g_PCShaderState.ResetKey(); }

void PCRender_SetSpriteState(bool on) { g_PCShaderState.SetPointSprites(on); }

namespace {

using d3d::D3DXMATRIX;

// The largest finite float, standing in for 1 / 0 when a light's inner and outer angles are equal.
constexpr float kNoCone = 3.4028235e38f;

D3DXMATRIX Identity() {
    D3DXMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// Row vector v (x, y, z, w) times m.
void Transform(const float v[4], const D3DXMATRIX &m, float out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
}


} // namespace

PCShaderState::PCShaderState() : m_modelView(Identity()), m_projection(Identity()), m_blockPointer(m_block) {}

// Written out by hand because a memberwise copy would leave m_blockPointer aimed at the other
// object's block.
PCShaderState &PCShaderState::operator=(const PCShaderState &other) {
    m_lightCount = other.m_lightCount;
    m_dirty = other.m_dirty;
    m_device = other.m_device;
    m_key = other.m_key;
    m_keyWord2 = other.m_keyWord2;
    m_lastKey = other.m_lastKey;
    m_lastKeyWord2 = other.m_lastKeyWord2;
    m_boneCount = other.m_boneCount;
    m_modelView = other.m_modelView;
    m_projection = other.m_projection;
    std::memcpy(m_block, other.m_block, sizeof m_block);
    m_blockPointer = m_block;
    m_fogOn = other.m_fogOn;
    m_canDraw = other.m_canDraw;
    m_uploaded = other.m_uploaded;
    return *this;
}

// Changes the mirror alone; the caller has to mark the group that covers the register.
void PCShaderState::SetRegister(uint32_t index, float x, float y, float z, float w) {
    float *r = m_blockPointer[index];
    r[0] = x, r[1] = y, r[2] = z, r[3] = w;
}

void PCShaderState::Upload(uint32_t first, uint32_t count) { UploadNow(first, m_blockPointer[first], count); }

// Sends data without storing it in the mirror, so device and mirror may differ until the
// register's group is uploaded again.
void PCShaderState::UploadNow(uint32_t first, const float *data, uint32_t count) {
    if (!m_device) return;
    m_device->SetVertexShaderConstantF(first, data, count);
    m_uploaded += count;
}

void PCShaderState::Flush() {
    // The marks survive a flush without a device.
    if (!m_device) return;
    uint32_t dirty = m_dirty;
    if (dirty & PCDIRTY_Shader) {
        m_canDraw = g_VertexShaderMgr.Set(m_key, m_keyWord2);
        m_lastKey = m_key;
        m_lastKeyWord2 = m_keyWord2;
    }
    if (dirty & PCDIRTY_TexMatrix) Upload(12, 4);
    if (dirty & PCDIRTY_Transform) {
        Upload(0, 12);
        // Nested in the transform group: SetProjection marks both, because a new projection also
        // changes the combined matrix in c0..c3.
        if (dirty & PCDIRTY_Projection) Upload(21, 4);
    }
    if ((dirty & PCDIRTY_Bones) && m_boneCount > 0) Upload(kBoneRegister, 3 * uint32_t(m_boneCount));
    // One ambient register and four registers for each of four lights: 1 + 4 * 4 = 17.
    if (dirty & PCDIRTY_Lights) Upload(25, 17);
    if (dirty & PCDIRTY_Fog) Upload(20, 1);
    if (dirty & PCDIRTY_TexGen) Upload(17, 2);
    if (dirty & PCDIRTY_PointParams) Upload(19, 1);
    m_dirty = 0;
}

void PCShaderState::SetKeyBits(uint32_t mask, uint32_t value) {
    // Masking the value keeps an oversized one out of neighbouring bits: a texture set count of 8
    // would otherwise set PCKEY_Water.
    uint32_t key = (m_key & ~mask) | (value & mask);
    if (key == m_key) return;
    m_key = key;
    m_dirty |= PCDIRTY_Shader;
}

void PCShaderState::SetKeyBit(uint32_t bit, bool on) { SetKeyBits(bit, on ? bit : 0); }

void PCShaderState::SetTextureSets(uint32_t count) { SetKeyBits(PCKEY_TextureSets, count << PCKEY_TextureSetShift); }

void PCShaderState::UpdateTransform() {
    D3DXMATRIX mvp, t;
    d3d::D3DXMatrixMultiply(&mvp, &m_modelView, &m_projection);
    // Matrices here multiply row vectors. Transposed, each register holds a column, so one dot
    // product per register yields one output component.
    d3d::D3DXMatrixTranspose(&t, &mvp);
    std::memcpy(m_blockPointer[0], t.m, sizeof t.m);
    m_dirty |= PCDIRTY_Transform;
}

void PCShaderState::SetWorldMatrix(const D3DXMATRIX &m) {
    // Stored first, since UpdateTransform and later SetLight calls read m_modelView.
    m_modelView = m;
    D3DXMATRIX t, inverse;
    d3d::D3DXMatrixTranspose(&t, &m);
    std::memcpy(m_blockPointer[4], t.m, sizeof t.m);
    if (!d3d::D3DXMatrixInverse(&inverse, nullptr, &m)) inverse = Identity();
    // Left untransposed on purpose: dot products with the rows of the inverse amount to
    // multiplying by the inverse transpose, which keeps normals perpendicular under uneven scale.
    // A singular matrix falls back to identity.
    std::memcpy(m_blockPointer[8], inverse.m, sizeof inverse.m);
    UpdateTransform();
}

void PCShaderState::SetProjection(const D3DXMATRIX &p) {
    m_projection = p;
    D3DXMATRIX t;
    d3d::D3DXMatrixTranspose(&t, &p);
    std::memcpy(m_blockPointer[21], t.m, sizeof t.m);
    m_dirty |= PCDIRTY_Projection;
    UpdateTransform();
}

void PCShaderState::ResetKey() {
    m_boneCount = 0;
    // The mask drops the texture transform, lighting, light types, skinning, dynamic elements and
    // shadow bits and the upper two texture set bits, so a count of 3 becomes 1. Stream, colour,
    // normal, water, generation, depth push and sprite bits survive.
    m_key = (m_key & 0xEF9F0000u) | PCKEY_Transformed | (1u << PCKEY_TextureSetShift);
    // Compared with the selected key, so an object that ends up with the same features causes no
    // new selection.
    if (m_key != m_lastKey) m_dirty |= PCDIRTY_Shader;
}

void PCShaderState::SetLighting(bool on, uint32_t ambient) {
    // A repeated call changes nothing, not even the ambient colour; lighting has to go off, or the
    // key be reset, before a new ambient is taken.
    if (on == IsLighting()) return;
    if (on) {
        m_key |= PCKEY_Lighting;
        SetRegister(25, PC_ColourChannel(ambient, 0), PC_ColourChannel(ambient, 1), PC_ColourChannel(ambient, 2), 1.0f);
        m_dirty |= PCDIRTY_Lights;
    } else {
        m_key &= ~(PCKEY_Lighting | PCKEY_LightTypes);
    }
    m_dirty |= PCDIRTY_Shader;
    m_lightCount = 0;
}

void PCShaderState::SetLight(const PCLight &light, uint32_t type, uint32_t slot) {
    // SetLighting(true) must come first, otherwise the light is dropped silently.
    if (!IsLighting() || slot >= kMaxShaderLights) return;
    uint32_t shift = PCKey_LightShift(slot);
    m_key = (m_key & ~(7u << shift)) | ((type & 7) << shift);
    // Four registers a slot: position, direction, colour, then distance and cone terms. Slot 1
    // starts at c30.
    uint32_t base = 26 + 4 * slot;
    if (type != PCLIGHT_Directional) {
        const float position[4] = {light.position[0], light.position[1], light.position[2], 1.0f};
        // Lights are stored already transformed by the current model-view matrix, so that matrix
        // must be set before them.
        Transform(position, m_modelView, m_blockPointer[base]);
        float cosInner = Math_FastCos(light.innerAngle), cosOuter = Math_FastCos(light.outerAngle);
        float cone = light.innerAngle == light.outerAngle ? kNoCone : 1.0f / (cosInner - cosOuter);
        // The reciprocals spare the shader a division: near 10 and far 30 store 0.05.
        SetRegister(base + 3, light.farDistance, 1.0f / (light.farDistance - light.nearDistance), cosOuter, cone);
    }
    if (type != PCLIGHT_Omni) {
        // With w at 0 the translation has no effect on a direction.
        const float direction[4] = {light.direction[0], light.direction[1], light.direction[2], 0.0f};
        float *d = m_blockPointer[base + 1];
        Transform(direction, m_modelView, d);
        // Scale in the model-view matrix changes the length, so the direction is normalised in the
        // mirror itself; a zero vector is left alone.
        float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (length > 0.0f)
            for (int i = 0; i < 3; ++i) d[i] /= length;
    }
    SetRegister(base + 2, PC_ColourChannel(light.colour, 0), PC_ColourChannel(light.colour, 1),
                PC_ColourChannel(light.colour, 2), 1.0f);
    // The light's registers go up with the next flush even when lighting was
    // switched on before an earlier one.
    m_dirty |= PCDIRTY_Shader | PCDIRTY_Lights;
    // Counts up to the highest slot used, so filling slot 2 alone gives 3.
    if (int32_t(slot) >= m_lightCount) m_lightCount = int32_t(slot) + 1;
}

bool PCShaderState::SetBones(int32_t count) {
    // A refused count leaves the previous bones and key as they were. The limit fills the register
    // file exactly: 42 + 3 * 50 = 192.
    if (count < 0 || count > int32_t(kMaxBones)) {
        LOG_Printf("[PCShaderState] %d bones refused, the palette holds %u\n", count, kMaxBones);
        return false;
    }
    m_boneCount = count;
    if (count > 0) m_dirty |= PCDIRTY_Bones;
    SetKeyBit(PCKEY_Skinning, count > 0);
    return true;
}

D3DXMATRIX PCShaderState_KitMatrix(const MATH_tdst_Matrix &matrix) {
    MATH_tdst_Matrix scaled;
    Matrix_ApplyScale(&scaled, &matrix);
    D3DXMATRIX m{};
    const float rows[4][3] = {{scaled.Ix, scaled.Iy, scaled.Iz},
                              {scaled.Jx, scaled.Jy, scaled.Jz},
                              {scaled.Kx, scaled.Ky, scaled.Kz},
                              {scaled.T.x, scaled.T.y, scaled.T.z}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = rows[r][c];
    m.m[3][3] = 1.0f;
    return m;
}

// Does not mark the palette; SetBones does, so it must also be called before the flush that should
// send these bones.
void PCShaderState::SetBone(uint32_t index, const MATH_tdst_Matrix &matrix) {
    if (index >= kMaxBones) {
        LOG_Printf("[PCShaderState] bone %u refused, the palette holds %u\n", index, kMaxBones);
        return;
    }
    // Transposed rows of the 4 x 4 matrix (rows I, J, K, T): register r holds column r.
    D3DXMATRIX m = PCShaderState_KitMatrix(matrix);
    // Three registers are enough because the fourth column is always 0, 0, 0, 1. Bone 2 occupies
    // c48..c50.
    uint32_t base = kBoneRegister + 3 * index;
    for (int r = 0; r < 3; ++r) SetRegister(base + r, m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]);
}

uint32_t PCShaderState::BoneCapacity(uint32_t caps) {
    // A caps word of 0xC0 gives 24 bones, while 0x1F8 gives 63 and is cut to 50.
    uint32_t capacity = (caps >> 3) & 63;
    return capacity < kMaxBones ? capacity : kMaxBones;
}

void PCShaderState::SetTextureTransform(const float *m) {
    if (!m) {
        if (m_lastKey & PCKEY_TexTransform) {
            m_key &= ~PCKEY_TexTransform;
            m_dirty |= PCDIRTY_Shader;
        }
        return;
    }
    // Laid out so that u' is the dot product of c12 with (u, v, 1), and v' that of c13. The fourth
    // components keep what the mirror had.
    SetRegister(12, m[0], m[1], m[4], m_blockPointer[12][3]);
    SetRegister(13, m[2], m[3], m[5], m_blockPointer[13][3]);
    SetRegister(14, 0.0f, 0.0f, 0.0f, m_blockPointer[14][3]);
    SetRegister(15, 0.0f, 0.0f, 1.0f, m_blockPointer[15][3]);
    m_key |= PCKEY_TexTransform;
    m_dirty |= PCDIRTY_TexMatrix | PCDIRTY_Shader;
}

void PCShaderState::SetTexGen(uint32_t stage, bool on) {
    if (stage == 0) SetKeyBit(PCKEY_TexGen0, on);
    else if (stage == 1) SetKeyBit(PCKEY_TexGen1, on);
}

void PCShaderState::SetTexGenPlanes(const D3DXMATRIX &c) {
    // Maps a direction component from -1..1 to 1..0: with an identity matrix, x = 1 gives -0.5 +
    // 0.5 = 0 and x = -1 gives 1.
    SetRegister(17, -0.5f * c.m[0][0], -0.5f * c.m[1][0], -0.5f * c.m[2][0], 0.5f);
    SetRegister(18, -0.5f * c.m[0][1], -0.5f * c.m[1][1], -0.5f * c.m[2][1], 0.5f);
    m_dirty |= PCDIRTY_TexGen;
}

void PCShaderState::SetTexGenColour(const float colour[4], const D3DXMATRIX &c) {
    SetTexGenPlanes(c);
    // Goes straight to c14, leaving the mirror's texture transform intact; the colour lasts until
    // c12..c15 are next uploaded.
    UploadNow(14, colour, 1);
}

void PCShaderState::SetShadowProjection(const D3DXMATRIX *s) {
    if (!s) {
        if (m_lastKey & PCKEY_ShadowMap) {
            m_key &= ~PCKEY_ShadowMap;
            m_dirty |= PCDIRTY_TexMatrix | PCDIRTY_Shader;
        }
        return;
    }
    D3DXMATRIX t;
    d3d::D3DXMatrixTranspose(&t, s);
    UploadNow(12, &t.m[0][0], 4);
    // A pending texture matrix upload would overwrite the projection just sent to the same
    // registers.
    m_dirty &= ~PCDIRTY_TexMatrix;
    m_key |= PCKEY_ShadowMap;
    m_dirty |= PCDIRTY_Shader;
}

void PCShaderState::SetFog(bool on, float start, float end, float density) {
    m_fogOn = on;
    if (on) {
        // The last component is the reciprocal of the range: start 100 and end 300 give 0.005.
        SetRegister(20, start, end, density, 1.0f / (end - start));
        m_dirty |= PCDIRTY_Fog;
    } else {
        m_dirty &= ~PCDIRTY_Fog;
    }
    // The key has no fog bit, so SetKeyBits could not notice the change and the shader is marked
    // by hand.
    m_dirty |= PCDIRTY_Shader;
}

void PCShaderState::SetWater(bool on) {
    SetKeyBit(PCKEY_Water, on);
    m_dirty |= PCDIRTY_Shader;
    if (on) {
        static const float kWater[2][4] = {{0.6f, 0.36f, 0.04375f, 0.009375f}, {0.5f, 0.0f, 1.0f, 3.0f}};
        UploadNow(12, kWater[0], 2);
        // Drops the mark SetKeyBit has just made, so the next flush does not select a shader for
        // the water key.
        m_dirty &= ~PCDIRTY_Shader;
    } else {
        m_dirty |= PCDIRTY_TexMatrix;
        // Flushed at once, which sends the restored registers and the shader along with anything
        // else still marked.
        Flush();
    }
}

void PCShaderState::SetDepthPush(bool on) { SetKeyBit(PCKEY_DepthPush, on); }

void PCShaderState::SetDepthPushAmount(float amount) {
    SetRegister(19, 0.0f, 0.0f, amount, 0.0f);
    m_dirty |= PCDIRTY_PointParams;
}

void PCShaderState::SetPointSprites(bool on) {
    if (!m_device) return;
    d3d::Caps caps;
    if (m_device->GetDeviceCaps(&caps) != d3d::OK) return;
    float size = std::trunc(caps.maxPointSize);
    // Devices with a maximum point size below 1024 never switch, and their sprites remain quads.
    if (size < 1024.0f || on == ((m_key & PCKEY_PointSprites) != 0)) return;
    SetKeyBit(PCKEY_PointSprites, on);
    if (on) {
        const float params[4] = {size, 0.0f, 0.0f, 0.0f};
        UploadNow(19, params, 1);
        // Otherwise the flush would replace the size just sent with the mirror's c19.
        m_dirty &= ~PCDIRTY_PointParams;
    } else {
        m_dirty |= PCDIRTY_PointParams;
    }
}

void PCShaderState::CopyFrom(const PCShaderState &other) {
    // The shader is selected again only when the key differs from the one selected last.
    m_dirty = m_lastKey == other.m_key ? 0xFFFFFFFEu : 0xFFFFFFFFu;
    m_key = other.m_key;
    m_keyWord2 = other.m_keyWord2;
    m_boneCount = other.m_boneCount;
    if (m_boneCount > 0) {
        std::memcpy(m_blockPointer, other.m_blockPointer, sizeof m_block);
    } else {
        // c0..c24 end just before the lights, so without bones the light and bone registers here
        // stay untouched and unmarked.
        std::memcpy(m_blockPointer, other.m_blockPointer, 25 * sizeof m_block[0]);
        m_dirty &= ~(PCDIRTY_Bones | PCDIRTY_Lights | PCDIRTY_TexGen | PCDIRTY_PointParams);
    }
    // The matrices, light count, device and last key are not taken over; the last key must go on
    // describing what this object selected.
    m_fogOn = other.m_fogOn;
}
