// A full world and helpers that make game objects with a box or a sphere
// bounding volume for the broad-phase and dynamics tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/world.h"

struct WorldFixture : testing::Test {
    WOR_tdst_World *world = nullptr;
    void SetUp() override {
        WOR_InitModule();
        world = WOR_World_Create("collision", 64, true);
        WOR_Universe_Add(world, true);
        WOR_gpst_CurrentWorld = world;
    }
    void TearDown() override { WOR_CloseModule(); }

    OBJ_tdst_GameObject *Add(OBJ_tdst_GameObject *o) {
        o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
        WOR_World_AddObject(world, o);
        WOR_AddObjectToLists(world, o);
        return o;
    }
    // A box volume [min, max] relative to the translation (x, y, z); with a list
    // the object keeps an overlap list; control flag 0x80 puts it in rebuilds.
    OBJ_tdst_GameObject *Box(float x, float y, float z, MATH_tdst_Vector min, MATH_tdst_Vector max, bool list = true) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0);
        o->pst_Matrices[0].T = {x, y, z};
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        std::memcpy(o->pst_BV, &min, sizeof min);
        std::memcpy(o->pst_BV + 3, &max, sizeof max);
        o->ul_ControlFlags |= OBJ_C_ControlFlag_HasCobMap;
        if (list) OBJ_CreateDetectionList(o);
        return Add(o);
    }
    OBJ_tdst_GameObject *UnitBox(float x, float y = 0, float z = 0, bool list = true) {
        return Box(x, y, z, {0, 0, 0}, {1, 1, 1}, list);
    }
    COL_tdst_BroadPhase *BP() const { return world->pst_BroadPhase; }
    void Sort() { COL_BroadPhaseSortAxes(BP(), 0); }
    void Enter(OBJ_tdst_GameObject *o) { COL_BroadPhaseUpdateObject(o, BP()); }
    static void MoveTo(OBJ_tdst_GameObject *o, float x, float y = 0, float z = 0) { o->pst_Matrices[0].T = {x, y, z}; }
};

// The objects of an overlap list, in order.
inline std::vector<OBJ_tdst_GameObject *> Overlaps(const OBJ_tdst_GameObject *o) {
    std::vector<OBJ_tdst_GameObject *> out;
    const OBJ_tdst_DetectionList *list = o->pst_Extended->pst_Collision->pst_Detection;
    for (uint32_t k = 0; k < list->ul_Count; ++k) out.push_back(Mem_WordTo<OBJ_tdst_GameObject>(list->pul_Entries[k]));
    return out;
}
using Objects = std::vector<OBJ_tdst_GameObject *>;
