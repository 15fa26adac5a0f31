// bench_collision: 500 bodies with one sphere zone each fall onto a floor of
// 20,000 triangles (a partitioned triangle cob). They start in ten layers of
// 50, each layer landing a few frames after the one below it, so no frame
// touches more than 50 bodies (the pass's list of touched objects) or writes
// more than the 1000-row report table. Ours: every frame the dynamics pass
// (not timed) moves the bodies, then COL_WorldCollision (broad-phase sort
// included) is timed. The peer: Bullet's performDiscreteCollisionDetection
// on btSphereShape bodies placed where our dynamics put them each frame, over
// a btBvhTriangleMeshShape of the same floor. The landed bodies and the
// contacts of each side are printed first.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLframe.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/COLpartition.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/DYNpass.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNspeed.h"
#include "engine/frame_time.h"
#include "engine/world.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/bullet_mesh.h"
#include "support/ratio.h"
#include "tests/support/mesh_geometry.h"

namespace {

// The grid has 101 x 101 = 10,201 points, which fits the 16-bit triangle indexes; a side of 256
// quads or more would not.
constexpr int kSide = 100; // 100 x 100 quads: 20,000 triangles
constexpr int kLayers = 10, kPerLayer = 50, kBodies = kLayers * kPerLayer;
constexpr int kFrames = 80;
constexpr float kRadius = 0.25f, kGravity = -9.81f, kStep = 1.0f / 60.0f;

// Where each body starts: a grid of 50 spots per layer, and a height from
// which it lands four frames after the layer below.
struct Scene {
    std::vector<MATH_tdst_Vector> points;
    std::vector<std::array<uint16_t, 3>> triangles;
    std::vector<MATH_tdst_Vector> start;
    // Empty until RecordOurFrames has run. Bullet::Place indexes it by frame without a check, so
    // the recording has to come first.
    std::vector<std::vector<MATH_tdst_Vector>> placed; // per frame, where the dynamics put each body

    Scene() {
        for (int y = 0; y <= kSide; ++y)
            for (int x = 0; x <= kSide; ++x) points.push_back({float(x), float(y), 0.0f});
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Corners of one quad, with 101 points to a row. The first quad has a = 0, b = 1,
                // c = 101 and d = 102, giving triangles 0, 1, 102 and 0, 102, 101. Both run
                // counterclockwise seen from above, so their normals point up at the falling
                // bodies.
                const uint16_t a = uint16_t(y * (kSide + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + kSide + 1),
                               d = uint16_t(c + 1);
                triangles.push_back({a, b, d});
                triangles.push_back({a, d, c});
            }
        for (int layer = 0; layer < kLayers; ++layer) {
            // The half step puts the landing between two frames, away from a rounding edge. Layer
            // 0 has t = 0.2083 s, or 12.5 frames, and starts at 0.25 + 4.905 * 0.0434 = 0.463;
            // layer 9 has t = 0.808 s, or 48.5 frames, well inside the 80 frames run.
            const float t = 0.2f + 4.0f * kStep * float(layer) + 0.5f * kStep; // seconds to land
            const float height = kRadius + 0.5f * -kGravity * t * t;
            // Each layer is shifted sideways by 0.9 in x or 1.7 in y against the others. Both
            // exceed the sphere diameter of 0.5, so bodies falling straight down never meet. The
            // largest x is 88.9 and the largest y is 78.4, so they all land on the floor.
            for (int i = 0; i < kPerLayer; ++i)
                start.push_back({4.3f + 9.0f * float(i % 10) + 0.9f * float(layer % 5),
                                 4.7f + 18.0f * float(i / 10) + 1.7f * float(layer / 5), height});
        }
    }
};

// Read by the constructors of both sides, so main sets it before building either.
Scene *g_scene;

// Builds a separate list, shape and matrix copy on each call, with use counts of 1, so no two
// bodies share a zone set.
COL_tdst_ZoneSet *SphereZoneSet() {
    auto *list = COL_NewZeroed<COL_tdst_ZoneList>();
    list->uc_NbZones = 1;
    list->uw_UseCount = 1;
    list->puc_IndexMap = COL_NewZeroed<uint8_t>(16);
    // Fills the whole map with 0xff first, then points entry 0 at zone 0, the only zone in the
    // list.
    std::memset(list->puc_IndexMap, 0xff, 16);
    list->puc_IndexMap[0] = 0;
    list->dst_Zones = COL_NewZeroed<COL_tdst_Zone>();
    list->dst_Zones[0].uc_Flags = 0x01;
    list->dst_Zones[0].uc_Type = 2;
    auto *sphere = COL_NewZeroed<COL_tdst_SphereShape>();
    sphere->f_Radius = kRadius;
    list->dst_Zones[0].p_Shape = sphere;
    auto *set = COL_NewZeroed<COL_tdst_ZoneSet>();
    set->uw_UseCount = 1;
    set->pst_List = list;
    set->uw_ActiveMask = 0xffff;
    set->pst_MatrixCopy = COL_NewZeroed<MATH_tdst_Matrix>();
    set->l_State = 1;
    return set;
}

struct Ours {
    WOR_tdst_World *world = WOR_World_Create("bench", 4, true);
    OBJ_tdst_GameObject *floor = OBJ_GameObject_Create(0x2000 | 0x1000 | 0x100);
    std::vector<OBJ_tdst_GameObject *> bodies;

