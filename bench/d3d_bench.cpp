// The device layer against direct OpenGL on the same scene: 10,000 small
// textured quads per frame, each batch changing the texture and the blending,
// drawn into a 256 x 256 target and finished. The peer draws the same quads
// from the same vertex layout with one GLSL program on its own context.
#include "platform/d3d/device.h"

// Must come before the GL headers, which declare the newer entry points as functions only when it
// is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include "support/ratio.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The peer's vertex shader has this size written into it as 256.0, so the two must change
// together.
constexpr int kTarget = 256;
constexpr int kBatches = 10000;
constexpr int kTextures = 8;

// 32 bytes without padding: the position at 0, diffuse at 16, specular at 20 and the texture
// coordinates at 24. The peer's attribute pointers rely on these offsets.
struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

std::vector<Vertex> SceneVertices() {
    std::vector<Vertex> v;
    for (int i = 0; i < kBatches; ++i) {
        // Taking the remainder by 252 keeps a 4 pixel quad inside the 256 pixel target. Batch 100
        // lands at x = 700 % 252 = 196 and y = 1300 % 252 = 40.
        float x = float((i * 7) % (kTarget - 4)), y = float((i * 13) % (kTarget - 4));
        // The product wraps as unsigned and the shift leaves 24 bits of colour below an alpha of
        // 0x80. For i = 1 it is 0x9E3779B1, which gives 0x809E3779.
        uint32_t c = 0x80000000u | uint32_t(i * 2654435761u) >> 8;
        // Direct3D 9 puts pixel centres on whole coordinates, so the edges at -0.5 and +3.5 cover
        // exactly 4 x 4 pixels. The corners come in strip order: two with the smaller y, then two
        // with the larger.
        v.push_back({x - 0.5f, y - 0.5f, 0, 1, c, 0, 0, 0});
        v.push_back({x + 3.5f, y - 0.5f, 0, 1, c, 0, 1, 0});
        v.push_back({x - 0.5f, y + 3.5f, 0, 1, c, 0, 0, 1});
        v.push_back({x + 3.5f, y + 3.5f, 0, 1, c, 0, 1, 1});
    }
    return v;
}

std::vector<uint32_t> TexturePixels(int n) {
    std::vector<uint32_t> p(16 * 16);
    // The sum can pass 24 bits, but the overflow falls into the alpha byte, which is already all
    // ones, so each texel stays opaque.
    for (int i = 0; i < 256; ++i) p[i] = 0xFF000000u | uint32_t(n * 0x1F3D5B + i * 0x010203);
    return p;
}

struct LayerScene {
    SDL_Window *window = nullptr;
    d3d::Direct3D *d3d = nullptr;
    d3d::Device *device = nullptr;
    SDL_GLContext context = nullptr; // the device's, current while the layer draws
    d3d::VertexBuffer *vb = nullptr;
    d3d::Texture *textures[kTextures] = {};
} g_layer;

struct GlScene {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint program = 0, vbo = 0, fbo = 0, target = 0;
    GLuint textures[kTextures] = {};
} g_gl;

