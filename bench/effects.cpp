// bench_effects: 200 gravity particle emitters (effect type 13) of 64 live
// particles each, rendered one frame at a time through the effect pass:
// emission (every slot is live, so it only walks them), four quad corners per
// particle into the scratch geometry and one 1/60 s step; the owners are
// hidden, so nothing reaches the device. Against it, a plain
// struct-of-arrays loop over the same particles doing the same colour ramp,
// motion, floor test, growth, keep factors, ageing and corners. The two run
// alternating and repeated in one process: "ratio particles vs plain: X".
// The particle generators likewise: 320 instances of 32 particles (the whole
// pool) stepped in 1/60 s and built into the scratch geometry each frame,
// the scratch object undrawn, against a plain struct-of-arrays loop doing the
// same integration, floor bounce, phase colours and corners: "ratio
// generator particles vs plain: X".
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
#include "graphics/effects/particle_draw.h"
#include "graphics/effects/particle_emit.h"
#include "graphics/visual.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/ratio.h"

namespace {

// 200 * 64 = 12,800 particles, which is both the size of the plain arrays and the item count
// reported per frame.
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
    // Index from 0 to 7 into the axis pairs u and v below.
    std::vector<uint8_t> pair;
    std::vector<MATH_tdst_Vector> corners;
    // One copy of the ramp colours and motion constants serves all particles, because SetUp gives
    // every emitter the same parameters.
    uint32_t start, middle, end;
    float t1, inverse1, t2, inverse2, floor, gravity, growthKeep, spread;
    // The components of keep are factors applied to the velocity once per frame, not rates per
    // second.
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
    // The effect pass takes its step from this global; setting it to kDelta makes it advance by
    // the same time as PlainFrame.
    TIM_gf_FrameDelta = kDelta;
    // A fixed seed gives the same random particles on every run, so results can be compared
    // between runs.
    MATH_srand(3);
    const MATH_tdst_Vector low{-1, -1, 0}, high{1, 1, 2}, keep{0.01f, 0.01f, 0.01f}, wind{0.1f, 0, 0};
    for (int i = 0; i < kEmitters; ++i) {
        // Creation may change the list head, hence the pointer to g_list; the returned key is how
        // the later calls find this emitter.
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
    // This has to come after the first rendered frame, since it reads the emitters' working data
    // and, further down, their emitted particles. The cast relies on every effect in the list
    // being of type 13.
    const auto *first = static_cast<const EffectParticleEmitter *>(g_list->p_Data);
    p.start = first->ul_ColorStart, p.middle = first->ul_ColorMiddle, p.end = first->ul_ColorEnd;
    p.t1 = first->f_Time1, p.inverse1 = first->f_InverseTime1, p.t2 = first->f_Time2, p.inverse2 = first->f_InverseTime2;
    p.floor = first->f_Floor, p.gravity = first->f_Gravity, p.growthKeep = first->f_GrowthKeep;
    p.spread = first->f_AgeSpread, p.keep = first->st_ParticleKeep, p.wind = first->st_Wind;
    Effect_OrientedQuadAxes(p.u, p.v);
    // Copies each emitter's particles in list order, 64 in a row, so index i belongs to slot i %
    // 64 of its emitter. PlainFrame depends on that when it picks the ageing factor.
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
            // Groups orientations by 32 to choose one of eight axis pairs: 70 / 32 gives 2. The
            // orientation must be below 256 to stay inside u and v.
            p.pair.push_back(uint8_t(q.uw_Orientation / 32));
        }
    }
    // Sized once here so that no timed frame allocates.
    p.corners.resize(4 * kTotal);
}

void EffectFrame() { Effect_RenderList(&g_list, 0); }

// The generator holders: plain game objects with a visual, one instance each.
constexpr int kHolders = ParticlePool_C_Blocks, kPerInstance = ParticlePool_C_BlockSize;
constexpr int kGeneratorTotal = kHolders * kPerInstance;
// The object points at the matrix and base next to it, and the base at the visual. Copying or
// moving a Holder after SetUpGenerators would leave those pointers aimed at the old place.
struct Holder {
    MATH_tdst_Matrix matrix;
    OBJ_tdst_Base base;
    OBJ_tdst_Visual visual;
    OBJ_tdst_GameObject object;
};
// Given its full size at once and never grown, which keeps the pointers inside the holders valid.
std::vector<Holder> g_holders(kHolders);
ParticleGenerator g_generator{};

struct PlainGenerator {
    // left is the remaining life in seconds and inverse is one over the whole life, so their
    // product is the fraction of life left.
    std::vector<float> px, py, pz, vx, vy, vz, left, inverse, sizeA, sizeB;
    std::vector<uint32_t> colour;
    std::vector<MATH_tdst_Vector> corners;
    MATH_tdst_Vector a, x, y;
    float floor, bounce;
    uint32_t lifeStart, lifeEnd;
} g_plainGenerator;

