// The device stand-in of the shader tests (see shader_gl.h).
#define GL_GLEXT_PROTOTYPES
#include "platform/shader_gl.h"

#include "platform/d3d/shader_asm.h"

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

namespace shadertest {
namespace {

// The device's entry points: clip z goes from Direct3D's [0, w] to GL's [-w, w].
// The device's side: its declarations first, then the blob, then its main().
// Vertex outputs start at Direct3D's defaults; clip z goes from Direct3D's
// [0, w] to GL's [-w, w]. Pixel inputs arrive clamped, projected stages are
// divided by their fourth component, and the tests may show the fog factor as
// the pixel colour (vantor_show_fog).
const char *kVertexPrelude = "#version 130\n"
                             "vec4 vantor_pos;\nvec4 vantor_d0;\nvec4 vantor_d1;\nvec4 vantor_t[8];\n"
                             "float vantor_fog;\nfloat vantor_psize;\n";
const char *kVertexMain = "out vec4 vary_d0;\nout vec4 vary_d1;\nout vec4 vary_t[8];\nout float vary_fog;\n"
                          "void main()\n{\n"
                          "    vantor_pos = vec4(0.0, 0.0, 0.0, 1.0);\n"
                          "    vantor_d0 = vec4(1.0);\n"
                          "    vantor_d1 = vec4(0.0);\n"
                          "    for (int i = 0; i < 8; ++i)\n"
                          "        vantor_t[i] = vec4(0.0, 0.0, 0.0, 1.0);\n"
                          "    vantor_fog = 1.0;\n"
                          "    vantor_psize = 1.0;\n"
                          "    vantor_vertex();\n"
                          "    gl_Position = vec4(vantor_pos.xy, 2.0 * vantor_pos.z - vantor_pos.w, vantor_pos.w);\n"
                          "    gl_PointSize = 1.0;\n"
                          "    vary_d0 = clamp(vantor_d0, 0.0, 1.0);\n"
                          "    vary_d1 = clamp(vantor_d1, 0.0, 1.0);\n"
                          "    for (int i = 0; i < 8; ++i)\n"
                          "        vary_t[i] = vantor_t[i];\n"
                          "    vary_fog = vantor_fog;\n"
                          "}\n";
// Goes ahead of the blob because the version directive must open the source and the blob's code
// refers to these globals.
const char *kPixelPrelude = "#version 130\nvec4 vantor_d0;\nvec4 vantor_d1;\nvec4 vantor_t[8];\n";
// The varyings are copied into globals because GLSL inputs are read-only and the blob reads the
// vantor_ names. The test i < 4 comes first, so vantor_projected is not indexed past its four
// elements. Projection divides the whole vector: (0.2, 0.5, 0.25, 0.25) becomes (0.8, 2, 1, 1).
const char *kPixelMain = "in vec4 vary_d0;\nin vec4 vary_d1;\nin vec4 vary_t[8];\nin float vary_fog;\n"
                         "uniform bool vantor_show_fog;\n"
                         "uniform bool vantor_projected[4];\n"
                         "void main()\n{\n"
                         "    vantor_d0 = vary_d0;\n"
                         "    vantor_d1 = vary_d1;\n"
                         "    for (int i = 0; i < 8; ++i)\n"
                         "        vantor_t[i] = (i < 4 && vantor_projected[i]) ? vary_t[i] / vary_t[i].w : vary_t[i];\n"
                         "    vec4 c = clamp(vantor_pixel(), 0.0, 1.0);\n"
                         "    gl_FragColor = vantor_show_fog ? vec4(vary_fog, 0.0, 0.0, 1.0) : c;\n"
                         "}\n";

// Joins prelude, blob and main() into one source. The blob's header picks the texts while `stage`
// picks the GL shader type, so the caller must pass a matching pair. Returns 0 on failure, with
// the reason appended to `log`.
GLuint Compile(GLenum stage, const d3d::ShaderProgramView &view, std::string &log) {
    bool vertex = view.header.kind == d3d::ShaderKind::Vertex;
    const char *prelude = vertex ? kVertexPrelude : kPixelPrelude;
    const char *main = vertex ? kVertexMain : kPixelMain;
    const GLchar *sources[] = {prelude, view.glsl.data(), main};
    // A length of -1 marks a null-terminated string; the blob's text is passed with its own size
    // and so needs no terminator.
    GLint lengths[] = {-1, GLint(view.glsl.size()), -1};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 3, sources, lengths);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // The message is appended, not assigned, so a failed vertex shader's text survives a failed
    // pixel shader. The prelude is printed too, which lets line numbers in the driver's message be
    // counted from the version line.
    if (!ok) {
        char text[4096];
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log += text;
        log += "\n--- source ---\n";
        log += prelude;
        log += view.glsl;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// One window and context for the whole test program, never torn down: closing
// them unloads the GL driver, whose own allocations would then show up as
// leaks under the address sanitizer.
struct SharedContext {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
    // Every early return leaves `context` null and the reason in `error`; GlContext::Ok() rests on
    // that null.
    SharedContext() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        // Attributes have to be set before the window is created, since its pixel format is chosen
        // then. The compatibility profile allows gl_FragColor and drawing from client memory
        // without a vertex array object; the alpha bits let tests read alpha back.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        window = SDL_CreateWindow("shader test", 0, 0, GlContext::kSize, GlContext::kSize,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window == nullptr) {
            error = SDL_GetError();
            return;
        }
        context = SDL_GL_CreateContext(window);
        if (context == nullptr) {
            error = SDL_GetError();
            return;
        }
        glViewport(0, 0, GlContext::kSize, GlContext::kSize);
        // Without this GL ignores the gl_PointSize that the vertex main() writes.
        glEnable(GL_PROGRAM_POINT_SIZE);
    }
};

// The static is built on the first call, and later objects copy the same context and error. A
// failed first attempt is therefore not retried: later fixtures report the same error.
GlContext::GlContext() {
    static SharedContext *shared = new SharedContext;
    m_context = shared->context;
    m_error = shared->error;
}

// Reads both blobs, compiles, links, then points the samplers at their units. m_program is
// assigned only after a successful link, so on every earlier exit Ok() is false, the destructor
// has nothing to delete and Log() tells why.
LinkedProgram::LinkedProgram(const std::vector<uint8_t> &vertexBlob, const std::vector<uint8_t> &pixelBlob) {
    d3d::ShaderProgramView vs, ps;
    if (!d3d::ReadShaderProgram(vertexBlob.data(), vertexBlob.size(), vs) ||
        !d3d::ReadShaderProgram(pixelBlob.data(), pixelBlob.size(), ps)) {
        m_log = "malformed blob";
        return;
    }
    // Both shaders are compiled before either result is tested, so one run logs the errors of
    // both.
    GLuint v = Compile(GL_VERTEX_SHADER, vs, m_log);
    GLuint f = Compile(GL_FRAGMENT_SHADER, ps, m_log);
    if (v == 0 || f == 0) {
        // One of the two may be 0 here; glDeleteShader ignores 0.
        glDeleteShader(v);
        glDeleteShader(f);
        return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    // Ties register n to attribute location n, for example v7 to location 7, which is what
    // SetInput() and the draw functions count on. Bindings take effect at link time, so this must
    // come before glLinkProgram.
    for (uint32_t i = 0; i < vs.header.inputCount; ++i) {
        std::string name = "v" + std::to_string(vs.inputs[i].reg);
        glBindAttribLocation(program, vs.inputs[i].reg, name.c_str());
    }
    glLinkProgram(program);
    // The shaders are still attached, so GL just marks them and frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[4096];
        glGetProgramInfoLog(program, sizeof text, nullptr, text);
        m_log += text;
        glDeleteProgram(program);
        return;
    }
    m_program = program;
    // glUniform1i acts on the program in use, so this must precede the sampler loop. A sampler the
    // program does not use has location -1, which GL ignores.
    glUseProgram(program);
    for (int s = 0; s < 4; ++s) {
        std::string name = "s" + std::to_string(s);
        glUniform1i(glGetUniformLocation(program, name.c_str()), s);
    }
}

LinkedProgram::~LinkedProgram() {
    if (m_program)
        glDeleteProgram(m_program);
}

void LinkedProgram::Use() const {
    glUseProgram(m_program);
}

// Makes the program current first, because glUniform4f writes to the current one. A register the
// linked program does not use yields location -1 and the call does nothing, so tests may set
// constants freely.
void LinkedProgram::SetVertexConstant(int reg, Rgba v) const {
    glUseProgram(m_program);
    std::string name = "vc[" + std::to_string(reg) + "]";
    glUniform4f(glGetUniformLocation(m_program, name.c_str()), v.r, v.g, v.b, v.a);
}

void LinkedProgram::SetPixelConstant(int reg, Rgba v) const {
    glUseProgram(m_program);
    std::string name = "pc[" + std::to_string(reg) + "]";
    glUniform4f(glGetUniformLocation(m_program, name.c_str()), v.r, v.g, v.b, v.a);
}

void LinkedProgram::ShowFog(bool on) const {
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "vantor_show_fog"), on ? 1 : 0);
}

