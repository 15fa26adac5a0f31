// Values and records of the Direct3D-9-shaped device layer.
//
// The renderer stores and computes with Direct3D 9's public numbers (state
// ids, formats, vertex-format bits, result codes), so the constants here keep
// those values; the names are this layer's own, grouped by prefix. Colours
// given to the device are D3DCOLOR words: 0xAARRGGBB, bytes B, G, R, A in memory.
#pragma once

#include <cstdint>

namespace d3d {

using Result = int32_t;
using Color = uint32_t; // 0xAARRGGBB

constexpr Result OK = 0;
// Positive, so a test for negative results does not take it for a failure; comparing with OK does
// tell it apart.
constexpr Result S_NOTREADY = 1; // a query's data is not ready yet (S_FALSE)
// The failure codes have the top bit set and do not fit a positive int32_t; the cast makes them
// negative.
constexpr Result ERR_INVALIDCALL = int32_t(0x8876086C);
constexpr Result ERR_NOTAVAILABLE = int32_t(0x8876086A);
constexpr Result ERR_DEVICELOST = int32_t(0x88760868);
constexpr Result ERR_DEVICENOTRESET = int32_t(0x88760869);
constexpr Result ERR_NOTFOUND = int32_t(0x88760866);
constexpr Result ERR_OUTOFVIDEOMEMORY = int32_t(0x8876017C);
// This code and ERR_FAIL are general Windows results, equal to DSERR_OUTOFMEMORY and DSERR_GENERIC
// in the audio layer.
constexpr Result ERR_OUTOFMEMORY = int32_t(0x8007000E);
constexpr Result ERR_FAIL = int32_t(0x80004005);

// The first character lands in the lowest byte: 'D', 'X', 'T', '1' give 0x31545844, which reads
// "DXT1" in little-endian memory. The uint8_t casts keep a negative char from spreading sign bits
// over the other bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Small ids and four-character codes share this enum, so a format cannot index a table directly.
enum Format : uint32_t {
    FMT_UNKNOWN = 0,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_P8 = 41,
    FMT_D24S8 = 75,
    FMT_D16 = 80,
    FMT_VERTEXDATA = 100,
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
    // Block-compressed formats: sizes go by 4x4 blocks, 8 bytes each for DXT1 and 16 for DXT3 and
    // DXT5, not by pixels.
    FMT_DXT1 = FourCC('D', 'X', 'T', '1'),
    FMT_DXT3 = FourCC('D', 'X', 'T', '3'),
    FMT_DXT5 = FourCC('D', 'X', 'T', '5'),
};

// The Buffer constructor passes on to Resource whether the pool is POOL_DEFAULT; in Direct3D 9
// those resources must be released before a device reset.
enum Pool : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2, POOL_SCRATCH = 3 };

enum Usage : uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_POINTS = 0x40,
    // Buffer::PrepareForDraw picks the GL_STREAM_DRAW hint for this bit and GL_STATIC_DRAW without
    // it.
    USAGE_DYNAMIC = 0x200,
    USAGE_AUTOGENMIPMAP = 0x400,
};

// Buffer::Lock acts on READONLY and DISCARD. READONLY leaves the upload range alone, so bytes
// written under it are not queued for OpenGL, and it also makes a DISCARD given with it have no
// effect.
enum LockFlags : uint32_t {
    LOCK_READONLY = 0x10,
    LOCK_NOSYSLOCK = 0x800,
    LOCK_NOOVERWRITE = 0x1000,
    LOCK_DISCARD = 0x2000,
    LOCK_DONOTWAIT = 0x4000,
};

// For n primitives the lists read n, 2n or 3n vertices, a line strip n + 1, and a triangle strip
// or fan n + 2.
enum PrimitiveType : uint32_t {
    PT_POINTLIST = 1, PT_LINELIST = 2, PT_LINESTRIP = 3, PT_TRIANGLELIST = 4, PT_TRIANGLESTRIP = 5, PT_TRIANGLEFAN = 6,
};

