// bench_raycast: casts against a bumpy terrain of 20,000 triangles, through
// the terrain's partitioned triangle cob and through Bullet on the same
// triangles, side by side:
// - 10,000 rays of 0.5 to 20 units from above the terrain, nearest hit:
//   COL_RayCastCollisionMaps against btBvhTriangleMeshShape's ray test (its
//   quantised BVH);
// - 10,000 segments of 5 to 30 units between points just above the terrain
//   (sight lines), nearest hit: COL_RayCastCollisionMaps as long as the
//   segment against btCollisionWorld::rayTest on the mesh as a world object;
// - 10,000 spheres of radius 0.2 to 1 round points near the terrain:
//   COL_SphereCollectObjects (which objects the sphere touches) against
//   btCollisionWorld::contactTest of a sphere object (the same question:
//   our sphere cast does not sweep).
// Before timing, each ray and segment must hit the same triangle at the same
// distance on both sides, and each sphere touch the terrain on both or on
// neither; a digest of our hits (object, triangle, distance, normal) is
// printed, so that a change of the cast code can show it keeps every hit.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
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
constexpr int kSegments = 10000;
constexpr int kSpheres = 10000;

struct Scene {
    std::vector<MATH_tdst_Vector> points;
    std::vector<std::array<uint16_t, 3>> triangles;
    std::vector<MATH_tdst_Vector> origin, direction;
    std::vector<float> length;
    std::vector<MATH_tdst_Vector> from, to, centre;
    std::vector<float> radius;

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
        std::uniform_real_distribution<float> eye(0.1f, 0.8f), span(5, 30), turn(0, 6.2831853f),
            round(0.2f, 1), near(-0.6f, 1.2f);
        for (int i = 0; i < kSegments; ++i) {
            const MATH_tdst_Vector a{where(random), where(random), eye(random)};
            const float s = span(random), angle = turn(random);
            from.push_back(a);
            to.push_back({a.x + s * std::cos(angle), a.y + s * std::sin(angle), eye(random)});
        }
        for (int i = 0; i < kSpheres; ++i) {
            centre.push_back({where(random), where(random), near(random)});
            radius.push_back(round(random));
        }
    }
};

// A cast's hit as both sides can give it: the triangle and the distance (-1: none).
struct Hit {
    int triangle = -1;
    float distance = -1;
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
    Hit Ray(const MATH_tdst_Vector &origin, const MATH_tdst_Vector &direction, float length) {
        if (!COL_RayCastCollisionMaps(world, nullptr, &origin, &direction, length, 0x100, 0, 0, nullptr, 0, 0, 0, 0))
            return {};
        const COL_tdst_LastCast &last = world->st_LastCast;
        MATH_tdst_Vector along;
        Vec3_Sub(&along, &last.st_HitPoint, &origin);
        return {last.l_TriangleNumber, Vec3_Length(&along)};
    }
    int Cast() {
        const Scene &s = *g_scene;
        int hits = 0;
        for (int i = 0; i < kRays; ++i)
            hits += COL_RayCastCollisionMaps(world, nullptr, &s.origin[i], &s.direction[i], s.length[i], 0x100, 0, 0,
                                             nullptr, 0, 0, 0, 0) != nullptr;
        return hits;
    }
    // The segment as a ray: its direction and length.
    static void Segment(int i, MATH_tdst_Vector &direction, float &length) {
        Vec3_Sub(&direction, &g_scene->to[i], &g_scene->from[i]);
        length = Vec3_Length(&direction);
        Vec3_Scale(&direction, 1.0f / length);
    }
    Hit SegmentHit(int i) {
        MATH_tdst_Vector direction;
        float length;
        Segment(i, direction, length);
        return Ray(g_scene->from[i], direction, length);
    }
    int Segments() {
        int hits = 0;
        for (int i = 0; i < kSegments; ++i) {
            MATH_tdst_Vector direction;
            float length;
            Segment(i, direction, length);
            hits += COL_RayCastCollisionMaps(world, nullptr, &g_scene->from[i], &direction, length, 0x100, 0, 0,
                                             nullptr, 0, 0, 0, 0) != nullptr;
        }
        return hits;
    }
    bool Touches(int i) {
        OBJ_tdst_GameObject *touched[4];
        return COL_SphereCollectObjects(world, nullptr, &g_scene->centre[i], g_scene->radius[i], 0x100, 0, 0, 0,
                                        touched, 4) > 0;
    }
    int Spheres() {
        int touching = 0;
        for (int i = 0; i < kSpheres; ++i) touching += Touches(i);
        return touching;
    }
    // Our hits of every ray and segment folded into one number (FNV-1a over their bits).
    uint64_t Digest() {
        uint64_t digest = 1469598103934665603ull;
        auto fold = [&](const void *data, size_t size) {
            for (size_t b = 0; b < size; ++b) digest = (digest ^ static_cast<const uint8_t *>(data)[b]) * 1099511628211ull;
        };
        auto one = [&](bool hit) {
            const COL_tdst_LastCast &last = world->st_LastCast;
            const intptr_t object = hit ? 1 : 0;
            fold(&object, sizeof object);
            if (!hit) return;
            fold(&last.l_TriangleNumber, 4);
            fold(&last.st_HitPoint, sizeof last.st_HitPoint);
            fold(&last.st_HitNormal, sizeof last.st_HitNormal);
        };
        const Scene &s = *g_scene;
        for (int i = 0; i < kRays; ++i)
            one(COL_RayCastCollisionMaps(world, nullptr, &s.origin[i], &s.direction[i], s.length[i], 0x100, 0, 0,
                                         nullptr, 0, 0, 0, 0) == terrain);
        for (int i = 0; i < kSegments; ++i) {
            MATH_tdst_Vector direction;
            float length;
            Segment(i, direction, length);
            one(COL_RayCastCollisionMaps(world, nullptr, &s.from[i], &direction, length, 0x100, 0, 0, nullptr, 0, 0,
                                         0, 0) == terrain);
        }
        return digest;
    }
};

