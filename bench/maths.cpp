// bench_maths: matrix products, point transforms and quaternion slerp of the
// maths module beside a straightforward 4x4 float implementation, in one run.
// Every benchmark handles kCount items per iteration, so throughput ratios are
// ratios of iteration times.
#include "maths_plain.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHtables.h"

#include "support/ratio.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Measures the maths module's matrix product, point transform and slerp against plain float
// versions, and its cheaper matrix types against its full one. Each benchmark builds its own
// random inputs before its timed loop, runs one operation over all of them per iteration and
// reports the items handled. The inputs come from one shared generator, so the values a benchmark
// gets depend on what ran before it. main initialises the maths module first, then registers, runs
// and finally prints ratios looked up by benchmark name.
constexpr int kCount = 256;

// The seed is fixed, but every set built advances the generator, so repetitions of one benchmark
// work on different numbers of the same ranges.
std::mt19937 g_random(7);

float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(g_random); }

// A matrix of the given type whose numbers agree with it.
MATH_tdst_Matrix MakeMatrix(uint32_t type) {
    MATH_tdst_Matrix m = MATH_IdentityMatrix;
    if (type & MATH_Ci_Rotation) {
        // The z part is at least 0.1, so the axis can never have zero length when it is
        // normalised. Braced lists are evaluated left to right, which keeps the order of the draws
        // fixed.
        MATH_tdst_Vector axis = {Uniform(-1, 1), Uniform(-1, 1), Uniform(0.1f, 1)};
        Vec3_Normalize(&axis, &axis);
        Matrix_FromAxisAngle(&m, &axis, Uniform(-3, 3), nullptr, true);
    }
    // Scale comes after the rotation because Matrix_FromAxisAngle writes into m as well. Factors
    // stay between 0.5 and 2, so no axis collapses to zero.
    if (type & MATH_Ci_Scale) {
        MATH_tdst_Vector scale = {Uniform(0.5f, 2), Uniform(0.5f, 2), Uniform(0.5f, 2)};
        Matrix_SetScale(&m, &scale);
    }
    if (type & MATH_Ci_Translation) m.T = {Uniform(-50, 50), Uniform(-50, 50), Uniform(-50, 50)};
    // Sets the type to exactly the requested bits, whatever the helpers above left there; parts
    // not asked for still hold their identity values.
    m.lType = type;
    return m;
}

// Folds the scale into the axes first, as the plain matrix has no separate scale. It then reads
// the result as four rows of four floats starting at Ix, so it depends on that memory layout. Only
// the first three floats of a row are taken: row 3, the translation, comes from f[12] to f[14].
// The last column is written as 0, 0, 0, 1.
Plain4x4 ToPlain(const MATH_tdst_Matrix &m) {
    MATH_tdst_Matrix scaled;
    Matrix_ApplyScale(&scaled, &m);
    const float *f = &scaled.Ix;
    Plain4x4 p;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) p.m[i][j] = j < 3 ? f[i * 4 + j] : (i == 3 ? 1.0f : 0.0f);
    return p;
}

// Inputs are a, b and points; d receives the products and out the transformed points.
struct MatrixSet {
    std::vector<MATH_tdst_Matrix> a, b, d;
    std::vector<MATH_tdst_Vector> points, out;
};

MatrixSet MakeSet(uint32_t type) {
    MatrixSet s;
    for (int i = 0; i < kCount; i++) {
        s.a.push_back(MakeMatrix(type));
        s.b.push_back(MakeMatrix(type));
        s.points.push_back({Uniform(-9, 9), Uniform(-9, 9), Uniform(-9, 9)});
    }
    // Results get their full size here, so the timed loops write in place and never allocate.
    s.d.resize(kCount);
    s.out.resize(kCount);
    return s;
}