enum RenderState : uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_LASTPIXEL = 16,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_DITHERENABLE = 26,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_SPECULARENABLE = 29,
    RS_FOGCOLOR = 34,
    RS_FOGTABLEMODE = 35,
    // State values are 32-bit words; in Direct3D the fog distances and density, point sizes and
    // depth biases carry a float's bits, so 1.0 is passed as 0x3F800000.
    RS_FOGSTART = 36,
    RS_FOGEND = 37,
    RS_FOGDENSITY = 38,
    RS_RANGEFOGENABLE = 48,
    RS_STENCILENABLE = 52,
    RS_STENCILFAIL = 53,
    RS_STENCILZFAIL = 54,
    RS_STENCILPASS = 55,
    RS_STENCILFUNC = 56,
    RS_STENCILREF = 57,
    // Direct3D masks both sides of the stencil test with this value; RS_STENCILWRITEMASK limits
    // writes instead.
    RS_STENCILMASK = 58,
    RS_STENCILWRITEMASK = 59,
    RS_TEXTUREFACTOR = 60,
    RS_CLIPPING = 136,
    RS_LIGHTING = 137,
    RS_AMBIENT = 139,
    RS_FOGVERTEXMODE = 140,
    RS_COLORVERTEX = 141,
    RS_NORMALIZENORMALS = 143,
    RS_POINTSIZE = 154,
    RS_POINTSIZE_MIN = 155,
    RS_POINTSPRITEENABLE = 156,
    RS_POINTSCALEENABLE = 157,
    RS_MULTISAMPLEANTIALIAS = 161,
    RS_POINTSIZE_MAX = 166,
    RS_COLORWRITEENABLE = 168,
    RS_BLENDOP = 171,
    RS_SCISSORTESTENABLE = 174,
    RS_SLOPESCALEDEPTHBIAS = 175,
    RS_DEPTHBIAS = 195,
    // While this is off, alpha blends with the colour factors and operation, and the three states
    // after it have no effect.
    RS_SEPARATEALPHABLENDENABLE = 206,
    RS_SRCBLENDALPHA = 207,
    RS_DESTBLENDALPHA = 208,
    RS_BLENDOPALPHA = 209,
    // One past the highest id, so a table of this size can be indexed by state; the gaps between
    // ids are unused slots.
    RS_COUNT = 210,
};

enum TextureStageState : uint32_t {
    TSS_COLOROP = 1, TSS_COLORARG1 = 2, TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4, TSS_ALPHAARG1 = 5, TSS_ALPHAARG2 = 6,
    TSS_TEXCOORDINDEX = 11,
    TSS_TEXTURETRANSFORMFLAGS = 24,
    TSS_COLORARG0 = 26, TSS_ALPHAARG0 = 27, TSS_RESULTARG = 28,
    TSS_CONSTANT = 32,
    TSS_COUNT = 33,
};

enum TextureOp : uint32_t {
    // In Direct3D this ends the cascade: later stages do not run either, whatever their own
    // operations.
    TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4, TOP_MODULATE2X = 5, TOP_MODULATE4X = 6,
    TOP_ADD = 7, TOP_ADDSIGNED = 8, TOP_ADDSIGNED2X = 9, TOP_SUBTRACT = 10, TOP_ADDSMOOTH = 11,
    TOP_BLENDDIFFUSEALPHA = 12, TOP_BLENDTEXTUREALPHA = 13, TOP_BLENDFACTORALPHA = 14,
    TOP_BLENDTEXTUREALPHAPM = 15, TOP_BLENDCURRENTALPHA = 16, TOP_PREMODULATE = 17,
    TOP_MODULATEALPHA_ADDCOLOR = 18, TOP_MODULATECOLOR_ADDALPHA = 19,
    TOP_MODULATEINVALPHA_ADDCOLOR = 20, TOP_MODULATEINVCOLOR_ADDALPHA = 21,
    TOP_BUMPENVMAP = 22, TOP_BUMPENVMAPLUMINANCE = 23, TOP_DOTPRODUCT3 = 24,
    // These two take a third argument, from TSS_COLORARG0 or TSS_ALPHAARG0.
    TOP_MULTIPLYADD = 25, TOP_LERP = 26,
};

enum TextureArg : uint32_t {
    TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3, TA_SPECULAR = 4, TA_TEMP = 5, TA_CONSTANT = 6,
    // The low four bits choose the source and the rest modify it: 0x12 is TA_TEXTURE inverted, and
    // 0x12 & 0xF gives 2 back.
    TA_SELECTMASK = 0xF, TA_COMPLEMENT = 0x10, TA_ALPHAREPLICATE = 0x20,
};

enum TextureTransformFlags : uint32_t {
    // PROJECTED is a bit added to a count: 0x103 is three coordinates, with the first two divided
    // by the third.
    TTFF_DISABLE = 0, TTFF_COUNT1 = 1, TTFF_COUNT2 = 2, TTFF_COUNT3 = 3, TTFF_COUNT4 = 4, TTFF_PROJECTED = 0x100,
};

enum SamplerState : uint32_t {
    SAMP_ADDRESSU = 1, SAMP_ADDRESSV = 2, SAMP_ADDRESSW = 3, SAMP_BORDERCOLOR = 4,
    SAMP_MAGFILTER = 5, SAMP_MINFILTER = 6, SAMP_MIPFILTER = 7, SAMP_MIPMAPLODBIAS = 8,
    SAMP_MAXMIPLEVEL = 9, SAMP_MAXANISOTROPY = 10,
    SAMP_COUNT = 11,
};

