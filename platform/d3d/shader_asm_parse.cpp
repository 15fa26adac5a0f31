// Parser of vs_1_1 and ps.1.1 assembly texts.
//
// The text is read line by line: ';' and '//' start comments, the first
// statement names the version, then each line holds one statement: an
// instruction ("mul_x2 r0.rgb, v0, t0", co-issued with a leading '+'), a
// declaration ("dcl_texcoord0 v9") or a constant definition ("def c0, 1, 0, 0, 1").
// Every statement is checked against the register set of its shader version;
// each fault is reported with its line number and parsing goes on, so one pass
// lists all faults of a text.
#include "platform/d3d/shader_asm_ir.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace d3d::asmir {
namespace {

// Reads assembly text into a Program and collects a message for each fault found. Run cuts the
// text into statements, and Statement passes them to Declaration, Definition or Instruction; the
// last uses Destination and Source, and register names are resolved by Register. An instruction is
// stored only after its checks pass. Order matters: the version decides which opcodes and
// registers exist, a vertex input must be declared before it is read, and a co-issued instruction
// pairs with the one stored last. Error alone marks the parse as failed.
struct OpInfo {
    const char *name;
    Op op;
    int srcCount;
    bool vs, ps;
    uint8_t impliedMask; // components the instruction writes (0xF = all)
};

// srcCount leaves out the destination, so mad with 3 sources takes 4 operands. The names hold no
// modifiers, since Instruction looks up only the part before the first underscore. An impliedMask
// below 0xF belongs to matrix forms with fewer than four rows.
constexpr OpInfo kOps[] = {
    {"nop", Op::Nop, 0, true, true, 0},
    {"mov", Op::Mov, 1, true, true, 0xF},
    {"add", Op::Add, 2, true, true, 0xF},
    {"sub", Op::Sub, 2, true, true, 0xF},
    {"mul", Op::Mul, 2, true, true, 0xF},
    {"mad", Op::Mad, 3, true, true, 0xF},
    {"dp3", Op::Dp3, 2, true, true, 0xF},
    {"dp4", Op::Dp4, 2, true, false, 0xF},
    {"rcp", Op::Rcp, 1, true, false, 0xF},
    {"rsq", Op::Rsq, 1, true, false, 0xF},
    {"min", Op::Min, 2, true, false, 0xF},
    {"max", Op::Max, 2, true, false, 0xF},
    {"slt", Op::Slt, 2, true, false, 0xF},
    {"sge", Op::Sge, 2, true, false, 0xF},
    {"frc", Op::Frc, 1, true, false, 0xF},
    {"exp", Op::Exp, 1, true, false, 0xF},
    {"expp", Op::Expp, 1, true, false, 0xF},
    {"log", Op::Log, 1, true, false, 0xF},
    {"logp", Op::Logp, 1, true, false, 0xF},
    {"lit", Op::Lit, 1, true, false, 0xF},
    {"dst", Op::Dst, 2, true, false, 0xF},
    {"m4x4", Op::M4x4, 2, true, false, 0xF},
    {"m4x3", Op::M4x3, 2, true, false, 0x7},
    {"m3x4", Op::M3x4, 2, true, false, 0xF},
    {"m3x3", Op::M3x3, 2, true, false, 0x7},
    {"m3x2", Op::M3x2, 2, true, false, 0x3},
    {"lrp", Op::Lrp, 3, false, true, 0xF},
    {"cnd", Op::Cnd, 3, false, true, 0xF},
    {"tex", Op::Tex, 0, false, true, 0xF},
    {"texcoord", Op::Texcoord, 0, false, true, 0xF},
};

struct UsageName {
    const char *name;
    DeclUsage usage;
};

// Longer names first where one is a prefix of another ("positiont", "position").
constexpr UsageName kUsages[] = {
    {"positiont", DeclUsage::PositionT}, {"position", DeclUsage::Position},
    {"blendweight", DeclUsage::BlendWeight}, {"blendindices", DeclUsage::BlendIndices},
    {"normal", DeclUsage::Normal}, {"psize", DeclUsage::PSize}, {"texcoord", DeclUsage::TexCoord},
    {"tangent", DeclUsage::Tangent}, {"binormal", DeclUsage::Binormal},
    {"tessfactor", DeclUsage::TessFactor}, {"color", DeclUsage::Color}, {"fog", DeclUsage::Fog},
    {"depth", DeclUsage::Depth}, {"sample", DeclUsage::Sample},
};

// The cast matters because tolower is undefined for negative char values, which bytes above 127
// can be.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Carriage returns count as space, so texts with CRLF line ends parse like those with plain
// newlines.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Succeeds only if the whole trimmed text is one decimal number that fits an int: "12" passes,
// while "", "12a", "+3" and an overflowing number fail. A minus sign is accepted, so callers check
// the lower bound themselves.
bool ParseInt(std::string_view s, int &value) {
    s = Trim(s);
    if (s.empty())
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float &value) {
    s = Trim(s);
    // from_chars does not accept a leading plus, so it is removed first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Allows the C-style suffix, as in "1.5f". Infinity and NaN still parse here; Definition turns
    // them away.
    if (ec == std::errc() && end != s.data() + s.size() && (*end == 'f' || *end == 'F'))
        ++end;
    return ec == std::errc() && end == s.data() + s.size();
}

// Letters from xyzw and rgba may be mixed. The -1 for anything else is what Destination and Source
// test to reject a bad letter.
int ComponentIndex(char c) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
    }
}