// Covers stages 0 to 3, the size of the uniform array; for another stage the lookup gives -1 and
// nothing changes.
void LinkedProgram::SetProjected(int stage, bool on) const {
    glUseProgram(m_program);
    std::string name = "vantor_projected[" + std::to_string(stage) + "]";
    glUniform1i(glGetUniformLocation(m_program, name.c_str()), on ? 1 : 0);
}

// Row s goes to texture unit s, the unit LinkedProgram gives to sampler s. No mipmaps are
// uploaded, so the nearest minifying filter is required: with GL's default filter the texture
// would be incomplete. Values are stored as bytes, so 0.25 comes back as 64/255, about 0.251.
StageTextures::StageTextures(const std::vector<std::vector<Rgba>> &rows) {
    m_names.resize(rows.size());
    glGenTextures(GLsizei(rows.size()), m_names.data());
    for (size_t s = 0; s < rows.size(); ++s) {
        glActiveTexture(GLenum(GL_TEXTURE0 + s));
        glBindTexture(GL_TEXTURE_2D, m_names[s]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        std::vector<float> texels;
        for (const Rgba &c : rows[s])
            texels.insert(texels.end(), {c.r, c.g, c.b, c.a});
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(rows[s].size()), 1, 0, GL_RGBA, GL_FLOAT, texels.data());
    }
    // Later texture calls then act on unit 0 again; the bindings of the other units stay.
    glActiveTexture(GL_TEXTURE0);
}

