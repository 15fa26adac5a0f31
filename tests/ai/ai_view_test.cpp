// View built-ins on the fixture's world, its first view drawn by a display
// with a recording driver.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/AIerror.h"
#include "ai/builtins/AIview.h"
#include "collision_script_fixture.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORrender.h"
#include "engine/events/EVEscript.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/recording_driver.h"

namespace {

// Global because the view's callback is a plain function pointer and cannot carry the fixture with
// it.
int g_callbacks = 0;
// Counts the call and then passes it on to the follow function, so that a view with an attached
// object still takes its place and direction from it.
void CountingCallback(WOR_tdst_View *view) {
    ++g_callbacks;
    WOR_View_FollowObject(view);
}

// Ties view 0 of the fixture's world to a display whose driver records its calls. Tests can then
// check three things: the value stored in the view, the number of callbacks, and what reached the
// driver.
class Views : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        MATH_InitModule();
        display = Display_Create();
        driver.Install(display);
        display->l_Width = 800;
        display->l_Height = 600;
        // The current display is global state that a field of view change replaces, so it is kept
        // for TearDown.
        savedDisplay = GFX_gpst_CurrentDisplay;
        view = &World->pst_View[0];
        view->pst_Display = display;
        view->pfnv_Callback = CountingCallback;
        // The counter outlives the fixture object, so each test has to start it from zero.
        g_callbacks = 0;
        // The camera as the world render leaves it: at the origin, looking along -y.
        WOR_SetViewCamera(view);
        // Setting the camera may itself reach the driver; clearing afterwards leaves only calls
        // made by the test.
        driver.Clear();
    }
    void TearDown() override {
        // Adding a view may move the array.
        for (uint32_t i = 0; i < World->ul_NbViews; ++i) World->pst_View[i].pst_Display = nullptr;
        // The views let go of the display and the global is restored before the display is
        // destroyed, so neither is left pointing at freed memory. The base class then takes down
        // the world.
        GFX_gpst_CurrentDisplay = savedDisplay;
        Display_Destroy(display);
        // The field of view test ends with an event pass still marked as running, so the event
        // state is reset here for the next test.
        WOR_gi_EventPassRunning = 0;
        EVE_gb_Interpolating = false;
        CollisionScript::TearDown();
    }
    RecordingDriver driver;
    DisplayData *display = nullptr;
    DisplayData *savedDisplay = nullptr;
    // Points into the world's view array and goes stale when the array moves, so it is read again
    // after a view is added.
    WOR_tdst_View *view = nullptr;
};

TEST_F(Views, fieldOfViewRunsTheCallbackAndReachesTheCameraOnlyWhenItChanges) {
    On(Self, [](Builder &l) { l.Int(0).Float(1.0f).Call(12505); });
    EXPECT_EQ(g_callbacks, 0) << "the stored value: nothing";
    EXPECT_TRUE(driver.Calls("SetCamera").empty());
    // The first value that differs from the stored one: one callback, one SetCamera, and the
    // view's display becomes the current one.
    On(Self, [](Builder &l) { l.Int(0).Float(0.8f).Call(12505); });
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_FLOAT_EQ(display->st_Camera.f_FieldOfView, 0.8f);
    EXPECT_EQ(driver.Calls("SetCamera").size(), 1u);
    EXPECT_EQ(GFX_gpst_CurrentDisplay, display);
    On(Self, [](Builder &l) { l.Int(0).Call(12506); });
    EXPECT_FLOAT_EQ(StackFloat(), 0.8f);

    // Outside an event the blend sets b; halfway through a 60-frame event (a + b) / 2.
    On(Self, [](Builder &l) { l.Int(0).Float(0.2f).Float(1.2f).Call(12518); });
    EXPECT_FLOAT_EQ(view->f_Ratio, 1.2f);
    WOR_gi_EventPassRunning = 1;
    EVE_gb_Interpolating = true;
    // A fraction of the whole event, not a frame number: 0.5 gives (0.2 + 1.0) / 2 = 0.6, while
    // half a frame out of 60 would give about 0.207.
    EVE_gf_InterpolatingTime = 0.5f;
    EVE_guw_InterpolatingDuration = 60;
    AI_EvalFunc_VIEWFovBlendSet_C(0, 0.2f, 1.0f);
    EXPECT_FLOAT_EQ(view->f_Ratio, 0.6f);
    // The pass is still running at 0.5, where a blend would give 0.55; a duration of 0 takes b
    // outright.
    EVE_guw_InterpolatingDuration = 0;
    AI_EvalFunc_VIEWFovBlendSet_C(0, 0.2f, 0.9f);
    EXPECT_FLOAT_EQ(view->f_Ratio, 0.9f) << "an event of duration 0: b";

    view->pst_Display = nullptr;
    const int before = g_callbacks;
    AI_EvalFunc_VIEWFovSet_C(0, 0.4f);
    EXPECT_EQ(g_callbacks, before + 1) << "without a display: stored and the callback runs";
    EXPECT_FLOAT_EQ(view->f_Ratio, 0.4f);
}

