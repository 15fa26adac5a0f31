// bench_effects: 200 gravity particle emitters (effect type 13) of 64 live
// particles each, rendered one frame at a time through the effect pass:
// emission (every slot is live, so it only walks them), four quad corners per
// particle into the scratch geometry and one 1/60 s step; the owners are
// hidden, so nothing reaches the device. Against it, a plain
// struct-of-arrays loop over the same particles doing the same colour ramp,
// motion, floor test, growth, keep factors, ageing and corners. The two run
// alternating and repeated in one process: "ratio particles vs plain: X".
#include <cstdio>
#include <vector>

#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/display_links.h"
#include "graphics/effects.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_emitters.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/ratio.h"

namespace {

constexpr int kEmitters = 200, kParticles = 64, kTotal = kEmitters * kParticles;
constexpr float kDelta = 1.0f / 60.0f;

DisplayData *g_display;
SpecialEffect *g_list = nullptr;
OBJ_tdst_GameObject g_owner{}; // visibility 0: hidden
int32_t g_running = 1;

// The same particles as arrays of each field.
struct Plain {
    std::vector<uint32_t> colour;
    std::vector<float> size, growth, fall, age, px, py, pz, vx, vy, vz;
    std::vector<uint8_t> pair;
    std::vector<MATH_tdst_Vector> corners;
    uint32_t start, middle, end;
    float t1, inverse1, t2, inverse2, floor, gravity, growthKeep, spread;
    MATH_tdst_Vector keep, wind, u[8], v[8];
} g_plain;

void SetUp() {
    MATH_InitModule();
    g_display = Display_Create();
    GFX_gpst_CurrentDisplay = g_display;
    GFX_InitTypeTable();
    MatrixStack_Reset(&g_display->st_MatrixStack, nullptr);
    Matrix_SetIdentity(&g_display->st_Camera.st_Matrix);
    GFX_gst_AppLinks.pi_LoopRunning = &g_running;
    TIM_gf_FrameDelta = kDelta;
    MATH_srand(3);
    const MATH_tdst_Vector low{-1, -1, 0}, high{1, 1, 2}, keep{0.01f, 0.01f, 0.01f}, wind{0.1f, 0, 0};
    for (int i = 0; i < kEmitters; ++i) {
        const int key = Effect_CreateAutoKey(&g_list, 13, &g_owner);
        Effect_SetActiveBit(&g_list, key, 0, 1);
        Effect_SetIntParam(&g_list, key, 13100, kParticles);
        Effect_SetIntParam(&g_list, key, 13106, -1);
        Effect_SetIntParam(&g_list, key, 13103, int32_t(0xFFFFFFFF));
        Effect_SetIntParam(&g_list, key, 13104, int32_t(0x80FF8040));
        Effect_SetIntParam(&g_list, key, 13105, 0);
        // Long colour times: every particle stays live for the whole run.
        Effect_SetFloatParam(&g_list, key, 13003, 1e6f);
        Effect_SetFloatParam(&g_list, key, 13004, 1e6f);
        Effect_SetFloatParam(&g_list, key, 13000, 0.1f);
        Effect_SetFloatParam(&g_list, key, 13001, 0.2f);
        Effect_SetFloatParam(&g_list, key, 13002, 0.01f);
        Effect_SetFloatParam(&g_list, key, 13005, 0.1f);
        Effect_SetFloatParam(&g_list, key, 13006, 0.2f);
        Effect_SetFloatParam(&g_list, key, 13007, -9.8f);
        Effect_SetFloatParam(&g_list, key, 13009, 1.0f);
        Effect_SetFloatParam(&g_list, key, 13010, 3.0f);
        Effect_SetFloatParam(&g_list, key, 13011, -2.0f);
        Effect_SetFloatParam(&g_list, key, 13012, 0.5f);
        Effect_SetVectorParam(&g_list, key, 13201, &low);
        Effect_SetVectorParam(&g_list, key, 13202, &high);
        Effect_SetVectorParam(&g_list, key, 13203, &keep);
        Effect_SetVectorParam(&g_list, key, 13204, &wind);
    }
    Effect_RenderList(&g_list, 0); // the first frame emits every particle

    Plain &p = g_plain;
    const auto *first = static_cast<const EffectParticleEmitter *>(g_list->p_Data);
    p.start = first->ul_ColorStart, p.middle = first->ul_ColorMiddle, p.end = first->ul_ColorEnd;
    p.t1 = first->f_Time1, p.inverse1 = first->f_InverseTime1, p.t2 = first->f_Time2, p.inverse2 = first->f_InverseTime2;
    p.floor = first->f_Floor, p.gravity = first->f_Gravity, p.growthKeep = first->f_GrowthKeep;
    p.spread = first->f_AgeSpread, p.keep = first->st_ParticleKeep, p.wind = first->st_Wind;
    Effect_OrientedQuadAxes(p.u, p.v);
    for (const SpecialEffect *e = g_list; e; e = e->pst_Next) {
        const auto *emitter = static_cast<const EffectParticleEmitter *>(e->p_Data);
        for (int i = 0; i < kParticles; ++i) {
            const EffectEmitterParticle &q = emitter->dst_Particles[i];
            p.colour.push_back(q.ul_Color);
            p.size.push_back(q.f_Size);
            p.growth.push_back(q.f_Growth);
            p.fall.push_back(q.f_FallSpeed);
            p.age.push_back(q.f_Age);
            p.px.push_back(q.st_Position.x), p.py.push_back(q.st_Position.y), p.pz.push_back(q.st_Position.z);
            p.vx.push_back(q.st_Velocity.x), p.vy.push_back(q.st_Velocity.y), p.vz.push_back(q.st_Velocity.z);
            p.pair.push_back(uint8_t(q.uw_Orientation / 32));
        }
    }
    p.corners.resize(4 * kTotal);
}

void EffectFrame() { Effect_RenderList(&g_list, 0); }

void PlainFrame() {
    Plain &p = g_plain;
    MATH_tdst_Vector *corner = p.corners.data();
    for (int i = 0; i < kTotal; ++i) {
        const MATH_tdst_Vector &u = p.u[p.pair[i]], &v = p.v[p.pair[i]];
        const float s = p.size[i], x = p.px[i], y = p.py[i], z = p.pz[i];
        corner[4 * i] = {x + s * (u.x + v.x), y + s * (u.y + v.y), z + s * (u.z + v.z)};
        corner[4 * i + 1] = {x + s * (u.x - v.x), y + s * (u.y - v.y), z + s * (u.z - v.z)};
        corner[4 * i + 2] = {x - s * (u.x + v.x), y - s * (u.y + v.y), z - s * (u.z + v.z)};
        corner[4 * i + 3] = {x - s * (u.x - v.x), y - s * (u.y - v.y), z - s * (u.z - v.z)};
    }
    for (int i = 0; i < kTotal; ++i) {
        const float age = p.age[i];
        p.colour[i] = age <= p.t1 ? Color_Lerp(p.start, p.middle, age * p.inverse1)
                                  : Color_Lerp(p.middle, p.end, (age - p.t1) * p.inverse2);
        p.px[i] += kDelta * (p.wind.x + p.vx[i]);
        p.py[i] += kDelta * (p.wind.y + p.vy[i]);
        p.pz[i] += kDelta * (p.wind.z + p.vz[i] + p.fall[i]);
        if (p.floor >= p.pz[i]) {
            p.pz[i] = p.floor;
            p.fall[i] *= -0.1f;
            p.vx[i] *= 0.5f, p.vy[i] *= 0.5f, p.vz[i] *= 0.5f;
        }
        p.size[i] += kDelta * p.growth[i];
        p.vx[i] *= p.keep.x, p.vy[i] *= p.keep.y, p.vz[i] *= p.keep.z;
        p.fall[i] += kDelta * p.gravity;
        p.growth[i] *= p.growthKeep;
        p.age[i] += kDelta * (1.0f + Effect_gaf_RandomFactors[i % kParticles & 255] * p.spread);
    }
}

void Run(benchmark::State &state, void (*frame)()) {
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTotal);
}

// Every emitter keeps its 64 particles live and writes their corners.
bool AllLive() {
    EffectFrame();
    int live = 0;
    for (const SpecialEffect *e = g_list; e; e = e->pst_Next)
        live += static_cast<const EffectParticleEmitter *>(e->p_Data)->l_LiveCount;
    return live == kTotal && Effect_gpst_ScratchGeometry->l_NbPoints == 4 * kParticles;
}

} // namespace

int main(int argc, char **argv) {
    SetUp();
    benchmark::internal::Benchmark *benchmarks[] = {
        benchmark::RegisterBenchmark("particles", Run, EffectFrame),
        benchmark::RegisterBenchmark("plain", Run, PlainFrame),
    };
    for (benchmark::internal::Benchmark *b : benchmarks) bench::WithFastest(b);
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=15", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"});
    bench::RatioReporter reporter(bench::Keep::kFastest, bench::Clock::kCpu, benchmark::ConsoleReporter::OO_Tabular);
    if (!AllLive()) {
        std::fprintf(stderr, "the emitters did not keep all their particles live\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("particles vs plain", "particles", "plain");
    Effect_DestroyList(&g_list, 0);
    Effect_FreeScratchGeometry();
    Display_Destroy(g_display);
    return 0;
}
