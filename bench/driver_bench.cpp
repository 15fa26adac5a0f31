// The PC display driver's element path against the least a device needs for
// the same picture: 5,000 elements of 12 textured, vertex-coloured triangles
// a frame into a 64 x 64 target, cycling eight materials. Ours goes through
// PCGraphics_SetRenderFlags and PCGraphics_DrawElement (render-state cache,
// vertex building, draw-mode and shader-key upkeep). The peer, on the same
// device, sends per element only the states that differ from the previous
// element's material (worked out beforehand from the full state sets of the
// eight materials), binds the texture, copies the same vertices, built once,
// into the shared dynamic buffer and draws.
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/texture_mgr.h"
#include "graphics/textures/texture_file.h"
#include "platform/d3d/device.h"
#include "platform/window.h"
#include "support/ratio.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Triangle t uses vertices t, t + 1 and t + 2, so kVertices has to stay kTriangles + 2: the last
// triangle, 11, reaches vertex 13.
constexpr int kElements = 5000, kTriangles = 12, kVertices = 14, kMaterials = 8;
constexpr uint32_t kTarget = 64;
// Both the recording in WorkOutDiffs and the display's render flags take this value, so the
// replayed states belong to the same draw flags the driver side runs with.
constexpr uint32_t kDrawFlags = PCDRAW_NoCulling;

// Copied byte for byte into the dynamic vertex buffer, so the order and the 36-byte size are part
// of the format the draw reads.
struct ElementVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// The kind, stage and state together name one device setting; WorkOutDiffs uses those three as its
// key and compares only the value.
struct StateCall {
    std::string kind;
    uint32_t stage, state, value;
};

void Settings(PCRenderSettings &out) {
    out = PCRenderSettings{};
    out.width = out.height = kTarget;
    out.caps = PCCAPS_PixelShader11 | PCCAPS_VertexShader11 | PCCAPS_ForceVSFog;
    out.textureFilter = 2;
}
void WriteCaps(uint32_t) {}
void NoErrorCode(int32_t) {}
const char *Folder() { return "."; }
void NoScreenSize(uint32_t, uint32_t) {}
void NoVideoQuad() {}
intptr_t Proc(plat::Window *window, unsigned message, uintptr_t w, intptr_t l) {
    return plat::DefWindowProc(window, message, w, l);
}

DisplayData *g_display = nullptr;
MATH_tdst_Vector g_positions[kVertices];
GEO_tdst_UV g_uvs[kVertices];
uint32_t g_colours[kVertices];
// One entry more than g_element counts: SetUp gives the extra one all-ones flags and no indices of
// its own.
GeometryTriangle g_triangles[kTriangles + 1];
GeometryElement g_element{kTriangles, 0, g_triangles, nullptr, nullptr};
// The eight words all differ, so going from one element to the next always changes the material.
const uint32_t kFlags[kMaterials] = {
    0x3 | 0x4,           0x3 | 0x4 | (1u << 16), 0x1 | 0x10 | 0x200,   0x3 | (4u << 16) | 0x200,
    0x3 | 0x4 | 0x20,    0x2 | (1u << 16) | 0x80, 0x3 | 0x400,         0x3 | 0x4 | (2u << 13),
};
ElementVertex g_built[3 * kTriangles];
d3d::Texture *g_textures[kMaterials];
// g_diffs[m] holds what to send when material m follows material m - 1, and g_diffs[0] what to
// send after material 7. Replaying a list after another predecessor would leave wrong states on
// the device.
std::vector<StateCall> g_diffs[kMaterials];

// The trace callback has no context argument, so the list being filled is passed through this
// global; while it is null, Record drops the call.
std::vector<StateCall> *g_recording = nullptr;
void Record(const char *kind, uint32_t a, uint32_t b, uint32_t c) {
    // Texture calls are left out because BareFrame binds its texture itself for every element.
    if (g_recording && std::string(kind) != "texture") g_recording->push_back({kind, a, b, c});
}

