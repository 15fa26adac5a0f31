// Moving objects with sphere zones and cob owners made in memory, in a full
// world with its broad phase, for the collision pass, the ground probe and
// the responses: a floor owner holding one triangle cob (over the square
// +-10 at height 0), balls with one sphere zone and an overlap list.
#pragma once

#include <array>
#include <cmath>
#include <list>

#include "engine/collision/COLframe.h"
#include "engine/collision/COLpass.h"
#include "engine/collision/COLprobe.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLreportquery.h"
#include "engine/collision/COLresponse.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNspeed.h"
#include "engine/frame_time.h"
#include "sdk/MATHs/MATHtables.h"
#include "tests/engine/collision/col_zone_fixture.h"

// A triangle cob of the fixture's own: its use count keeps the maps that hold it from freeing it.
struct MeshCob {
    std::vector<MATH_tdst_Vector> points, normals;
    std::vector<COL_tdst_Triangle> triangles;
    COL_tdst_Element element{};
    COL_tdst_IndexedTriangles geometry{};
    COL_tdst_Cob cob{};
    // Triangles of three point indices each, their face normals computed.
    MeshCob(std::vector<MATH_tdst_Vector> p, const std::vector<std::array<uint16_t, 3>> &faces,
            uint32_t materialId = 0)
        : points(std::move(p)) {
        for (const auto &f : faces) {
            triangles.push_back({{f[0], f[1], f[2]}, {COL_C_NoNeighbour, COL_C_NoNeighbour, COL_C_NoNeighbour}});
            MATH_tdst_Vector e1, e2, n;
            Vec3_Sub(&e1, &points[f[1]], &points[f[0]]);
            Vec3_Sub(&e2, &points[f[2]], &points[f[0]]);
            Vec3_Cross(&n, &e1, &e2);
            Vec3_Normalize(&n, &n);
            normals.push_back(n);
        }
        element = {uint16_t(triangles.size()), 0, materialId, triangles.data()};
        geometry = {uint32_t(points.size()), uint32_t(triangles.size()), 1, points.data(), normals.data(),
                    &element, nullptr, nullptr};
        cob.uc_Type = COL_C_CobTriangles;
        cob.uw_UseCount = 1000;
        cob.p_Geometry = &geometry;
    }
    MeshCob(const MeshCob &) = delete; // the records point into it
    // One triangle at height z facing up that holds the square +-half, its
    // edges far from it (a sphere over a shared edge would touch two faces).
    static std::vector<MATH_tdst_Vector> FloorPoints(float z = 0.0f, float half = 10.0f) {
        return {{-4 * half, -2 * half, z}, {4 * half, -2 * half, z}, {0, 4 * half, z}};
    }
};

struct PassFixture : ZoneFixture {
    // Cobs outlive the world's objects that hold them (freed in TearDown).
    std::list<MeshCob> meshes;
    MeshCob &floor = Mesh(MeshCob::FloorPoints(), {{0, 1, 2}});
    COL_tdst_SphereShape sphereData{{0, 0, 0}, 0.5f};
    COL_tdst_Shape sphereShape{&sphereData, 0};
    COL_tdst_Cob sphereCob{COL_C_CobSphere, 0, 1000, 0, nullptr, &sphereShape, nullptr};
    OBJ_tdst_GameObject *ground = nullptr;

    MeshCob &Mesh(std::vector<MATH_tdst_Vector> points, const std::vector<std::array<uint16_t, 3>> &faces) {
        return meshes.emplace_back(std::move(points), faces);
    }

    void SetUp() override {
        ZoneFixture::SetUp();
        TIM_gf_FrameDelta = 1.0f / 60.0f;
        TIM_gf_ScriptTimeFactor = 1.0f;
        COL_gst_Context.f_GroundLimit = 0.5f;
        ground = CobOwner({&floor.cob}, {0, 0, 0}, {-10, -10, -1}, {10, 10, 1});
    }

