// The assembler's internal form of one shader: a parsed, validated list of
// instructions plus the declarations and constant definitions. The parser
// (shader_asm_parse.cpp) fills it from the text, the GLSL writer
// (shader_asm_glsl.cpp) turns it into the program text; nobody else sees it.
#pragma once

#include "platform/d3d/shader_program.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace d3d::asmir {

enum class Reg : uint8_t {
    Temp,     // r
    Input,    // v (vertex inputs; diffuse and specular in pixel shaders)
    Const,    // c
    Addr,     // a0
    Texture,  // t (pixel shaders)
    Pos,      // oPos
    Fog,      // oFog
    PSize,    // oPts
    Color,    // oD0, oD1
    TexOut,   // oT0..oT7
};

enum class SrcMod : uint8_t { None, Neg, Bias, NegBias, Bx2, NegBx2, Comp };

enum class Op : uint8_t {
    Nop, Mov, Add, Sub, Mul, Mad, Dp3, Dp4, Rcp, Rsq, Min, Max, Slt, Sge, Frc,
    Exp, Expp, Log, Logp, Lit, Dst, M4x4, M4x3, M3x4, M3x3, M3x2, Lrp, Cnd, Tex, Texcoord,
};

struct Src {
    Reg reg = Reg::Temp;
    int index = 0;
    bool relative = false;        // c[a0.x + index]
    uint8_t swizzle[4] = {0, 1, 2, 3};
    SrcMod mod = SrcMod::None;
};

struct Dst {
    Reg reg = Reg::Temp;
    int index = 0;
    uint8_t mask = 0xF;           // bit 0 = x/r ... bit 3 = w/a
};

struct Instr {
    Op op = Op::Nop;
    int line = 0;
    bool coissue = false;         // '+' prefix: runs together with the previous one
    bool saturate = false;
    float scale = 1.0f;           // _x2, _x4, _d2
    Dst dst;
    Src src[3];
    int srcCount = 0;
};

struct Def {
    int reg;
    float value[4];
};

struct Decl {
    int reg;
    DeclUsage usage;
    int usageIndex;
};

struct Program {
    ShaderKind kind = ShaderKind::Vertex;
    std::vector<Instr> code;
    std::vector<Def> defs;
    std::vector<Decl> decls;
    uint32_t uses = 0;            // ShaderUses bits
};

// Register limits of vs_1_1 and ps.1.1.
constexpr int kVsTemps = 12, kVsInputs = 16, kVsConsts = 192, kVsColors = 2, kVsTexOut = 8;
constexpr int kPsTemps = 2, kPsTextures = 4, kPsInputs = 2, kPsConsts = 8;

// Parses and checks the text; on failure appends "line N: ..." lines to errors.
bool Parse(std::string_view text, Program &program, std::string &errors);

// The GLSL body of a parsed program (see shader_program.h for what it defines).
std::string EmitGlsl(const Program &program);

} // namespace d3d::asmir
