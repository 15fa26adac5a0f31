// Resource creation. Nothing here touches OpenGL, so any thread may create
// resources; their OpenGL objects appear on first use on the render thread.
// Flexible vertex formats become declarations, one per code, kept by the device.
#include "platform/d3d/device.h"

#include "platform/d3d/gl_api.h"
#include "platform/d3d/shader_program.h"

#include <algorithm>
#include <cstring>

namespace d3d {

namespace {

bool TextureFormat(Format f) {
    switch (f) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_R5G6B5:
    case FMT_A1R5G5B5:
    case FMT_X1R5G5B5:
    case FMT_DXT1:
    case FMT_DXT3:
    case FMT_DXT5: return true;
    default: return false;
    }
}

// These three formats also pass TextureFormat, so a render-target texture can meet both tests. The
// 1555 and DXT formats can be sampled but never drawn to.
bool TargetFormat(Format f) { return f == FMT_A8R8G8B8 || f == FMT_X8R8G8B8 || f == FMT_R5G6B5; }

// Counts mip levels down to 1x1, the full-size level included. 256x64 halves through 128x32 and so
// on to 4x1, 2x1 and 1x1, which makes 9 levels.
uint32_t FullChain(uint32_t w, uint32_t h) {
    uint32_t n = 1;
    while (w > 1 || h > 1) {
        // The shorter side reaches 1 first and must stay there: a side of 0 is no valid level
        // size.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++n;
    }
    return n;
}

bool KnownDeclType(uint8_t t) { return t <= DECLTYPE_USHORT4N || t == DECLTYPE_FLOAT16_2 || t == DECLTYPE_FLOAT16_4; }

// The declaration a flexible vertex format code stands for, in Direct3D's order.
std::vector<VertexElement> FvfElements(uint32_t fvf) {
    // Offsets accumulate from one add call to the next, so the order of the calls below is the
    // memory layout of the vertex. Position, normal and one two-float texture set land at offsets
    // 0, 12 and 24, for a 32-byte vertex.
    std::vector<VertexElement> e;
    uint16_t offset = 0;
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index, uint16_t size) {
        e.push_back({0, offset, type, 0, usage, index});
        offset = uint16_t(offset + size);
    };
    // The usage numbers passed to add are Direct3D's own: 0 position, 9 transformed position, 3
    // normal, 4 point size, 10 colour, 5 texture coordinate. Diffuse and specular share usage 10
    // and differ only in index.
    switch (fvf & FVF_POSITION_MASK) {
    case FVF_XYZ: add(DECLTYPE_FLOAT3, 0, 0, 12); break;
    case FVF_XYZRHW: add(DECLTYPE_FLOAT4, 9, 0, 16); break;
    // Without one of these two position layouts the result is empty, which SetFVF takes as its
    // sign to reject the code.
    default: return {};
    }
    if (fvf & FVF_NORMAL) add(DECLTYPE_FLOAT3, 3, 0, 12);
    if (fvf & FVF_PSIZE) add(DECLTYPE_FLOAT1, 4, 0, 4);
    if (fvf & FVF_DIFFUSE) add(DECLTYPE_D3DCOLOR, 10, 0, 4);
    if (fvf & FVF_SPECULAR) add(DECLTYPE_D3DCOLOR, 10, 1, 4);
    uint32_t sets = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
    // The cap of 8 keeps the shift below in range: set 7 uses bits 30 and 31, and a set 8 would
    // shift a 32-bit value by 32, which C++ leaves undefined.
    for (uint32_t i = 0; i < sets && i < 8; ++i) {
        // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
        static const uint8_t kTypes[4] = {DECLTYPE_FLOAT2, DECLTYPE_FLOAT3, DECLTYPE_FLOAT4, DECLTYPE_FLOAT1};
        static const uint16_t kSizes[4] = {8, 12, 16, 4};
        // Bits 16 and 17 holding 1 make set 0 three floats, so the next set starts 12 bytes
        // further on.
        uint32_t code = (fvf >> (16 + 2 * i)) & 3;
        add(kTypes[code], 5, uint8_t(i), kSizes[code]);
    }
    return e;
}

// Reads a blob made of a ShaderHeader, then inputCount ShaderInput records, then the source text.
// The source is only stored here; nothing is compiled, which keeps creation free of OpenGL.
Result CreateShader(Device *device, const uint32_t *function, ShaderKind kind, Shader **shader) {
    if (function == nullptr || shader == nullptr) return ERR_INVALIDCALL;
    ShaderHeader header;
    std::memcpy(&header, function, sizeof header);
    // The counts are bounded before anything uses them to step through the blob: at most 16 inputs
    // and 1 MiB of source. The kind must match too, so a pixel shader blob cannot come in through
    // CreateVertexShader.
    if (header.magic != kShaderMagic || header.kind != kind || header.inputCount > 16 ||
        header.sourceLength > (1u << 20))
        return ERR_INVALIDCALL;
    const auto *bytes = reinterpret_cast<const uint8_t *>(function) + sizeof header;
    std::vector<Shader::Input> inputs;
    for (uint32_t i = 0; i < header.inputCount; ++i) {
        ShaderInput in;
        // Records are copied out with memcpy, so the blob needs no particular alignment for
        // ShaderInput.
        std::memcpy(&in, bytes + i * sizeof in, sizeof in);
        // Registers run from 0 to 15. Returning here leaves the caller's pointer untouched, since
        // the shader object is made last.
        if (in.reg > 15) return ERR_INVALIDCALL;
        inputs.push_back({in.reg, uint8_t(in.usage), in.usageIndex});
    }
    std::string source(reinterpret_cast<const char *>(bytes + header.inputCount * sizeof(ShaderInput)),
                       header.sourceLength);
    *shader = new Shader(device, uint32_t(kind), std::move(inputs), std::move(source), header.usesFlags);
    return OK;
}

} // namespace