// Leaves the device ready for LayerFrame: the stream, vertex format, depth, culling and lighting
// states set at the end are never set again and must persist between frames.
bool SetUpLayer() {
    g_layer.d3d = d3d::Direct3D::Create();
    if (!g_layer.d3d) return false;
    g_layer.window = SDL_CreateWindow("bench", 0, 0, kTarget, kTarget, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    d3d::PresentParameters pp;
    pp.backBufferWidth = pp.backBufferHeight = kTarget;
    pp.presentationInterval = d3d::PRESENT_INTERVAL_IMMEDIATE;
    if (g_layer.d3d->CreateDevice(0, d3d::DEVTYPE_HAL, g_layer.window, 0, &pp, &g_layer.device) != d3d::OK) return false;
    d3d::Device *dev = g_layer.device;
    std::vector<Vertex> v = SceneVertices();
    dev->CreateVertexBuffer(uint32_t(v.size() * sizeof(Vertex)), d3d::USAGE_WRITEONLY, 0x1C4 | 0x100, d3d::POOL_MANAGED, &g_layer.vb);
    void *data;
    // A size of 0 locks the whole buffer.
    g_layer.vb->Lock(0, 0, &data, 0);
    memcpy(data, v.data(), v.size() * sizeof(Vertex));
    g_layer.vb->Unlock();
    for (int t = 0; t < kTextures; ++t) {
        dev->CreateTexture(16, 16, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &g_layer.textures[t]);
        d3d::LockedRect locked;
        g_layer.textures[t]->LockRect(0, &locked, nullptr, 0);
        std::vector<uint32_t> p = TexturePixels(t);
        // One copy of 16 * 16 * 4 = 1024 bytes fills the level, which relies on a row pitch of
        // exactly 64 bytes.
        memcpy(locked.bits, p.data(), p.size() * 4);
        g_layer.textures[t]->UnlockRect(0);
    }
    dev->SetFVF(0x1C4 | 0x100);
    dev->SetStreamSource(0, g_layer.vb, 0, sizeof(Vertex));
    dev->SetRenderState(d3d::RS_ZENABLE, 0);
    dev->SetRenderState(d3d::RS_CULLMODE, d3d::CULL_NONE);
    dev->SetRenderState(d3d::RS_LIGHTING, 0);
    return true;
}

void LayerFrame() {
    d3d::Device *dev = g_layer.device;
    dev->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The state pattern repeats every eight batches. Bit 0 switches blending and bit 1 picks the
    // factors, so batch 1 adds, batch 3 blends by source alpha, and batches 0 and 2 draw unblended
    // although their factors are still set.
    for (int i = 0; i < kBatches; ++i) {
        dev->SetTexture(0, g_layer.textures[i % kTextures]);
        dev->SetRenderState(d3d::RS_ALPHABLENDENABLE, i & 1);
        dev->SetRenderState(d3d::RS_SRCBLEND, (i & 2) ? d3d::BLEND_SRCALPHA : d3d::BLEND_ONE);
        dev->SetRenderState(d3d::RS_DESTBLEND, (i & 2) ? d3d::BLEND_INVSRCALPHA : d3d::BLEND_ONE);
        // Four vertices for each batch, so batch i starts at vertex i * 4 and its strip makes two
        // triangles.
        dev->DrawPrimitive(d3d::PT_TRIANGLESTRIP, uint32_t(i * 4), 2);
    }
    // Waits until the drawing is done, so the frame time covers the rendering and not just the
    // queueing. It acts on the current context, which has to be the device's.
    glFinish();
}

// Adding 0.5 undoes the Direct3D pixel offset: x = -0.5 becomes -1 and x = 3.5 becomes 4 / 128 - 1
// = -0.969. The y axis is not flipped, so the picture is upside down in the target but covers as
// many pixels.
const char *kVertex =
    "#version 130\n"
    "in vec4 pos; in vec4 color; in vec2 uv;\n"
    "out vec4 c; out vec2 t;\n"
    "void main() {\n"
    "    vec2 ndc = (pos.xy + 0.5) * (2.0 / 256.0) - 1.0;\n"
    "    gl_Position = vec4(ndc, pos.z, 1.0);\n"
    "    c = color; t = uv;\n}\n";
// Follows the default first texture stage of Direct3D 9: the colour is texture times diffuse,
// while alpha comes from the texture alone.
const char *kFragment =
    "#version 130\n"
    "uniform sampler2D s0; in vec4 c; in vec2 t;\n"
    "void main() { vec4 x = texture(s0, t); gl_FragColor = vec4(x.rgb * c.rgb, x.a); }\n";

bool SetUpGl() {
    g_gl.window = SDL_CreateWindow("peer", 0, 0, kTarget, kTarget, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // Creating the context also makes it current, so the GL calls below go to the peer and not to
    // the device.
    g_gl.context = SDL_GL_CreateContext(g_gl.window);
    if (!g_gl.context) return false;
    g_gl.program = glCreateProgram();
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, kVertex}, std::pair{GL_FRAGMENT_SHADER, kFragment}}) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        glAttachShader(g_gl.program, s);
    }
    // Locations take effect only at the next link, so they are bound before glLinkProgram.
    glBindAttribLocation(g_gl.program, 0, "pos");
    glBindAttribLocation(g_gl.program, 1, "color");
    glBindAttribLocation(g_gl.program, 2, "uv");
    glLinkProgram(g_gl.program);
    glUseProgram(g_gl.program);
    std::vector<Vertex> v = SceneVertices();
    glGenBuffers(1, &g_gl.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    // GL_BGRA reads the bytes of a little-endian ARGB word in the right order and requires
    // normalised unsigned bytes. Specular, at offset 20, is skipped.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void *>(16));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void *>(24));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    glGenTextures(kTextures, g_gl.textures);
    for (int t = 0; t < kTextures; ++t) {
        glBindTexture(GL_TEXTURE_2D, g_gl.textures[t]);
        std::vector<uint32_t> p = TexturePixels(t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, p.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Only level 0 is supplied, so the chain is limited to it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glGenTextures(1, &g_gl.target);
    glBindTexture(GL_TEXTURE_2D, g_gl.target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTarget, kTarget, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &g_gl.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g_gl.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_gl.target, 0);
    glViewport(0, 0, kTarget, kTarget);
    return true;
}

// Makes the same choices per batch as LayerFrame. Program, vertex layout, framebuffer and viewport
// are left bound by SetUpGl and belong to this context.
void GlFrame() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < kBatches; ++i) {
        glBindTexture(GL_TEXTURE_2D, g_gl.textures[i % kTextures]);
        if (i & 1)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        if (i & 2)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_ONE, GL_ONE);
        glDrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
    }
    glFinish();
}

