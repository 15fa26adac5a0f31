// Generation, linking and caching of the device's GLSL programs.
//
// Every vertex stage ends in the same main(): it gives the vantor_* globals
// Direct3D's defaults, runs vantor_vertex() (generated for fixed-function
// positions, or the assembler's program), then turns the Direct3D clip
// position into OpenGL's: y flipped (row 0 of every target is the top), and
// moved by half a pixel so pixel centres fall where Direct3D puts them. Clip z
// stays in [0, w] through clip control, or is remapped when that is missing.
// Pre-transformed vertices skip vantor_vertex(): their screen position maps
// straight to the viewport. Every fragment stage runs vantor_pixel() (the
// generated texture stages, or the assembler's program) and then applies
// specular, alpha test and fog as Direct3D does after the pixel stage.
#include "platform/d3d/program.h"

#include "platform/d3d/gl_api.h"
#include "platform/d3d/resource.h"
#include "platform/debug_output.h"

#include <cstring>

namespace d3d {

// Turns a ProgramKey into two GLSL texts and one linked program, and keeps the outcome per key. On
// a miss, ProgramCache::Get has VertexSource and FragmentSource write the stages, which meet
// through the vary_* names, then compiles them, fixes attribute locations, links and reads back
// uniform locations. The string helpers return GLSL expressions, not values, so choices made from
// the key cost nothing per pixel. Keys are compared and hashed as raw bytes, pad included, so
// whoever fills one must set every byte or equal states will miss each other.
bool ProgramKey::operator==(const ProgramKey &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }

// Xors in one byte and then multiplies, in the manner of FNV-1a, with wrap-around that is well
// defined for unsigned numbers. It covers the same bytes as operator==, so equal keys always hash
// alike; a field added to the key is picked up by both without a change here.
size_t ProgramKeyHash::operator()(const ProgramKey &k) const {
    const auto *p = reinterpret_cast<const uint8_t *>(&k);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof k; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return size_t(h);
}

namespace {

// Ties a vertex element's usage and index to an attribute location and to the GLSL name bound
// there. Usages 0 and 9 share location 0 and a_pos, because a position and a pre-transformed
// position arrive through the same input.
struct FixedInput {
    uint8_t usage, index;
    int location;
    const char *name;
};
// Position (or pre-transformed position), weights, normal, point size, two
// colours and eight texture coordinate sets, at the registers the renderer's
// vertex programs use for them.
const FixedInput kFixedInputs[] = {
    {0, 0, 0, "a_pos"}, {9, 0, 0, "a_pos"}, {1, 0, 1, "a_weight"}, {3, 0, 2, "a_normal"}, {4, 0, 4, "a_psize"},
    {10, 0, 3, "a_color0"}, {10, 1, 5, "a_color1"}, {2, 0, 7, "a_indices"},
    {5, 0, 8, "a_tex0"}, {5, 1, 9, "a_tex1"}, {5, 2, 10, "a_tex2"}, {5, 3, 11, "a_tex3"},
    {5, 4, 12, "a_tex4"}, {5, 5, 13, "a_tex5"}, {5, 6, 14, "a_tex6"}, {5, 7, 15, "a_tex7"},
};

// Must stay the first text of the vertex stage, since GLSL wants #version ahead of everything
// else. All varyings are declared here even if the fragment stage leaves some out: an output that
// nobody reads still links.
const char *kVertexHeader =
    "#version 130\n"
    "uniform vec4 u_view;\n"  // 1/width, 1/height, viewport x, viewport y
    "uniform vec4 u_depth;\n" // min z, 1 / (max z - min z)
    "uniform vec4 u_fog;\n"   // start, end, density, 1 / (end - start)
    "uniform vec4 u_point;\n" // size, min, max
    "out vec4 vary_d0;\nout vec4 vary_d1;\nout float vary_fog;\n"
    "out vec4 vary_t0;\nout vec4 vary_t1;\nout vec4 vary_t2;\nout vec4 vary_t3;\n"
    "out vec4 vary_t4;\nout vec4 vary_t5;\nout vec4 vary_t6;\nout vec4 vary_t7;\n";

// Declares just the inputs the generated text reads. Get also binds a_weight, a_normal, a_psize
// and a_indices, which OpenGL accepts for names that are not in the shader.
const char *kFixedInputDecls =
    "in vec4 a_pos;\nin vec4 a_color0;\nin vec4 a_color1;\n"
    "in vec4 a_tex0;\nin vec4 a_tex1;\nin vec4 a_tex2;\nin vec4 a_tex3;\n"
    "in vec4 a_tex4;\nin vec4 a_tex5;\nin vec4 a_tex6;\nin vec4 a_tex7;\n";

// Comes before vantor_vertex() in the text, because GLSL needs a global declared ahead of its use;
// main() and vantor_vertex() pass their results through these.
const char *kVertexGlobals =
    "vec4 vantor_pos;\nvec4 vantor_d0;\nvec4 vantor_d1;\nvec4 vantor_t[8];\nfloat vantor_fog;\nfloat vantor_psize;\n";

// Gives the text of the fog factor, where 1 leaves the colour alone and 0 is all fog. With start
// 10, end 50 and u_fog.w = 1/40, a distance of 20 gives (50 - 20) / 40 = 0.75. The result is not
// clamped here; the generated main() does that. Pass the distance as a single term, as the linear
// form puts no parentheses round it.
std::string FogFactor(uint8_t mode, const char *distance) {
    std::string d = distance;
    switch (mode) {
    case FOG_LINEAR: return "(u_fog.y - " + d + ") * u_fog.w";
    case FOG_EXP: return "exp(-(" + d + ") * u_fog.z)";
    case FOG_EXP2: return "exp(-((" + d + ") * u_fog.z) * ((" + d + ") * u_fog.z))";
    default: return "1.0";
    }
}

// The assembler's text with any #version line of its own neutralised (ours
// comes first), plus declarations it leaves to the device.
std::string ProgramText(const std::string &source) {
    std::string text = source;
    // Overwriting only the # turns "#version 120" into "//version 120", a comment up to the end of
    // its line. The search can resume at the same place because the new text no longer matches.
    for (size_t at = text.find("#version"); at != std::string::npos; at = text.find("#version", at))
        text.replace(at, 1, "//");
    return text;
}

// A plain substring match: a declaration counts only when spelt exactly as asked for, spacing
// included.
bool Declares(const std::string &source, const std::string &what) { return source.find(what) != std::string::npos; }

// Builds a vec4 expression for one stage argument; Operation appends the channels afterwards,
// hence the parentheses round anything compound. At stage 0 there is no earlier result, so
// TA_CURRENT reads the diffuse colour. An unknown selector reads as zero.
std::string Arg(uint8_t arg, uint32_t stage) {
    std::string base;
    switch (arg & TA_SELECTMASK) {
    case TA_DIFFUSE: base = "vantor_d0"; break;
    case TA_CURRENT: base = stage == 0 ? "vantor_d0" : "cur"; break;
    case TA_TEXTURE: base = "tex"; break;
    case TA_TFACTOR: base = "u_tfactor"; break;
    case TA_SPECULAR: base = "vantor_d1"; break;
    case TA_TEMP: base = "temp"; break;
    case TA_CONSTANT: base = "u_const[" + std::to_string(stage) + "]"; break;
    default: base = "vec4(0.0)"; break;
    }
    // Both modifiers may apply together: a diffuse alpha of 0.25 then gives 0.75 in all four
    // channels.
    if (arg & TA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
    if (arg & TA_ALPHAREPLICATE) base = "(" + base + ").aaaa";
    return base;
}

// One texture-stage operation on the channels `ch` (".rgb" or ".a").
std::string Operation(uint8_t op, const std::string &a0, const std::string &a1, const std::string &a2,
                      const std::string &ch, const std::string &current) {
    // x, y and z are the first, second and third arguments cut to the wanted channels; a0 is the
    // third one, used by multiply-add and lerp. xa stays the first argument's alpha even while
    // colour is being computed.
    std::string x = "(" + a1 + ")" + ch, y = "(" + a2 + ")" + ch, z = "(" + a0 + ")" + ch;
    std::string xa = "(" + a1 + ").a";
    bool rgb = ch == ".rgb";
    switch (op) {
    case TOP_SELECTARG1: return x;
    case TOP_SELECTARG2: return y;
    case TOP_MODULATE: return x + " * " + y;
    case TOP_MODULATE2X: return x + " * " + y + " * 2.0";
    case TOP_MODULATE4X: return x + " * " + y + " * 4.0";
    case TOP_ADD: return x + " + " + y;
    case TOP_ADDSIGNED: return x + " + " + y + " - 0.5";
    case TOP_ADDSIGNED2X: return "(" + x + " + " + y + " - 0.5) * 2.0";
    case TOP_SUBTRACT: return x + " - " + y;
    // For inputs in 0..1 the sum cannot pass 1: 0.5 and 0.5 give 1.0 - 0.25 = 0.75.
    case TOP_ADDSMOOTH: return x + " + " + y + " - " + x + " * " + y;
    // GLSL's mix returns its second operand at weight 1, so the first argument goes second. With x
    // = 0.8, y = 0.2 and a diffuse alpha of 0.25 the result is 0.35. The other blends and the lerp
    // keep this order.
    case TOP_BLENDDIFFUSEALPHA: return "mix(" + y + ", " + x + ", vantor_d0.a)";
    case TOP_BLENDTEXTUREALPHA: return "mix(" + y + ", " + x + ", tex.a)";
    case TOP_BLENDFACTORALPHA: return "mix(" + y + ", " + x + ", u_tfactor.a)";
    case TOP_BLENDCURRENTALPHA: return "mix(" + y + ", " + x + ", " + current + ".a)";
    // The first argument is taken as already multiplied by its alpha, so only the second one is
    // scaled.
    case TOP_BLENDTEXTUREALPHAPM: return x + " + " + y + " * (1.0 - tex.a)";
    // This and the next three operations bring alpha into the colour; on the alpha channel they
    // just pass the first argument.
    case TOP_MODULATEALPHA_ADDCOLOR: return rgb ? x + " + " + xa + " * " + y : x;
    case TOP_MODULATECOLOR_ADDALPHA: return rgb ? x + " * " + y + " + " + xa : x;
    case TOP_MODULATEINVALPHA_ADDCOLOR: return rgb ? "(1.0 - " + xa + ") * " + y + " + " + x : x;
    case TOP_MODULATEINVCOLOR_ADDALPHA: return rgb ? "(vec3(1.0) - " + x + ") * " + y + " + " + xa : x;
    case TOP_DOTPRODUCT3: {
        // Subtracting 0.5 from each side and multiplying by 4 equals a dot product of vectors
        // expanded from 0..1 to -1..1. Two arguments of (0.5, 0.5, 1.0) give 0.25 * 4 = 1. The
        // .rgb is fixed because the sum needs three channels whichever channel is asked for.
        std::string d = "clamp(dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5) * 4.0, 0.0, 1.0)";
        return rgb ? "vec3(" + d + ")" : d;
    }
    case TOP_MULTIPLYADD: return z + " + " + x + " * " + y;
    case TOP_LERP: return "mix(" + y + ", " + x + ", " + z + ")";
    default: return x; // premodulate and bump mapping are not used: the first argument passes
    }
}

// Writes vantor_pixel() as a straight run of stages. Each computes r from cur, temp and tex, then
// stores it in cur or temp. Since cur starts as the diffuse colour, a key with no stages returns
// the vertex colour; a last stage that writes to temp does not reach the result.
std::string FixedStages(const ProgramKey &key) {
    std::string s = "vec4 vantor_pixel() {\n    vec4 cur = vantor_d0;\n    vec4 temp = vec4(0.0);\n    vec4 tex;\n"
                    "    vec4 r;\n";
    // stageCount has to end before the first disabled stage: Operation has no case for TOP_DISABLE
    // and would pass the first argument instead.
    for (uint32_t i = 0; i < key.stageCount; ++i) {
        const StageKey &st = key.stages[i];
        std::string n = std::to_string(i);
        std::string coord = "vantor_t[" + std::to_string(st.texCoord) + "]";
        std::string uv = coord + ".xy";
        // The divisor is a component index, so 3 on set 0 yields "vantor_t[0].xy /
        // vantor_t[0][3]", a division by w.
        if (st.flags & STAGE_PROJECTED) uv += " / " + coord + "[" + std::to_string(key.projectDivisor[i]) + "]";
        s += (st.flags & STAGE_TEXTURE) ? "    tex = texture(s" + n + ", " + uv + ");\n" : "    tex = vec4(1.0);\n";
        std::string current = i == 0 ? "vantor_d0" : "cur";
        s += "    r.rgb = " +
             Operation(st.colorOp, Arg(st.colorArg0, i), Arg(st.colorArg1, i), Arg(st.colorArg2, i), ".rgb", current) +
             ";\n";
        // The dot product also fills alpha and overrides the stage's alpha operation. It can copy
        // r.r because all three colour channels hold the same number, and the r.rgb line has to
        // come first.
        if (st.colorOp == TOP_DOTPRODUCT3)
            s += "    r.a = r.r;\n";
        else if (st.alphaOp == TOP_DISABLE)
            s += "    r.a = " + current + ".a;\n";
        else
            s += "    r.a = " +
                 Operation(st.alphaOp, Arg(st.alphaArg0, i), Arg(st.alphaArg1, i), Arg(st.alphaArg2, i), ".a", current) +
                 ";\n";
        // Clamping after every stage, not just at the end, changes results: 0.5 * 0.8 * 4 = 1.6
        // enters the next stage as 1.0.
        s += std::string("    ") + ((st.flags & STAGE_RESULT_TEMP) ? "temp" : "cur") + " = clamp(r, 0.0, 1.0);\n";
    }
    return s + "    return cur;\n}\n";
}

// Null means that no comparison is to be written. That covers both "always" and 0, the key's value
// for no alpha test; CMP_NEVER gets null too, so the caller must handle it first.
const char *CompareOp(uint8_t func) {
    switch (func) {
    case CMP_LESS: return "<";
    case CMP_EQUAL: return "==";
    case CMP_LESSEQUAL: return "<=";
    case CMP_GREATER: return ">";
    case CMP_NOTEQUAL: return "!=";
    case CMP_GREATEREQUAL: return ">=";
    default: return nullptr;
    }
}

// Returns 0 on failure, after logging the compiler's message and the whole source, and leaves no
// shader object behind. On success the caller owns the name and deletes it.
GLuint Compile(GLenum type, const std::string &source) {
    GLuint shader = glCreateShader(type);
    const char *text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        plat::DebugOutput("d3d: shader does not compile:\n");
        plat::DebugOutput(log);
        plat::DebugOutput(source.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Maps a vertex element to its attribute, for example usage 5 index 2 to location 10. The result
// is -1 when the pair has no fixed input, so callers must test it before using it as a location.
int FixedInputLocation(uint8_t usage, uint8_t usageIndex) {
    for (const FixedInput &in : kFixedInputs)
        if (in.usage == usage && in.index == usageIndex) return in.location;
    return -1;
}

// vs is read only for VertexKind::Program and must not be null then; the other kinds ignore it.
std::string VertexSource(const ProgramKey &key, const Shader *vs, bool clipControl) {
    std::string s = kVertexHeader;
    if (key.vertexKind == VertexKind::Pretransformed) {
        s += kFixedInputDecls;
        // a_pos.w holds 1/w, with 0 taken as w = 1. In a 640 wide viewport at x = 0, a position of
        // 319.5 becomes (319.5 + 0.5) * 2 / 640 - 1 = 0, the centre. Y needs no flip as row 0 is
        // the top. Multiplying by w cancels OpenGL's divide, yet keeps interpolation
        // perspective-correct. Depth is taken back out of the viewport's range, so min z becomes 0
        // and max z becomes 1.
        s += "void main() {\n"
             "    float w = a_pos.w != 0.0 ? 1.0 / a_pos.w : 1.0;\n"
             "    vec2 ndc = (a_pos.xy + 0.5 - u_view.zw) * 2.0 * u_view.xy - 1.0;\n"
             "    float z = (a_pos.z - u_depth.x) * u_depth.y;\n";
        s += clipControl ? "    gl_Position = vec4(ndc, z, 1.0) * w;\n" : "    gl_Position = vec4(ndc, 2.0 * z - 1.0, 1.0) * w;\n";
        s += "    vary_d0 = a_color0;\n    vary_d1 = a_color1;\n"
             "    vary_t0 = a_tex0; vary_t1 = a_tex1; vary_t2 = a_tex2; vary_t3 = a_tex3;\n"
             "    vary_t4 = a_tex4; vary_t5 = a_tex5; vary_t6 = a_tex6; vary_t7 = a_tex7;\n"
             "    vary_fog = a_color1.a;\n"
             "    gl_PointSize = clamp(u_point.x, u_point.y, u_point.z);\n}\n";
        return s;
    }
    s += kVertexGlobals;
    // No matrix is applied here: the position goes on as a clip position with w = 1.
    if (key.vertexKind == VertexKind::FixedFunction) {
        s += kFixedInputDecls;
        s += "void vantor_vertex() {\n"
             "    vantor_pos = vec4(a_pos.xyz, 1.0);\n    vantor_d0 = a_color0;\n    vantor_d1 = a_color1;\n"
             "    vantor_t[0] = a_tex0; vantor_t[1] = a_tex1; vantor_t[2] = a_tex2; vantor_t[3] = a_tex3;\n"
             "    vantor_t[4] = a_tex4; vantor_t[5] = a_tex5; vantor_t[6] = a_tex6; vantor_t[7] = a_tex7;\n";
        // Without a vertex fog mode the specular alpha carries the fog factor; otherwise it is
        // computed from the absolute z of the position.
        s += key.fogVertexMode == FOG_NONE ? "    vantor_fog = a_color1.a;\n"
                                            : "    vantor_fog = " + FogFactor(key.fogVertexMode, "abs(a_pos.z)") + ";\n";
        s += "}\n";
    } else {
        const std::string &src = vs->source();
        // Declarations are added only where the program's text lacks them, since a second one
        // would not compile. Inputs are named v plus the register number, the same names Get binds
        // to locations.
        if (!Declares(src, "uniform vec4 vc[")) s += "uniform vec4 vc[192];\n";
        for (const Shader::Input &in : vs->inputs()) {
            std::string decl = "in vec4 v" + std::to_string(in.reg) + ";";
            if (!Declares(src, decl)) s += decl + "\n";
        }
        s += ProgramText(src) + "\n";
    }
    // GLSL globals start undefined, so the defaults must be written before vantor_vertex(), which
    // may leave some of them untouched.
    s += "void main() {\n"
         "    vantor_pos = vec4(0.0, 0.0, 0.0, 1.0);\n    vantor_d0 = vec4(1.0);\n    vantor_d1 = vec4(0.0);\n"
         "    for (int i = 0; i < 8; ++i) vantor_t[i] = vec4(0.0, 0.0, 0.0, 1.0);\n"
         "    vantor_fog = 1.0;\n    vantor_psize = u_point.x;\n"
         "    vantor_vertex();\n"
         "    vec4 p = vantor_pos;\n";
    // Offsets are scaled by w so that they survive the perspective divide. At a width of 640 a
    // pixel spans 2/640 of the clip range, so adding 1/640 moves by half a pixel. Without clip
    // control, 2z - w stretches [0, w] to [-w, w]: z = w/2 lands on 0.
    s += clipControl ? "    gl_Position = vec4(p.x + p.w * u_view.x, p.w * u_view.y - p.y, p.z, p.w);\n"
                     : "    gl_Position = vec4(p.x + p.w * u_view.x, p.w * u_view.y - p.y, 2.0 * p.z - p.w, p.w);\n";
    s += "    vary_d0 = clamp(vantor_d0, 0.0, 1.0);\n    vary_d1 = clamp(vantor_d1, 0.0, 1.0);\n"
         "    vary_t0 = vantor_t[0]; vary_t1 = vantor_t[1]; vary_t2 = vantor_t[2]; vary_t3 = vantor_t[3];\n"
         "    vary_t4 = vantor_t[4]; vary_t5 = vantor_t[5]; vary_t6 = vantor_t[6]; vary_t7 = vantor_t[7];\n"
         "    vary_fog = clamp(vantor_fog, 0.0, 1.0);\n"
         "    gl_PointSize = clamp(vantor_psize, u_point.y, u_point.z);\n}\n";
    return s;
}

// Interpolating unread varyings costs the software rasterizer per triangle:
// the fragment stage declares only the texture coordinates and colours it reads.
static uint32_t ReadTexcoords(const ProgramKey &key, const Shader *ps) {
    // One bit per coordinate set. A set left out here is not declared by FragmentSource and reads
    // as (0, 0, 0, 1) there.
    uint32_t sets = 0;
    if (ps == nullptr) {
        for (uint32_t i = 0; i < key.stageCount; ++i)
            if (key.stages[i].flags & STAGE_TEXTURE) sets |= 1u << key.stages[i].texCoord;
        return sets;
    }
    const std::string &src = ps->source();
    for (size_t at = src.find("vantor_t["); at != std::string::npos; at = src.find("vantor_t[", at + 1)) {
        // The index digit stands 9 characters on, just after "vantor_t[". "vantor_t[2]" sets bit
        // 2, while "vantor_t[i]" or a text that ends early asks for all eight sets, because which
        // one is read cannot be known.
        char c = at + 9 < src.size() ? src[at + 9] : ' ';
        if (c < '0' || c > '7' || (at + 10 < src.size() && src[at + 10] != ']')) return 0xFF; // computed index
        sets |= 1u << (c - '0');
    }
    return sets;
}

static bool ReadsSpecular(const ProgramKey &key, const Shader *ps) {
    if (ps != nullptr) return Declares(ps->source(), "vantor_d1");
    if (key.specular) return true;
    // All six arguments count, even those the stage's operation ignores; at worst a varying is
    // declared without need.
    for (uint32_t i = 0; i < key.stageCount; ++i) {
        const StageKey &st = key.stages[i];
        for (uint8_t arg : {st.colorArg0, st.colorArg1, st.colorArg2, st.alphaArg0, st.alphaArg1, st.alphaArg2})
            if ((arg & TA_SELECTMASK) == TA_SPECULAR) return true;
    }
    return false;
}

// A null ps selects the generated texture stages. The order in main() matters: globals are filled
// before vantor_pixel() runs, then specular is added, then the alpha test, then fog.
std::string FragmentSource(const ProgramKey &key, const Shader *ps) {
    uint32_t sets = ReadTexcoords(key, ps);
    bool specular = ReadsSpecular(key, ps);
    std::string s = "#version 130\n"
                    "uniform vec4 u_tfactor;\nuniform vec4 u_const[8];\nuniform vec4 u_fog;\nuniform vec4 u_fogColor;\n"
                    "uniform float u_alphaRef;\n"
                    "in vec4 vary_d0;\n"
                    "vec4 vantor_d0;\nvec4 vantor_d1;\nvec4 vantor_t[8];\n";
    if (specular) s += "in vec4 vary_d1;\n";
    if (key.fog == FogKind::Vertex) s += "in float vary_fog;\n";
    for (uint32_t i = 0; i < kMaxStages; ++i)
        if (sets & (1u << i)) s += "in vec4 vary_t" + std::to_string(i) + ";\n";
    if (ps != nullptr) {
        const std::string &src = ps->source();
        if (!Declares(src, "uniform vec4 pc[")) s += "uniform vec4 pc[8];\n";
        for (int i = 0; i < 4; ++i) {
            std::string decl = "uniform sampler2D s" + std::to_string(i) + ";";
            if (!Declares(src, decl)) s += decl + "\n";
        }
        s += ProgramText(src) + "\n";
    } else {
        // Samplers exist just for stages with a texture, the same flag that makes FixedStages emit
        // a texture() call.
        for (uint32_t i = 0; i < key.stageCount; ++i)
            if (key.stages[i].flags & STAGE_TEXTURE) s += "uniform sampler2D s" + std::to_string(i) + ";\n";
        s += FixedStages(key);
    }
    s += "void main() {\n    vantor_d0 = vary_d0;\n";
    s += specular ? "    vantor_d1 = vary_d1;\n" : "    vantor_d1 = vec4(0.0);\n";
    for (uint32_t i = 0; i < kMaxStages; ++i) {
        std::string t = "vantor_t[" + std::to_string(i) + "]";
        if (!(sets & (1u << i))) {
            s += "    " + t + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
            continue;
        }
        s += "    " + t + " = vary_t" + std::to_string(i);
        // With a pixel program all four components are divided up front. The generated stages
        // divide inside FixedStages, so the test on ps keeps them from being divided twice.
        if (ps != nullptr && (key.projected & (1u << i)))
            s += " / vary_t" + std::to_string(i) + "[" + std::to_string(key.projectDivisor[i]) + "]";
        s += ";\n";
    }
    s += "    vec4 c = clamp(vantor_pixel(), 0.0, 1.0);\n";
    if (key.specular) s += "    c.rgb = min(c.rgb + vantor_d1.rgb, vec3(1.0));\n";
    // Has to precede CompareOp, whose null for this function would otherwise let every pixel
    // through.
    if (key.alphaFunc == CMP_NEVER)
        s += "    discard;\n";
    else if (const char *op = CompareOp(key.alphaFunc))
        s += std::string("    if (!(floor(c.a * 255.0 + 0.5) ") + op + " u_alphaRef)) discard;\n";
    // The per-pixel kinds measure by gl_FragCoord.z, the window depth, so for them u_fog's start
    // and end are depths as well. Vertex fog arrives already computed and interpolated.
    switch (key.fog) {
    case FogKind::None: break;
    case FogKind::Vertex: s += "    float f = vary_fog;\n"; break;
    case FogKind::Exp: s += "    float f = " + FogFactor(FOG_EXP, "gl_FragCoord.z") + ";\n"; break;
    case FogKind::Exp2: s += "    float f = " + FogFactor(FOG_EXP2, "gl_FragCoord.z") + ";\n"; break;
    case FogKind::Linear: s += "    float f = " + FogFactor(FOG_LINEAR, "gl_FragCoord.z") + ";\n"; break;
    }
    // Alpha stays as it was. A factor of 0.75 keeps three quarters of the colour and takes a
    // quarter from the fog.
    if (key.fog != FogKind::None) s += "    c.rgb = mix(u_fogColor.rgb, c.rgb, clamp(f, 0.0, 1.0));\n";
    return s + "    gl_FragColor = c;\n}\n";
}

// Deletes OpenGL programs, so the context must still be current when the cache is destroyed.
ProgramCache::~ProgramCache() { Clear(); }

void ProgramCache::Clear() {
    for (auto &entry : m_programs)
        if (entry.second->name) glDeleteProgram(entry.second->name);
    m_programs.clear();
}

// Drops every program that used the shader in either stage, which leaves earlier pointers from Get
// dangling; GlBackend::ForgetShader clears its own at the same moment. A serial of 0 stands for
// fixed function and would match all programs with such a stage.
void ProgramCache::Forget(uint32_t serial) {
    for (auto it = m_programs.begin(); it != m_programs.end();) {
        if (it->second->vsSerial == serial || it->second->psSerial == serial) {
            if (it->second->name) glDeleteProgram(it->second->name);
            it = m_programs.erase(it);
        } else {
            ++it;
        }
    }
}

// vs and ps must be the shaders whose serials are in the key. clipControl is not part of the key,
// so it has to stay the same for the life of the cache. The pointer stays valid while the map
// grows, until Forget or Clear.
Program *ProgramCache::Get(const ProgramKey &key, const Shader *vs, const Shader *ps, bool clipControl) {
    auto found = m_programs.find(key);
    // A key that failed keeps an entry with name 0, so later draws get null at once instead of
    // compiling and logging again.
    if (found != m_programs.end()) return found->second->name ? found->second.get() : nullptr;

    auto program = std::make_unique<Program>();
    program->vsSerial = key.vsSerial;
    program->psSerial = key.psSerial;
    GLuint v = Compile(GL_VERTEX_SHADER, VertexSource(key, vs, clipControl));
    GLuint f = Compile(GL_FRAGMENT_SHADER, FragmentSource(key, ps));
    if (v && f) {
        GLuint p = glCreateProgram();
        glAttachShader(p, v);
        glAttachShader(p, f);
        // Locations take effect at link time, so they must be bound before glLinkProgram. Input v3
        // goes to location 3.
        if (key.vertexKind == VertexKind::Program) {
            for (const Shader::Input &in : vs->inputs())
                glBindAttribLocation(p, in.reg, std::string(1, 'v').append(std::to_string(in.reg)).c_str());
        } else {
            for (const FixedInput &in : kFixedInputs) glBindAttribLocation(p, GLuint(in.location), in.name);
        }
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (ok) {
            program->name = p;
        } else {
            char log[2048];
            glGetProgramInfoLog(p, sizeof log, nullptr, log);
            plat::DebugOutput("d3d: program does not link:\n");
            plat::DebugOutput(log);
            glDeleteProgram(p);
        }
    }
    // Shaders attached to a linked program live on until that program is deleted, so the names can
    // go now.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (program->name) {
        GLuint p = program->name;
        // A uniform the linker dropped, or one this key's text does not have, gets -1, which
        // OpenGL's uniform calls silently ignore.
        program->locView = glGetUniformLocation(p, "u_view");
        program->locDepth = glGetUniformLocation(p, "u_depth");
        program->locTFactor = glGetUniformLocation(p, "u_tfactor");
        program->locFog = glGetUniformLocation(p, "u_fog");
        program->locFogColor = glGetUniformLocation(p, "u_fogColor");
        program->locAlphaRef = glGetUniformLocation(p, "u_alphaRef");
        program->locConst = glGetUniformLocation(p, "u_const");
        program->locPoint = glGetUniformLocation(p, "u_point");
        program->locVc = glGetUniformLocation(p, "vc");
        program->locPc = glGetUniformLocation(p, "pc");
        for (int i = 0; i < int(kMaxStages); ++i) {
            int loc = glGetUniformLocation(p, std::string(1, 's').append(std::to_string(i)).c_str());
            // Sampler s2 always reads texture unit 2, so this is set once per program. The call
            // names the program directly and leaves the one in use alone.
            if (loc >= 0) glProgramUniform1i(p, loc, i);
        }
    }
    // Taken before the move below empties the pointer; the Program itself stays where it is on the
    // heap.
    Program *result = program->name ? program.get() : nullptr;
    m_programs.emplace(key, std::move(program));
    return result;
}

} // namespace d3d