    Ours() {
        const Scene &s = *g_scene;
        const MeshGeometry source(s.points, {s.triangles});
        // The same box twice, each as a minimum and a maximum corner. The mesh is flat at z = 0,
        // but the box reaches from -1 to 1 so that it has some thickness.
        const float volume[12] = {0, 0, -1, float(kSide), float(kSide), 1, 0, 0, -1, float(kSide), float(kSide), 1};
        std::memcpy(floor->pst_BV, volume, sizeof volume);
        COL_CobAdd(floor, COL_C_CobTriangles, nullptr, source.get(), nullptr);
        // Follows COL_CobAdd because the partition divides the triangles added there. Both belong
        // to the setup and are never timed.
        COL_PartitionBuild(floor, COL_C_PartitionAttach);
        Enter(floor);
        for (int i = 0; i < kBodies; ++i) {
            OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0x2000 | 0x1000 | 0x4 | 0x200);
            const float box[12] = {-kRadius, -kRadius, -kRadius, kRadius, kRadius, kRadius,
                                   -kRadius, -kRadius, -kRadius, kRadius, kRadius, kRadius};
            std::memcpy(o->pst_BV, box, sizeof box);
            OBJ_EnsureCollision(o)->pst_ZoneSet = SphereZoneSet();
            COL_AttachObjectCollision(o);
            OBJ_CreateDetectionList(o);
            DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(o);
            dyn->ul_DynFlags = (dyn->ul_DynFlags | DYN_C_HasForces) & ~DYN_C_NoForces;
            DYN_SetFlags(dyn, dyn->ul_DynFlags, DYN_C_DefaultFlags);
            // The same constant as in Scene's landing formula, so the start heights stay right if
            // gravity is changed.
            dyn->pst_Forces->st_Gravity = {0, 0, kGravity};
            bodies.push_back(o);
            Enter(o);
        }
        // Until now the bodies have entered the world without their start positions; this places
        // them and sorts the axes for the first frame.
        Reset();
    }
    ~Ours() { WOR_World_Destroy(world); }
    // Shared by the floor and the bodies. The control flags are set before the object joins the
    // world and its lists.
    void Enter(OBJ_tdst_GameObject *o) {
        o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame | OBJ_C_ControlFlag_HasCobMap;
        WOR_World_AddObject(world, o);
        WOR_AddObjectToLists(world, o);
        COL_BroadPhaseUpdateObject(o, world->pst_BroadPhase);
    }
    // Every body back at its start, still.
    void Reset() {
        // Restores position, speed, force and contact bits alike. Anything left over from the
        // previous run would make the next fall differ from the recorded one.
        for (int i = 0; i < kBodies; ++i) {
            OBJ_tdst_GameObject *o = bodies[size_t(i)];
            o->pst_Matrices[0].T = g_scene->start[size_t(i)];
            o->pst_Matrices[0].lType |= MATH_Ci_Translation;
            // Has to follow the write to T, so that the zone set's matrix copy is taken at the
            // start position and not where the last run ended.
            COL_ZoneSetCopyMatrix(o);
            DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(o);
            AI_DYNSpeedVectorSet(dyn, &MATH_gst_ZeroVector);
            dyn->st_Force = {0, 0, 0};
            dyn->ul_DynFlags &= ~(DYN_C_OnGround | DYN_C_WallContact);
        }
        // Sorted once after the whole loop, since every body has jumped back.
        COL_BroadPhaseSortAxes(world->pst_BroadPhase, 0);
        world->l_NbReports = 0;
    }
    // A resting sphere has its centre one radius above the floor, so a body counts as landed below
    // 0.26, which allows 0.01 of tolerance.
    int Landed() const {
        int n = 0;
        for (OBJ_tdst_GameObject *o : bodies) n += o->pst_Matrices[0].T.z < kRadius + 0.01f;
        return n;
    }
};