// Needs SetUp to have run first, for the seeded random numbers and for the camera matrix read
// below.
void SetUpGenerators() {
    ParticleGen_Register();
    ParticleGenerator &g = g_generator;
    GraphicObject_Init(&g.st_Header, GRO_C_TypeParticleGenerator);
    g.l_ParticlesPerInstance = kPerInstance;
    g.l_InstanceCapacity = 1;
    g.ul_Flags = ParticleGen_Flag_On | ParticleGen_Flag_Floor;
    g.uc_VelocityMode = 2;
    g.uc_Shape = 4;
    g.uc_AtlasColumns = g.uc_AtlasRows = 1;
    g.ul_ColorLifeStart = 0xFFFF8040;
    g.ul_ColorLifeEnd = 0x20408020;
    float *k = g.af_Params;
    k[ParticleGen_ShapeSize1] = 1.0f;
    k[ParticleGen_SpeedMin] = 1.0f, k[ParticleGen_SpeedMax] = 3.0f;
    k[ParticleGen_SpreadAngle] = k[ParticleGen_SpreadAngle2] = 0.5f;
    k[ParticleGen_SizeAMin] = 0.1f, k[ParticleGen_SizeAMax] = 0.2f;
    k[ParticleGen_SizeBMin] = 0.1f, k[ParticleGen_SizeBMax] = 0.3f;
    k[ParticleGen_LifeMin] = k[ParticleGen_LifeMax] = 1e6f; // every particle stays live for the whole run
    // The three acceleration entries are x, y and z in a row, so + 2 is the vertical one.
    k[ParticleGen_Acceleration + 2] = -9.8f;
    k[ParticleGen_FloorHeight] = -2.0f;
    k[ParticleGen_FloorBounce] = 0.5f;
    // All holders share the one generator but own their particle state. The state is created on
    // the visual and then fetched through the object, so the links between them must be in place
    // before Particle_GetState is called.
    for (Holder &h : g_holders) {
        Matrix_SetIdentity(&h.matrix);
        h.visual.pst_GraphicObject = &g.st_Header;
        h.base.pst_Visual = &h.visual;
        h.object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
        h.object.pst_Matrices = &h.matrix;
        h.object.pst_Base = &h.base;
        ParticleState_Create(&h.visual);
        ParticleGen_Emit(&h.object, &g, Particle_GetState(&h.object), 0.0f, kPerInstance, 0);
    }
    PlainGenerator &p = g_plainGenerator;
    p.a = {k[ParticleGen_Acceleration], k[ParticleGen_Acceleration + 1], k[ParticleGen_Acceleration + 2]};
    // SetUp made the camera matrix the identity, so the billboard axes are (1, 0, 0) and (0, 1,
    // 0). They are read once here and stay right only while the camera doesn't move.
    p.x = Matrix_GetRow(&g_display->st_Camera.st_Matrix, 0);
    p.y = Matrix_GetRow(&g_display->st_Camera.st_Matrix, 1);
    p.floor = k[ParticleGen_FloorHeight], p.bounce = k[ParticleGen_FloorBounce];
    p.lifeStart = g.ul_ColorLifeStart, p.lifeEnd = g.ul_ColorLifeEnd;
    for (Holder &h : g_holders) {
        // Index 0 is the only instance, as the generator's instance capacity is 1.
        const ParticleInstance &I = Particle_GetState(&h.object)->pst_Instances[0];
        for (int i = 0; i < I.uw_NumParticles; ++i) {
            const Particle &q = I.pst_Particles[i];
            p.px.push_back(q.st_Pos.x), p.py.push_back(q.st_Pos.y), p.pz.push_back(q.st_Pos.z);
            p.vx.push_back(q.st_Velocity.x), p.vy.push_back(q.st_Velocity.y), p.vz.push_back(q.st_Velocity.z);
            p.left.push_back(q.f_TimeLeft), p.inverse.push_back(q.f_InvDuration);
            p.sizeA.push_back(q.f_SizeA), p.sizeB.push_back(q.f_SizeB);
        }
    }
    // Colours are worked out anew from the remaining life each frame, so the array needs its size
    // but no starting values.
    p.colour.resize(p.px.size());
    p.corners.resize(4 * p.px.size());
}

// Steps each holder and then builds its quads, so the corners come from the positions after the
// step; PlainGeneratorFrame keeps that order with its two loops.
void GeneratorFrame() {
    for (Holder &h : g_holders) {
        ParticleState *state = static_cast<ParticleState *>(h.visual.pst_ParticleData);
        ParticleGen_Simulate(&h.object, &g_generator, state, kDelta, 0);
        ParticleGen_DrawBillboards(&h.object);
    }
}