    // An object holding the cobs, in the broad phase with the box volume.
    OBJ_tdst_GameObject *CobOwner(std::vector<COL_tdst_Cob *> cobs, MATH_tdst_Vector at, MATH_tdst_Vector min,
                                  MATH_tdst_Vector max, uint32_t identity = 0) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0x2000 | 0x1000 | identity);
        o->pst_Matrices[0].T = at;
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        std::memcpy(o->pst_BV, &min, sizeof min);
        std::memcpy(o->pst_BV + 3, &max, sizeof max);
        std::memcpy(o->pst_BV + 6, o->pst_BV, 6 * sizeof(float));
        GiveCobs(o, cobs);
        o->ul_ControlFlags |= OBJ_C_ControlFlag_HasCobMap;
        Add(o);
        Enter(o);
        return o;
    }
    static void GiveCobs(OBJ_tdst_GameObject *o, const std::vector<COL_tdst_Cob *> &cobs) {
        auto *map = COL_NewZeroed<COL_tdst_ColMap>();
        map->uc_NbCobs = uint8_t(cobs.size());
        map->uc_Active = 0xff;
        map->uw_UseCount = 1;
        map->dpst_Cob = COL_NewZeroed<COL_tdst_Cob *>(cobs.size());
        for (size_t k = 0; k < cobs.size(); ++k) map->dpst_Cob[k] = cobs[k];
        OBJ_EnsureCollision(o)->pst_CobMap = map;
        o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ColMap;
    }

    // A moving object at the position with one sphere zone (centre at its
    // origin), an overlap list and the matrix copy where it stood before;
    // with dynamics it has mass 1, no force source and no speed.
    OBJ_tdst_GameObject *Ball(MATH_tdst_Vector at, MATH_tdst_Vector before, float radius = 0.5f, bool dynamics = true,
                              uint8_t zoneFlags = 0x01, uint8_t zoneType = 2) {
        std::vector<float> shape = zoneType == 2 ? std::vector<float>{0, 0, 0, radius}
                                                 : std::vector<float>{radius, radius, radius, -radius, -radius, -radius};
        OBJ_tdst_GameObject *o = Zoned(at, {{zoneType, shape, zoneFlags}}, 0x200 | (dynamics ? 0x4u : 0u));
        const float box[6] = {-radius, -radius, -radius, radius, radius, radius};
        std::memcpy(o->pst_BV, box, sizeof box);
        std::memcpy(o->pst_BV + 6, box, sizeof box);
        OBJ_CreateDetectionList(o);
        o->ul_ControlFlags |= OBJ_C_ControlFlag_HasDetection;
        if (dynamics)
            DYN_Init(Dyn(o), DYN_C_DefaultFlags, 1.0f, DYN_C_NoLimit, DYN_C_NoLimit, &MATH_gst_ZeroVector,
                     &o->pst_Matrices[0].T);
        Set(o)->pst_MatrixCopy->T = before;
        Set(o)->pst_MatrixCopy->lType |= MATH_Ci_Translation;
        return o;
    }
    // Dynamics flags set, their sub-records made.
    static DYN_tdst_Dynamics *AddDynFlags(OBJ_tdst_GameObject *o, uint32_t flags) {
        DYN_tdst_Dynamics *dyn = Dyn(o);
        const uint32_t old = dyn->ul_DynFlags;
        dyn->ul_DynFlags |= flags;
        DYN_SetFlags(dyn, dyn->ul_DynFlags, old);
        return dyn;
    }
    // Gravity (an acceleration) through the forces sub-record.
    static void Gravity(OBJ_tdst_GameObject *o, MATH_tdst_Vector g) {
        AddDynFlags(o, DYN_C_HasForces)->pst_Forces->st_Gravity = g;
    }
    static DYN_tdst_Dynamics *Dyn(OBJ_tdst_GameObject *o) { return AI_EvalFunc_DYNGet_C(o); }
    static MATH_tdst_Vector Speed(OBJ_tdst_GameObject *o) {
        MATH_tdst_Vector v;
        AI_DYNSpeedVectorGet(Dyn(o), &v);
        return v;
    }
    static void SetSpeed(OBJ_tdst_GameObject *o, MATH_tdst_Vector v) { AI_DYNSpeedVectorSet(Dyn(o), &v); }
    static MATH_tdst_Vector At(OBJ_tdst_GameObject *o) { return o->pst_Matrices[0].T; }
    int Count() const { return world->l_NbReports; }
    const COL_tdst_Report &Row(int i) const { return world->dst_Reports[i]; }
    // Rows naming a as their A.
    int RowsOf(const OBJ_tdst_GameObject *a) const {
        int n = 0;
        for (int i = 0; i < Count(); ++i) n += Row(i).pst_A == a;
        return n;
    }
};
