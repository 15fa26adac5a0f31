// A collision context over one triangle cob made in memory: object A with a
// zone set, the cob's owner B at a matrix the test chooses, and the sphere's
// two centres, for the contact step and the report table tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/collision/COLcontext.h"
#include "engine/collision/COLtrianglecontact.h"
#include "sdk/MATHs/MATHtables.h"
#include "tests/engine/collision/col_fixture.h"

struct ContactFixture : WorldFixture {
    // Triangle 0: the floor square's first half; triangle 1 the second half,
    // across edge 0-2 of triangle 0. Face normals are set per test.
    MATH_tdst_Vector points[4] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
    MATH_tdst_Vector normals[2] = {{0, 0, 1}, {0, 0, 1}};
    COL_tdst_Triangle triangles[2] = {{{0, 1, 2}, {COL_C_NoNeighbour, 1, COL_C_NoNeighbour}},
                                      {{0, 2, 3}, {0, COL_C_NoNeighbour, COL_C_NoNeighbour}}};
    COL_tdst_Material materials[1] = {{0x0001, 0.5f, 0.25f, 11, 7, 42}};
    uint32_t materialIds[1] = {3};
    COL_tdst_MaterialList materialList{1, materialIds, materials, 1};
    COL_tdst_Element element{2, 0, 3, triangles};
    COL_tdst_IndexedTriangles geometry{4, 2, 1, points, normals, &element, nullptr, nullptr};
    COL_tdst_Cob cob{};
    MATH_tdst_Matrix cobMatrix = MATH_IdentityMatrix;
    OBJ_tdst_GameObject *a = nullptr, *b = nullptr;
    COL_tdst_Context &context = COL_gst_Context;

    void SetUp() override {
        WorldFixture::SetUp();
        cob.uc_Type = COL_C_CobTriangles;
        cob.p_Geometry = &geometry;
        a = Zoned(0, 0, 1);
        b = Add(OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject));
        std::memset(static_cast<void *>(&context), 0, sizeof context);
        context.pst_World = world;
        context.pst_ZoneObject = a;
        context.pst_ZoneSet = ZoneSet(a);
        context.pst_CobObject = b;
        context.pst_Cob = &cob;
        context.pst_Element = &element;
        context.pst_Triangle = &triangles[0];
        context.pst_CobMatrix = &cobMatrix;
        context.st_InvCobMatrix = MATH_IdentityMatrix;
        context.f_GroundLimit = 0.5f;
        context.f_Radius = 0.5f;
    }
    // An object with a zone set of its own (surface mask 0x0001), in the world.
    OBJ_tdst_GameObject *Zoned(float x, float y, float z, uint32_t identity = OBJ_C_IdentityFlag_ZoneSetA) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                       OBJ_C_IdentityFlag_ExtendedObject | identity);
        MoveTo(o, x, y, z);
        auto *set = static_cast<COL_tdst_ZoneSet *>(Mem_AllocateArray(1, sizeof(COL_tdst_ZoneSet)));
        std::memset(static_cast<void *>(set), 0, sizeof *set);
        set->uw_UseCount = 1;
        set->uw_ZoneFlags = 0x0001;
        set->l_State = 1;
        set->pst_MatrixCopy = static_cast<MATH_tdst_Matrix *>(Mem_AllocateArray(1, sizeof(MATH_tdst_Matrix)));
        *set->pst_MatrixCopy = o->pst_Matrices[0];
        OBJ_EnsureCollision(o)->pst_ZoneSet = set;
        return Add(o);
    }
    static COL_tdst_ZoneSet *ZoneSet(OBJ_tdst_GameObject *o) { return o->pst_Extended->pst_Collision->pst_ZoneSet; }
    // The cob's material is the element's (id 3) or none.
    void WithMaterial(bool on) { cob.pst_MaterialList = on ? &materialList : nullptr; }
    // Both centres of the sphere.
    void SphereAt(MATH_tdst_Vector centre) { context.st_Center = context.st_OldCenter = centre; }

    struct Result {
        int handled;
        uint32_t flags;
        MATH_tdst_Vector worldPoint, worldNormal, correction;
    };
    Result Contact(MATH_tdst_Vector point, MATH_tdst_Vector normal, uint32_t flags,
                   const MATH_tdst_Vector *direction = nullptr) {
        Result r{};
        r.correction = {99, 99, 99};
        r.flags = flags;
        r.handled = COL_SphereTriangleContact(&point, &normal, &r.worldPoint, &r.worldNormal, &r.correction, &r.flags,
                                              0, 0, &context, direction);
        return r;
    }
};

inline MATH_tdst_Vector Unit(float x, float y, float z) {
    MATH_tdst_Vector v{x, y, z};
    Vec3_Normalize(&v, &v);
    return v;
}
