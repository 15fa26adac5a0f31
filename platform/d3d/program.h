// GLSL programs the device draws with, generated from pipeline state.
//
// A ProgramKey holds everything that changes the generated text: how vertices
// arrive (fixed-function positions, pre-transformed positions, or an
// assembled vertex program), the fixed-function texture stages or the
// assembled pixel program, alpha test, fog and specular. The cache links one
// program per key on first use and keeps it; uniforms that do not change the
// text (texture factor, fog range, alpha reference, viewport) are uploaded
// when their version differs from what the program saw last. Render thread only.
#pragma once

#include "platform/d3d/d3d_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace d3d {

class Shader;

enum class VertexKind : uint8_t { FixedFunction, Pretransformed, Program };
enum class FogKind : uint8_t { None, Vertex, Exp, Exp2, Linear };

struct StageKey {
    uint8_t colorOp, colorArg0, colorArg1, colorArg2;
    uint8_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
    uint8_t texCoord;  // texture coordinate set read by the stage
    uint8_t flags;     // StageFlags
};
enum StageFlags : uint8_t { STAGE_TEXTURE = 0x1, STAGE_RESULT_TEMP = 0x2, STAGE_PROJECTED = 0x4 };

struct ProgramKey {
    VertexKind vertexKind;
    FogKind fog;
    uint8_t fogVertexMode;  // fixed-function positions: FogMode computed per vertex
    uint8_t alphaFunc;      // Cmp, 0 = no alpha test
    uint8_t specular;
    uint8_t stageCount;     // fixed-function stages in use
    uint8_t projected;      // bit per stage: coordinates divided before the pixel program
    uint8_t projectDivisor[kMaxStages]; // component that divides a projected stage's coordinates
    uint8_t pad;
    uint32_t vsSerial, psSerial; // 0 = fixed function
    StageKey stages[kMaxStages];
    bool operator==(const ProgramKey &o) const;
};

struct ProgramKeyHash {
    size_t operator()(const ProgramKey &k) const;
};

struct Program {
    uint32_t name = 0;
    int locView, locDepth, locTFactor, locFog, locFogColor, locAlphaRef, locConst, locPoint, locVc, locPc;
    uint64_t uniformVersion = 0, vcVersion = 0, pcVersion = 0;
    uint32_t vsSerial = 0, psSerial = 0;
};

class ProgramCache {
public:
    ~ProgramCache();
    // The linked program for the key, or null when it does not compile (logged once).
    Program *Get(const ProgramKey &key, const Shader *vs, const Shader *ps, bool clipControl);
    void Forget(uint32_t shaderSerial);
    void Clear();

private:
    std::unordered_map<ProgramKey, std::unique_ptr<Program>, ProgramKeyHash> m_programs;
};

// The sources, exposed for the cache and its tests.
std::string VertexSource(const ProgramKey &key, const Shader *vs, bool clipControl);
std::string FragmentSource(const ProgramKey &key, const Shader *ps);

// Attribute locations of fixed-function and pre-transformed inputs.
int FixedInputLocation(uint8_t usage, uint8_t usageIndex);

} // namespace d3d
