// Keys of gizmo tracks: a three-bone limb under its owner stands in for a
// skeleton, the test giving the gizmo objects in place of the animation code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/animation/ANIobject.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEplayer.h"
#include "sdk/MATHs/MATHtables.h"
#include "sdk/MATHs/MATHvector.h"

namespace {
OBJ_tdst_GameObject *g_owner = nullptr;
std::vector<OBJ_tdst_GameObject *> g_gizmos;
} // namespace

OBJ_tdst_GameObject *ANI_GizmoObject(OBJ_tdst_GameObject *object, uint16_t gizmo) {
    return object == g_owner && gizmo < g_gizmos.size() ? g_gizmos[gizmo] : nullptr;
}

namespace {

constexpr uint32_t kBone = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy |
                           OBJ_C_IdentityFlag_HasInitialPos;

MATH_tdst_Vector Global(OBJ_tdst_GameObject *object) {
    MATH_tdst_Matrix m;
    OBJ_HierarchyComputeGlobal(object, &m, 1);
    return m.T;
}

// Owner T at the origin; upper bone O on T, middle P 4 above O, end G 3 above
// P (gizmos 0, 1, 2); bones' initial matrices are their placements.
class GizmoKeys : public ::testing::Test {
protected:
    void SetUp() override {
        MATH_InitModule();
        g_owner = owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
        OBJ_tdst_GameObject *father = owner;
        float heights[3] = {0, 4, 3}, global = 0;
        for (float height : heights) {
            OBJ_tdst_GameObject *bone = OBJ_GameObject_Create(kBone);
            global += height;
            OBJ_tdst_Hierarchy *h = bone->pst_Base->pst_Hierarchy;
            h->pst_Father = h->pst_InitialFather = father;
            Matrix_SetIdentity(&h->st_LocalMatrix);
            h->st_LocalMatrix.T = {0, 0, height};
            h->st_LocalMatrix.lType |= MATH_Ci_Translation;
            *OBJ_GetInitMatrix(bone) = h->st_LocalMatrix;
            bone->pst_Matrices->T = {0, 0, global};
            bone->pst_Matrices->lType |= MATH_Ci_Translation;
            g_gizmos.push_back(bone);
            father = bone;
        }
    }
    void TearDown() override {
        for (auto it = g_gizmos.rbegin(); it != g_gizmos.rend(); ++it) OBJ_GameObject_Remove(*it);
        OBJ_GameObject_Remove(owner);
        g_gizmos.clear();
        g_owner = nullptr;
    }
    // One held key of the end gizmo with these key flags and point.
    void Play(uint16_t keyFlags, MATH_tdst_Vector point) {
        uint8_t record[16];
        uint16_t head[2] = {16, keyFlags};
        std::memcpy(record, head, 4);
        std::memcpy(record + 4, &point, 12);
        EVE_tdst_Event event{0, EVE_C_Event_InterpolationKey, reinterpret_cast<uintptr_t>(record)};
        EVE_tdst_ListTracks *list = EVE_NewList(1);
        list->pst_AllTracks[0] = {nullptr, &event, nullptr, 1, 0, 2, 0};
        EVE_tdst_TrackRun run{0, 0, 0, 0, EVE_C_RunFlag_Running};
        EVE_PlayTrackWithTime(owner, list, &run, &list->pst_AllTracks[0], 0.01f);
        list->pst_AllTracks[0] = {};
        EVE_FreeListStorage(list);
    }
    OBJ_tdst_GameObject *End() const { return g_gizmos[2]; }
    OBJ_tdst_GameObject *owner = nullptr;
};

// With key flag 0x0020 the end hangs from the owner at the key's point and
// the middle joint bends so that both bones keep their lengths; without it
// the end goes back to its own father.
TEST_F(GizmoKeys, gizmoKeysChooseTheFatherAndReachWithTheLimb) {
    Play(0x0021, {0, 3, 4});
    EXPECT_EQ(OBJ_GetHierarchyFather(End()), owner);
    MATH_tdst_Vector o = Global(g_gizmos[0]), p = Global(g_gizmos[1]), g = Global(End());
    EXPECT_NEAR(g.y, 3.0f, 1e-3f);
    EXPECT_NEAR(g.z, 4.0f, 1e-3f);
    EXPECT_NEAR(Vec3_Distance(&o, &p), 4.0f, 1e-2f);
    EXPECT_NEAR(Vec3_Distance(&p, &g), 3.0f, 1e-2f);
    // The middle joint left the straight line from the upper bone to the end.
    EXPECT_GT(std::fabs(p.y * 4.0f - p.z * 3.0f), 0.1f);

    Play(0x0001, {0, 0, 3});
    EXPECT_EQ(OBJ_GetHierarchyFather(End()), g_gizmos[1]);
    EXPECT_EQ(End()->pst_Base->pst_Hierarchy->st_LocalMatrix.T.z, 3.0f);
}

// A gizmo hanging from an owner with an extra matrix is placed relative to it.
TEST_F(GizmoKeys, keysOfAGizmoOnTheOwnerFollowItsExtraMatrix) {
    MATH_tdst_Matrix extra;
    Matrix_SetIdentity(&extra);
    extra.T = {10, 0, 0};
    extra.lType |= MATH_Ci_Translation;
    OBJ_SetExtraMatrix(owner, &extra);
    Play(0x0021, {0, 3, 4});
    const MATH_tdst_Vector &t = End()->pst_Base->pst_Hierarchy->st_LocalMatrix.T;
    EXPECT_NEAR(t.x, 10.0f, 1e-4f);
    EXPECT_NEAR(t.y, 3.0f, 1e-4f);
    EXPECT_NEAR(t.z, 4.0f, 1e-4f);
    // Out of reach: the limb stretches, never to NaN.
    MATH_tdst_Vector p = Global(g_gizmos[1]);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

} // namespace