enum TextureAddress : uint32_t { TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3, TADDRESS_BORDER = 4, TADDRESS_MIRRORONCE = 5 };
// OpenGL joins the minifying and mip filters in one value, so a change of either needs both; NONE
// as the mip filter turns mipmapping off.
enum TextureFilter : uint32_t { TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3 };

enum Blend : uint32_t {
    BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4, BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7, BLEND_INVDESTALPHA = 8, BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10, BLEND_SRCALPHASAT = 11,
};
enum BlendOp : uint32_t { BLENDOP_ADD = 1, BLENDOP_SUBTRACT = 2, BLENDOP_REVSUBTRACT = 3, BLENDOP_MIN = 4, BLENDOP_MAX = 5 };
// In the order of OpenGL's comparison constants, which start at GL_NEVER = 0x200: CMP_LESSEQUAL,
// 4, matches 0x200 + 3, GL_LEQUAL.
enum Cmp : uint32_t {
    CMP_NEVER = 1, CMP_LESS = 2, CMP_EQUAL = 3, CMP_LESSEQUAL = 4, CMP_GREATER = 5, CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8,
};
// The SAT forms stop at 0 and the maximum; INCR and DECR wrap, so with 8 bits 255 goes to 0.
enum StencilOp : uint32_t {
    STENCILOP_KEEP = 1, STENCILOP_ZERO = 2, STENCILOP_REPLACE = 3, STENCILOP_INCRSAT = 4, STENCILOP_DECRSAT = 5,
    STENCILOP_INVERT = 6, STENCILOP_INCR = 7, STENCILOP_DECR = 8,
};
// Names the winding that is removed, not the one that is drawn.
enum Cull : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum FillMode : uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum FogMode : uint32_t { FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3 };
enum ColorWrite : uint32_t { COLORWRITE_RED = 1, COLORWRITE_GREEN = 2, COLORWRITE_BLUE = 4, COLORWRITE_ALPHA = 8 };
enum ClearFlags : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// Flexible vertex format bits.
enum Fvf : uint32_t {
    // The position is a field, not separate flags: mask with FVF_POSITION_MASK and compare the
    // result with a whole value.
    FVF_XYZ = 0x2, FVF_XYZRHW = 0x4, FVF_POSITION_MASK = 0x400E,
    FVF_NORMAL = 0x10, FVF_PSIZE = 0x20, FVF_DIFFUSE = 0x40, FVF_SPECULAR = 0x80,
    // Holds a count, not a bit per set: 0x142 is XYZ, DIFFUSE and (0x142 & 0xF00) >> 8 = 1 texture
    // coordinate set.
    FVF_TEXCOUNT_MASK = 0xF00, FVF_TEXCOUNT_SHIFT = 8,
};

// The N types are scaled to 0..1 or -1..1, so a UBYTE4N byte of 255 reads as 1.0 where UBYTE4
// gives 255. D3DCOLOR also swaps B, G, R, A bytes into RGBA order.
enum DeclType : uint8_t {
    DECLTYPE_FLOAT1 = 0, DECLTYPE_FLOAT2 = 1, DECLTYPE_FLOAT3 = 2, DECLTYPE_FLOAT4 = 3, DECLTYPE_D3DCOLOR = 4,
    DECLTYPE_UBYTE4 = 5, DECLTYPE_SHORT2 = 6, DECLTYPE_SHORT4 = 7, DECLTYPE_UBYTE4N = 8, DECLTYPE_SHORT2N = 9,
    DECLTYPE_SHORT4N = 10, DECLTYPE_USHORT2N = 11, DECLTYPE_USHORT4N = 12, DECLTYPE_FLOAT16_2 = 15,
    DECLTYPE_FLOAT16_4 = 16, DECLTYPE_UNUSED = 17,
};

// Usages of declaration elements; the values are those of d3d::DeclUsage
// (shader_program.h), kept as plain bytes in the element record.
struct VertexElement {
    uint16_t stream; // 0xFF ends the list
    uint16_t offset;
    uint8_t type;    // DeclType
    uint8_t method;  // always 0
    uint8_t usage;   // DeclUsage
    uint8_t usageIndex;
};
// Must close each element list, as the list carries no length; its stream, 0xFF, lies well above
// kMaxStreams.
constexpr VertexElement DECL_END = {0xFF, 0, DECLTYPE_UNUSED, 0, 0, 0};

