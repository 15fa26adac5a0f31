// bench_blades: see blades.cmake. A field's vertices are drawn through the
// kit's colour array, so the 20,000 blades are 20 fields of 50 x 20 blades
// (8,000 vertices each with their ground quads), all on one base square.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFblades.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFstruct.h"
#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/visual.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/ratio.h"

namespace {

// 20 x 50 x 20 = 20,000 blades. Each has a blade quad and a ground quad, 8 vertices, which makes
// 8,000 per field.
constexpr int kFields = 20, kColumns = 50, kRows = 20;
constexpr int kBlades = kFields * kColumns * kRows;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kWidth = 0.02f, kLength = 1.0f, kShade = 0.8f;
constexpr float kWidthAmp = 0.01f, kWidthFreq = 3.0f, kLengthAmp = 0.3f, kLengthFreq = 2.0f, kShadeAmp = 0.2f,
                kShadeFreq = 4.0f;
constexpr uint32_t kBase = 0xFF20A030u, kTip = 0xFFF0E040u, kGround = 0xFF403020u;

// The base square at z = 0, the tip square at z = 1.
MATH_tdst_Vector g_points[7] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};

// All owners share one geometry that is a member of this struct, so the destructor has to detach
// it from them before they are removed.
struct OurField {
    Geometry geometry{};
    std::vector<OBJ_tdst_GameObject *> owners;
    OurField() {
        GraphicObject_Init(&geometry.st_Header, GRO_C_TypeGeometry);
        geometry.l_NbPoints = 7;
        geometry.dst_Point = g_points;
        for (int f = 0; f < kFields; ++f) {
            OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                           OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Visu);
            *o->pst_Matrices = MATH_IdentityMatrix;
            OBJ_pst_GetVisual(o)->pst_GraphicObject = &geometry.st_Header;
            MDF_tdst_Modifier *m = MDF_Create(o, MDF_C_TypeBlades, nullptr);
            o->pst_Extended->pst_Modifiers = m;
            auto *d = static_cast<MDF_tdst_BladesData *>(m->p_Data);
            d->l_A = kColumns, d->l_B = kRows;
            // Turns on the ground quads and the noise on width, length and shade, the same work
            // PlainField does by hand.
            d->ul_Flags =
                MDF_C_Blades_Ground | MDF_C_Blades_WindWidth | MDF_C_Blades_WindLength | MDF_C_Blades_WindShade;
            d->af_Params[MDF_Blades_Width] = kWidth, d->af_Params[MDF_Blades_Length] = kLength;
            d->af_Params[MDF_Blades_Shade] = kShade;
            d->af_Params[MDF_Blades_WidthNoiseAmp] = kWidthAmp, d->af_Params[MDF_Blades_WidthNoiseFreq] = kWidthFreq;
            d->af_Params[MDF_Blades_LengthNoiseAmp] = kLengthAmp,
            d->af_Params[MDF_Blades_LengthNoiseFreq] = kLengthFreq;
            d->af_Params[MDF_Blades_ShadeNoiseAmp] = kShadeAmp, d->af_Params[MDF_Blades_ShadeNoiseFreq] = kShadeFreq;
            d->aul_Colours[0] = kBase, d->aul_Colours[1] = kTip, d->aul_Colours[2] = kGround;
            owners.push_back(o);
        }
    }
    ~OurField() {
        // Ends the frame while the owners and their modifiers still exist.
        MDF_Blades_DrawFrame();
        for (OBJ_tdst_GameObject *o : owners) {
            // The shared geometry is not the object's own, so its removal must not find a pointer
            // to it.
            OBJ_pst_GetVisual(o)->pst_GraphicObject = nullptr;
            OBJ_GameObject_Remove(o);
        }
    }
    // One frame: every field laid out, built and recorded after its owner's draw, then the frame's end.
    void Frame() {
        // All fields go through their modifiers first; the single call after the loop then ends
        // the frame for all of them.
        for (OBJ_tdst_GameObject *o : owners) MDF_UnapplyAll(o);
        MDF_Blades_DrawFrame();
    }
    // Height of vertex 2 of the first field, an upper corner of its first blade, or 0 while no
    // geometry has been built.
    float Sample() const {
        const auto *d = static_cast<const MDF_tdst_BladesData *>(MDF_GetChain(owners[0])->p_Data);
        return d->pst_Geometry ? d->pst_Geometry->dst_Point[2].z : 0.0f;
    }
};

