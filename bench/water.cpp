// bench_water: see water.cmake. Both step at 1/30 s with eight rain drops
// every sixth of a second, the same stiffness and damping.
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFwater.h"
#include "graphics/geometry.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/ratio.h"

namespace {

constexpr uint32_t kSide = 64;
constexpr float kDt = 1.0f / 30.0f;
constexpr float kStiffness = 3.5f, kDamping = 0.97f, kRain = -0.2f;

struct OurWater {
    OBJ_tdst_GameObject *owner;
    MDF_tdst_Modifier *modifier;
    MDF_tdst_WaterData *water;
    MDF_tdst_WaterCell *cell;
    OurWater() {
        owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                      OBJ_C_IdentityFlag_Visu);
        *owner->pst_Matrices = MATH_IdentityMatrix;
        owner->ul_ControlFlags |= OBJ_C_ControlFlag_InDisplayList;
        modifier = MDF_Create(owner, 21, nullptr);
        owner->pst_Extended->pst_Modifiers = modifier;
        water = static_cast<MDF_tdst_WaterData *>(modifier->p_Data);
        water->f_NearDistance = 0.0f;
        water->f_Damping = kDamping, water->f_Stiffness = kStiffness, water->f_RainStrength = kRain;
        water->l_RainDrops = 8;
        // One quad of 10 x 10 units: 72 samples a side at 700 per 100, brought down to 64 x 64.
        Geometry *quad = Geometry_Create(4, 4, 1, 0);
        const MATH_tdst_Vector corners[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
        for (int i = 0; i < 4; ++i) quad->dst_Point[i] = corners[i];
        MDF_Water_Apply(modifier, quad);
        Geometry_Free(quad);
        Mem_Free(quad);
        // The cell exists only after MDF_Water_Apply, and the steps work on it directly, so the
        // quad can already be gone.
        cell = water->dpst_Cells[0];
        cell->ul_Flags = 0;
    }
    ~OurWater() {
        // The modifier is unhooked before it is destroyed, so that removing the owner does not
        // meet a pointer to freed memory.
        owner->pst_Extended->pst_Modifiers = nullptr;
        MDF_Destroy(modifier);
        OBJ_GameObject_Remove(owner);
    }
    void Step() {
        // The step takes its time from this global, not from an argument, so it is set before each
        // call.
        MDF_gf_WaterDt = kDt;
        MDF_Water_StepCell(water, cell);
    }
    // Row 32, column 32: index 32 x 64 + 32 = 2080, the same place PlainWater reads.
    float Sample() const { return cell->pf_Heights[kSide * kSide / 2 + kSide / 2]; }
};

// The least work: forces from the eight neighbours, rain, integration and damping.
struct PlainWater {
    std::vector<float> h, v, f;
    float time = 0.0f;
    float sign = 1.0f;
    PlainWater() : h(kSide * kSide), v(kSide * kSide), f(kSide * kSide) {}
    void Step() {
        // The outermost rows and columns are left out, so all eight neighbours exist. Their
        // heights stay 0 and act as a fixed rim.
        for (uint32_t r = 1; r + 1 < kSide; ++r)
            for (uint32_t c = 1; c + 1 < kSide; ++c) {
                const uint32_t p = r * kSide + c;
                const float own = h[p];
                // The force is the neighbours' sum less eight times the own height: 0 on flat
                // water, -8 for a lone sample of height 1. Assigning it also wipes the rain of the
                // step before, so this pass must come ahead of the drops.
                f[p] = h[p - kSide - 1] + h[p - kSide] + h[p - kSide + 1] + h[p - 1] + h[p + 1] + h[p + kSide - 1] +
                       h[p + kSide] + h[p + kSide + 1] - 8.0f * own;
            }
        time += kDt;
        // Five steps of 1/30 s add up to just over 0.16666, so a burst falls on every fifth step;
        // the small remainder is carried over.
        while (time >= 0.16666f) {
            time -= 0.16666f;
            for (int n = 0; n < 8; ++n) {
                // Column and row lie between 1 and 62, so the 2 x 2 block of a drop ends at 63 x
                // 64 + 63 = 4095 at most, the last element.
                const auto c = uint32_t(1 + (kSide - 3) * MATH_rand() / MATH_RAND_MAX);
                const auto r = uint32_t(1 + (kSide - 3) * MATH_rand() / MATH_RAND_MAX);
                const uint32_t p = r * kSide + c;
                f[p] += sign * kRain, f[p + 1] += sign * kRain, f[p + kSide] += sign * kRain;
                f[p + kSide + 1] += sign * kRain;
                // Drops push down and up in turn. Eight to a burst cancel out in sum and leave the
                // sign as it was.
                sign = -sign;
            }
        }
        const float k = kDt * kStiffness;
        for (uint32_t r = 1; r + 1 < kSide; ++r)
            for (uint32_t c = 1; c + 1 < kSide; ++c) {
                const uint32_t p = r * kSide + c;
                // Velocity is updated first and the height moves by the new value; damping comes
                // last and so acts from the next step on. At 0.97 a step, about 40% of a velocity
                // is left after 30 steps without force. Heights change only in this pass, so the
                // forces above all saw the same state.
                v[p] += k * f[p];
                h[p] += k * v[p];
                v[p] *= kDamping;
            }
    }
    float Sample() const { return h[kSide * kSide / 2 + kSide / 2]; }
};

template <class Water> void Run(benchmark::State &state) {
    // Built before the timed loop, so the setup is not measured and each run starts from fresh
    // water.
    Water water;
    for (auto _ : state) {
        water.Step();
        benchmark::ClobberMemory();
    }
    // Counts all 4096 samples, rim included, for both kinds of water.
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

} // namespace

int main(int argc, char **argv) {
    MATH_InitModule();
    GFX_InitTypeTable();
    GEO_Register();
    MDF_InitTypes();
    {
        OurWater ours;
        PlainWater plain;
        // 60 steps of 1/30 s make the 2 s named in the line below. The two samples are printed for
        // the reader, not tested.
        for (int f = 0; f < 60; ++f) ours.Step(), plain.Step();
        std::printf("cell %u x %u; a middle sample after 2 s: ours %.5f, plain %.5f\n", ours.cell->uw_W,
                    ours.cell->uw_H, ours.Sample(), plain.Sample());
    }
    bench::RunFastestPairs(argc, argv,
                           {{"water vs plain", {"water cell step", Run<OurWater>}, {"plain water loop", Run<PlainWater>}}},
                           9, 0.05);
    // The block above and the benchmark runs have destroyed their waters by now, so no modifier
    // made here outlives its type.
    MDF_CloseTypes();
    return 0;
}
