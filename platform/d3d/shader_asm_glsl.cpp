// GLSL writer of the shader assembler.
//
// Every assembly register becomes a GLSL vec4 of the same name (r0, t1, v3),
// constants read the device's uniform arrays (vc for vertex, pc for pixel
// shaders) unless the text defines them, and each instruction becomes one
// statement that computes a vec4 and stores the components of its write mask.
// Co-issued pairs compute both results before storing either, as the hardware
// runs them at once. The text written here follows the device's own
// declarations of the vantor_* interface names (see shader_program.h), and
// outputs the text does not write keep the defaults the device gave them.
#include "platform/d3d/shader_asm_ir.h"

#include <cstdarg>
#include <cstdio>

namespace d3d::asmir {
namespace {

// Builds GLSL for a checked Program by joining strings. Run writes the declarations and the helper
// functions the code needs, then one function body, taking the instructions in order: Base and
// Source spell an operand, Expression combines operands into a vec4, Result adds scale and
// saturation, and Store assigns the masked components. Nothing is validated here, so register
// numbers, masks and pairings must already have passed Parse. Writer holds only a reference to the
// Program, which must outlive it.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char *format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // The result is cut at 511 characters, so only short pieces with bounded arguments go through
    // here; whole expressions are joined as std::string instead.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Nine significant digits let a float read back exactly. A value that prints as a whole number
// gets a fraction so that GLSL sees a float: 2 becomes "2.0", while 0.5 and 1e+10 stay as printed.
// Infinity and NaN would not give a valid literal; Definition keeps them out.
std::string FloatLiteral(float v) {
    std::string s = Format("%.9g", double(v));
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// Bit order gives component order: 0x7 becomes ".xyz" and 0x9 becomes ".xw".
std::string MaskSuffix(uint8_t mask) {
    std::string s = ".";
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i))
            s += "xyzw"[i];
    return s;
}

class Writer {
public:
    explicit Writer(const Program &program) : m_p(program) {}
    std::string Run();

private:
    bool IsVertex() const { return m_p.kind == ShaderKind::Vertex; }
    const Def *FindDef(int reg) const;
    std::string Base(const Src &src, int offset) const;
    std::string Source(const Src &src, int offset = 0) const;
    std::string Expression(const Instr &in) const;
    std::string Store(const Dst &dst, const std::string &value) const;
    std::string Result(const Instr &in) const;
    bool Uses(Op op) const;