enum QueryType : uint32_t { QUERYTYPE_OCCLUSION = 9 };
enum IssueFlags : uint32_t { ISSUE_END = 0x1, ISSUE_BEGIN = 0x2 };
// Polling a query without this flag may go on returning S_NOTREADY, because the commands it waits
// for may not have been submitted.
enum GetDataFlags : uint32_t { GETDATA_FLUSH = 0x1 };

enum PresentInterval : uint32_t { PRESENT_INTERVAL_DEFAULT = 0, PRESENT_INTERVAL_ONE = 1, PRESENT_INTERVAL_IMMEDIATE = 0x80000000u };
enum SwapEffect : uint32_t { SWAPEFFECT_DISCARD = 1 };
enum MultiSample : uint32_t { MULTISAMPLE_NONE = 0 };
enum DevType : uint32_t { DEVTYPE_HAL = 1 };
enum ResourceType : uint32_t { RTYPE_SURFACE = 1, RTYPE_TEXTURE = 3, RTYPE_VERTEXBUFFER = 6, RTYPE_INDEXBUFFER = 7 };

struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = FMT_A8R8G8B8;
    uint32_t backBufferCount = 1;
    MultiSample multiSampleType = MULTISAMPLE_NONE;
    uint32_t multiSampleQuality = 0;
    SwapEffect swapEffect = SWAPEFFECT_DISCARD;
    void *deviceWindow = nullptr; // SDL_Window*; null = the window given at creation
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    Format autoDepthStencilFormat = FMT_D24S8;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = PRESENT_INTERVAL_DEFAULT;
};

// Has no default values, unlike PresentParameters, so a local one must be filled or
// brace-initialised before use.
struct Viewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

// In Direct3D right and bottom lie just outside the area, so the width is right - left.
struct Rect {
    int32_t left, top, right, bottom;
};

struct LockedRect {
    // Bytes from one row to the next, which can exceed the row's own data; for DXT formats a row
    // is a row of 4x4 blocks.
    int32_t pitch;
    void *bits;
};

struct SurfaceDesc {
    Format format;
    ResourceType type;
    uint32_t usage;
    Pool pool;
    uint32_t width, height;
};

struct GammaRamp {
    // Entries span 16 bits for 8-bit input: an unchanged ramp holds i * 257, so entry 255 is
    // 65535.
    uint16_t red[256], green[256], blue[256];
};

struct AdapterIdentifier {
    char driver[512];
    char description[512];
    char deviceName[32];
    uint32_t driverVersionLow, driverVersionHigh;
    uint32_t vendorId, deviceId, subSysId, revision;
};

// Capability bits the renderer reads (the record keeps Direct3D's meaning).
enum PrimitiveMiscCaps : uint32_t { PMISCCAPS_COLORWRITEENABLE = 0x80, PMISCCAPS_BLENDOP = 0x800 };
enum RasterCaps : uint32_t { PRASTERCAPS_FOGVERTEX = 0x80, PRASTERCAPS_FOGTABLE = 0x100, PRASTERCAPS_DEPTHBIAS = 0x4000000, PRASTERCAPS_SLOPESCALEDEPTHBIAS = 0x2000000 };
// POW2 reports a restriction, not a feature: set, it means texture sizes must be powers of two.
enum TextureCaps : uint32_t { PTEXTURECAPS_POW2 = 0x2, PTEXTURECAPS_ALPHA = 0x4, PTEXTURECAPS_PROJECTED = 0x400, PTEXTURECAPS_MIPMAP = 0x4000 };

struct Caps {
    DevType deviceType;
    uint32_t adapterOrdinal;
    uint32_t primitiveMiscCaps;
    uint32_t rasterCaps;
    uint32_t textureCaps;
    uint32_t textureOpCaps;
    uint32_t maxTextureWidth, maxTextureHeight;
    uint32_t maxTextureBlendStages;
    uint32_t maxSimultaneousTextures;
    float maxPointSize;
    uint32_t maxPrimitiveCount;
    uint32_t maxVertexIndex;
    uint32_t maxStreams;
    uint32_t maxStreamStride;
    // Version 2.0 is 0xFFFE0200, so plain comparison orders versions of one kind; pixel versions
    // have another prefix and must not be compared with these.
    uint32_t vertexShaderVersion; // 0xFFFE0000 | major << 8 | minor
    uint32_t maxVertexShaderConst;
    uint32_t pixelShaderVersion;  // 0xFFFF0000 | major << 8 | minor
    uint32_t numSimultaneousRTs;
};

constexpr uint32_t kMaxStages = 8;
constexpr uint32_t kMaxStreams = 2;
// Counted in registers of four floats, so 256 take 4096 bytes.
constexpr uint32_t kVertexConstants = 256;
constexpr uint32_t kPixelConstants = 8;

} // namespace d3d