void PlainGeneratorFrame() {
    PlainGenerator &p = g_plainGenerator;
    const size_t n = p.px.size();
    // kStep is 1/60 rounded and kHalf is half of it, so a * kStep * kHalf is the usual a * t * t /
    // 2. An acceleration of -9.8 moves a particle by about -0.00136 in a frame and changes its
    // speed by about -0.163.
    constexpr float kStep = 0.016667f, kHalf = 0.008333f;
    for (size_t i = 0; i < n; ++i) {
        p.left[i] -= kDelta;
        // Uses the speed from before this step; the acceleration is added to the speed only
        // further down.
        p.px[i] += p.a.x * kStep * kHalf + p.vx[i] * kStep;
        p.py[i] += p.a.y * kStep * kHalf + p.vy[i] * kStep;
        p.pz[i] += p.a.z * kStep * kHalf + p.vz[i] * kStep;
        // The test is on the particle's lower edge, but it is the centre that is put on the floor.
        // With the floor at -2 and sizeB 0.2, a particle at -1.85 reaches down to -2.05 and is set
        // to -2. A vertical speed of -4 then becomes 2 with a bounce of 0.5, and no acceleration
        // is added in that frame.
        if (p.pz[i] - p.sizeB[i] < p.floor) {
            p.pz[i] = p.floor;
            p.vz[i] = -p.bounce * p.vz[i];
        } else {
            p.vx[i] += p.a.x * kStep, p.vy[i] += p.a.y * kStep, p.vz[i] += p.a.z * kStep;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        // The fraction falls from 1 at birth to 0 at the end of life, which is why the end colour
        // is passed first.
        p.colour[i] = Color_Lerp(p.lifeEnd, p.lifeStart, p.left[i] * p.inverse[i]);
        const float a = p.sizeA[i], b = p.sizeB[i], x = p.px[i], y = p.py[i], z = p.pz[i];
        const MATH_tdst_Vector u{p.x.x * a, p.x.y * a, p.x.z * a}, v{p.y.x * b, p.y.y * b, p.y.z * b};
        MATH_tdst_Vector *c = &p.corners[4 * i];
        // The corners go round the outline, (-u, -v), (-u, +v), (+u, +v), (+u, -v), so neighbours
        // in the array share an edge of the quad.
        c[0] = {x - u.x - v.x, y - u.y - v.y, z - u.z - v.z};
        c[1] = {x - u.x + v.x, y - u.y + v.y, z - u.z + v.z};
        c[2] = {x + u.x + v.x, y + u.y + v.y, z + u.z + v.z};
        c[3] = {x + u.x - v.x, y + u.y - v.y, z + u.z - v.z};
    }
}

// Builds the corners before moving the particles, so the quads show the state left by the previous
// frame, the reverse of the order in PlainGeneratorFrame.
void PlainFrame() {
    Plain &p = g_plain;
    MATH_tdst_Vector *corner = p.corners.data();
    for (int i = 0; i < kTotal; ++i) {
        const MATH_tdst_Vector &u = p.u[p.pair[i]], &v = p.v[p.pair[i]];
        const float s = p.size[i], x = p.px[i], y = p.py[i], z = p.pz[i];
        // Corners 2 and 3 mirror corners 0 and 1 through the centre, so each quad needs only the
        // sum and the difference of its two axes, scaled by the size.
        corner[4 * i] = {x + s * (u.x + v.x), y + s * (u.y + v.y), z + s * (u.z + v.z)};
        corner[4 * i + 1] = {x + s * (u.x - v.x), y + s * (u.y - v.y), z + s * (u.z - v.z)};
        corner[4 * i + 2] = {x - s * (u.x + v.x), y - s * (u.y + v.y), z - s * (u.z + v.z)};
        corner[4 * i + 3] = {x - s * (u.x - v.x), y - s * (u.y - v.y), z - s * (u.z - v.z)};
    }
    for (int i = 0; i < kTotal; ++i) {
        const float age = p.age[i];
        // The ramp has two parts: up to t1 it goes from start to middle, after that from middle to
        // end, with the age counted from t1. The stored reciprocals spare a division per particle.
        p.colour[i] = age <= p.t1 ? Color_Lerp(p.start, p.middle, age * p.inverse1)
                                  : Color_Lerp(p.middle, p.end, (age - p.t1) * p.inverse2);
        p.px[i] += kDelta * (p.wind.x + p.vx[i]);
        p.py[i] += kDelta * (p.wind.y + p.vy[i]);
        // The vertical motion adds the fall speed, which is kept apart from the velocity so that
        // gravity builds up in it without being damped by keep.
        p.pz[i] += kDelta * (p.wind.z + p.vz[i] + p.fall[i]);
        // On reaching the floor the particle is set on it, its fall speed turns round at a tenth
        // (-5 becomes 0.5) and its own velocity is halved.
        if (p.floor >= p.pz[i]) {
            p.pz[i] = p.floor;
            p.fall[i] *= -0.1f;
            p.vx[i] *= 0.5f, p.vy[i] *= 0.5f, p.vz[i] *= 0.5f;
        }
        // Size, position and age use the rates from before this frame's damping and gravity, so
        // the changed rates first count in the next frame. Moving these lines would change the
        // result.
        p.size[i] += kDelta * p.growth[i];
        p.vx[i] *= p.keep.x, p.vy[i] *= p.keep.y, p.vz[i] *= p.keep.z;
        p.fall[i] += kDelta * p.gravity;
        p.growth[i] *= p.growthKeep;
        // The remainder is taken before the mask, so the factor belongs to the slot within the
        // emitter: particle 70 uses factor 6. Slots therefore age at slightly different rates, in
        // the same pattern for each emitter.
        p.age[i] += kDelta * (1.0f + Effect_gaf_RandomFactors[i % kParticles & 255] * p.spread);
    }
}

// Shared by all four benchmarks; the frame function and its particle count arrive as the extra
// arguments given at registration.
void Run(benchmark::State &state, void (*frame)(), int items) {
    for (auto _ : state) {
        frame();
        // Makes the compiler treat the frame's results as read, so the stores to the corner arrays
        // can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * items);
}

// Every emitter keeps its 64 particles live and writes their corners.
bool AllLive() {
    // Renders a frame first so that the live counts and the scratch geometry are current.
    EffectFrame();
    int live = 0;
    for (const SpecialEffect *e = g_list; e; e = e->pst_Next)
        live += static_cast<const EffectParticleEmitter *>(e->p_Data)->l_LiveCount;
    // The scratch geometry is filled anew for each emitter, so the expected 256 points are those
    // of one emitter, not of all 200.
    return live == kTotal && Effect_gpst_ScratchGeometry->l_NbPoints == 4 * kParticles;
}

// Every instance holds its 32 particles, the pool is full, and each frame builds a holder's quads.
bool GeneratorsFull() {
    // The scratch geometry is shared with the effects, so a generator frame has to run before its
    // 128 points are checked.
    GeneratorFrame();
    for (const Holder &h : g_holders)
        if (static_cast<const ParticleState *>(h.visual.pst_ParticleData)->pst_Instances[0].uw_NumParticles != kPerInstance)
            return false;
    // A failed request for one more block shows that the 320 instances have used up the pool.
    // Should it succeed, the block isn't given back, but main then stops with an error.
    return ParticlePool_Alloc(1) == nullptr && Effect_gpst_ScratchGeometry->l_NbPoints == 4 * kPerInstance &&
           g_plainGenerator.px.size() == size_t(kGeneratorTotal);
}

} // namespace

int main(int argc, char **argv) {
    SetUp();
    SetUpGenerators();
    benchmark::internal::Benchmark *benchmarks[] = {
        benchmark::RegisterBenchmark("particles", Run, EffectFrame, kTotal),
        benchmark::RegisterBenchmark("plain", Run, PlainFrame, kTotal),
        benchmark::RegisterBenchmark("generator particles", Run, GeneratorFrame, kGeneratorTotal),
        benchmark::RegisterBenchmark("plain generator", Run, PlainGeneratorFrame, kGeneratorTotal),
    };
    for (benchmark::internal::Benchmark *b : benchmarks) bench::WithFastest(b);
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=15", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"});
    bench::RatioReporter reporter(bench::Keep::kFastest, bench::Clock::kCpu, benchmark::ConsoleReporter::OO_Tabular);
    // Checked before timing, because a ratio would mean nothing if the two sides handled different
    // numbers of particles.
    if (!AllLive()) {
        std::fprintf(stderr, "the emitters did not keep all their particles live\n");
        return 1;
    }
    if (!GeneratorsFull()) {
        std::fprintf(stderr, "the generators did not fill the particle pool\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("particles vs plain", "particles", "plain");
    reporter.PrintRatio("generator particles vs plain", "generator particles", "plain generator");
    // The particle states were created one per holder and are released the same way; the holders
    // and the generator are globals and need no freeing.
    for (Holder &h : g_holders) ParticleState_Destroy(h.visual.pst_ParticleData);
    Effect_DestroyList(&g_list, 0);
    Effect_FreeScratchGeometry();
    Display_Destroy(g_display);
    return 0;
}