// Screen positions run from 0 to 1, so a point straight ahead lands at 0.5, 0.5. Its z is the
// inverse of the distance, 1 / 10 = 0.1.
TEST_F(Views, positionsGoToTheScreenAndBack) {
    auto toScreen = [&](Vec p) {
        return VectorOn(Self, [&](Builder &l) {
            l.Int(0);
            Vector(l, p);
            l.Call(12511);
        });
    };
    const Vec ahead = toScreen({0, -10, 0});
    EXPECT_FLOAT_EQ(ahead.x, 0.5f);
    EXPECT_FLOAT_EQ(ahead.y, 0.5f);
    EXPECT_NEAR(ahead.z, 0.1f, 1e-3f);
    // A point behind the camera has no place on the screen; 2^31 in all three components marks
    // that.
    const Vec behind = toScreen({0, 10, 0});
    for (float c : {behind.x, behind.y, behind.z}) EXPECT_EQ(c, 2147483648.0f);

    const Vec offAxis = toScreen({2, -10, 1});
    // The way back takes x and y from the screen but a plain distance as z, so 10 is passed here
    // and not the offAxis.z that came out.
    const Vec back = VectorOn(Self, [&](Builder &l) {
        l.Int(0);
        Vector(l, {offAxis.x, offAxis.y, 10.0f});
        l.Call(12517);
    });
    ExpectVec(back, {2, -10, 1});

    // Without a display the answer is a zero vector, not the marker used for points behind.
    view->pst_Display = nullptr;
    ExpectVec(toScreen({0, -10, 0}), {0, 0, 0});
}

TEST_F(Views, viewsAreAttachedAddedClosedAndResized) {
    OBJ_tdst_GameObject *first = ScriptObject(Instance()), *second = ScriptObject(Instance());
    // Attaching returns the object it replaces: 0 the first time, then the first object when the
    // second takes over. Built-in 12504 reads the current one without changing it.
    EXPECT_EQ(IntOn(first, [](Builder &l) { l.Int(0).Call(12500); }), 0) << "none attached before";
    EXPECT_EQ(StackRow(), AI_C_Row_Object);
    EXPECT_EQ(IntOn(second, [](Builder &l) { l.Int(0).Call(12500); }), Word(first));
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(0).Call(12504); }), Word(second));

    const int32_t added = IntOn(Self, [](Builder &l) { l.Int(1).Int(2).Int(3).Int(4).Int(5).Call(12501); });
    ASSERT_EQ(added, 1);
    // Adding a view may have moved the array, so the pointer is taken again before it is used.
    view = &World->pst_View[0];
    EXPECT_EQ(World->pst_View[1].pst_Display, display) << "view 0's display";
    // Closing clears the used flag and the callback but leaves the slot in the array, which is why
    // index 1 can still be read below.
    On(Self, [](Builder &l) { l.Int(1).Call(12502); });
    EXPECT_FALSE(World->pst_View[1].uc_Flags & WOR_C_ViewFlag_Used);
    EXPECT_EQ(World->pst_View[1].pfnv_Callback, nullptr);

    // The two pairs of setters and getters carry only x and y: the 9 passed as z comes back as 0.
    On(Self, [this](Builder &l) {
        l.Int(0);
        Vector(l, {0.25f, 0.5f, 9});
        l.Call(12507);
    });
    On(Self, [this](Builder &l) {
        l.Int(0);
        Vector(l, {0.5f, 0.25f, 9});
        l.Call(12509);
    });
    ExpectVec(VectorOn(Self, [](Builder &l) { l.Int(0).Call(12508); }), {0.25f, 0.5f, 0});
    ExpectVec(VectorOn(Self, [](Builder &l) { l.Int(0).Call(12510); }), {0.5f, 0.25f, 0});
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(0).Call(12512); }), 800);
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(0).Call(12513); }), 800);

    // The array holds two views by now, so index 9 is refused: each call returns zero and adds one
    // script error.
    const uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(9).Call(12504); }), 0);
    ExpectVec(VectorOn(Self, [](Builder &l) { l.Int(9).Call(12508); }), {0, 0, 0});
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 2) << "views beyond the array";

    // With no current world, adding a view gives -1, since 0 would be a valid index, while the
    // other two calls give 0. The world is put back before TearDown.
    WOR_gpst_CurrentWorld = nullptr;
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(1).Int(2).Int(3).Int(4).Int(5).Call(12501); }), -1);
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(0).Call(12500); }), 0);
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(0).Call(12512); }), 0);
    WOR_gpst_CurrentWorld = World;
}