StageTextures::~StageTextures() {
    glDeleteTextures(GLsizei(m_names.size()), m_names.data());
}

// The expectation is not fatal, so after a failure the caller still receives whatever the
// assembler left in the blob.
std::vector<uint8_t> MustAssemble(const std::string &text) {
    std::vector<uint8_t> blob;
    std::string errors;
    bool ok = d3d::AssembleShader(text, blob, errors);
    EXPECT_TRUE(ok) << errors << "\nin:\n" << text;
    return blob;
}

// Row 0 is at the bottom, as GL counts, unlike the top-down rows of Direct3D.
Rgba ReadPixel(int x, int y) {
    float p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, p);
    return {p[0], p[1], p[2], p[3]};
}

void SetInput(int reg, Rgba v) {
    glVertexAttrib4f(GLuint(reg), v.r, v.g, v.b, v.a);
}

Rgba DrawQuad(const LinkedProgram &program) {
    // Strip order: bottom left, bottom right, top left, top right. With z = 0 and w = 1 the vertex
    // main() yields GL depth -1, the near plane, which is still inside the clip volume.
    static const float kCorners[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
    program.Use();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnableVertexAttribArray(0);
    // No buffer object is bound, so the pointer is client memory and must stay valid until
    // glDrawArrays returns.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, kCorners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    return ReadPixel(GlContext::kSize / 2, GlContext::kSize / 2);
}

// Reads the whole target back and lists the lit pixels from the bottom row up, left to right
// within a row. Comparing the list with an expected one depends on that order.
std::vector<std::pair<int, int>> DrawPointPixels(const LinkedProgram &program, Rgba input) {
    program.Use();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const float vertex[] = {input.r, input.g, input.b, input.a};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, vertex);
    glDrawArrays(GL_POINTS, 0, 1);
    glDisableVertexAttribArray(0);
    // Four floats per pixel, rows packed without gaps: with kSize 16, pixel (3, 2) starts at (2 *
    // 16 + 3) * 4 = 140.
    std::vector<float> pixels(GlContext::kSize * GlContext::kSize * 4);
    glReadPixels(0, 0, GlContext::kSize, GlContext::kSize, GL_RGBA, GL_FLOAT, pixels.data());
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < GlContext::kSize; ++y)
        for (int x = 0; x < GlContext::kSize; ++x)
            if (pixels[(y * GlContext::kSize + x) * 4 + 0] > 0.5f)
                lit.emplace_back(x, y);
    return lit;
}

} // namespace shadertest