    const Program &m_p;
};

const Def *Writer::FindDef(int reg) const {
    for (const Def &d : m_p.defs)
        if (d.reg == reg)
            return &d;
    return nullptr;
}

// The offset steps to a later matrix row. Rows choose separately between a defined constant and
// the uniform array, so a matrix at c4 with only c5 defined reads vc[4], then vantor_k5, then
// vc[6].
std::string Writer::Base(const Src &src, int offset) const {
    int index = src.index + offset;
    switch (src.reg) {
    case Reg::Temp: return Format("r%d", index);
    case Reg::Input: return Format("v%d", index);
    case Reg::Texture: return Format("t%d", index);
    case Reg::Const:
        if (src.relative)
            return Format("vantor_rc(a0.x + %d)", index);
        if (FindDef(index))
            return Format("vantor_k%d", index);
        return Format(IsVertex() ? "vc[%d]" : "pc[%d]", index);
    default: return "vec4(0.0)"; // the parser lets no other register be read
    }
}

// The swizzle is applied before the modifier, and a modified operand is put in parentheses so that
// it can stand beside an operator. For instance -v0_bx2 becomes (1.0 - 2.0 * v0), the negation of
// 2v - 1.
std::string Writer::Source(const Src &src, int offset) const {
    std::string s = Base(src, offset);
    bool identity = src.swizzle[0] == 0 && src.swizzle[1] == 1 && src.swizzle[2] == 2 && src.swizzle[3] == 3;
    if (!identity) {
        s += '.';
        for (uint8_t c : src.swizzle)
            s += "xyzw"[c];
    }
    switch (src.mod) {
    case SrcMod::None: return s;
    case SrcMod::Neg: return "(-" + s + ")";
    case SrcMod::Bias: return "(" + s + " - 0.5)";
    case SrcMod::NegBias: return "(0.5 - " + s + ")";
    case SrcMod::Bx2: return "(2.0 * " + s + " - 1.0)";
    case SrcMod::NegBx2: return "(1.0 - 2.0 * " + s + ")";
    case SrcMod::Comp: return "(1.0 - " + s + ")";
    }
    return s;
}

// The result is a vec4 in each case, with scalar results spread over all components, because Store
// may append any mask suffix and a co-issued pair keeps its results in vec4 variables.
std::string Writer::Expression(const Instr &in) const {
    auto s = [&](int i) { return Source(in.src[i]); };
    auto row = [&](int k) { return Source(in.src[1], k); };
    // One dot product per matrix row, with 0.0 for the rows the instruction lacks: m3x2 r0, v0, c4
    // uses c4 and c5 and fills z and w with zeros. The parser narrows the write mask so that those
    // zeros are not stored.
    auto dots = [&](int rows, bool three) {
        std::string e = "vec4(";
        for (int k = 0; k < 4; ++k) {
            if (k > 0)
                e += ", ";
            if (k >= rows)
                e += "0.0";
            else if (three)
                e += "dot((" + s(0) + ").xyz, (" + row(k) + ").xyz)";
            else
                e += "dot(" + s(0) + ", " + row(k) + ")";
        }
        return e + ")";
    };
    switch (in.op) {
    case Op::Mov: return s(0);
    case Op::Add: return "(" + s(0) + " + " + s(1) + ")";
    case Op::Sub: return "(" + s(0) + " - " + s(1) + ")";
    case Op::Mul: return "(" + s(0) + " * " + s(1) + ")";
    case Op::Mad: return "(" + s(0) + " * " + s(1) + " + " + s(2) + ")";
    case Op::Dp3: return "vec4(dot((" + s(0) + ").xyz, (" + s(1) + ").xyz))";
    case Op::Dp4: return "vec4(dot(" + s(0) + ", " + s(1) + "))";
    // Scalar instructions read the last component of the (replicated) swizzle.
    case Op::Rcp: return "vec4(1.0 / (" + s(0) + ").w)";
    case Op::Rsq: return "vec4(inversesqrt(abs((" + s(0) + ").w)))";
    case Op::Min: return "min(" + s(0) + ", " + s(1) + ")";
    case Op::Max: return "max(" + s(0) + ", " + s(1) + ")";
    case Op::Slt: return "vec4(lessThan(" + s(0) + ", " + s(1) + "))";
    case Op::Sge: return "vec4(greaterThanEqual(" + s(0) + ", " + s(1) + "))";
    case Op::Frc: return "fract(" + s(0) + ")";
    case Op::Exp: return "vec4(exp2((" + s(0) + ").w))";
    case Op::Expp: return "vantor_expp((" + s(0) + ").w)";
    case Op::Log:
    case Op::Logp: return "vec4(vantor_log((" + s(0) + ").w))";
    case Op::Lit: return "vantor_lit(" + s(0) + ")";
    case Op::Dst: return "vec4(1.0, (" + s(0) + ").y * (" + s(1) + ").y, (" + s(0) + ").z, (" + s(1) + ").w)";
    case Op::M4x4: return dots(4, false);
    case Op::M4x3: return dots(3, false);
    case Op::M3x4: return dots(4, true);
    case Op::M3x3: return dots(3, true);
    case Op::M3x2: return dots(2, true);
    // GLSL's mix takes the weight-0 value first, so the sources go in reverse. With src0 = 0.25,
    // src1 = 8 and src2 = 4 the result is 4 * 0.75 + 8 * 0.25 = 5.
    case Op::Lrp: return "mix(" + s(2) + ", " + s(1) + ", " + s(0) + ")";
    // The boolean form of mix selects per component without blending; exactly 0.5 is not greater,
    // so it takes src2.
    case Op::Cnd: return "mix(" + s(2) + ", " + s(1) + ", greaterThan(" + s(0) + ", vec4(0.5)))";
    // The destination number also picks the sampler and the coordinate set: tex t2 samples s2 at
    // vantor_t[2].xy. This is why the parser admits only t registers as its destination.
    case Op::Tex: return Format("texture(s%d, vantor_t[%d].xy)", in.dst.index, in.dst.index);
    case Op::Texcoord: return Format("vec4(clamp(vantor_t[%d].xyz, 0.0, 1.0), 1.0)", in.dst.index);
    case Op::Nop: break;
    }
    return "vec4(0.0)";
}

std::string Writer::Result(const Instr &in) const {
    std::string e = Expression(in);
    // Scaling must come before the clamp: 0.75 with _x2_sat becomes 1.5 and then 1.0, while the
    // other order would leave 1.5.
    if (in.scale != 1.0f)
        e = "(" + e + " * " + FloatLiteral(in.scale) + ")";
    if (in.saturate)
        e = "clamp(" + e + ", 0.0, 1.0)";
    return e;
}

std::string Writer::Store(const Dst &dst, const std::string &value) const {
    std::string name;
    switch (dst.reg) {
    case Reg::Temp: name = Format("r%d", dst.index); break;
    case Reg::Texture: name = Format("t%d", dst.index); break;
    case Reg::Pos: name = "vantor_pos"; break;
    case Reg::Color: name = Format("vantor_d%d", dst.index); break;
    case Reg::TexOut: name = Format("vantor_t[%d]", dst.index); break;
    case Reg::Fog: name = "o_fog"; break;
    case Reg::PSize: name = "o_psize"; break;
    // int() alone drops the fraction, so -0.5 would give 0; with floor it gives -1. The mask is
    // ignored because the parser accepts only a0.x.
    case Reg::Addr: return "    a0.x = int(floor((" + value + ").x));\n";
    default: return "";
    }
    if (dst.mask == 0xF)
        return "    " + name + " = " + value + ";\n";
    // The same suffix on both sides keeps components aligned: mask 0x8 stores the value's w in the
    // register's w and leaves x, y and z as they were.
    std::string m = MaskSuffix(dst.mask);
    return "    " + name + m + " = (" + value + ")" + m + ";\n";
}

bool Writer::Uses(Op op) const {
    for (const Instr &in : m_p.code)
        if (in.op == op)
            return true;
    return false;
}

std::string Writer::Run() {
    std::string out;
    // Only vertex shaders can set this, since the parser accepts a0 nowhere else, so vantor_rc can
    // count on vc being declared.
    bool relative = false;
    for (const Instr &in : m_p.code)
        for (int i = 0; i < in.srcCount; ++i)
            relative |= in.src[i].relative;

    if (IsVertex()) {
        for (const Decl &d : m_p.decls)
            out += Format("in vec4 v%d;\n", d.reg);
        // The array sizes and the register lists below repeat the limits in shader_asm_ir.h (192
        // is kVsConsts, r0 to r11 are kVsTemps). Change them together, or the parser will accept
        // registers that the GLSL does not declare.
        out += "uniform vec4 vc[192];\n";
    } else {
        out += "uniform vec4 pc[8];\n";
        for (int i = 0; i < kPsTextures; ++i)
            out += Format("uniform sampler2D s%d;\n", i);
    }
    for (const Def &d : m_p.defs)
        out += Format("const vec4 vantor_k%d = vec4(%s, %s, %s, %s);\n", d.reg, FloatLiteral(d.value[0]).c_str(),
                      FloatLiteral(d.value[1]).c_str(), FloatLiteral(d.value[2]).c_str(),
                      FloatLiteral(d.value[3]).c_str());
    if (relative) // out-of-range relative reads give 0, never another variable
        out += "vec4 vantor_rc(int i) { return (i >= 0 && i < 192) ? vc[i] : vec4(0.0); }\n";
    // log2(0) is undefined in GLSL, so zero gives the lowest finite float instead.
    if (Uses(Op::Log) || Uses(Op::Logp))
        out += "float vantor_log(float x) { x = abs(x); return x == 0.0 ? -3.4028235e38 : log2(x); }\n";
    if (Uses(Op::Expp))
        out += "vec4 vantor_expp(float x) { return vec4(exp2(floor(x)), fract(x), exp2(x), 1.0); }\n";
    // pow is undefined for a negative base, and for a zero base unless the exponent is positive.
    // It is therefore called only when y is above 0; otherwise the power counts as 1 for exponent
    // 0 and as 0 for the rest.
    if (Uses(Op::Lit))
        out += "vec4 vantor_lit(vec4 s) {\n"
               "    float p = clamp(s.w, -128.0, 128.0);\n"
               "    return vec4(1.0, max(s.x, 0.0), s.x > 0.0 ? (s.y > 0.0 ? pow(s.y, p) : (p == 0.0 ? 1.0 : 0.0)) "
               ": 0.0, 1.0);\n}\n";

    if (IsVertex()) {
        out += "void vantor_vertex()\n{\n";
        // Zeroed temporaries give a defined value to a register that is read before it is written.
        out += "    vec4 r0 = vec4(0.0), r1 = r0, r2 = r0, r3 = r0, r4 = r0, r5 = r0, r6 = r0, r7 = r0, r8 = r0, r9 = r0, "
               "r10 = r0, r11 = r0;\n";
        out += "    ivec4 a0 = ivec4(0);\n";
        // These are vec4 locals so that masked writes such as oFog.x compile. They start from the
        // device's values, so copying x back at the end changes nothing when the text writes
        // neither.
        out += "    vec4 o_fog = vec4(vantor_fog), o_psize = vec4(vantor_psize);\n";
    } else {
        out += "vec4 vantor_pixel()\n{\n";
        out += "    vec4 v0 = vantor_d0, v1 = vantor_d1;\n";
        out += "    vec4 r0 = vec4(0.0), r1 = r0, t0 = r0, t1 = r0, t2 = r0, t3 = r0;\n";
    }
    for (size_t i = 0; i < m_p.code.size(); ++i) {
        const Instr &in = m_p.code[i];
        // Both results are computed before either store. After add r0.rgb, r0, r1 a paired +mov
        // r1.a, r0.b must still see the old blue of r0. The braces let the next pair declare p0
        // and p1 again, and the extra ++i skips the second half.
        if (i + 1 < m_p.code.size() && m_p.code[i + 1].coissue) {
            const Instr &pair = m_p.code[i + 1];
            out += "    {\n    vec4 p0 = " + Result(in) + ";\n    vec4 p1 = " + Result(pair) + ";\n";
            out += Store(in.dst, "p0") + Store(pair.dst, "p1") + "    }\n";
            ++i;
        } else {
            out += Store(in.dst, Result(in));
        }
    }
    if (IsVertex())
        out += "    vantor_fog = o_fog.x;\n    vantor_psize = o_psize.x;\n}\n";
    else
        out += "    return r0;\n}\n";
    return out;
}

} // namespace

std::string EmitGlsl(const Program &program) {
    return Writer(program).Run();
}

} // namespace d3d::asmir