// The full state set of each material, then per material what differs from the one before it.
void WorkOutDiffs() {
    std::vector<StateCall> full[kMaterials];
    g_PCRenderState.SetTrace(Record);
    for (int m = 0; m < kMaterials; ++m) {
        // Forgetting the cached states makes Apply send the whole set again, not just what changed
        // since the previous material.
        g_PCRenderState.Invalidate();
        g_PCRenderState.SetMaterial(kFlags[m], 0x40, m);
        // Recording is switched on only around Apply, so nothing sent while the material is being
        // set gets into the list.
        g_recording = &full[m];
        g_PCRenderState.Apply(kDrawFlags);
        g_recording = nullptr;
    }
    // The trace comes off here so that it costs the timed driver frames nothing.
    g_PCRenderState.SetTrace(nullptr);
    for (int m = 0; m < kMaterials; ++m) {
        std::map<std::tuple<std::string, uint32_t, uint32_t>, uint32_t> before;
        // Adding kMaterials before the remainder keeps the index from going negative: material 0
        // looks back to (0 + 7) % 8 = 7. If a state was sent twice, the map keeps the later value,
        // which is the one the device ends up with.
        for (const StateCall &call : full[(m + kMaterials - 1) % kMaterials])
            before[{call.kind, call.stage, call.state}] = call.value;
        for (const StateCall &call : full[m]) {
            auto found = before.find({call.kind, call.stage, call.state});
            if (found == before.end() || found->second != call.value) g_diffs[m].push_back(call);
        }
    }
}

bool SetUp(plat::Window *&window) {
    PCRender_gst_Links = {Settings, WriteCaps, NoErrorCode, Folder, NoScreenSize, NoVideoQuad};
    window = plat::CreateWindow("bench_driver", plat::WindowStyle::Borderless, kTarget, kTarget, Proc);
    g_display = Display_Create();
    // The tests short-circuit, so PCGraphics_Init is reached only with a window and a display.
    if (!window || !g_display || PCGraphics_Init(window, g_display) != 0) return false;
    for (int m = 0; m < kMaterials; ++m) {
        uint32_t texels[16];
        // The largest product, 7 * 0x1F2F3F = 0xDA4AB9, still fits in 24 bits, so the alpha byte
        // stays 0xFF and each material gets its own flat colour.
        for (uint32_t &t : texels) t = 0xFF000000u | (uint32_t(m) * 0x1F2F3F);
        TEX_tdst_FileInfo info{};
        info.uw_Width = info.uw_Height = 4;
        info.uc_Format = 16;
        info.uc_TargetBpp = 32;
        info.p_Pixels = texels;
        PCGraphics_LoadTexture(g_display, nullptr, &info, m);
        // Borrowed from the texture manager, so the bare side binds the very textures that the
        // driver side uses.
        g_textures[m] = g_PCTextureMgr.Texture(m)->m_pTexture;
    }
    d3d::D3DXMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    g_PCShaderState.SetWorldMatrix(identity);
    g_PCShaderState.SetProjection(identity);
    g_PixelShaders.Select(PCPS_Modulate2x);
    for (int i = 0; i < kVertices; ++i) {
        g_positions[i] = {float(i % 7) * 0.05f - 0.2f, float(i / 7) * 0.05f, 0.5f};
        g_uvs[i] = {float(i % 2), float(i / 7)};
        g_colours[i] = 0xFF806040u + uint32_t(i);
    }
    for (int t = 0; t < kTriangles; ++t)
        g_triangles[t] = {{uint16_t(t), uint16_t(t + 1), uint16_t(t + 2)}, {uint16_t(t), uint16_t(t + 1), uint16_t(t + 2)}, 0};
    g_triangles[kTriangles].ul_Flags = 0xFFFFFFFFu;
    g_display->pst_WorkBuffer->pul_DrawColors = g_colours;
    g_display->pst_WorkBuffer->ul_ColorXor = 0;
    g_display->ul_RenderFlags = kDrawFlags;
    g_display->ul_DrawFlags = 0;
    for (int t = 0; t < kTriangles; ++t)
        for (int c = 0; c < 3; ++c) {
            uint16_t i = g_triangles[t].auw_Index[c];
            const MATH_tdst_Vector &p = g_positions[i];
            // Swaps the lowest and third bytes and keeps the other two: 0xFF806040 becomes
            // 0xFF406080. The bare vertices need this done beforehand, as they are copied without
            // any conversion.
            uint32_t argb = (g_colours[i] & 0xFF00FF00u) | ((g_colours[i] & 0xFF) << 16) | ((g_colours[i] >> 16) & 0xFF);
            g_built[3 * t + c] = {p.x, p.y, p.z, 0, 0, 0, argb, g_uvs[i].fU, g_uvs[i].fV};
        }
    WorkOutDiffs();
    return true;
}

