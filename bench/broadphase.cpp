// bench_broadphase: 512 boxes (the broad phase's limit) on random walks in a
// world frame's worth of motion per iteration: every box takes one step, then
// our broad phase refreshes and sorts its three axes, keeping the pair bits
// and overlap lists; Bullet's btAxisSweep3 gets the same boxes through setAabb
// per proxy and then its overlapping-pair update. Both walk the same
// precomputed paths; Bullet quantises the bounds outwards to 16 bits, so it
// counts a few more pairs than the exact ends do.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/world.h"
#include "support/ratio.h"

namespace {

constexpr int kBoxes = 512;
constexpr int kSteps = 256;     // the walk goes there and back along these steps
constexpr float kArea = 48.0f;  // boxes of size 1 to 2 inside a 48 x 48 x 12 area
constexpr float kStride = 0.05f;

struct Walks {
    std::vector<MATH_tdst_Vector> start, size;
    std::vector<MATH_tdst_Vector> step; // kSteps x kBoxes
    int frame = 0;

    Walks() {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> place(0.0f, kArea), size(1.0f, 2.0f), stride(-kStride, kStride);
        for (int k = 0; k < kBoxes; ++k) {
            start.push_back({place(random), place(random), place(random) / 4});
            this->size.push_back({size(random), size(random), size(random)});
        }
        for (int s = 0; s < kSteps * kBoxes; ++s) step.push_back({stride(random), stride(random), stride(random)});
    }
    // The step of box k in this frame: forwards through the table, then backwards.
    MATH_tdst_Vector Step(int k) const {
        int s = frame % (2 * kSteps);
        MATH_tdst_Vector d = step[size_t(s < kSteps ? s : 2 * kSteps - 1 - s) * kBoxes + k];
        return s < kSteps ? d : MATH_tdst_Vector{-d.x, -d.y, -d.z};
    }
};

struct Ours {
    WOR_tdst_World *world = WOR_World_Create("bench", kBoxes, true);
    std::vector<OBJ_tdst_GameObject *> boxes;

    explicit Ours(const Walks &walks) {
        for (int k = 0; k < kBoxes; ++k) {
            OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0);
            o->pst_Matrices[0].T = walks.start[k];
            const MATH_tdst_Vector &s = walks.size[k];
            const float volume[6] = {0, 0, 0, s.x, s.y, s.z};
            for (int i = 0; i < 6; ++i) o->pst_BV[i] = volume[i];
            OBJ_CreateDetectionList(o);
            WOR_World_AddObject(world, o);
            COL_BroadPhaseUpdateObject(o, world->pst_BroadPhase);
            boxes.push_back(o);
        }
        COL_BroadPhaseSortAxes(world->pst_BroadPhase, 0);
    }
    ~Ours() { WOR_World_Destroy(world); }
    void Frame(const Walks &walks) {
        for (int k = 0; k < kBoxes; ++k) {
            MATH_tdst_Vector d = walks.Step(k);
            Vec3_AddInPlace(&boxes[k]->pst_Matrices[0].T, &d);
        }
        COL_BroadPhaseSortAxes(world->pst_BroadPhase, 0);
    }
    size_t Links() const {
        size_t n = 0;
        for (OBJ_tdst_GameObject *o : boxes) n += o->pst_Extended->pst_Collision->pst_Detection->ul_Count;
        return n / 2;
    }
};

struct Bullet {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btAxisSweep3 sweep{btVector3(-20, -20, -20), btVector3(kArea + 20, kArea + 20, kArea / 4 + 20), kBoxes + 1};
    std::vector<btBroadphaseProxy *> proxies;
    std::vector<btVector3> position, size;

    explicit Bullet(const Walks &walks) {
        for (int k = 0; k < kBoxes; ++k) {
            position.emplace_back(walks.start[k].x, walks.start[k].y, walks.start[k].z);
            size.emplace_back(walks.size[k].x, walks.size[k].y, walks.size[k].z);
            btVector3 max = position[k] + size[k];
            proxies.push_back(sweep.createProxy(position[k], max, 0, nullptr, 1, 1, &dispatcher));
        }
        sweep.calculateOverlappingPairs(&dispatcher);
    }
    void Frame(const Walks &walks) {
        for (int k = 0; k < kBoxes; ++k) {
            MATH_tdst_Vector d = walks.Step(k);
            position[k] += btVector3(d.x, d.y, d.z);
            sweep.setAabb(proxies[k], position[k], position[k] + size[k], &dispatcher);
        }
        sweep.calculateOverlappingPairs(&dispatcher);
    }
    size_t Links() { return size_t(sweep.getOverlappingPairCache()->getNumOverlappingPairs()); }
};

Walks *g_walks;

template <class Side> void Run(benchmark::State &state) {
    Walks walks = *g_walks;
    Side side(walks);
    for (auto _ : state) {
        side.Frame(walks);
        ++walks.frame;
        benchmark::ClobberMemory();
    }
    state.counters["links"] = double(side.Links());
    state.SetItemsProcessed(int64_t(state.iterations()) * kBoxes);
}

} // namespace

int main(int argc, char **argv) {
    Walks walks;
    g_walks = &walks;
    WOR_InitModule();
    {
        // Same walks: the pair counts differ only by Bullet's coarser bounds.
        Ours ours(walks);
        Bullet bullet(walks);
        for (int f = 0; f < 3 * kSteps; ++f, ++walks.frame) {
            ours.Frame(walks);
            bullet.Frame(walks);
        }
        std::printf("links after %d frames: ours %zu, bullet %zu\n", 3 * kSteps, ours.Links(), bullet.Links());
        walks.frame = 0;
    }
    bench::RunFastestPair(argc, argv, "broadphase vs bullet", {"broadphase", Run<Ours>}, {"bullet axis sweep", Run<Bullet>}, 9, 0.1);
    WOR_CloseModule();
    return 0;
}