struct Bullet {
    bench::BulletMesh mesh{g_scene->points, g_scene->triangles};
    btSphereShape sphere{kRadius};
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btCollisionObject floor;
    // Sized once and never grown, because the world keeps pointers to the elements.
    std::vector<btCollisionObject> bodies = std::vector<btCollisionObject>(kBodies);

    Bullet() {
        floor.setCollisionShape(mesh.Shape());
        world.addCollisionObject(&floor);
        for (btCollisionObject &body : bodies) {
            body.setCollisionShape(&sphere);
            world.addCollisionObject(&body);
        }
    }
    // The bodies and the floor are declared after the world and so are destroyed before it;
    // without this the world's own destructor would reach dead objects.
    ~Bullet() {
        for (btCollisionObject &body : bodies) world.removeCollisionObject(&body);
        world.removeCollisionObject(&floor);
    }
    // Writes the recorded positions straight into the transforms. The bounding boxes need no call
    // here, since performDiscreteCollisionDetection refreshes them before it looks for pairs.
    void Place(int frame) {
        const std::vector<MATH_tdst_Vector> &at = g_scene->placed[size_t(frame)];
        for (int i = 0; i < kBodies; ++i)
            bodies[size_t(i)].getWorldTransform().setOrigin(btVector3(at[size_t(i)].x, at[size_t(i)].y, at[size_t(i)].z));
    }
    // Sums the points and not the manifolds, as a manifold can exist for a pair of near objects
    // that holds no contact.
    int Contacts() {
        int n = 0;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) n += dispatcher.getManifoldByIndexInternal(m)->getNumContacts();
        return n;
    }
};

// Runs our frames once, keeping where the dynamics put the bodies before each
// collision pass; prints what landed and the most reports a frame wrote.
void RecordOurFrames(Ours &ours) {
    int mostReports = 0, reports = 0;
    g_scene->placed.clear();
    for (int frame = 0; frame < kFrames; ++frame) {
        // The positions are stored between dynamics and collision, so Bullet is later tested on
        // the poses our pass received, before its response changed them.
        DYN_WorldPass(ours.world);
        std::vector<MATH_tdst_Vector> at;
        for (OBJ_tdst_GameObject *o : ours.bodies) at.push_back(o->pst_Matrices[0].T);
        g_scene->placed.push_back(at);
        COL_WorldCollision(ours.world);
        mostReports = std::max(mostReports, ours.world->l_NbReports);
        reports += ours.world->l_NbReports;
    }
    std::printf("ours: %d of %d bodies rest on the floor after %d frames; %d reports, at most %d in a frame\n",
                ours.Landed(), kBodies, kFrames, reports, mostReports);
}

void RunOurs(benchmark::State &state) {
    Ours ours;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration replays the same fall of 80 frames from the start, with the clock stopped
        // for the reset and for the dynamics.
        ours.Reset();
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) {
            state.PauseTiming();
            DYN_WorldPass(ours.world);
            state.ResumeTiming();
            COL_WorldCollision(ours.world);
        }
    }
    state.counters["landed"] = ours.Landed();
    // One item is one frame, so the rate compares directly with Bullet's.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void RunBullet(benchmark::State &state) {
    Bullet bullet;
    int contacts = 0;
    for (auto _ : state) {
        // Cleared in each iteration, so the counter reports the contacts of one fall whatever the
        // number of iterations.
        contacts = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            state.PauseTiming();
            bullet.Place(frame);
            state.ResumeTiming();
            bullet.world.performDiscreteCollisionDetection();
            contacts += bullet.Contacts();
        }
        benchmark::DoNotOptimize(contacts);
    }
    state.counters["contacts"] = contacts;
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

} // namespace

int main(int argc, char **argv) {
    Scene scene;
    g_scene = &scene;
    WOR_InitModule();
    TIM_gf_FrameDelta = kStep;
    TIM_gf_ScriptTimeFactor = 1.0f;
    {
        Ours ours;
        // Fills the positions that Bullet needs, both in the check below and in its benchmark.
        RecordOurFrames(ours);
        Bullet bullet;
        int contacts = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            bullet.Place(frame);
            bullet.world.performDiscreteCollisionDetection();
            contacts += bullet.Contacts();
        }
        std::printf("bullet: %d sphere-mesh contacts over the same frames\n", contacts);
    }
    // Runs after the block above has closed, so the objects of the check are gone before anything
    // is timed.
    bench::RunFastestPair(argc, argv, "collision vs bullet", {"collision pass", RunOurs},
                          {"bullet discrete collision", RunBullet}, 9, 0.2);
    WOR_CloseModule();
    return 0;
}
