// Shared by the modifier type tests: the type table, the maths tables, the
// geometry kind and a display whose current object the passes set; a
// modifier made on an owner from a stored payload.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/OBJects/OBJcreate.h"
#include "engine/modifiers/MDFstruct.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHtables.h"
#include "tests/engine/allocator_counts.h"
#include "tools/datakit/modifier_writer.h"

namespace mdftest {

// Identity flags by initial: base, extended, hierarchy, initial position.
constexpr uint32_t B = OBJ_C_IdentityFlag_BaseObject, E = OBJ_C_IdentityFlag_ExtendedObject,
                   H = OBJ_C_IdentityFlag_Hierarchy, I = OBJ_C_IdentityFlag_HasInitialPos;

constexpr uint32_t kOwnerIdentity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;

struct ModifierTest : testing::Test {
    ModifierTest() {
        MATH_InitModule();
        GFX_InitTypeTable();
        GEO_Register();
        MDF_InitTypes();
        Camera_Init(&display->st_Camera);
        GFX_gpst_CurrentDisplay = display.get();
    }
    ~ModifierTest() override {
        for (OBJ_tdst_GameObject *o : made) {
            if (o->pst_Extended) o->pst_Extended->pst_Group = nullptr; // the tests free their groups
            OBJ_GameObject_Remove(o);
        }
        GFX_gpst_CurrentDisplay = nullptr;
        EXPECT_EQ(DefaultAllocatorCounts(), start) << "blocks left behind";
    }

    // Reads one stored entry (type, flags, payload) onto owner's chain; the
    // payload bytes the type read go to consumed.
    MDF_tdst_Modifier *Load(OBJ_tdst_GameObject *owner, uint32_t type, const datakit::PayloadWriter &payload,
                            uint32_t flags = 0, uint32_t *consumed = nullptr) {
        std::vector<uint8_t> bytes = datakit::ModifierListBuilder(payload.Order()).Add(type, flags, payload).Bytes();
        LOA_tdst_Cursor c = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
        auto **head = reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers);
        uint32_t n = MDF_LoadList(head, &c, 1, owner);
        EXPECT_FALSE(c.b_Failed);
        if (consumed) *consumed = n - 8;
        return *head;
    }
    // True when a stored list of one entry is refused (the cursor fails).
    bool Refused(uint32_t type, const datakit::PayloadWriter &payload) {
        std::vector<uint8_t> bytes = datakit::ModifierListBuilder(payload.Order()).Add(type, 0, payload).Bytes();
        OBJ_tdst_GameObject *o = Owner();
        LOA_tdst_Cursor c = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
        MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&o->pst_Extended->pst_Modifiers), &c, 1, o);
        OBJ_GameObject_Remove(o);
        return c.b_Failed;
    }
    OBJ_tdst_GameObject *Owner(uint32_t identity = kOwnerIdentity) { return OBJ_GameObject_Create(identity); }
    // An object at a place (its initial matrix too, with identity 0x10000), hanging from
    // father when given; removed with the fixture.
    OBJ_tdst_GameObject *Make(uint32_t identity, MATH_tdst_Vector at, OBJ_tdst_GameObject *father = nullptr) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(identity);
        o->pst_Matrices[0] = MATH_IdentityMatrix;
        o->pst_Matrices[0].T = at;
        if (identity & OBJ_C_IdentityFlag_HasInitialPos) o->pst_Matrices[1] = o->pst_Matrices[0];
        if (father) {
            OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(o);
            h->pst_Father = h->pst_InitialFather = father;
            h->st_LocalMatrix = MATH_IdentityMatrix;
            Vec3_Sub(&h->st_LocalMatrix.T, &at, &father->pst_Matrices->T);
        }
        made.push_back(o);
        return o;
    }

    std::unique_ptr<DisplayData> display{new DisplayData{}};
    std::vector<OBJ_tdst_GameObject *> made;
    AllocatorCounts start = DefaultAllocatorCounts();
};

inline void ExpectNear(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace mdftest