void BM_LayerFrame(benchmark::State &state) {
    // Both sides run on one thread, so each benchmark first makes its own context current.
    SDL_GL_MakeCurrent(g_layer.window, g_layer.context);
    for (auto _ : state) LayerFrame();
    state.SetItemsProcessed(state.iterations() * kBatches);
}

void BM_DirectGlFrame(benchmark::State &state) {
    SDL_GL_MakeCurrent(g_gl.window, g_gl.context);
    for (auto _ : state) GlFrame();
    state.SetItemsProcessed(state.iterations() * kBatches);
}

} // namespace

int main(int argc, char **argv) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !SetUpLayer()) {
        std::fprintf(stderr, "bench_d3d: no OpenGL device\n");
        return 1;
    }
    // Has to be read before SetUpGl, which replaces the current context with the peer's.
    g_layer.context = SDL_GL_GetCurrentContext();
    if (!SetUpGl()) return 1;
    // The software rasterizer compiles a shader variant per state combination
    // on first use: a few frames of each side first keep that out of the timing.
    for (int frame = 0; frame < 10; ++frame) {
        SDL_GL_MakeCurrent(g_layer.window, g_layer.context);
        LayerFrame();
        SDL_GL_MakeCurrent(g_gl.window, g_gl.context);
        GlFrame();
    }
    benchmark::RegisterBenchmark("layer_frame", BM_LayerFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("direct_gl_frame", BM_DirectGlFrame)->Unit(benchmark::kMillisecond);
    bench::Initialize(argc, argv, {});
    // Wall-clock time also counts work done outside the calling thread, for which glFinish waits.
    bench::RatioReporter reporter(bench::Keep::kMedian, bench::Clock::kReal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The last benchmark may have left the peer's context current, so the device's is restored
    // before its objects are released.
    SDL_GL_MakeCurrent(g_layer.window, g_layer.context);
    // Unbinds the buffer and the texture first, then releases in order: resources, the device, and
    // last the object that created it.
    g_layer.device->SetStreamSource(0, nullptr, 0, 0);
    g_layer.device->SetTexture(0, nullptr);
    g_layer.vb->Release();
    for (d3d::Texture *t : g_layer.textures) t->Release();
    g_layer.device->Release();
    g_layer.d3d->Release();
    reporter.PrintRatio("layer vs direct gl", "layer_frame", "direct_gl_frame");
    return 0;
}