// Blank input gives no parts, which is what nop needs. Otherwise empty places are kept: "r0,,v0"
// gives three parts and "r0," gives two, so a stray comma shows up as a wrong count or an invalid
// register.
std::vector<std::string_view> SplitOperands(std::string_view s) {
    std::vector<std::string_view> parts;
    s = Trim(s);
    if (s.empty())
        return parts;
    size_t start = 0;
    // The loop runs one step past the end so that the last operand, which has no comma after it,
    // is added too.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ',') {
            parts.push_back(Trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    return parts;
}

class Parser {
public:
    Parser(Program &program, std::string &errors) : m_program(program), m_errors(errors) {}

    bool Run(std::string_view text);

private:
    void Error(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void Statement(std::string_view s);
    bool Version(std::string_view s);
    void Declaration(std::string_view opcode, std::string_view operands);
    void Definition(std::string_view operands);
    void Instruction(std::string_view opcode, std::string_view operands, bool coissue);
    bool Register(std::string_view name, Reg &reg, int &index, bool &relative);
    bool Destination(std::string_view s, Dst &dst);
    bool Source(std::string_view s, Src &src);
    bool CheckRange(Reg reg, int index, std::string_view name);
    bool IsVertex() const { return m_program.kind == ShaderKind::Vertex; }

    Program &m_program;
    std::string &m_errors;
    int m_line = 0;
    // Set once the first statement has been taken as the version, even if it was not a valid one.
    bool m_haveVersion = false;
    bool m_failed = false;
};

// Appends to the caller's error text without clearing it. A message is cut at 255 characters, and
// the second buffer leaves room for the line prefix and the newline, so a long operand cannot make
// two messages run together.
void Parser::Error(const char *format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char line[320];
    snprintf(line, sizeof line, "line %d: %s\n", m_line, text);
    m_errors += line;
    m_failed = true;
}

bool Parser::Run(std::string_view text) {
    // A length that counts the terminating zero (as the renderer passes) ends at it.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    size_t pos = 0;
    // With <= an empty text or a final newline still gives one last empty line, which is skipped;
    // pos then becomes size + 1 and ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        ++m_line;
        std::string_view line = text.substr(pos, end - pos);
        // npos is the largest size_t, so min picks whichever comment mark comes first and stays
        // npos when there is neither.
        size_t comment = std::min(line.find(';'), line.find("//"));
        if (comment != std::string_view::npos)
            line = line.substr(0, comment);
        line = Trim(line);
        if (!line.empty())
            Statement(line);
        pos = end + 1;
    }
    if (!m_haveVersion) {
        // The loop has left m_line at the end of the text, so it is set back to point the message
        // at the start.
        m_line = 1;
        Error("missing shader version (vs_1_1 or ps.1.1)");
    } else if (!m_program.code.empty() && m_program.code.front().coissue) {
        m_line = m_program.code.front().line;
        Error("co-issued instruction has no instruction to pair with");
    }
    return !m_failed;
}

// The kind changes only on a match; otherwise it keeps the Program default, Vertex, which
// Statement relies on when it carries on after a bad version.
bool Parser::Version(std::string_view s) {
    std::string v = Lower(s);
    if (v == "vs_1_1" || v == "vs.1.1") {
        m_program.kind = ShaderKind::Vertex;
        return true;
    }
    if (v == "ps_1_1" || v == "ps.1.1") {
        m_program.kind = ShaderKind::Pixel;
        return true;
    }
    return false;
}

void Parser::Statement(std::string_view s) {
    if (!m_haveVersion) {
        if (!Version(s)) {
            Error("expected the shader version (vs_1_1 or ps.1.1), found '%.*s'", int(s.size()), s.data());
            // Go on as a vertex shader so that later faults are still listed.
        }
        m_haveVersion = true;
        return;
    }
    bool coissue = false;
    // Run passes only non-empty statements, so front() is valid here. Space after the plus is
    // allowed: "+ mov" equals "+mov".
    if (s.front() == '+') {
        coissue = true;
        s = Trim(s.substr(1));
    }
    size_t space = s.find_first_of(" \t");
    std::string_view opcode = s.substr(0, space);
    std::string_view operands = space == std::string_view::npos ? std::string_view() : s.substr(space);
    std::string op = Lower(opcode);
    if (op.starts_with("dcl")) {
        // The fault is recorded but the declaration is still read, so later uses of its register
        // do not add misleading "not declared" messages.
        if (coissue)
            Error("'%s' cannot be co-issued", op.c_str());
        Declaration(op, operands);
    } else if (op == "def") {
        if (coissue)
            Error("'def' cannot be co-issued");
        Definition(operands);
    } else {
        Instruction(op, operands, coissue);
    }
}

void Parser::Declaration(std::string_view opcode, std::string_view operands) {
    if (!IsVertex()) {
        Error("declarations are not allowed in a pixel shader");
        return;
    }
    if (!opcode.starts_with("dcl_")) {
        Error("unknown declaration '%.*s'", int(opcode.size()), opcode.data());
        return;
    }
    std::string_view name = opcode.substr(4);
    const UsageName *usage = nullptr;
    for (const UsageName &u : kUsages) {
        // The first name that fits wins, and whatever follows it must be the usage index:
        // "texcoord3" gives TexCoord with 3, and "position" alone keeps index 0. With "position"
        // listed first, "positiont" would leave "t" to be read as a number and fail.
        if (name.starts_with(u.name)) {
            usage = &u;
            break;
        }
    }
    int usageIndex = 0;
    if (usage == nullptr || (name.size() > strlen(usage->name) && !ParseInt(name.substr(strlen(usage->name)), usageIndex)) ||
        usageIndex < 0 || usageIndex > 15) {
        Error("unknown declaration usage '%.*s'", int(name.size()), name.data());
        return;
    }
    std::vector<std::string_view> parts = SplitOperands(operands);
    if (parts.size() != 1) {
        Error("'%.*s' takes one input register", int(opcode.size()), opcode.data());
        return;
    }
    Dst dst;
    // A mask on the declared register is dropped: dcl_position v0.xyz declares the whole of v0.
    std::string_view regName = parts[0].substr(0, parts[0].find('.'));
    bool relative = false;
    if (!Register(regName, dst.reg, dst.index, relative))
        return;
    if (dst.reg != Reg::Input || relative) {
        Error("'%.*s' declares an input register, not '%.*s'", int(opcode.size()), opcode.data(), int(regName.size()),
              regName.data());
        return;
    }
    // A second declaration of the same register would make the writer emit the GLSL input twice.
    for (const Decl &d : m_program.decls) {
        if (d.reg == dst.index) {
            Error("input register v%d declared twice", dst.index);
            return;
        }
    }
    m_program.decls.push_back({dst.index, usage->usage, usageIndex});
}

void Parser::Definition(std::string_view operands) {
    std::vector<std::string_view> parts = SplitOperands(operands);
    if (parts.size() != 5) {
        Error("'def' takes a constant register and four values");
        return;
    }
    Reg reg;
    int index = 0;
    bool relative = false;
    if (!Register(parts[0], reg, index, relative))
        return;
    if (reg != Reg::Const || relative) {
        Error("'def' defines a constant register, not '%.*s'", int(parts[0].size()), parts[0].data());
        return;
    }
    Def def{index, {}};
    for (int i = 0; i < 4; ++i) {
        // The finite check is separate because from_chars accepts "inf" and "nan", which
        // FloatLiteral cannot write as GLSL.
        if (!ParseFloat(parts[1 + i], def.value[i]) || !std::isfinite(def.value[i])) {
            Error("'def' value '%.*s' is not a number", int(parts[1 + i].size()), parts[1 + i].data());
            return;
        }
    }
    // A repeated def replaces the earlier one, keeping one entry per register. The value holds for
    // the whole shader, also for instructions above the def, because the writer looks up
    // definitions only after parsing ends.
    for (Def &d : m_program.defs) {
        if (d.reg == index) {
            d = def;
            return;
        }
    }
    m_program.defs.push_back(def);
}

void Parser::Instruction(std::string_view opcode, std::string_view operands, bool coissue) {
    Instr in;
    in.line = m_line;
    in.coissue = coissue;
    // The opcode may carry result modifiers: mul_x2, lrp_sat, mad_x4_sat.
    std::string_view base = opcode.substr(0, opcode.find('_'));
    const OpInfo *info = nullptr;
    for (const OpInfo &o : kOps) {
        if (base == o.name) {
            info = &o;
            break;
        }
    }
    // An opcode of the other shader type is refused just like an unknown one: dp4 in a pixel
    // shader, lrp in a vertex shader.
    if (info == nullptr || (IsVertex() ? !info->vs : !info->ps)) {
        Error("unknown instruction '%.*s' in a %s shader", int(opcode.size()), opcode.data(),
              IsVertex() ? "vs_1_1" : "ps.1.1");
        return;
    }
    in.op = info->op;
    std::string_view mods = opcode.substr(base.size());
    // Takes one modifier per round. For mad_x4_sat, mods starts as "_x4_sat"; the first round sets
    // the scale to 4 and leaves "_sat", the second sets saturate. A trailing underscore gives an
    // empty modifier, which is reported as unknown.
    while (!mods.empty()) {
        mods.remove_prefix(1); // '_'
        std::string_view mod = mods.substr(0, mods.find('_'));
        mods.remove_prefix(mod.size());
        if (IsVertex()) {
            Error("instruction modifier '_%.*s' is not allowed in a vertex shader", int(mod.size()), mod.data());
            return;
        }
        if (mod == "sat") {
            in.saturate = true;
        } else if (mod == "x2") {
            in.scale = 2.0f;
        } else if (mod == "x4") {
            in.scale = 4.0f;
        } else if (mod == "d2") {
            in.scale = 0.5f;
        } else {
            Error("unknown instruction modifier '_%.*s'", int(mod.size()), mod.data());
            return;
        }
    }
    if (coissue && IsVertex()) {
        Error("co-issue is not allowed in a vertex shader");
        return;
    }
    std::vector<std::string_view> parts = SplitOperands(operands);
    // The destination counts as one operand, so tex, which has no sources, still expects one.
    int expected = info->op == Op::Nop ? 0 : 1 + info->srcCount;
    if (int(parts.size()) != expected) {
        Error("'%s' takes %d operand%s, found %d", info->name, expected, expected == 1 ? "" : "s", int(parts.size()));
        return;
    }
    // nop is checked but not stored. The writer would otherwise turn its default destination into
    // a statement that clears r0.
    if (info->op == Op::Nop)
        return;
    if (!Destination(parts[0], in.dst))
        return;
    // A full mask, written or implied, is narrowed to the rows that exist: m4x3 r0, v0, c0 stores
    // only .xyz (0x7). Any other mask must stay within them, so m3x2 r0.z is a fault.
    if (info->impliedMask != 0xF) {
        if (in.dst.mask != 0xF && (in.dst.mask & ~info->impliedMask)) {
            Error("'%s' writes only %s", info->name, info->impliedMask == 0x7 ? ".xyz" : ".xy");
            return;
        }
        in.dst.mask &= info->impliedMask;
    }
    if ((in.op == Op::Tex || in.op == Op::Texcoord) && in.dst.reg != Reg::Texture) {
        Error("'%s' writes a texture register t0..t3", info->name);
        return;
    }
    // The mask must be given: plain "mov a0, c0" has mask 0xF and is refused. The writer depends
    // on this, as it assigns a0.x without looking at the mask.
    if (in.dst.reg == Reg::Addr && (in.op != Op::Mov || in.dst.mask != 0x1)) {
        Error("the address register is written only by 'mov a0.x, ...'");
        return;
    }
    in.srcCount = info->srcCount;
    for (int i = 0; i < in.srcCount; ++i) {
        if (!Source(parts[1 + i], in.src[i]))
            return;
    }
    // This range test relies on the matrix opcodes standing next to each other in Op, from M4x4 to
    // M3x2.
    if (in.op >= Op::M4x4 && in.op <= Op::M3x2) {
        // The matrix takes consecutive registers from the one named.
        const Src &m = in.src[1];
        int rows = (in.op == Op::M4x4 || in.op == Op::M3x4) ? 4 : in.op == Op::M3x2 ? 2 : 3;
        // The vertex limits are enough because kOps allows matrix opcodes only in vertex shaders.
        int limit = m.reg == Reg::Const ? kVsConsts : kVsTemps;
        if (m.reg != Reg::Const && m.reg != Reg::Temp) {
            Error("the matrix of '%s' must be in constant or temporary registers", info->name);
            return;
        }
        // For m4x4, c188 passes since 188 + 4 = 192, and c189 does not. A relative matrix has no
        // known index yet; vantor_rc bounds its rows at run time.
        if (!m.relative && m.index + rows > limit) {
            Error("the matrix of '%s' runs past the last register", info->name);
            return;
        }
    }
    if (coissue) {
        // The last stored instruction must not itself be the second half of a pair, so three in a
        // row are refused. The writer relies on this when it consumes instructions two at a time.
        if (m_program.code.empty() || m_program.code.back().coissue) {
            Error("co-issued instruction has no instruction to pair with");
            return;
        }
        uint8_t first = m_program.code.back().dst.mask;
        // The masks must be exactly 0x7 and 0x8, in either order. Together they cover 0xF without
        // overlap, so the two stores cannot overwrite each other's components even when both name
        // the same register.
        if ((first | in.dst.mask) != 0xF || (first & in.dst.mask) != 0 || (first != 0x7 && first != 0x8)) {
            Error("co-issued instructions must write .rgb and .a");
            return;
        }
    }
    // The flags are set only here, after the checks, so a rejected instruction leaves no trace in
    // uses.
    if (in.dst.reg == Reg::Fog)
        m_program.uses |= kUsesFogOutput;
    if (in.dst.reg == Reg::PSize)
        m_program.uses |= kUsesPointSize;
    m_program.code.push_back(in);
}

// Limits are counts, so the last valid index is one less: r11 passes in a vertex shader, while a
// pixel shader stops at r1.
bool Parser::CheckRange(Reg reg, int index, std::string_view name) {
    int limit = 1;
    switch (reg) {
    case Reg::Temp: limit = IsVertex() ? kVsTemps : kPsTemps; break;
    case Reg::Input: limit = IsVertex() ? kVsInputs : kPsInputs; break;
    case Reg::Const: limit = IsVertex() ? kVsConsts : kPsConsts; break;
    case Reg::Texture: limit = kPsTextures; break;
    case Reg::Color: limit = kVsColors; break;
    case Reg::TexOut: limit = kVsTexOut; break;
    default: break;
    }
    if (index < 0 || index >= limit) {
        Error("register '%.*s' is out of range", int(name.size()), name.data());
        return false;
    }
    return true;
}

// Matches on a lowercased copy and keeps the original spelling for messages. Exact names are tried
// first, then prefixes followed by a number. A register the shader type lacks is passed over and
// ends as invalid, such as t0 in a vertex shader. Callers must look at `relative` themselves,
// because only some operands may use it.
bool Parser::Register(std::string_view name, Reg &reg, int &index, bool &relative) {
    relative = false;
    index = 0;
    std::string n = Lower(name);
    struct Named {
        const char *name;
        Reg reg;
        bool vs, ps;
    };
    static constexpr Named kFixed[] = {
        {"opos", Reg::Pos, true, false}, {"ofog", Reg::Fog, true, false},
        {"opts", Reg::PSize, true, false}, {"a0", Reg::Addr, true, false},
    };
    for (const Named &f : kFixed) {
        if (n == f.name && (IsVertex() ? f.vs : f.ps)) {
            reg = f.reg;
            return true;
        }
    }
    struct Prefix {
        const char *prefix;
        Reg reg;
        bool vs, ps;
    };
    static constexpr Prefix kPrefixes[] = {
        {"od", Reg::Color, true, false}, {"ot", Reg::TexOut, true, false}, {"r", Reg::Temp, true, true},
        {"v", Reg::Input, true, true},   {"c", Reg::Const, true, true},    {"t", Reg::Texture, false, true},
    };
    for (const Prefix &p : kPrefixes) {
        size_t len = strlen(p.prefix);
        if (!n.starts_with(p.prefix) || !(IsVertex() ? p.vs : p.ps))
            continue;
        std::string_view rest = std::string_view(n).substr(len);
        if (p.reg == Reg::Const && rest.starts_with('[')) {
            if (!rest.ends_with(']')) {
                Error("missing ']' in '%.*s'", int(name.size()), name.data());
                return false;
            }
            // c[n], c[a0.x], c[a0.x + n], c[n + a0.x], c[n + m]: the numbers add up.
            std::string_view inner = rest.substr(1, rest.size() - 2);
            size_t start = 0;
            // Terms are cut at plus signs, and the step at the end of the text closes the last
            // one. For c[2 + a0.x + 3] the terms 2 and 3 add up to index 5 and a0.x sets relative.
            // An empty term, as in c[] or c[4+], is a fault.
            for (size_t i = 0; i <= inner.size(); ++i) {
                if (i < inner.size() && inner[i] != '+')
                    continue;
                std::string_view term = Trim(inner.substr(start, i - start));
                start = i + 1;
                int value = 0;
                // a0 may appear once, and only in vertex shaders; a second one falls through to
                // the number test and fails there.
                if ((term == "a0.x" || term == "a0") && !relative && IsVertex()) {
                    // Testing index before adding, and each term against 192, keeps the sum at 382
                    // or less, so a long list of terms cannot overflow the int.
                    relative = true;
                } else if (ParseInt(term, value) && value >= 0 && value < kVsConsts && index < kVsConsts) {
                    index += value;
                } else {
                    Error("invalid constant index '%.*s'", int(name.size()), name.data());
                    return false;
                }
            }
            reg = Reg::Const;
            // A relative index is checked when the shader runs.
            return relative || CheckRange(reg, index, name);
        }
        // The digit test is needed on top of ParseInt, which would take "r-0" or "r 0" as register
        // 0.
        if (!ParseInt(rest, index) || rest.empty() || !std::isdigit(static_cast<unsigned char>(rest.front()))) {
            Error("invalid register '%.*s'", int(name.size()), name.data());
            return false;
        }
        reg = p.reg;
        return CheckRange(reg, index, name);
    }
    Error("invalid register '%.*s'", int(name.size()), name.data());
    return false;
}

bool Parser::Destination(std::string_view s, Dst &dst) {
    size_t dot = s.rfind('.');
    // The dot inside c[a0.x] belongs to the index, not to a mask. Ignoring it keeps the name
    // whole, so the message says that the register cannot be written.
    if (s.find(']') != std::string_view::npos && dot < s.find(']'))
        dot = std::string_view::npos;
    std::string_view name = s.substr(0, dot);
    bool relative = false;
    if (!Register(name, dst.reg, dst.index, relative))
        return false;
    bool writable = dst.reg != Reg::Input && dst.reg != Reg::Const;
    if (!writable || relative) {
        Error("register '%.*s' cannot be written", int(name.size()), name.data());
        return false;
    }
    if (dot != std::string_view::npos) {
        std::string_view mask = s.substr(dot + 1);
        dst.mask = 0;
        int last = -1;
        for (char c : mask) {
            int comp = ComponentIndex(c);
            // One test covers three faults: an unknown letter (-1 is never above last), a repeated
            // component and a wrong order. So .xw gives 0x9, while .wx and .xx fail.
            if (comp <= last) {
                Error("invalid write mask '.%.*s'", int(mask.size()), mask.data());
                return false;
            }
            dst.mask |= uint8_t(1 << comp);
            last = comp;
        }
        // Catches a dot with nothing after it, where the loop above has not run.
        if (dst.mask == 0) {
            Error("invalid write mask '.%.*s'", int(mask.size()), mask.data());
            return false;
        }
    }
    return true;
}

// Takes off a leading "-" or "1-", splits the rest into name, swizzle and suffix, then folds sign
// and suffix into one SrcMod. For -v0_bx2.rgb this gives register v0, swizzle 0, 1, 2, 2 and
// NegBx2. The caller's Src must be fresh, since the swizzle is left alone when the text has none.
bool Parser::Source(std::string_view s, Src &src) {
    bool negate = false;
    bool complement = false;
    if (s.starts_with('-')) {
        negate = true;
        s = Trim(s.substr(1));
    } else if (s.starts_with("1-") || s.starts_with("1 -")) {
        complement = true;
        s = Trim(s.substr(s.find('-') + 1));
    }
    // Register, then in either order a modifier suffix (_bias, _bx2) and a swizzle.
    std::string_view swizzle;
    std::string_view suffix;
    size_t close = s.find(']');
    // Starting at the bracket keeps the dot of a0.x inside the name, so c[a0.x + 4].wzyx splits
    // only before wzyx.
    size_t scanFrom = close == std::string_view::npos ? 0 : close;
    size_t cut = s.find_first_of("._", scanFrom);
    std::string_view name = s.substr(0, cut);
    std::string_view rest = cut == std::string_view::npos ? std::string_view() : s.substr(cut);
    while (!rest.empty()) {
        // The search starts at 1 to step over the piece's own "." or "_". A second swizzle or a
        // second suffix finds its slot taken and is reported.
        size_t next = rest.find_first_of("._", 1);
        std::string_view piece = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
        if (piece.front() == '.' && swizzle.empty())
            swizzle = piece.substr(1);
        else if (piece.front() == '_' && suffix.empty())
            suffix = piece.substr(1);
        else {
            Error("invalid source operand '%.*s'", int(s.size()), s.data());
            return false;
        }
    }
    bool relative = false;
    if (!Register(name, src.reg, src.index, relative))
        return false;
    src.relative = relative;
    bool readable = src.reg == Reg::Temp || src.reg == Reg::Input || src.reg == Reg::Const || src.reg == Reg::Texture;
    if (!readable) {
        Error("register '%.*s' cannot be read", int(name.size()), name.data());
        return false;
    }
    // The writer emits GLSL inputs for declared registers only, so reading an undeclared one would
    // produce a program that does not compile. Only declarations above this line count.
    if (src.reg == Reg::Input && IsVertex()) {
        bool declared = false;
        for (const Decl &d : m_program.decls)
            declared |= d.reg == src.index;
        if (!declared) {
            Error("input register v%d is read but not declared", src.index);
            return false;
        }
    }
    if (!swizzle.empty()) {
        if (swizzle.size() > 4) {
            Error("invalid swizzle '.%.*s'", int(swizzle.size()), swizzle.data());
            return false;
        }
        for (size_t i = 0; i < 4; ++i) {
            // A short swizzle repeats its last component: .xy reads .xyyy.
            int comp = ComponentIndex(swizzle[std::min(i, swizzle.size() - 1)]);
            if (comp < 0) {
                Error("invalid swizzle '.%.*s'", int(swizzle.size()), swizzle.data());
                return false;
            }
            src.swizzle[i] = uint8_t(comp);
        }
    }
    src.mod = SrcMod::None;
    if (!suffix.empty()) {
        // Suffixes belong to pixel shaders and cannot be joined with "1-", because SrcMod has no
        // value for that combination.
        if (IsVertex() || complement || (suffix != "bias" && suffix != "bx2")) {
            Error("invalid source modifier '_%.*s'", int(suffix.size()), suffix.data());
            return false;
        }
        bool bias = suffix == "bias";
        // Negation applies to the modified value: -r0_bias means -(r0 - 0.5), which the writer
        // spells as 0.5 - r0.
        src.mod = negate ? (bias ? SrcMod::NegBias : SrcMod::NegBx2) : (bias ? SrcMod::Bias : SrcMod::Bx2);
    } else if (negate) {
        src.mod = SrcMod::Neg;
    } else if (complement) {
        if (IsVertex()) {
            Error("the complement modifier '1-' is not allowed in a vertex shader");
            return false;
        }
        src.mod = SrcMod::Comp;
    }
    return true;
}

} // namespace

// Whatever the Program held before is dropped. After a failure it may hold the statements that
// passed, so it should be used only when the answer is true.
bool Parse(std::string_view text, Program &program, std::string &errors) {
    program = Program();
    Parser parser(program, errors);
    return parser.Run(text);
}

} // namespace d3d::asmir