Result Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                             Pool pool, Texture **texture, void *) {
    if (texture == nullptr || width == 0 || height == 0 || width > m_caps.maxTextureWidth ||
        height > m_caps.maxTextureHeight || !TextureFormat(format))
        return ERR_INVALIDCALL;
    // DXT data is stored in 4x4 pixel blocks, so both sides of the top level must be multiples of
    // 4: 256x64 passes, 130x64 does not. The formats also need the driver's S3TC support.
    if (IsCompressed(format) && (!m_s3tc || width % 4 != 0 || height % 4 != 0)) return ERR_INVALIDCALL;
    // Render targets must be in the default pool.
    if ((usage & USAGE_RENDERTARGET) && (pool != POOL_DEFAULT || !TargetFormat(format))) return ERR_INVALIDCALL;
    uint32_t chain = FullChain(width, height);
    // Zero asks for the full chain and a larger request is cut to it: 12 levels for a 256x64
    // texture become 9.
    if (levels == 0 || levels > chain) levels = chain;
    *texture = new Texture(this, width, height, levels, usage, format, pool);
    return OK;
}

Result Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer **buffer,
                                  void *) {
    if (buffer == nullptr || length == 0) return ERR_INVALIDCALL;
    *buffer = new VertexBuffer(this, length, usage, fvf, pool);
    return OK;
}

Result Device::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer **buffer,
                                 void *) {
    // DrawIndexedPrimitive treats whatever is not FMT_INDEX32 as two-byte indices, so no other
    // format may get in.
    if (buffer == nullptr || length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32)) return ERR_INVALIDCALL;
    *buffer = new IndexBuffer(this, length, usage, format, pool);
    return OK;
}

// The multisample type and the two arguments after it are accepted and ignored.
Result Device::CreateRenderTarget(uint32_t width, uint32_t height, Format format, MultiSample, uint32_t, bool,
                                  Surface **surface, void *) {
    if (surface == nullptr || width == 0 || height == 0 || width > m_caps.maxTextureWidth ||
        height > m_caps.maxTextureHeight || !TargetFormat(format))
        return ERR_INVALIDCALL;
    *surface = new Surface(this, Surface::Kind::Color, width, height, format, POOL_DEFAULT, USAGE_RENDERTARGET);
    return OK;
}

Result Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, MultiSample, uint32_t, bool,
                                         Surface **surface, void *) {
    if (surface == nullptr || width == 0 || height == 0 || width > m_caps.maxTextureWidth ||
        height > m_caps.maxTextureHeight || (format != FMT_D24S8 && format != FMT_D16))
        return ERR_INVALIDCALL;
    *surface = new Surface(this, Surface::Kind::Depth, width, height, format, POOL_DEFAULT, USAGE_DEPTHSTENCIL);
    return OK;
}

Result Device::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                           Surface **surface, void *) {
    // Plain surfaces are held to a fixed limit, not to the device's texture limits.
    if (surface == nullptr || width == 0 || height == 0 || width > 16384 || height > 16384 || !TextureFormat(format))
        return ERR_INVALIDCALL;
    // A default-pool surface becomes a Color surface, which IsGlColor accepts, so StretchRect can
    // use it. The other pools give a Plain one, the kind GetRenderTargetData can read back into.
    if (pool == POOL_DEFAULT) {
        if (!TargetFormat(format)) return ERR_INVALIDCALL;
        *surface = new Surface(this, Surface::Kind::Color, width, height, format, pool, 0);
    } else {
        *surface = new Surface(this, Surface::Kind::Plain, width, height, format, pool, 0);
    }
    return OK;
}

Result Device::CreateVertexDeclaration(const VertexElement *elements, VertexDeclaration **decl) {
    if (elements == nullptr || decl == nullptr) return ERR_INVALIDCALL;
    std::vector<VertexElement> list;
    // The list ends at an element with stream 0xFF, so callers must supply that terminator. A 65th
    // element before it fails the call, and a terminator in first place gives an empty
    // declaration.
    for (const VertexElement *e = elements; e->stream != 0xFF; ++e) {
        if (list.size() == 64 || e->stream >= kMaxStreams || !KnownDeclType(e->type)) return ERR_INVALIDCALL;
        list.push_back(*e);
    }
    *decl = new VertexDeclaration(this, std::move(list));
    return OK;
}

Result Device::CreateVertexShader(const uint32_t *function, VertexShader **shader) {
    return CreateShader(this, function, ShaderKind::Vertex, shader);
}

Result Device::CreatePixelShader(const uint32_t *function, PixelShader **shader) {
    return CreateShader(this, function, ShaderKind::Pixel, shader);
}

Result Device::CreateQuery(QueryType type, Query **query) {
    if (type != QUERYTYPE_OCCLUSION) return ERR_NOTAVAILABLE;
    // A null pointer with a supported type still returns OK and creates nothing, so callers can
    // probe for support.
    if (query != nullptr) *query = new Query(this, type);
    return OK;
}

Result Device::SetFVF(uint32_t fvf) {
    auto found = m_fvfDecls.find(fvf);
    if (found == m_fvfDecls.end()) {
        std::vector<VertexElement> elements = FvfElements(fvf);
        if (elements.empty()) return ERR_INVALIDCALL;
        // Each code is built once and the same pointer is found again later, so
        // SetVertexDeclaration can see a repeated SetFVF as no change.
        found = m_fvfDecls.emplace(fvf, new VertexDeclaration(this, std::move(elements))).first;
    }
    return SetVertexDeclaration(found->second);
}

} // namespace d3d