// Both operands have the same type, so the type argument alone decides which kind of product is
// timed.
void MatrixProduct(benchmark::State &state, uint32_t type) {
    MatrixSet s = MakeSet(type);
    for (auto _ : state) {
        for (int i = 0; i < kCount; i++) Matrix_Mul(&s.d[i], &s.a[i], &s.b[i]);
        // Nothing reads the results, so without these two calls the compiler could drop the
        // stores, or the whole loop.
        benchmark::DoNotOptimize(s.d.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void VertexTransform(benchmark::State &state, uint32_t type) {
    MatrixSet s = MakeSet(type);
    for (auto _ : state) {
        for (int i = 0; i < kCount; i++) Matrix_TransformVertex(&s.out[i], &s.a[i], &s.points[i]);
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Starts from module matrices of the full type and converts them before the loop, so the
// conversion is not timed and the plain side multiplies numbers of the same ranges as "full
// product".
void PlainProduct(benchmark::State &state) {
    MatrixSet s = MakeSet(MATH_Ci_Translation | MATH_Ci_Rotation | MATH_Ci_Scale);
    std::vector<Plain4x4> a, b, d(kCount);
    for (int i = 0; i < kCount; i++) a.push_back(ToPlain(s.a[i])), b.push_back(ToPlain(s.b[i]));
    for (auto _ : state) {
        for (int i = 0; i < kCount; i++) PlainMul(&d[i], &a[i], &b[i]);
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void PlainTransform(benchmark::State &state) {
    MatrixSet s = MakeSet(MATH_Ci_Translation | MATH_Ci_Rotation | MATH_Ci_Scale);
    std::vector<Plain4x4> a;
    for (int i = 0; i < kCount; i++) a.push_back(ToPlain(s.a[i]));
    for (auto _ : state) {
        // Passes the address of x as a float array, which relies on x, y and z lying next to each
        // other in the vector.
        for (int i = 0; i < kCount; i++) PlainTransformPoint(&s.out[i].x, &a[i], &s.points[i].x);
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

struct QuatSet {
    std::vector<MATH_tdst_Quaternion> a, b, out;
    std::vector<float> t;
};

// Random pairs of unit quaternions, each pair with a blend factor from 0 up to 1.
QuatSet MakeQuats() {
    QuatSet s;
    for (int i = 0; i < kCount; i++) {
        MATH_tdst_Quaternion q[2];
        for (MATH_tdst_Quaternion &x : q) {
            x = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
            // Scaling by the inverse length gives length 1: (0.3, 0, 0.4, 0) has length 0.5, so
            // the factor 2 makes it (0.6, 0, 0.8, 0).
            float inverse = Quat_InverseLength(&x);
            x = {x.x * inverse, x.y * inverse, x.z * inverse, x.w * inverse};
        }
        s.a.push_back(q[0]);
        s.b.push_back(q[1]);
        s.t.push_back(Uniform(0, 1));
    }
    s.out.resize(kCount);
    return s;
}

void QuatSlerp(benchmark::State &state) {
    QuatSet s = MakeQuats();
    for (auto _ : state) {
        for (int i = 0; i < kCount; i++) Quat_Slerp(&s.out[i], &s.a[i], &s.b[i], s.t[i], true);
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void PlainQuatSlerp(benchmark::State &state) {
    QuatSet s = MakeQuats();
    // Views the module's quaternions as PlainQuat without copying, so both types must keep the
    // same size and component order.
    auto *a = reinterpret_cast<PlainQuat *>(s.a.data()), *b = reinterpret_cast<PlainQuat *>(s.b.data());
    auto *out = reinterpret_cast<PlainQuat *>(s.out.data());
    for (auto _ : state) {
        for (int i = 0; i < kCount; i++) PlainSlerp(&out[i], &a[i], &b[i], s.t[i]);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

} // namespace

int main(int argc, char **argv) {
    // Comes before any benchmark runs, since their set-up already calls the maths module.
    MATH_InitModule();
    constexpr uint32_t full = MATH_Ci_Translation | MATH_Ci_Rotation | MATH_Ci_Scale;
    // The extra argument after a function is handed to it as its type, which lets one function
    // serve several benchmarks.
    benchmark::internal::Benchmark *benchmarks[] = {
        benchmark::RegisterBenchmark("plain 4x4 product", PlainProduct),
        benchmark::RegisterBenchmark("full product", MatrixProduct, full),
        benchmark::RegisterBenchmark("rotation and translation product", MatrixProduct,
                                     MATH_Ci_Translation | MATH_Ci_Rotation),
        benchmark::RegisterBenchmark("translation-only product", MatrixProduct, MATH_Ci_Translation),
        benchmark::RegisterBenchmark("plain 4x4 point transform", PlainTransform),
        benchmark::RegisterBenchmark("full vertex transform", VertexTransform, full),
        benchmark::RegisterBenchmark("translation-only vertex transform", VertexTransform, MATH_Ci_Translation),
        benchmark::RegisterBenchmark("plain slerp", PlainQuatSlerp),
        benchmark::RegisterBenchmark("slerp", QuatSlerp),
    };
    for (benchmark::internal::Benchmark *b : benchmarks) bench::WithFastest(b);

    // Many short repetitions in random order; options given on the command
    // line come after these.
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=15", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"});
    // The fastest repetition: on a shared machine the minimum is the time
    // least disturbed by other work.
    bench::RatioReporter reporter(bench::Keep::kFastest, bench::Clock::kCpu, benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The names must match the registered ones above exactly; renaming a benchmark means changing
    // its ratio lines too.
    reporter.PrintRatio("full product vs plain 4x4", "full product", "plain 4x4 product");
    // Compares the module with itself, showing what the narrower type gains over the full one; no
    // plain version is involved.
    reporter.PrintRatio("translation-only vs full product", "translation-only product", "full product");
    reporter.PrintRatio("rotation and translation product vs plain 4x4", "rotation and translation product",
                        "plain 4x4 product");
    reporter.PrintRatio("full vertex transform vs plain 4x4", "full vertex transform", "plain 4x4 point transform");
    reporter.PrintRatio("translation-only vs full vertex transform", "translation-only vertex transform",
                        "full vertex transform");
    reporter.PrintRatio("slerp vs plain slerp", "slerp", "plain slerp");
    return 0;
}
