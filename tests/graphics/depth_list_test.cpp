// The depth-sorted list: queuing from object draws, the draw order across
// buckets and depth slots, the pool limits and forgetting removed objects.
#include "engine/render/object_draw.h"
#include "engine/script_links.h"
#include "tests/graphics/kit_fixture.h"

namespace {

// The script engine's callbacks: a kind-0 display callback of an object whose
// name starts with "removed" removes it (it is forgotten by the list).
int RunCallback(OBJ_tdst_GameObject *object, int kind) {
    // The name is logged before the removal, so the log shows that the callback ran even for an
    // object that is then not drawn.
    KitDriver()->log.push_back("Callback " + std::to_string(kind) + " " + KitObjects()[object]->name);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    if (KitObjects()[object]->name.rfind("removed", 0) == 0) DepthList_ForgetObject(nullptr, object);
    return 0;
}

using Names = std::vector<std::string>;

struct DepthListFixture : KitFixture {
    void Draw(OBJ_tdst_GameObject *object) {
        display->ul_DrawFlags &= ~GFX_C_DrawFlag_Queued; // a new draw may queue again
        GFX_DrawObject(object);
    }
};

TEST_F(DepthListFixture, shouldDrawFarToNearAndEqualKeysInReverseOrder) {
    Draw(MakeTransparent("near", 2.0f));
    Draw(MakeTransparent("far", 50.0f));
    Draw(MakeTransparent("first", 10.0f));
    Draw(MakeTransparent("second", 10.0f));
    EXPECT_TRUE(Rendered().empty()) << "transparent objects are only queued";
    DepthList_DrawAll();
    EXPECT_EQ(Rendered(), (Names{"Render far", "Render second", "Render first", "Render near"}));
}

TEST_F(DepthListFixture, shouldPutSortLayersInTheirBucketsAndDrawHighLayersFirst) {
    struct Case {
        const char *name;
        int firstLayer, secondLayer;
        Names expected; // first queued, then second, at the same depth
    };
    // Layers are clamped to -4 to 3 before they pick a bucket. In the first row an unclamped 100
    // would put A first, but B leads, because equal depths in one bucket come out last queued
    // first. The last row is the one where A leads, so there the layer decides and not the queue
    // order.
    const Case cases[] = {
        {"3 and 100 share bucket 7", 100, 3, {"Render B", "Render A"}},
        {"-4 is bucket 0, drawn after bucket 7", -4, 3, {"Render B", "Render A"}},
        {"-4 and -100 share bucket 0", -4, -100, {"Render B", "Render A"}},
        {"layer 2 above layer 1", 1, 2, {"Render B", "Render A"}},
        {"layer 0 above layer -1", 0, -1, {"Render A", "Render B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The log carries over between cases; without this the second case would also see the
        // renders of the first.
        driver.Clear();
        Draw(MakeTransparent("A", 5.0f, c.firstLayer));
        Draw(MakeTransparent("B", 5.0f, c.secondLayer));
        DepthList_DrawAll();
        EXPECT_EQ(Rendered(), c.expected);
    }
}

TEST_F(DepthListFixture, shouldKeyDepthZeroAsNearestAndQueuedDepthZeroAsFarthest) {
    // The division gives infinity, which has to be mapped to a definite slot, since converting it
    // straight to an integer is undefined.
    EXPECT_EQ(DepthList_Slot(1.0f / 0.0f), 8160u);
    Draw(MakeTransparent("at eye", 0.0f));
    Draw(MakeTransparent("middle", 4.0f));
    // The draws above left the queued flag set, and with it set QueueObjectAt would skip the new
    // object.
    display->ul_DrawFlags = 0;
    DepthList_QueueObjectAt(display, Make("queued at 0"), 0.0f);
    DepthList_DrawAll();
    EXPECT_EQ(Rendered(), (Names{"Render queued at 0", "Render middle", "Render at eye"}));
}

TEST_F(DepthListFixture, shouldDropThe514thObjectOfAFrame) {
    OBJ_tdst_GameObject *object = Make("x");
    int granted = 0;
    for (int i = 0; i < 514; ++i) {
        // Clearing the flag each round lets the same object count as a new entry, so the loop
        // meets the pool's limit instead of the check for an object already queued.
        display->ul_DrawFlags = 0;
        DepthList_QueueObjectAt(display, object, float(i + 1));
        EXPECT_TRUE(display->ul_DrawFlags & GFX_C_DrawFlag_Queued) << "marked queued even when dropped";
    }
    DepthList_DrawAll();
    granted = int(Rendered().size());
    EXPECT_EQ(granted, 513);
    driver.Clear();
    // The queued flag from the loop is still set, so this call adds nothing. The final count of 1
    // instead of 2 confirms it after the next draw.
    DepthList_QueueObjectAt(display, object, 1.0f);
    EXPECT_TRUE(Rendered().empty());
    display->ul_DrawFlags = 0;
    DepthList_QueueObjectAt(display, object, 1.0f);
    DepthList_DrawAll();
    EXPECT_EQ(Rendered().size(), 1u) << "the pool is reset after every full draw";
}

TEST_F(DepthListFixture, shouldSkipAForgottenObjectAndRefuseWhileLocked) {
    OBJ_tdst_GameObject *gone = MakeTransparent("gone", 3.0f);
    Draw(gone);
    Draw(MakeTransparent("kept", 3.0f));
    DepthList_ForgetObject(nullptr, gone);
    // The lock refuses new entries but leaves earlier ones alone: "kept" is still drawn. The
    // locked-out object is not drawn at once either, as the log ends with a single render.
    DepthList_Lock();
    Draw(MakeTransparent("locked out", 3.0f));
    DepthList_Unlock();
    DepthList_DrawAll();
    EXPECT_EQ(Rendered(), (Names{"Render kept"}));
}

TEST_F(DepthListFixture, shouldDrawEachQueuedObjectWithItsMatrixAndRestoreTheStack) {
    MATH_tdst_Matrix base;
    Matrix_SetIdentity(&base);
    // Base z 1 plus the object's 6 gives the 7 expected below. The translation bit is set along
    // with T, because the type of an identity matrix does not announce a translation.
    base.T = {0.0f, 0.0f, 1.0f};
    base.lType |= MATH_Ci_Translation;
    MatrixStack_Reset(&display->st_MatrixStack, &base);
    Draw(MakeTransparent("t", 6.0f));
    driver.Clear();
    // The flags change after queuing, so the last check shows that the draw puts back the value it
    // found, not the one from queue time.
    display->ul_DrawFlags = GFX_C_DrawFlag_VerticesMoved;
    DepthList_DrawAll();
    EXPECT_EQ(driver.log, (Names{"SetMatrix", "Render t"}));
    EXPECT_FLOAT_EQ(driver.matrices[0].T.z, 7.0f) << "the matrix the object would have been drawn with";
    EXPECT_FLOAT_EQ(display->st_MatrixStack.ast_Matrices[0].T.z, 1.0f);
    EXPECT_EQ(display->st_MatrixStack.uw_Depth, 0);
    EXPECT_EQ(display->ul_DrawFlags, GFX_C_DrawFlag_VerticesMoved) << "draw flags come back";
}

TEST_F(DepthListFixture, shouldRunDisplayCallbacksAndSkipAnObjectItsCallbackRemoves) {
    // The links are global, so they are saved whole and put back before the check.
    const ENG_tdst_ScriptLinks saved = ENG_gst_ScriptLinks;
    ENG_gst_ScriptLinks.pfni_RunCallback = RunCallback;
    int instance = 0; // only its address counts: the object holds an instance
    // Both objects lie at depth 3, so "removed while drawn", queued last, comes first. Its
    // callback drops it from the list in the middle of the draw, which must leave it without a
    // matrix or a render and still go on to "scripted".
    for (const char *name : {"scripted", "removed while drawn"}) {
        OBJ_tdst_GameObject *object = MakeTransparent(name, 3.0f);
        object->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
        object->pst_Extended->pst_AI = reinterpret_cast<AI_tdst_Instance *>(&instance);
        Draw(object);
    }
    driver.Clear();
    DepthList_DrawAll();
    ENG_gst_ScriptLinks = saved;
    EXPECT_EQ(driver.log, (Names{"Callback 0 removed while drawn", "Callback 0 scripted", "SetMatrix", "Render scripted"}));
}

TEST(DepthListAlloc, shouldRefuseNegativeKeysOfOtherKindsAndStopBeforeTheLastNode) {
    // There is no fixture here, so the list is initialised by hand, and again at the end for the
    // tests that follow.
    DepthList_Init();
    EXPECT_EQ(DepthList_Alloc(-1.0f, 1, 2), nullptr);
    EXPECT_NE(DepthList_Alloc(-1.0f, 1, DL_C_KindObject), nullptr) << "objects take key 0";
    // The count starts at 1 for the object node granted above; the refused call took none.
    int nodes = 1;
    while (DepthList_Alloc(1.0f, 1, 2)) ++nodes;
    EXPECT_EQ(nodes, 2047);
    DepthList_Reset();
    EXPECT_NE(DepthList_Alloc(1.0f, 1, 2), nullptr);
    DepthList_Init();
}

} // namespace