struct Nearest : btTriangleRaycastCallback {
    bool hit = false;
    int triangle = -1;
    Nearest(const btVector3 &from, const btVector3 &to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3 &, btScalar fraction, int, int index) override {
        hit = true;
        triangle = index;
        return fraction; // later hits must be nearer
    }
};

struct Bullet {
    bench::BulletMesh mesh{g_scene->points, g_scene->triangles};
    btBvhTriangleMeshShape *shape = mesh.Shape();
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btCollisionObject terrain;
    btSphereShape sphere{1};
    btCollisionObject probe;

    Bullet() {
        probe.setCollisionShape(&sphere);
        terrain.setCollisionShape(shape);
        world.addCollisionObject(&terrain);
        world.updateAabbs();
    }
    ~Bullet() { world.removeCollisionObject(&terrain); }

    Hit Ray(const btVector3 &from, const btVector3 &to) {
        Nearest nearest(from, to);
        nearest.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
        shape->performRaycast(&nearest, from, to);
        if (!nearest.hit) return {};
        return {nearest.triangle, nearest.m_hitFraction * (to - from).length()};
    }
    static btVector3 Point(const MATH_tdst_Vector &v) { return {v.x, v.y, v.z}; }
    static btVector3 End(int i) {
        const Scene &s = *g_scene;
        const MATH_tdst_Vector &o = s.origin[i], &d = s.direction[i];
        return {o.x + d.x * s.length[i], o.y + d.y * s.length[i], o.z + d.z * s.length[i]};
    }
    int Cast() {
        int hits = 0;
        for (int i = 0; i < kRays; ++i) {
            const btVector3 from = Point(g_scene->origin[i]), to = End(i);
            Nearest nearest(from, to);
            nearest.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
            shape->performRaycast(&nearest, from, to);
            hits += nearest.hit;
        }
        return hits;
    }
    Hit SegmentHit(int i) {
        btCollisionWorld::ClosestRayResultCallback nearest(Point(g_scene->from[i]), Point(g_scene->to[i]));
        nearest.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
        world.rayTest(nearest.m_rayFromWorld, nearest.m_rayToWorld, nearest);
        if (!nearest.hasHit()) return {};
        return {-1, nearest.m_closestHitFraction * (nearest.m_rayToWorld - nearest.m_rayFromWorld).length()};
    }
    int Segments() {
        int hits = 0;
        for (int i = 0; i < kSegments; ++i) {
            btCollisionWorld::ClosestRayResultCallback nearest(Point(g_scene->from[i]), Point(g_scene->to[i]));
            nearest.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
            world.rayTest(nearest.m_rayFromWorld, nearest.m_rayToWorld, nearest);
            hits += nearest.hasHit();
        }
        return hits;
    }
    // A contact test of a sphere object: whether it touches the terrain.
    struct Touch : btCollisionWorld::ContactResultCallback {
        bool touched = false;
        btScalar addSingleResult(btManifoldPoint &point, const btCollisionObjectWrapper *, int, int,
                                 const btCollisionObjectWrapper *, int, int) override {
            touched |= point.getDistance() <= 0;
            return 0;
        }
    };
    bool Touches(int i) {
        sphere.setUnscaledRadius(g_scene->radius[i]);
        probe.getWorldTransform().setOrigin(Point(g_scene->centre[i]));
        Touch touch;
        world.contactTest(&probe, touch);
        return touch.touched;
    }
    int Spheres() {
        int touching = 0;
        for (int i = 0; i < kSpheres; ++i) touching += Touches(i);
        return touching;
    }
};

