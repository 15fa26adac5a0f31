// bench_cloth: see cloth.cmake. All three step the same net: the links of
// Bullet's patch helper with diagonals, the top row pinned, no wind, planes
// or collisions, two repetitions of two link passes (Bullet: four position
// iterations).
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFcloth.h"
#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/ratio.h"

namespace {

constexpr int kSide = 32;
constexpr int kPoints = kSide * kSide;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kSize = 4.0f;

// One distance constraint: a and b are point indexes, row by row from the bottom of the net, and
// length is the distance the passes restore. The same values feed the modifier and the plain
// solver, so both must number their points as Bullet's patch does.
struct Link {
    uint32_t a, b;
    float length;
};

bool Pinned(int i) { return i >= kPoints - kSide; } // the patch's last row is its top (y = +size)

// The soft body keeps a pointer to info, so info is declared first and is destroyed last.
struct BulletCloth {
    btSoftBodyWorldInfo info;
    std::unique_ptr<btSoftBody> body;
    BulletCloth() {
        info.m_gravity = btVector3(0, 0, -5);
        info.m_sparsesdf.Initialize();
        // The zero is the mask of fixed corners, so the patch starts with none pinned; the loop
        // below pins the whole top row instead. The final true adds the diagonal links.
        body.reset(btSoftBodyHelpers::CreatePatch(info, btVector3(-kSize, -kSize, 0), btVector3(kSize, -kSize, 0),
                                                  btVector3(-kSize, kSize, 0), btVector3(kSize, kSize, 0), kSide,
                                                  kSide, 0, true));
        body->m_cfg.piterations = 4;
        body->m_cfg.collisions = 0;
        // Mass 0 gives a node an inverse mass of 0, so neither gravity nor the link solver moves
        // it.
        for (int i = 0; i < kPoints; ++i)
            if (Pinned(i)) body->setMass(i, 0);
    }
    // Turns Bullet's node pointers into indexes by subtracting the address of the first node,
    // which works because the nodes lie in one contiguous array. The result holds plain values and
    // stays usable after the body is gone.
    std::vector<Link> Links() const {
        std::vector<Link> links;
        const btSoftBody::Node *first = &body->m_nodes[0];
        for (int i = 0; i < body->m_links.size(); ++i) {
            const btSoftBody::Link &l = body->m_links[i];
            links.push_back({uint32_t(l.m_n[0] - first), uint32_t(l.m_n[1] - first), float(l.m_rl)});
        }
        return links;
    }
    // No dynamics world drives this body, so both halves are called by hand: the prediction
    // applies gravity and moves the nodes, then the solver pulls the links back. Swapping them
    // would correct positions that the prediction then disturbs.
    void Step() {
        body->predictMotion(kStep);
        body->solveConstraints();
    }
    float Sag() const { return float(body->m_nodes[0].m_x.z()); }
};

// Points at the vector in main, which must be set before a benchmark runs and must outlive them
// all.
std::vector<Link> *g_links;

// Runs the engine's modifier on a bare object: one additional matrix for each point holds the
// start position, and Step goes through the modifier type's function table.
struct OurCloth {
    OBJ_tdst_GameObject *owner;
    MDF_tdst_Modifier *modifier;
    explicit OurCloth(const std::vector<Link> &links) {
        owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                      OBJ_C_IdentityFlag_AdditionalMatrix);
        *owner->pst_Matrices = MATH_IdentityMatrix;
        OBJ_SetAddMatrixCount(owner, kPoints, 0);
        auto *matrices = static_cast<MATH_tdst_Matrix *>(owner->pst_Base->pst_AddMatrices->p_Entries);
        for (int i = 0; i < kPoints; ++i) {
            matrices[i] = MATH_IdentityMatrix;
            // Same layout as the Bullet patch, so a link index names the same point here. For i =
            // 33, column 1 and row 1, x and y are both -4 + 8 * 1 / 31 = -3.742.
            matrices[i].T = {-kSize + 2 * kSize * float(i % kSide) / (kSide - 1),
                             -kSize + 2 * kSize * float(i / kSide) / (kSide - 1), 0};
        }
        modifier = MDF_Create(owner, 18, nullptr);
        owner->pst_Extended->pst_Modifiers = modifier;
        auto *c = static_cast<MDF_tdst_ClothData *>(modifier->p_Data);
        c->ul_Flags = MDF_C_Cloth_NoContacts;
        c->ul_NbPoints = kPoints;
        // Zeroed memory matters because the loop below fills in only the flags and the index of
        // each point.
        c->dst_Points = static_cast<MDF_tdst_ClothPoint *>(Mem_AllocZeroed(kPoints * sizeof(MDF_tdst_ClothPoint)));
        for (int i = 0; i < kPoints; ++i) {
            c->dst_Points[i].ul_Flags = Pinned(i) ? MDF_C_ClothPoint_Pinned : 0u;
            c->dst_Points[i].ul_Index = uint32_t(i);
        }
        c->ul_NbLinks = uint32_t(links.size());
        c->dst_Links = static_cast<MDF_tdst_ClothLink *>(Mem_AllocZeroed(c->ul_NbLinks * sizeof(MDF_tdst_ClothLink)));
        for (size_t i = 0; i < links.size(); ++i) c->dst_Links[i] = {links[i].a, links[i].b, links[i].length};
        // Comes after the matrices, points and links are all in place, since it gets nothing but
        // the modifier to start from. The smoothing factor is written afterwards, so 1.0 is the
        // value the first step finds.
        MDF_Cloth_Reinit(modifier);
        c->f_TimeSmoothing = 1.0f;
    }
    ~OurCloth() {
        // Detaches the modifier first, so the owner no longer points at it once it is destroyed
        // and the owner itself is removed.
        owner->pst_Extended->pst_Modifiers = nullptr;
        MDF_Destroy(modifier);
        OBJ_GameObject_Remove(owner);
    }
    void Step() { modifier->pst_Type->pfn_Apply(modifier, nullptr); }
    float Sag() const {
        return static_cast<const MDF_tdst_ClothData *>(modifier->p_Data)->dst_Points[0].pst_Pos->z;
    }
};

