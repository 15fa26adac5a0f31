// Vertex declarations and draw modes (see pc_stream.h).
#include "graphics/pc/pc_stream.h"

#include "graphics/pc/buffers.h"
#include "graphics/pc/d3d_error.h"
#include "graphics/pc/pc_shader_state.h"
#include "platform/d3d/device.h"
#include "platform/d3d/shader_program.h"

PCStream g_PCStream;

namespace {

using d3d::VertexElement;
constexpr uint8_t U(d3d::DeclUsage usage) { return uint8_t(usage); }
constexpr uint8_t kPos = U(d3d::DeclUsage::Position), kPosT = U(d3d::DeclUsage::PositionT),
                  kNormal = U(d3d::DeclUsage::Normal), kTex = U(d3d::DeclUsage::TexCoord),
                  kColour = U(d3d::DeclUsage::Color), kWeight = U(d3d::DeclUsage::BlendWeight),
                  kIndices = U(d3d::DeclUsage::BlendIndices), kSize = U(d3d::DeclUsage::PSize);
constexpr uint8_t F1 = d3d::DECLTYPE_FLOAT1, F2 = d3d::DECLTYPE_FLOAT2, F3 = d3d::DECLTYPE_FLOAT3,
                  F4 = d3d::DECLTYPE_FLOAT4, C = d3d::DECLTYPE_D3DCOLOR, S4 = d3d::DECLTYPE_SHORT4;
constexpr VertexElement E = d3d::DECL_END;

// The fields are stream, byte offset, type, method, usage and usage index. Stream 0 takes 12 + 8 =
// 20 bytes a vertex; stream 1 adds the colour and a second coordinate set in 4 + 8 = 12 bytes.
const VertexElement kTwoStreams[] = {{0, 0, F3, 0, kPos, 0}, {0, 12, F2, 0, kTex, 0}, {1, 0, C, 0, kColour, 0},
                                     {1, 4, F2, 0, kTex, 1}, E};
const VertexElement kNormalTex[] = {{0, 0, F3, 0, kPos, 0}, {0, 12, F3, 0, kNormal, 0}, {0, 24, F2, 0, kTex, 0}, E};
// The offsets must match the vertex data byte for byte: SHORT4 fills 24 to 32, the three weights
// 32 to 44 and the coordinates the last 8, which makes 52 bytes a vertex.
const VertexElement kSkinned[] = {{0, 0, F3, 0, kPos, 0},      {0, 12, F3, 0, kNormal, 0}, {0, 24, S4, 0, kIndices, 0},
                                  {0, 32, F3, 0, kWeight, 0},  {0, 44, F2, 0, kTex, 0},    E};
const VertexElement kNormalTexColour[] = {{0, 0, F3, 0, kPos, 0}, {0, 12, F3, 0, kNormal, 0}, {0, 24, F2, 0, kTex, 0},
                                          {1, 0, C, 0, kColour, 0}, E};
const VertexElement kElement[] = {{0, 0, F3, 0, kPos, 0}, {0, 12, F3, 0, kNormal, 0}, {0, 24, C, 0, kColour, 0},
                                  {0, 28, F2, 0, kTex, 0}, E};
const VertexElement kSprite[] = {{0, 0, F3, 0, kPos, 0}, {0, 12, C, 0, kColour, 0}, {0, 16, F2, 0, kTex, 0}, E};
// PositionT is already in screen space (x, y, z, rhw), which is why SetDrawMode clears the
// transformed bit for modes 8 to 10.
const VertexElement kScreen[] = {{0, 0, F4, 0, kPosT, 0}, {0, 16, C, 0, kColour, 0}, E};
// PostFXDistortion::Render fills this 28-byte layout through its own Vertex struct; the two must
// change together.
const VertexElement kScreenTex[] = {{0, 0, F4, 0, kPosT, 0}, {0, 16, C, 0, kColour, 0}, {0, 20, F2, 0, kTex, 0}, E};
const VertexElement kScreenFourTex[] = {{0, 0, F4, 0, kPosT, 0}, {0, 16, C, 0, kColour, 0}, {0, 20, F2, 0, kTex, 0},
                                        {0, 28, F2, 0, kTex, 1},  {0, 36, F2, 0, kTex, 2},  {0, 44, F2, 0, kTex, 3}, E};
const VertexElement kPoint[] = {{0, 0, F3, 0, kPos, 0}, {0, 12, F1, 0, kSize, 0}, {0, 16, C, 0, kColour, 0}, E};

struct ModeInfo {
    const VertexElement *elements;
    uint32_t textureSets;
};
// Indexed by draw mode, so the order of the rows matters. textureSets equals the number of
// TexCoord elements in the row's declaration and goes to the shader state in SetDrawMode.
const ModeInfo kModes[kDrawModeCount] = {
    {kTwoStreams, 2}, {kTwoStreams, 2}, {kNormalTex, 1}, {kSkinned, 1},   {kNormalTexColour, 1}, {kNormalTexColour, 1},
    {kElement, 1},    {kSprite, 1},     {kScreen, 0},    {kScreenTex, 1}, {kScreenFourTex, 4},   {kPoint, 0},
};

void UploadPending(PCVertexBufferBase *buffer) {
    if (buffer && buffer->IsDirty()) buffer->Upload();
}

// A null buffer becomes a null stream of stride 0, which unbinds whatever an earlier draw left in
// that stream.
d3d::VertexBuffer *DeviceBuffer(PCVertexBufferBase *buffer) { return buffer ? buffer->DeviceBuffer() : nullptr; }
uint32_t Stride(PCVertexBufferBase *buffer) { return buffer ? buffer->Stride() : 0; }

} // namespace