// The least work: the same noise sway and quads over contiguous arrays.
struct PlainField {
    // The bases run field by field, then by row, then by column, an order Frame relies on to work
    // out a blade's field from its index.
    std::vector<MATH_tdst_Vector> bases, vertices;
    std::vector<uint32_t> colours;
    std::vector<uint16_t> indices;
    float clock = 0.0f;
    PlainField() : vertices(size_t(kBlades) * 8), colours(size_t(kBlades) * 8), indices(size_t(kBlades) * 12) {
        // Dividing by count + 1 keeps the blades off the square's edges: the 50 columns lie at
        // 1/51 to 50/51. Every field gets the same 1,000 points.
        for (int f = 0; f < kFields; ++f)
            for (int j = 1; j <= kRows; ++j)
                for (int i = 1; i <= kColumns; ++i)
                    bases.push_back({float(i) / (kColumns + 1), float(j) / (kRows + 1), 0.0f});
    }
    // The corner order fits the index pattern in Frame: 0-1 and 2-3 are opposite edges, and 1-2 is
    // the diagonal the two triangles share.
    static void Quad(MATH_tdst_Vector *v, const MATH_tdst_Vector &c, float h) {
        v[0] = {c.x - h, c.y - h, c.z}, v[1] = {c.x + h, c.y - h, c.z};
        v[2] = {c.x - h, c.y + h, c.z}, v[3] = {c.x + h, c.y + h, c.z};
    }
    // Returns the horizontal vector from a blade's axis to its edge, of length half. For at =
    // (0.3, 0.4) and half = 0.02, n is 0.5 and the result (-0.016, 0.012, 0). Directly above or
    // below the eye n is 0, and a zero vector avoids the division.
    static MATH_tdst_Vector Side(const MATH_tdst_Vector &at, float half) {
        // The eye at the origin, the blade along z: (E - at) x z.
        const float x = -at.y, y = at.x, n = std::sqrt(x * x + y * y);
        return n > 0.0f ? MATH_tdst_Vector{x / n * half, y / n * half, 0.0f} : MATH_tdst_Vector{0, 0, 0};
    }
    void Frame() {
        const float t = clock;
        // Distance in vertices from a blade's quad to its ground quad: 20000 / 20 * 4 = 4000,
        // since a field keeps its 1,000 blade quads first and its ground quads after them.
        const size_t ground = size_t(kBlades) / kFields * 4;
        for (size_t b = 0; b < bases.size(); ++b) {
            const MATH_tdst_Vector &p = bases[b];
            // Blade 1005 is local blade 5 of field 1: its quad starts at vertex 1 * 8000 + 5 * 4 =
            // 8020 and its ground quad at 12020.
            const size_t field = b / (kColumns * kRows), local = b % (kColumns * kRows);
            MATH_tdst_Vector *v = &vertices[field * kColumns * kRows * 8 + local * 4];
            uint32_t *c = &colours[field * kColumns * kRows * 8 + local * 4];
            // The noise is sampled at position times frequency times time, so blades further from
            // the origin move through it faster. The lower bound keeps a blade from growing
            // downwards.
            const float size =
                std::max(0.0f, kLength + kLengthAmp * MDF_Noise2D(p.x * kLengthFreq * t, p.y * kLengthFreq * t));
            // Clamped because the noise can carry the shade outside the 0 to 1 range used to scale
            // the colours.
            const float k =
                std::clamp(kShade + kShadeAmp * MDF_Noise2D(kShadeFreq * t * p.x, kShadeFreq * t * p.y), 0.0f, 1.0f);
            // One width offset per blade, shared by the blade's two ends and its ground quad.
            const float w = kWidthAmp * MDF_Noise2D(kWidthFreq * t * p.x, kWidthFreq * t * p.y);
            const MATH_tdst_Vector tip{p.x, p.y, p.z + size};
            const MATH_tdst_Vector s = Side(p, kWidth + w), s2 = Side(tip, kWidth + w);
            v[0] = {p.x - s.x, p.y - s.y, p.z}, v[1] = {p.x + s.x, p.y + s.y, p.z};
            v[2] = {tip.x - s2.x, tip.y - s2.y, tip.z}, v[3] = {tip.x + s2.x, tip.y + s2.y, tip.z};
            // Base and tip have their own colours but share the shade k, as does the ground quad.
            c[0] = c[1] = Color_Scale(kBase, k);
            c[2] = c[3] = Color_Scale(kTip, k);
            Quad(v + ground, p, kWidth + w);
            for (int q = 0; q < 4; ++q) c[ground + q] = Color_Scale(kGround, k);
            uint16_t *i = &indices[b * 12];
            // Indices count from the start of the field, not of the whole array: the largest is
            // 4000 + 999 * 4 + 3 = 7999, which fits 16 bits, whereas 160,000 vertices would not.
            const auto first = uint16_t(local * 4), second = uint16_t(ground + local * 4);
            for (uint16_t quad : {first, second}) {
                // Two triangles per quad, 0-1-2 and 1-2-3. Moving i on by 6 lets the second quad
                // fill the rest of the blade's 12 indices.
                i[0] = quad, i[1] = uint16_t(quad + 1), i[2] = uint16_t(quad + 2);
                i[3] = uint16_t(quad + 1), i[4] = uint16_t(quad + 2), i[5] = uint16_t(quad + 3);
                i += 6;
            }
        }
        // The clock moves on after the work, so the first frame is computed at t = 0 and the
        // second at 1/60.
        clock += kStep;
    }
    // The same corner as OurField::Sample, so the two printed heights can be compared.
    float Sample() const { return vertices[2].z; }
};