// The least work: Verlet over contiguous arrays, then the same link passes.
struct PlainCloth {
    // No velocity is stored: it is the difference between pos and prev, so anything that moves pos
    // also changes the speed of the next step.
    std::vector<MATH_tdst_Vector> pos, prev;
    std::vector<uint8_t> pinned;
    // Only a reference, so the vector passed in must outlive the cloth.
    const std::vector<Link> &links;
    explicit PlainCloth(const std::vector<Link> &l) : pos(kPoints), prev(kPoints), pinned(kPoints), links(l) {
        for (int i = 0; i < kPoints; ++i) {
            // Equal current and previous positions mean that the net starts at rest.
            pos[i] = prev[i] = {-kSize + 2 * kSize * float(i % kSide) / (kSide - 1),
                                -kSize + 2 * kSize * float(i / kSide) / (kSide - 1), 0};
            pinned[i] = Pinned(i);
        }
    }
    void Step() {
        // Gravity times the step squared: -5 / 3600 = -0.00139, which is how far a free point
        // drops in its first step from rest.
        const float hh = kStep * kStep * -5.0f;
        for (int i = 0; i < kPoints; ++i) {
            if (pinned[i]) continue;
            const MATH_tdst_Vector p = pos[i];
            pos[i] = {2 * p.x - prev[i].x, 2 * p.y - prev[i].y, 2 * p.z - prev[i].z + hh};
            prev[i] = p;
        }
        // Each link sees the moves made by the links before it in the same pass, so the order of
        // the links affects the result.
        for (int pass = 0; pass < 4; ++pass)
            for (const Link &l : links) {
                MATH_tdst_Vector &a = pos[l.a], &b = pos[l.b];
                const MATH_tdst_Vector d{b.x - a.x, b.y - a.y, b.z - a.z};
                const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                // Skips a link whose ends coincide, which has no direction and would divide by
                // zero. Written as a negation, the test also skips a NaN length.
                if (!(length > 0.0f)) continue;
                const bool pa = pinned[l.a], pb = pinned[l.b];
                // The share of d that one end moves. With a rest length of 0.25 and a current
                // length of 0.30, two free ends get k = 0.0833 and move 0.025 each; with just one
                // end pinned, k = 0.1667 and the free end covers the full 0.05.
                const float k = (length - l.length) / length * (pa || pb ? 1.0f : 0.5f);
                if (!pa) a = {a.x + k * d.x, a.y + k * d.y, a.z + k * d.z};
                if (!pb || pa) b = {b.x - k * d.x, b.y - k * d.y, b.z - k * d.z};
            }
    }
    float Sag() const { return pos[0].z; }
};

// The cloth is built outside the timed loop and keeps moving from one iteration to the next, so a
// run times a continuing motion and not the same first step over and over.
template <class Cloth> void Run(benchmark::State &state) {
    Cloth cloth(*g_links);
    for (auto _ : state) {
        cloth.Step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}

// Bullet's cloth makes its own links and has no constructor taking them, so it needs its own
// version.
template <> void Run<BulletCloth>(benchmark::State &state) {
    BulletCloth cloth;
    for (auto _ : state) {
        cloth.Step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}

} // namespace

int main(int argc, char **argv) {
    MATH_InitModule();
    MDF_InitTypes();
    // The modifier gets no step as an argument; this global is set to the same 1/60 s that the
    // other two take from kStep.
    TIM_gf_FrameDelta = kStep;
    // A temporary patch is built just to read its links, which are copied out before it is
    // destroyed.
    std::vector<Link> links = BulletCloth().Links();
    g_links = &links;
    {
        BulletCloth bullet;
        OurCloth ours(links);
        PlainCloth plain(links);
        for (int f = 0; f < 60; ++f) {
            bullet.Step();
            ours.Step();
            plain.Step();
        }
        std::printf("%zu links; free corner after 1 s: ours %.3f, bullet %.3f, plain %.3f\n", links.size(), ours.Sag(),
                    bullet.Sag(), plain.Sag());
    }
    for (const bench::Side &side : {bench::Side{"cloth modifier", Run<OurCloth>},
                                    bench::Side{"bullet soft body", Run<BulletCloth>},
                                    bench::Side{"plain verlet", Run<PlainCloth>}})
        bench::WithFastest(benchmark::RegisterBenchmark(side.name, side.run));
    // Nine repetitions of each side run in random order, so a slow spell of the machine is less
    // likely to fall on one side alone.
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"});
    bench::RatioReporter reporter(bench::Keep::kFastest, bench::Clock::kCpu, benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("cloth vs bullet", "cloth modifier", "bullet soft body");
    reporter.PrintRatio("cloth vs plain", "cloth modifier", "plain verlet");
    // By now the cloths of the check above and of each benchmark run have been destroyed, so no
    // modifier outlives its types.
    MDF_CloseTypes();
    return 0;
}
