// The hierarchy pass replays its last walk while nothing the walk read has
// changed. Two identical worlds are run side by side: world A runs its passes
// back to back, so that each pass after the first has a replay to check, while
// every pass of world B follows a pass of an empty world and so walks. After
// the same change to both, A's passes must leave the same matrices and marks
// as B's walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/WORld/WORworld.h"

namespace {

constexpr uint32_t kPassChildFlags = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy;
constexpr int kRoots = 4;
constexpr int kObjects = 24;
// Two objects without sons, hanging from the first root; the first of them
// starts inactive.
constexpr int kSleeper = kObjects - 2, kLeaf = kObjects - 1;

struct Twin {
    WOR_tdst_World *world = WOR_World_Create("twin", 64, true);
    std::vector<OBJ_tdst_GameObject *> objects;

    // kRoots roots, then objects hanging from earlier ones; the list meets
    // them in a shuffled order, so sons often come before their fathers.
    Twin() {
        std::mt19937 random(11);
        for (int i = 0; i < kObjects; ++i) {
            OBJ_tdst_GameObject *o = OBJ_GameObject_Create(i < kRoots ? 0 : kPassChildFlags);
            o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
            MATH_tdst_Matrix placement{};
            Matrix_SetIdentity(&placement);
            Matrix_SetRotationZ(&placement, 0.3f * float(i), true);
            placement.T = {float(i), float(i % 3), 0.5f};
            placement.lType |= MATH_Ci_Translation;
            if (i < kRoots) {
                *o->pst_Matrices = placement;
            } else {
                OBJ_tdst_Hierarchy *h = o->pst_Base->pst_Hierarchy;
                h->st_LocalMatrix = placement;
                h->pst_Father = h->pst_InitialFather = objects[i < kSleeper ? random() % i : 0];
            }
            objects.push_back(o);
        }
        objects[kSleeper]->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
        std::vector<OBJ_tdst_GameObject *> order = objects;
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
        for (OBJ_tdst_GameObject *o : order) {
            WOR_World_AddObject(world, o);
            WOR_AddObjectToLists(world, o);
        }
    }
    ~Twin() { WOR_World_Destroy(world); }

    OBJ_tdst_Hierarchy *Hierarchy(int i) { return objects[i]->pst_Base->pst_Hierarchy; }

    // The object gives up its own matrix block and hierarchy record for those
    // of other objects, as borrowed matrices do.
    void Borrow(int borrower, int matricesOwner, int hierarchyOwner) {
        OBJ_tdst_GameObject *o = objects[borrower];
        Mem_Free(o->pst_Matrices);
        Mem_Free(o->pst_Base->pst_Hierarchy);
        o->ul_IdentityFlags |= OBJ_C_IdentityFlag_BorrowedMatrices;
        o->pst_Matrices = objects[matricesOwner]->pst_Matrices;
        o->pst_Base->pst_Hierarchy = Hierarchy(hierarchyOwner);
    }
};

struct Change {
    const char *what;
    std::function<void(Twin &)> apply;
};

const Change kChanges[] = {
    {"nothing", [](Twin &) {}},
    {"a local matrix moves", [](Twin &t) { t.Hierarchy(9)->st_LocalMatrix.T.x += 4.0f; }},
    {"a root moves", [](Twin &t) { t.objects[1]->pst_Matrices->T.y -= 2.0f; }},
    {"an object changes father", [](Twin &t) { t.Hierarchy(20)->pst_Father = t.objects[5]; }},
    {"an object loses its father", [](Twin &t) { t.Hierarchy(12)->pst_Father = nullptr; }},
    {"an object is not active", [](Twin &t) { t.objects[15]->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame; }},
    {"an object is already handled",
     [](Twin &t) {
         OBJ_ChangeStatusFlags(t.objects[8], t.world->ul_HierarchyCounter, OBJ_C_StatusFlag_HierarchyDone);
         t.Hierarchy(8)->st_LocalMatrix.T.z += 1.0f;
     }},
    {"an object without sons leaves the lists",
     [](Twin &t) {
         WOR_RemoveObjectFromLists(t.world, t.objects[kLeaf]);
         t.Hierarchy(kLeaf)->st_LocalMatrix.T.z += 1.0f;
     }},
    {"an inactive object wakes",
     [](Twin &t) {
         t.objects[kSleeper]->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
         t.Hierarchy(kSleeper)->st_LocalMatrix.T.z += 1.0f;
     }},
    {"a father becomes a bone", [](Twin &t) { t.objects[6]->ul_IdentityFlags |= OBJ_C_IdentityFlag_Bone; }},
    {"an object loses its hierarchy bit",
     [](Twin &t) { t.objects[10]->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy; }},
    {"two objects swap hierarchy records",
     [](Twin &t) { std::swap(t.objects[7]->pst_Base->pst_Hierarchy, t.objects[18]->pst_Base->pst_Hierarchy); }},
    {"two objects swap base records", [](Twin &t) { std::swap(t.objects[7]->pst_Base, t.objects[18]->pst_Base); }},
    {"two objects swap matrix blocks",
     [](Twin &t) { std::swap(t.objects[4]->pst_Matrices, t.objects[21]->pst_Matrices); }},
    {"an object borrows another's matrices and hierarchy", [](Twin &t) { t.Borrow(13, 11, 11); }},
    {"an object borrows matrices under another father", [](Twin &t) { t.Borrow(13, 11, 14); }},
};

struct State {
    uint32_t counter;
    std::vector<MATH_tdst_Matrix> globals;
    std::vector<uint8_t> status;

