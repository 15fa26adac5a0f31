// The contract between the shader assembler and the device.
//
// Assembling a vs_1_1 or ps.1.1 text yields a ShaderProgram blob: a small header
// followed by GLSL (#version 130, compatibility) that the device compiles and
// links with its own entry point. The blob is what the device's
// CreateVertexShader / CreatePixelShader receive as the "function tokens".
//
// The blob's GLSL has no #version line and does not declare the vantor_* names
// below: the device puts its own version line and declarations first. The blob
// declares each other name it reads, one declaration a line ("in vec4 v3;",
// "uniform vec4 vc[192];", "uniform sampler2D s0;").
//
// Vertex programs define `void vantor_vertex()`, read the inputs `in vec4 v0` ..
// `v15` (bound by the device from the declaration usages listed in the header),
// the constants `uniform vec4 vc[192]`, and write
//   vec4 vantor_pos            position in Direct3D clip space (z in [0, w])
//   vec4 vantor_d0, vantor_d1  diffuse and specular colours
//   vec4 vantor_t[8]           texture coordinates
//   float vantor_fog           fog factor (1 = no fog)
//   float vantor_psize         point size
// which the device's main() declares as globals and turns into GL outputs
// (clip conversion, render-target flip, half-pixel offset).
//
// Pixel programs define `vec4 vantor_pixel()`, read `vantor_d0`, `vantor_d1`,
// `vantor_t[8]` (varyings declared by the device), `uniform vec4 pc[8]` and
// `uniform sampler2D s0` .. `s3`; the device's main() applies alpha test and fog
// after it, as Direct3D does after a ps.1.x program. The device gives the
// colours clamped to [0, 1], divides a stage's coordinates before the call when
// its texture-transform flags ask for a projected fetch, and clamps the result.
#pragma once

#include <cstdint>

namespace d3d {

constexpr uint32_t kShaderMagic = 0x4C534756; // "VGSL"

enum class ShaderKind : uint32_t { Vertex = 1, Pixel = 2 };

// Declaration usages of vertex inputs, with Direct3D's numbering.
enum class DeclUsage : uint8_t {
    Position = 0, BlendWeight = 1, BlendIndices = 2, Normal = 3, PSize = 4, TexCoord = 5,
    Tangent = 6, Binormal = 7, TessFactor = 8, PositionT = 9, Color = 10, Fog = 11, Depth = 12, Sample = 13,
};

struct ShaderInput {
    uint8_t reg;        // v<reg>
    DeclUsage usage;
    uint8_t usageIndex;
    uint8_t pad;
};

// Blob layout: ShaderHeader, then inputCount ShaderInput records, then
// sourceLength bytes of GLSL (not zero-terminated), padded to 4 bytes.
struct ShaderHeader {
    uint32_t magic;        // kShaderMagic
    ShaderKind kind;
    uint32_t version;      // 0x0101 for vs_1_1 / ps.1.1
    uint32_t inputCount;
    uint32_t sourceLength;
    uint32_t usesFlags;    // ShaderUses bits
};

enum ShaderUses : uint32_t {
    kUsesFogOutput = 0x1,
    kUsesPointSize = 0x2,
};

} // namespace d3d
