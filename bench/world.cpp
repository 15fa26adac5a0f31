// bench_world: WOR_OneFrame on a generated world of 1,000 objects in a
// 5-level hierarchy (the passes of other subsystems are empty), against the
// least work a hierarchy pass can do: a bare loop composing the same 1,000
// global matrices from their locals, fathers first. The frame runs the
// hierarchy pass twice, as a normal frame does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kLevels = 5;

struct Bare {
    std::vector<MATH_tdst_Matrix> local, global;
    std::vector<int> father; // -1 for roots; fathers come before sons
};

WOR_tdst_World *g_world;
std::vector<OBJ_tdst_GameObject *> g_objects; // in the order of g_bare
Bare g_bare;

MATH_tdst_Matrix Placement(int i) {
    MATH_tdst_Matrix m{};
    Matrix_SetIdentity(&m);
    Matrix_SetRotationZ(&m, 0.01f * float(i), true);
    m.T = {float(i % 7), float(i % 5), 1.0f};
    m.lType |= MATH_Ci_Translation;
    return m;
}

void Generate() {
    g_world = WOR_World_Create("bench", kObjects, true);
    std::vector<OBJ_tdst_GameObject *> &objects = g_objects;
    objects.resize(kObjects);
    g_bare.local.resize(kObjects);
    g_bare.global.resize(kObjects);
    g_bare.father.resize(kObjects);
    const int perLevel = kObjects / kLevels;
    for (int i = 0; i < kObjects; ++i) {
        int level = i / perLevel;
        uint32_t flags = level ? OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy : 0;
        OBJ_tdst_GameObject *o = objects[i] = OBJ_GameObject_Create(flags);
        o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
        g_bare.local[i] = Placement(i);
        g_bare.father[i] = level ? (level - 1) * perLevel + (i * 37) % perLevel : -1;
        if (level) {
            OBJ_tdst_Hierarchy *h = o->pst_Base->pst_Hierarchy;
            h->st_LocalMatrix = g_bare.local[i];
            h->pst_Father = h->pst_InitialFather = objects[g_bare.father[i]];
        } else {
            *o->pst_Matrices = g_bare.local[i];
            g_bare.global[i] = g_bare.local[i];
        }
    }
    // The world meets its objects in no particular order.
    std::vector<OBJ_tdst_GameObject *> order = objects;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (OBJ_tdst_GameObject *o : order) {
        WOR_World_AddObject(g_world, o);
        WOR_AddObjectToLists(g_world, o);
    }
    WOR_Universe_Add(g_world, true);
}

void WorldFrame(benchmark::State &state) {
    for (auto _ : state) {
        WOR_OneFrame(g_world);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

void ComposeBare() {
    for (int i = 0; i < kObjects; ++i)
        if (g_bare.father[i] >= 0) Matrix_Mul(&g_bare.global[i], &g_bare.local[i], &g_bare.global[g_bare.father[i]]);
}

void BareHierarchy(benchmark::State &state) {
    for (auto _ : state) {
        ComposeBare();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

// Both sides compose the same matrices from the same numbers: checked after
// moving the roots, so that every global matrix has to be composed again.
bool SameGlobals() {
    for (int i = 0; i < kObjects; ++i)
        if (g_bare.father[i] < 0) {
            g_objects[i]->pst_Matrices->T.x += 1.0f;
            g_bare.global[i].T.x += 1.0f;
        }
    WOR_OneFrame(g_world);
    ComposeBare();
    for (int i = 0; i < kObjects; ++i)
        if (std::memcmp(g_objects[i]->pst_Matrices, &g_bare.global[i], sizeof(MATH_tdst_Matrix))) return false;
    return true;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char **argv) {
    Generate();
    benchmark::RegisterBenchmark("world/frame", WorldFrame)->MinTime(1);
    benchmark::RegisterBenchmark("world/bare", BareHierarchy)->MinTime(1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool same = SameGlobals();
    WOR_CloseModule();
    auto rate = [&](const std::string &name) {
        for (const auto &[key, value] : reporter.rates)
            if (key.rfind(name + "/", 0) == 0 || key == name) return value;
        return 0.0;
    };
    double bare = rate("world/bare"), frame = rate("world/frame");
    if (bare > 0 && frame > 0 && !same) {
        std::fprintf(stderr, "world frame and bare loop left different global matrices\n");
        return 1;
    }
    std::printf("ratio world frame vs bare hierarchy: %.2f\n", bare > 0 ? frame / bare : 0.0);
    return 0;
}