void PCStream::Init(d3d::Device *device) {
    m_device = device;
    for (uint32_t mode = 0; mode < kDrawModeCount; ++mode) {
        d3d::Result result = device->CreateVertexDeclaration(kModes[mode].elements, &m_decls[mode]);
        if (result != d3d::OK) {
            // The loop goes on after a failure, so one missing declaration does not cost the other
            // modes theirs.
            m_decls[mode] = nullptr;
            D3DError("PCStream::Init", "IDirect3DDevice9::CreateVertexDeclaration", result);
        }
    }
    // Borrowed from m_decls without a reference of its own; Release therefore clears it and
    // releases just the array.
    m_default = m_decls[7];
    device->SetVertexDeclaration(m_default);
}

void PCStream::Release() {
    for (d3d::VertexDeclaration *&decl : m_decls) {
        if (decl) decl->Release();
        decl = nullptr;
    }
    m_default = nullptr;
    m_mode = kDrawModeNone;
    m_stream0 = m_stream1 = nullptr;
}

// Pending vertex data is uploaded before the streams are set, so callers must finish writing a
// buffer before they choose a draw mode. Both streams are set on each call, so no second stream
// survives from an earlier mode.
void PCStream::Bind(uint32_t mode, PCVertexBufferBase *b0, PCVertexBufferBase *b1) {
    UploadPending(b0);
    UploadPending(b1);
    m_device->SetStreamSource(0, DeviceBuffer(b0), 0, Stride(b0));
    m_device->SetStreamSource(1, DeviceBuffer(b1), 0, Stride(b1));
    m_device->SetVertexDeclaration(m_decls[mode]);
    m_device->SetFVF(0);
}

bool PCStream::SetDrawMode(uint32_t mode, PCVertexBufferBase *b0, PCVertexBufferBase *b1) {
    if (mode >= kDrawModeCount || !m_device) return false;
    PCShaderState &state = g_PCShaderState;
    // Modes 0, 1, 4 and 5 take their colour from stream 1, so this flag also decides the
    // vertex-colour bit below. The checks stand before Bind so that a refused call leaves device
    // and shader state alone.
    bool twoStreams = mode <= 1 || mode == 4 || mode == 5;
    if (twoStreams && (!b0 || !b1)) return false;
    if ((mode == 2 || mode == 3) && !b0) return false;
    if (mode <= 5) {
        Bind(mode, b0, twoStreams ? b1 : nullptr);
        state.SetVertexColour(twoStreams);
        state.SetNormals(mode >= 2);
        state.SetTransformed(true);
        // Skinned mode keeps the bone count already in the shader state; the other modes set it to
        // 0 so that a count from an earlier skinned draw does not carry over.
        if (mode != 3) state.SetBones(0);
        // Kept for Reapply as plain pointers with no reference taken: the buffers must outlive
        // their use here.
        m_stream0 = b0;
        m_stream1 = b1;
    } else {
        Bind(mode, b0, nullptr);
        state.SetNormals(mode == 6);
        state.SetVertexColour(true);
        state.SetTransformed(mode < 8 || mode > 10);
        state.SetBones(0);
    }
    state.SetTextureSets(kModes[mode].textureSets);
    m_mode = mode;
    return true;
}

// A mode that binds nothing would leave the declaration and streams of an
// earlier draw to read this geometry's indices. Formats 4 and 5 keep mode 2's
// layout in stream 0: without their light stream they draw in mode 2, without
// the baked colours. Formats 0 and 1 hold no normals nor room for them: no
// one-stream declaration reads them, so they are not drawn.
bool PCStream::SetGeometryDrawMode(int32_t format, PCVertexBufferBase *vertices, PCVertexBufferBase *lightData) {
    if (format < 0 || !vertices) return false;
    if (SetDrawMode(uint32_t(format), vertices, lightData)) return true;
    // The refused first call changed nothing, so the fallback starts from the earlier state.
    // Format 4 without light data ends with Mode() at 2, normals on and vertex colour off.
    return (format == 4 || format == 5) && SetDrawMode(kDrawModeStatic, vertices, nullptr);
}

// Runs the whole of SetDrawMode again, which also uploads buffers that have become dirty and sets
// the shader bits anew.
void PCStream::Reapply() {
    if (m_mode != kDrawModeNone) SetDrawMode(m_mode, m_stream0, m_stream1);
}

// Copies the record and binds nothing; a later Reapply sends it to the device with this object's
// own declarations.
void PCStream::CopyDrawMode(const PCStream &other) {
    m_mode = other.m_mode;
    m_stream0 = other.m_stream0;
    m_stream1 = other.m_stream1;
}

// Leaves m_mode and the remembered streams as they are, so Reapply can bring the last mode back.
// The colour bit is set because the default declaration, that of mode 7, has a colour.
void PCStream::ResetStreams() {
    if (!m_device) return;
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetStreamSource(1, nullptr, 0, 0);
    m_device->SetVertexDeclaration(m_default);
    g_PCShaderState.SetVertexColour(true);
}
