// bench_raycast: 10,000 rays of 0.5 to 20 units, from above a bumpy terrain of
// 20,000 triangles, cast through COL_RayCastCollisionMaps against the terrain's
// partitioned triangle cob, and the same rays through Bullet's
// btBvhTriangleMeshShape ray test (its quantised BVH) on the same triangles.
// Both keep the nearest hit; the hit counts are printed first.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <array>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLcast.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLpartition.h"
#include "engine/world.h"
#include "support/bullet_mesh.h"
#include "support/ratio.h"
#include "tests/support/mesh_geometry.h"

namespace {

constexpr int kSide = 100; // 100 x 100 quads: 20,000 triangles
constexpr int kRays = 10000;

struct Scene {
    std::vector<MATH_tdst_Vector> points;
    std::vector<std::array<uint16_t, 3>> triangles;
    std::vector<MATH_tdst_Vector> origin, direction;
    std::vector<float> length;

    Scene() {
        std::mt19937 random(17);
        std::uniform_real_distribution<float> bump(-0.4f, 0.4f), where(0, float(kSide)), tilt(-1, 1), up(0.2f, 3),
            reach(0.5f, 20);
        for (int y = 0; y <= kSide; ++y)
            for (int x = 0; x <= kSide; ++x) points.push_back({float(x), float(y), bump(random)});
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint16_t a = uint16_t(y * (kSide + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + kSide + 1),
                               d = uint16_t(c + 1);
                triangles.push_back({a, b, d});
                triangles.push_back({a, d, c});
            }
        for (int i = 0; i < kRays; ++i) {
            origin.push_back({where(random), where(random), up(random)});
            MATH_tdst_Vector d{tilt(random), tilt(random), -1};
            Vec3_NormalizeInPlace(&d);
            direction.push_back(d);
            length.push_back(reach(random));
        }
    }
};

const Scene *g_scene;

struct Ours {
    WOR_tdst_World *world = WOR_World_Create("bench", 4, true);
    OBJ_tdst_GameObject *terrain = OBJ_GameObject_Create(0x2000 | 0x1000 | 0x100);

    Ours() {
        const Scene &s = *g_scene;
        const MeshGeometry source(s.points, {s.triangles});
        const float volume[6] = {0, 0, -1, float(kSide), float(kSide), 1};
        for (int i = 0; i < 6; ++i) terrain->pst_BV[i] = volume[i];
        COL_CobAdd(terrain, COL_C_CobTriangles, nullptr, source.get(), nullptr);
        COL_PartitionBuild(terrain, COL_C_PartitionAttach);
        terrain->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
        WOR_World_AddObject(world, terrain);
        WOR_AddObjectToLists(world, terrain);
    }
    ~Ours() { WOR_World_Destroy(world); }
    int Cast() {
        const Scene &s = *g_scene;
        int hits = 0;
        for (int i = 0; i < kRays; ++i)
            hits += COL_RayCastCollisionMaps(world, nullptr, &s.origin[i], &s.direction[i], s.length[i], 0x100, 0, 0,
                                             nullptr, 0, 0, 0, 0) != nullptr;
        return hits;
    }
};

struct Nearest : btTriangleRaycastCallback {
    bool hit = false;
    Nearest(const btVector3 &from, const btVector3 &to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3 &, btScalar fraction, int, int) override {
        hit = true;
        return fraction; // later hits must be nearer
    }
};

struct Bullet {
    bench::BulletMesh mesh{g_scene->points, g_scene->triangles};
    btBvhTriangleMeshShape *shape = mesh.Shape();

    int Cast() {
        const Scene &s = *g_scene;
        int hits = 0;
        for (int i = 0; i < kRays; ++i) {
            const MATH_tdst_Vector &o = s.origin[i], &d = s.direction[i];
            const btVector3 from(o.x, o.y, o.z), to(o.x + d.x * s.length[i], o.y + d.y * s.length[i], o.z + d.z * s.length[i]);
            Nearest nearest(from, to);
            nearest.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
            shape->performRaycast(&nearest, from, to);
            hits += nearest.hit;
        }
        return hits;
    }
};

template <class Side> void Run(benchmark::State &state) {
    Side side;
    int hits = 0;
    for (auto _ : state) {
        hits = side.Cast();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}

} // namespace

int main(int argc, char **argv) {
    Scene scene;
    g_scene = &scene;
    WOR_InitModule();
    {
        Ours ours;
        Bullet bullet;
        std::printf("hits of %d rays: ours %d, bullet %d\n", kRays, ours.Cast(), bullet.Cast());
    }
    bench::RunFastestPair(argc, argv, "raycast vs bullet", {"raycast", Run<Ours>}, {"bullet bvh raycast", Run<Bullet>}, 9, 0.1);
    WOR_CloseModule();
    return 0;
}