TEST_F(Views, theVolumeTestFollowsTheAttachedObject) {
    OBJ_tdst_GameObject *ahead = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, -10, 0});
    OBJ_tdst_GameObject *behind = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 10, 0});
    // The first three values are the lower corner and the next three the upper one, a cube of side
    // 1 around the object.
    for (OBJ_tdst_GameObject *o : {ahead, behind})
        for (int i = 0; i < 3; ++i) o->pst_BV[i] = -0.5f, o->pst_BV[i + 3] = 0.5f;
    // Stands where the object behind does but is given no box, and so is not reported as outside.
    OBJ_tdst_GameObject *empty = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 10, 0});
    EXPECT_EQ(IntOn(ahead, [](Builder &l) { l.Int(0).Call(12516); }), 0);
    EXPECT_EQ(IntOn(behind, [](Builder &l) { l.Int(0).Call(12516); }), 1);
    EXPECT_EQ(IntOn(empty, [](Builder &l) { l.Int(0).Call(12516); }), 0) << "an empty volume";

    // The view turned round by its attached object: now the other one is outside.
    OBJ_tdst_GameObject *eye = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    // Half a turn about z swings the view from -y to +y, which swaps the answers for the two
    // objects.
    Matrix_SetRotationZ(eye->pst_Matrices, 3.14159265f, false);
    view->pst_Father = eye;
    const int before = g_callbacks;
    EXPECT_EQ(AI_EvalFunc_VIEWObjectIsCulled_C(ahead, 0), 1);
    EXPECT_EQ(AI_EvalFunc_VIEWObjectIsCulled_C(behind, 0), 0);
    // Each test runs the callback first, so it uses the attached object's present direction and
    // not that of the last frame.
    EXPECT_EQ(g_callbacks, before + 2);
    // The visibility test is its opposite where a view can tell, and 0 where it cannot.
    EXPECT_EQ(AI_EvalFunc_VIEWObjectIsVisible_C(ahead, 0), 0);
    EXPECT_EQ(AI_EvalFunc_VIEWObjectIsVisible_C(behind, 0), 1);
    EXPECT_EQ(AI_EvalFunc_VIEWObjectIsVisible_C(nullptr, 0), 0);
    view->pst_Display = nullptr;
    EXPECT_EQ(AI_EvalFunc_VIEWObjectIsVisible_C(behind, 0), 0) << "no display";
    // Both tests give 0 without a display, so neither can be replaced by negating the other.
    EXPECT_EQ(AI_EvalFunc_VIEWObjectIsCulled_C(ahead, 0), 0);
    view->pst_Display = display;
}

} // namespace
