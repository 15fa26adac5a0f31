// The renderer's shader-constant path against the least work a draw of a
// moving object needs: 10,000 small triangles per frame into a 64 x 64
// target, each changing only the world matrix. Ours goes through
// PCShaderState::SetWorldMatrix, Flush and PCRender::DrawDynamic; the peer, on
// the same device, computes the same three matrices (transposed world x
// projection, transposed world, inverse world) in a plain loop and uploads
// just those twelve registers with one SetVertexShaderConstantF before the
// same draw.
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/vertex_shader_mgr.h"
#include "platform/d3d/d3dx_math.h"
#include "platform/d3d/device.h"
#include "support/ratio.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTriangles = 10000;
constexpr uint32_t kTarget = 64;

struct ElementVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

d3d::D3DXMATRIX g_projection;

void Settings(PCRenderSettings &out) {
    out = PCRenderSettings{};
    out.width = out.height = kTarget;
    out.caps = PCCAPS_PixelShader11 | PCCAPS_VertexShader11 | PCCAPS_ForceVSFog;
}
void WriteCaps(uint32_t) {}
void NoErrorCode(int32_t) {}
const char *Folder() { return "."; }
void NoScreenSize(uint32_t, uint32_t) {}
void NoVideoQuad() {}

// The world matrix of triangle i: a small step across the target.
d3d::D3DXMATRIX World(int i) {
    d3d::D3DXMATRIX m{};
    for (int k = 0; k < 4; ++k) m.m[k][k] = 1.0f;
    m.m[3][0] = float(i % 100) * 0.018f - 0.9f;
    m.m[3][1] = float(i / 100) * 0.018f - 0.9f;
    m.m[3][2] = 2.0f;
    return m;
}

bool SetUp(SDL_Window *&window) {
    PCRender_gst_Links = {Settings, WriteCaps, NoErrorCode, Folder, NoScreenSize, NoVideoQuad};
    d3d::PrepareWindowAttributes();
    window = SDL_CreateWindow("bench_render", 0, 0, kTarget, kTarget, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || g_PCRender.Create(window, nullptr) != 0) return false;
    d3d::Device *device = g_PCRender.Device();
    g_PCStream.Init(device);
    g_PCShaderState.SetDevice(device);
    g_VertexShaderMgr.Init(device);
    g_PixelShaders.Init(device);
    g_PixelShaders.Select(PCPS_DiffuseColour);
    std::memset(&g_projection, 0, sizeof g_projection);
    g_projection.m[0][0] = g_projection.m[1][1] = 1.0f;
    g_projection.m[2][2] = 1.0f, g_projection.m[2][3] = 1.0f, g_projection.m[3][2] = -0.5f;
    g_PCShaderState.SetProjection(g_projection);
    PCDynVertexBuffer *buffer = g_PCRender.DynamicBuffer();
    auto *v = reinterpret_cast<ElementVertex *>(buffer->Reserve(3));
    v[0] = {0.0f, 0.0f, 0.0f, 0, 0, -1, 0xFFFF8040u, 0, 0};
    v[1] = {0.02f, 0.0f, 0.0f, 0, 0, -1, 0xFFFF8040u, 0, 0};
    v[2] = {0.0f, 0.02f, 0.0f, 0, 0, -1, 0xFFFF8040u, 0, 0};
    g_PCStream.SetDrawMode(6, buffer, nullptr);
    g_PCShaderState.Flush();
    return true;
}

void ShaderStateFrame() {
    g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
    g_PCStream.SetDrawMode(6, g_PCRender.DynamicBuffer(), nullptr);
    for (int i = 0; i < kTriangles; ++i) {
        g_PCShaderState.SetWorldMatrix(World(i));
        g_PCShaderState.Flush();
        g_PCRender.DrawDynamic(d3d::PT_TRIANGLELIST, 1);
    }
    glFinish();
}

void BareUploadFrame() {
    g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
    g_PCStream.SetDrawMode(6, g_PCRender.DynamicBuffer(), nullptr);
    g_PCShaderState.Flush();
    d3d::Device *device = g_PCRender.Device();
    float registers[12][4];
    for (int i = 0; i < kTriangles; ++i) {
        d3d::D3DXMATRIX world = World(i), product, matrix;
        d3d::D3DXMatrixMultiply(&product, &world, &g_projection);
        d3d::D3DXMatrixTranspose(&matrix, &product);
        std::memcpy(registers[0], matrix.m, sizeof matrix.m);
        d3d::D3DXMatrixTranspose(&matrix, &world);
        std::memcpy(registers[4], matrix.m, sizeof matrix.m);
        d3d::D3DXMatrixInverse(&matrix, nullptr, &world);
        std::memcpy(registers[8], matrix.m, sizeof matrix.m);
        device->SetVertexShaderConstantF(0, registers[0], 12);
        g_PCRender.DrawDynamic(d3d::PT_TRIANGLELIST, 1);
    }
    glFinish();
}

void BM_ShaderState(benchmark::State &state) {
    for (auto _ : state) ShaderStateFrame();
}
void BM_BareUploads(benchmark::State &state) {
    for (auto _ : state) BareUploadFrame();
}

} // namespace

int main(int argc, char **argv) {
    SDL_Window *window = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !SetUp(window)) {
        std::fprintf(stderr, "bench_render: no OpenGL device\n");
        return 1;
    }
    for (int frame = 0; frame < 3; ++frame) {
        ShaderStateFrame();
        BareUploadFrame();
    }
    benchmark::RegisterBenchmark("shader_state_frame", BM_ShaderState)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bare_upload_frame", BM_BareUploads)->Unit(benchmark::kMillisecond);
    // Each side runs nine times, interleaved at random with the other, so a
    // busy moment of the machine does not land on one side only. Both sides do
    // the same drawing, so the process's CPU time (the rasterizer's threads
    // included) compares them with less noise from other work on the machine.
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true"});
    bench::RatioReporter reporter(bench::Keep::kMedian, bench::Clock::kCpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_PixelShaders.ReleaseAll();
    g_VertexShaderMgr.Release();
    g_PCStream.Release();
    g_PCRender.Release();
    g_BufferMgr.Destroy();
    SDL_DestroyWindow(window);
    reporter.PrintRatio("shader state vs bare uploads", "shader_state_frame", "bare_upload_frame");
    return 0;
}