// The field is built before the timed loop and destroyed after it, so only Frame is measured.
// ClobberMemory makes the compiler treat the written arrays as read, which keeps the plain loop's
// stores from being dropped.
template <class Field> void Run(benchmark::State &state) {
    Field field;
    for (auto _ : state) {
        field.Frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlades);
}

} // namespace

int main(int argc, char **argv) {
    // The maths tables, graphic types and modifier types have to be ready before the first
    // OurField is made.
    MATH_InitModule();
    GFX_InitTypeTable();
    GEO_Register();
    MDF_InitTypes();
    // The engine's frame time equals the step PlainField adds to its clock, so both sides advance
    // at the same rate.
    TIM_gf_FrameDelta = kStep;
    {
        // A trial of 30 frames at 1/60 s, printed so that the two sides' results can be compared
        // by eye. The scope destroys both fields before the benchmarks make their own.
        OurField ours;
        PlainField plain;
        for (int f = 0; f < 30; ++f) {
            ours.Frame();
            plain.Frame();
        }
        std::printf("%d blades; first tip height after 0.5 s: ours %.3f, plain %.3f\n", kBlades, ours.Sample(),
                    plain.Sample());
    }
    for (const bench::Side &side :
         {bench::Side{"blades modifier", Run<OurField>}, bench::Side{"plain loop", Run<PlainField>}})
        bench::WithFastest(benchmark::RegisterBenchmark(side.name, side.run));
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"});
    // Keeps the fastest of the repetitions, measured in CPU time.
    bench::RatioReporter reporter(bench::Keep::kFastest, bench::Clock::kCpu, benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("blades vs plain", "blades modifier", "plain loop");
    // Comes after the last benchmark, because each OurField still uses its modifiers while it is
    // being destroyed.
    MDF_CloseTypes();
    return 0;
}