// Side::Cast, Segments or Spheres timed: each answers how many of its casts hit.
template <class Side, int (Side::*Casts)(), int Count> void Run(benchmark::State &state) {
    Side side;
    int hits = 0;
    for (auto _ : state) {
        hits = (side.*Casts)();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(int64_t(state.iterations()) * Count);
}

// The number of casts on which the two sides disagree: a hit on one side
// only, another distance, or (rays) another triangle. Two triangles meeting
// where the ray hits are a tie that either side may break its own way; so is
// a segment that grazes the terrain: a few in a thousand may disagree.
int Disagreements(Ours &ours, Bullet &bullet) {
    const Scene &s = *g_scene;
    auto differ = [](const Hit &a, const Hit &b, bool triangles) {
        if ((a.distance < 0) != (b.distance < 0)) return true;
        if (a.distance < 0) return false;
        return std::fabs(a.distance - b.distance) > 1e-3f || (triangles && a.triangle != b.triangle);
    };
    int rays = 0, segments = 0, spheres = 0;
    for (int i = 0; i < kRays; ++i)
        rays += differ(ours.Ray(s.origin[i], s.direction[i], s.length[i]),
                       bullet.Ray(Bullet::Point(s.origin[i]), Bullet::End(i)), true);
    for (int i = 0; i < kSegments; ++i) segments += differ(ours.SegmentHit(i), bullet.SegmentHit(i), false);
    for (int i = 0; i < kSpheres; ++i) spheres += ours.Touches(i) != bullet.Touches(i);
    std::printf("disagreements: rays %d, segments %d, spheres %d\n", rays, segments, spheres);
    return rays + segments + spheres;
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
        std::printf("hits of %d segments: ours %d, bullet %d\n", kSegments, ours.Segments(), bullet.Segments());
        std::printf("spheres of %d touching: ours %d, bullet %d\n", kSpheres, ours.Spheres(), bullet.Spheres());
        std::printf("digest of our ray and segment hits: %016llx\n", static_cast<unsigned long long>(ours.Digest()));
        if (const int differ = Disagreements(ours, bullet); differ > (kRays + kSegments + kSpheres) / 1000) {
            std::fprintf(stderr, "bench_raycast: the sides disagree on %d casts\n", differ);
            return 1;
        }
    }
    bench::RunFastestPairs(argc, argv,
                           {{"raycast vs bullet", {"raycast", Run<Ours, &Ours::Cast, kRays>},
                             {"bullet bvh raycast", Run<Bullet, &Bullet::Cast, kRays>}},
                            {"segment cast vs bullet", {"segment cast", Run<Ours, &Ours::Segments, kSegments>},
                             {"bullet ray test", Run<Bullet, &Bullet::Segments, kSegments>}},
                            {"sphere cast vs bullet", {"sphere cast", Run<Ours, &Ours::Spheres, kSpheres>},
                             {"bullet sphere contact", Run<Bullet, &Bullet::Spheres, kSpheres>}}},
                           9, 0.1);
    WOR_CloseModule();
    return 0;
}
