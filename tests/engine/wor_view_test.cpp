// The views of a world: slots, defaults, and the per-frame callbacks.
#include <gtest/gtest.h>

#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "graphics/display.h"

namespace {

// Each test starts from a newly created world and a display that lives inside the fixture, so
// nothing carries over from one test to the next.
class ViewTest : public testing::Test {
protected:
    void SetUp() override {
        // The display must be current before the world is created, because the world's first view
        // takes its display pointer from here.
        GFX_gpst_CurrentDisplay = &display;
        world = WOR_World_Create("views", 4, true);
    }
    void TearDown() override {
        // The world goes first, while its views still point at a current display; the global is
        // then cleared so it does not outlive the fixture's member.
        WOR_World_Destroy(world);
        GFX_gpst_CurrentDisplay = nullptr;
    }
    DisplayData display{};
    WOR_tdst_World *world = nullptr;
};

TEST_F(ViewTest, aNewWorldHasOneDefaultView) {
    ASSERT_EQ(world->ul_NbViews, 1u);
    const WOR_tdst_View &view = world->pst_View[0];
    EXPECT_EQ(view.st_CameraMatrix.Ix, 1.0f);
    EXPECT_EQ(view.st_SecondMatrix.Kz, 1.0f);
    EXPECT_EQ(view.pst_Father, nullptr);
    EXPECT_EQ(view.uc_Flags, WOR_C_ViewFlag_Used);
    EXPECT_EQ(view.pst_Display, &display);
    EXPECT_EQ(view.f_Ratio, 1.0f);
    EXPECT_EQ((std::vector<float>(view.af_Viewport, view.af_Viewport + 4)), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(view.pfnv_Callback, WOR_View_FollowObject);
}

TEST_F(ViewTest, aFreedSlotIsReusedBeforeTheArrayGrows) {
    // 1.25 differs from the default of 1.0, so a ratio taken over from view 0 can be told from a
    // freshly set one.
    world->pst_View[0].f_Ratio = 1.25f;
    EXPECT_EQ(WOR_View_Add(world), 1);
    EXPECT_EQ(WOR_View_Add(world), 2);
    EXPECT_EQ(world->pst_View[2].f_Ratio, 1.25f) << "ratio of view 0";
    world->pst_View[1].pfnv_Callback = nullptr;
    // Clearing the flags gives slot 1 back. The next add returns 1 and the count stays 3; the one
    // after finds no free slot, returns 3 and raises the count to 4.
    world->pst_View[1].uc_Flags = 0;
    EXPECT_EQ(WOR_View_Add(world), 1);
    EXPECT_EQ(world->ul_NbViews, 3u);
    EXPECT_EQ(world->pst_View[1].uc_Flags, WOR_C_ViewFlag_Used);
    EXPECT_EQ(WOR_View_Add(world), 3);
    EXPECT_EQ(world->ul_NbViews, 4u);
}

TEST_F(ViewTest, theWorldFrameRunsTheCallbacksOfViewsThatDraw) {
    OBJ_tdst_GameObject *followed = OBJ_GameObject_Create(0);
    followed->pst_Matrices->T = {4, 5, 6};
    // The matrix type is set along with the translation because the test also expects the type to
    // reach the camera matrix.
    followed->pst_Matrices->lType = MATH_Ci_Translation;
    WOR_View_Add(world);
    WOR_View_Add(world);
    // View 0 follows; view 1 has no display; view 2 has no callback.
    for (int i = 0; i < 3; ++i) world->pst_View[i].pst_Father = followed;
    world->pst_View[1].pst_Display = nullptr;
    world->pst_View[2].pfnv_Callback = nullptr;
    // Only view 0 has both a display and a callback, so only its camera takes y = 5; the other two
    // keep the 0 they were created with.
    WOR_OneFrame(world);
    EXPECT_EQ(world->pst_View[0].st_CameraMatrix.T.y, 5.0f);
    EXPECT_EQ(world->pst_View[0].st_CameraMatrix.lType, MATH_Ci_Translation);
    EXPECT_EQ(world->pst_View[1].st_CameraMatrix.T.y, 0.0f);
    EXPECT_EQ(world->pst_View[2].st_CameraMatrix.T.y, 0.0f);
    WOR_View_SetRect(&world->pst_View[0], 0.5f, 0.25f, 0.5f, 0.75f);
    EXPECT_EQ((std::vector<float>(world->pst_View[0].af_Viewport, world->pst_View[0].af_Viewport + 4)),
              (std::vector<float>{0.5f, 0.25f, 0.5f, 0.75f}));
    // The object was never added to the world, so the test has to remove it itself.
    OBJ_GameObject_Remove(followed);
}

// A view following an object that goes (a camera object of a world the
// loader purges, a destroyed copy) keeps its last camera and follows nothing,
// in the current world and in every world of the table.
TEST_F(ViewTest, aRemovedObjectIsNoLongerFollowed) {
    WOR_tdst_World *other = WOR_World_Create("other", 4, false);
    WOR_Universe_Add(other, false);
    WOR_tdst_World *saved = WOR_gpst_CurrentWorld;
    // The fixture does not put its world in the table, so the removal can reach it only as the
    // current world, while "other" is reached through the table.
    WOR_gpst_CurrentWorld = world;
    OBJ_tdst_GameObject *followed = OBJ_GameObject_Create(0), *kept = OBJ_GameObject_Create(0);
    followed->pst_Matrices->T = {4, 5, 6};
    world->pst_View[0].pst_Father = other->pst_View[0].pst_Father = followed;
    WOR_View_Add(world);
    world->pst_View[1].pst_Father = kept;
    WOR_OneFrame(world);
    OBJ_GameObject_Remove(followed);
    EXPECT_EQ(world->pst_View[0].pst_Father, nullptr);
    EXPECT_EQ(other->pst_View[0].pst_Father, nullptr) << "a world of the table";
    EXPECT_EQ(world->pst_View[1].pst_Father, kept) << "another object is still followed";
    // A second frame with no followed object must leave the camera as the first frame set it.
    WOR_OneFrame(world);
    EXPECT_EQ(world->pst_View[0].st_CameraMatrix.T.y, 5.0f) << "the last camera stays";
    OBJ_GameObject_Remove(kept);
    WOR_gpst_CurrentWorld = saved;
    WOR_World_Destroy(other);
}

} // namespace