void DriverFrame() {
    PCGraphics_Clear(3, 0xFF000000u);
    for (int e = 0; e < kElements; ++e) {
        int m = e % kMaterials;
        PCGraphics_SetRenderFlags(m, kFlags[m], 0x40000000u);
        PCGraphics_DrawElement(&g_element, g_positions, g_uvs, kVertices);
    }
    // Waits until GL has carried out the frame's commands, so work queued by one side can't run on
    // into the other side's next frame.
    glFinish();
    // BareFrame sets states on the device behind the cache's back, so what the cache remembers
    // can't be relied on by the next frame.
    g_PCRenderState.Invalidate();
    g_BufferMgr.NewFrame();
}

void BareFrame() {
    PCGraphics_Clear(3, 0xFF000000u);
    d3d::Device *device = g_PCRender.Device();
    PCDynVertexBuffer *buffer = g_PCRender.DynamicBuffer();
    // The draw mode, shader elements and matrices are the same for all the elements, so they are
    // sent once before the loop.
    g_PCStream.SetDrawMode(6, buffer, nullptr);
    g_PCShaderState.SetDynamicElements(true);
    g_PCShaderState.Flush();
    for (int e = 0; e < kElements; ++e) {
        int m = e % kMaterials;
        // The first list assumes material 7 was drawn last. That holds because 5,000 is 625 * 8,
        // so a frame of either kind ends on element 4999, material 7; kElements has to stay a
        // multiple of kMaterials.
        for (const StateCall &call : g_diffs[m]) {
            if (call.kind == "render") device->SetRenderState(d3d::RenderState(call.state), call.value);
            else if (call.kind == "stage")
                device->SetTextureStageState(call.stage, d3d::TextureStageState(call.state), call.value);
            else device->SetSamplerState(call.stage, d3d::SamplerState(call.state), call.value);
        }
        device->SetTexture(0, g_textures[m]);
        // Reserves 36 vertices and fills exactly that many, 36 * 36 = 1296 bytes; DrawDynamic then
        // draws them as 12 separate triangles.
        std::memcpy(buffer->Reserve(3 * kTriangles), g_built, sizeof g_built);
        g_PCRender.DrawDynamic(d3d::PT_TRIANGLELIST, kTriangles);
    }
    glFinish();
    g_PCRenderState.Invalidate();
    g_BufferMgr.NewFrame();
}

void BM_Driver(benchmark::State &state) {
    for (auto _ : state) DriverFrame();
}
void BM_Bare(benchmark::State &state) {
    for (auto _ : state) BareFrame();
}

} // namespace

int main(int argc, char **argv) {
    plat::Window *window = nullptr;
    if (!SetUp(window)) {
        std::fprintf(stderr, "bench_driver: no OpenGL device\n");
        return 1;
    }
    // Untimed warm-up. DriverFrame goes first so that the device has received complete material
    // states before BareFrame sends only differences.
    for (int frame = 0; frame < 3; ++frame) {
        DriverFrame();
        BareFrame();
    }
    benchmark::RegisterBenchmark("driver_frame", BM_Driver)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bare_device_frame", BM_Bare)->Unit(benchmark::kMillisecond);
    // Interleaved repetitions, as bench_render: a busy moment lands on both sides.
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true"});
    bench::RatioReporter reporter(bench::Keep::kMedian, bench::Clock::kCpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PCGraphics_Close(g_display);
    Display_Destroy(g_display);
    plat::DestroyWindow(window);
    reporter.PrintRatio("driver vs bare device", "driver_frame", "bare_device_frame");
    return 0;
}