    explicit State(const Twin &t) : counter(t.world->ul_HierarchyCounter) {
        for (const OBJ_tdst_GameObject *o : t.objects) {
            globals.push_back(*o->pst_Matrices);
            status.push_back(o->uc_StatusFlags);
        }
    }
};

void ExpectSame(const State &a, const State &b) {
    EXPECT_EQ(a.counter, b.counter);
    for (int i = 0; i < kObjects; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&a.globals[i], &b.globals[i], sizeof(MATH_tdst_Matrix)), 0);
        EXPECT_EQ(a.status[i], b.status[i]);
    }
}

// Two passes, the change, two more passes: A's back to back, then B's, each
// after a pass of the empty world; the states after each pass must agree.
void RunBoth(Twin &a, Twin &b, WOR_tdst_World *empty, const Change &change) {
    constexpr int kPasses = 4, kChangeBefore = 2;
    std::vector<State> states;
    for (int i = 0; i < kPasses; ++i) {
        if (i == kChangeBefore) change.apply(a);
        OBJ_HierarchyUpdateWorld(a.world);
        states.emplace_back(a);
    }
    for (int i = 0; i < kPasses; ++i) {
        SCOPED_TRACE(i);
        if (i == kChangeBefore) change.apply(b);
        OBJ_HierarchyUpdateWorld(empty);
        OBJ_HierarchyUpdateWorld(b.world);
        ExpectSame(states[i], State(b));
    }
}

TEST(HierarchyPassReplay, aChangedWorldGivesWhatTheWalkGives) {
    WOR_tdst_World *empty = WOR_World_Create("empty", 4, true);
    for (const Change &change : kChanges) {
        SCOPED_TRACE(change.what);
        Twin a, b;
        RunBoth(a, b, empty, change);
    }
    WOR_World_Destroy(empty);
}

// A world that changes before every pass (and so keeps walking) and one
// that changes only its roots (and so keeps replaying).
TEST(HierarchyPassReplay, globalMatricesFollowTheirFathersPassAfterPass) {
    for (bool refather : {true, false}) {
        SCOPED_TRACE(refather);
        Twin t;
        for (int pass = 0; pass < 10; ++pass) {
            SCOPED_TRACE(pass);
            t.objects[0]->pst_Matrices->T.x = float(pass);
            if (refather) t.Hierarchy(20)->pst_Father = t.objects[5 + pass % 2];
            OBJ_HierarchyUpdateWorld(t.world);
            EXPECT_EQ(t.objects[kSleeper]->pst_Matrices->T.x, 0.0f);
            for (int i = kRoots; i < kObjects; ++i) {
                if (i == kSleeper) continue;
                MATH_tdst_Matrix expected;
                OBJ_HierarchyComputeGlobal(t.objects[i], &expected, 1);
                EXPECT_NEAR(t.objects[i]->pst_Matrices->T.x, expected.T.x, 1e-4f) << i;
                EXPECT_NEAR(t.objects[i]->pst_Matrices->Iy, expected.Iy, 1e-5f) << i;
                EXPECT_FALSE(OBJ_TestStatusFlags(t.objects[i], t.world->ul_HierarchyCounter, OBJ_C_StatusFlag_HierarchyDone));
            }
        }
    }
}

} // namespace
