/*
 * Builds small father-and-child chains in a world and checks the global matrices that the
 * hierarchy passes compose from them. The fixture owns the world, and its Add helper creates an
 * object, links it, marks it active and registers it, so a test only has to set positions, run a
 * pass and compare. The chains often put each translation on its own axis, so a coordinate of the
 * result tells which link it came from. The last test also swaps the global script callback table
 * and puts it back.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORworld.h"
#include "engine/script_links.h"

namespace {

constexpr uint32_t kChildFlags = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy;

struct HierarchyFixture : testing::Test {
    WOR_tdst_World *world = WOR_World_Create("test", 16, true);
    ~HierarchyFixture() override { WOR_World_Destroy(world); }

    // With a father given, flags must hold both bits of kChildFlags, because the hierarchy record
    // is reached through the base record without a check. The father becomes both the current and
    // the initial one, and local is relative to it; without a father, local is ignored.
    OBJ_tdst_GameObject *Add(uint32_t flags, OBJ_tdst_GameObject *father, MATH_tdst_Vector local) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(flags);
        if (father) {
            OBJ_tdst_Hierarchy *h = o->pst_Base->pst_Hierarchy;
            h->pst_Father = h->pst_InitialFather = father;
            h->st_LocalMatrix.T = local;
            h->st_LocalMatrix.lType |= MATH_Ci_Translation;
        }
        // The hierarchy pass leaves objects without this bit alone, as inactiveObjectsAreSkipped
        // shows.
        o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
        WOR_World_AddObject(world, o);
        WOR_AddObjectToLists(world, o);
        return o;
    }
};

TEST_F(HierarchyFixture, childListedBeforeItsFatherIsUpdatedAfterIt) {
    // The grandchild and child enter the list first; each chain must compose top-down in one pass.
    OBJ_tdst_GameObject *root = OBJ_GameObject_Create(0);
    WOR_World_AddObject(world, root);
    OBJ_tdst_GameObject *father = OBJ_GameObject_Create(kChildFlags);
    OBJ_tdst_GameObject *child = Add(kChildFlags, father, {0, 1, 0});
    OBJ_tdst_GameObject *grandChild = Add(kChildFlags, child, {0, 0, 1});
    OBJ_tdst_Hierarchy *fh = father->pst_Base->pst_Hierarchy;
    fh->pst_Father = fh->pst_InitialFather = root;
    fh->st_LocalMatrix.T = {1, 0, 0};
    fh->st_LocalMatrix.lType |= MATH_Ci_Translation;
    father->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
    WOR_World_AddObject(world, father);
    WOR_AddObjectToLists(world, father);
    root->pst_Matrices->T = {10, 0, 0};
    root->pst_Matrices->lType |= MATH_Ci_Translation;

    // Root 10 plus father 1 gives x = 11 for all three; the child adds y = 1 and the grandchild z
    // = 1. Composing in plain list order would leave the child at x = 0, because its father's
    // matrix would not be ready yet.
    OBJ_HierarchyUpdateWorld(world);
    EXPECT_FLOAT_EQ(father->pst_Matrices->T.x, 11.0f);
    EXPECT_FLOAT_EQ(child->pst_Matrices->T.x, 11.0f);
    EXPECT_FLOAT_EQ(child->pst_Matrices->T.y, 1.0f);
    EXPECT_FLOAT_EQ(grandChild->pst_Matrices->T.x, 11.0f);
    EXPECT_FLOAT_EQ(grandChild->pst_Matrices->T.z, 1.0f);
    EXPECT_EQ(world->ul_HierarchyCounter, 1u);

    // A second pass in the same frame handles everything once more.
    root->pst_Matrices->T = {20, 0, 0};
    OBJ_HierarchyUpdateWorld(world);
    EXPECT_FLOAT_EQ(grandChild->pst_Matrices->T.x, 21.0f);
}

TEST_F(HierarchyFixture, inactiveObjectsAreSkipped) {
    OBJ_tdst_GameObject *root = Add(0, nullptr, {});
    root->pst_Matrices->T = {3, 0, 0};
    OBJ_tdst_GameObject *child = Add(kChildFlags, root, {1, 0, 0});
    // Left active, the child would land at 3 + 1 = 4; the 0 expected below is the position it was
    // created with.
    child->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
    OBJ_HierarchyUpdateWorld(world);
    EXPECT_FLOAT_EQ(child->pst_Matrices->T.x, 0.0f);
}

TEST_F(HierarchyFixture, fatherLoopFromBadDataEndsThePass) {
    OBJ_tdst_GameObject *a = Add(kChildFlags, nullptr, {});
    OBJ_tdst_GameObject *b = Add(kChildFlags, a, {1, 0, 0});
    a->pst_Base->pst_Hierarchy->pst_Father = b;
    // Each object is now the other's father, so a climb to the top has no natural end. Returning
    // from this call is the main check, and no position is compared because a loop defines none.
    OBJ_HierarchyUpdateWorld(world);
    EXPECT_EQ(world->ul_HierarchyCounter, 1u);
}

TEST_F(HierarchyFixture, fatherThatIsABoneComposesTheLocalChain) {
    OBJ_tdst_GameObject *owner = Add(0, nullptr, {});
    owner->pst_Matrices->T = {100, 0, 0};
    OBJ_tdst_GameObject *bone = Add(kChildFlags | OBJ_C_IdentityFlag_Bone, owner, {0, 5, 0});
    OBJ_tdst_GameObject *sword = Add(kChildFlags, bone, {0, 0, 2});
    bone->pst_Matrices->T = {-50, -50, -50}; // out of date: must not be read
    // The result is built from the local matrices: 2 along z, 5 along y, then the owner's 100
    // along x. Reading the bone's global matrix instead would give (-50, -50, -48).
    OBJ_HierarchyUpdateGlobal(sword);
    EXPECT_FLOAT_EQ(sword->pst_Matrices->T.x, 100.0f);
    EXPECT_FLOAT_EQ(sword->pst_Matrices->T.y, 5.0f);
    EXPECT_FLOAT_EQ(sword->pst_Matrices->T.z, 2.0f);
    EXPECT_EQ(OBJ_FindSkeletonOwner(bone), owner);
    EXPECT_EQ(OBJ_FindSkeletonOwner(sword), sword);

    WOR_RebuildAttachedList(world);
    // Only the sword counts, since its father is a bone; the bone itself hangs from the plain
    // owner.
    EXPECT_EQ(world->st_AttachedToBone.ul_NbUsed, 1u);
    // Cleared so that the 100 checked below can only come from the pass over the attached list.
    sword->pst_Matrices->T = {};
    OBJ_HierarchyUpdateUnderBones(world);
    EXPECT_FLOAT_EQ(sword->pst_Matrices->T.x, 100.0f);
}

TEST_F(HierarchyFixture, computeLocalDropsANearUnitScale) {
    struct {
        float scale;
        bool kept;
    } cases[] = {{1.0005f, false}, {2.0f, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        OBJ_tdst_GameObject *father = Add(0, nullptr, {});
        father->pst_Matrices->T = {1, 2, 3};
        OBJ_tdst_GameObject *child = Add(kChildFlags, father, {});
        MATH_tdst_Vector scale{c.scale, c.scale == 2.0f ? 2.0f : 1.0f, c.scale == 2.0f ? 2.0f : 1.0f};
        Matrix_SetScale(child->pst_Matrices, &scale);
        child->pst_Matrices->T = {4, 2, 3};
        OBJ_HierarchyComputeLocal(child);
        const MATH_tdst_Matrix &local = child->pst_Base->pst_Hierarchy->st_LocalMatrix;
        // The father is not rotated, so the local x is 4 - 1 = 3 whether or not the scale is kept.
        EXPECT_FLOAT_EQ(local.T.x, 3.0f);
        EXPECT_EQ((local.lType & MATH_Ci_Scale) != 0, c.kept);
    }
}

// What each child saw of its father in its removal callback: the callback
// reads the position through the hierarchy, as a script's position get does.
std::vector<std::pair<const OBJ_tdst_GameObject *, OBJ_tdst_GameObject *>> g_fathersSeen;
// Records an object only if it is still linked while being removed. The update then reads the
// father's matrix, so a father that had already gone would be touched here.
int RemovalCallbackReadingPosition(OBJ_tdst_GameObject *object, int kind) {
    if (kind != 6 || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)) return 0;
    g_fathersSeen.emplace_back(object, OBJ_GetHierarchyFather(object));
    OBJ_HierarchyUpdateGlobal(object);
    return 0;
}

// Closing the world removes the father first (it comes first in the table):
// its children are cut loose before it goes, so the removal callback of a
// child still to go and a child another world keeps never reach it.
TEST_F(HierarchyFixture, closingTheWorldCutsTheChildrenLooseBeforeTheirFatherGoes) {
    const ENG_tdst_ScriptLinks saved = ENG_gst_ScriptLinks;
    ENG_gst_ScriptLinks.pfni_RunCallback = RemovalCallbackReadingPosition;
    g_fathersSeen.clear();
    OBJ_tdst_GameObject *father = Add(0, nullptr, {});
    father->pst_Matrices->T = {5, 0, 0};
    father->ul_ControlFlags |= OBJ_C_ControlFlag_MayBeFather;
    OBJ_tdst_GameObject *child = Add(kChildFlags, father, {1, 0, 0});
    OBJ_tdst_GameObject *kept = Add(kChildFlags, father, {0, 2, 0});
    WOR_tdst_World *other = WOR_World_Create("other", 4, false);
    // Membership in a second world is what lets this object outlive the first one.
    WOR_World_AddObject(other, kept);
    OBJ_HierarchyUpdateWorld(world);
    ASSERT_FLOAT_EQ(child->pst_Matrices->T.x, 6.0f);

    WOR_World_Destroy(world);
    // The fixture's destructor must not be handed the world that was just destroyed.
    world = nullptr;
    ASSERT_EQ(g_fathersSeen.size(), 0u) << "the children lost their link before any of them went";
    EXPECT_FALSE(kept->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) << "the survivor hangs from nothing";
    EXPECT_EQ(kept->pst_Base->pst_Hierarchy, nullptr);
    EXPECT_FLOAT_EQ(kept->pst_Matrices->T.x, 5.0f) << "and stays where the hierarchy put it";
    EXPECT_FLOAT_EQ(kept->pst_Matrices->T.y, 2.0f);
    WOR_World_Destroy(other);
    ENG_gst_ScriptLinks = saved;
}

} // namespace
