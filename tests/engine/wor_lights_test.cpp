// The world render's light and fog-zone steps: which lights enter the
// display's light list, the zone table with its fog records, the active zone
// (the smallest holding the camera, else the previous one) and the blend of
// the other zones towards it.
#include <gtest/gtest.h>


#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORlights.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/GEOfrustum.h"
#include "engine/render/object_lights.h"
#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/light.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/log_capture.h"

namespace {

// Each test adds zone or light objects, sets the camera matrix, calls Gather and reads the light
// list, the zone table or the fog records. Zones are numbered from 0 in the order they were added,
// so the indices in the checks follow the AddLight calls. The display is a member initialiser and
// exists before the constructor body makes it current. The destructor destroys the world before
// the display and finally sets up the type table again.
struct ZoneFixture : testing::Test {
    DisplayData *display = Display_Create();
    WOR_tdst_World *world;

    ZoneFixture() {
        MATH_InitModule();
        GFX_InitTypeTable();
        Light_Register();
        LOA_Init();
        GFX_gpst_CurrentDisplay = display;
        world = WOR_World_Create("zones", 64, true);
        Matrix_SetIdentity(&display->st_Camera.st_Matrix); // at the origin, looking along +z
    }
    ~ZoneFixture() override {
        WOR_World_Destroy(world);
        GFX_gpst_CurrentDisplay = nullptr;
        Display_Destroy(display);
        LOA_Close();
        GFX_InitTypeTable();
    }
    // A light object of the world, its box half-extent h around its position.
    OBJ_tdst_GameObject *AddLight(uint32_t flags, MATH_tdst_Vector at, float h = 1.0f) {
        // The object starts with no identity at all. Adding the Lights flag is what makes
        // Light_OfObject usable, so it must come before the light's flags are written below.
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0);
        OBJ_ChangeIdentityFlags(o, OBJ_C_IdentityFlag_Lights, 0);
        o->pst_Matrices->T = at;
        // pst_BV holds the three minimums and then the three maximums, relative to the position: h
        // = 2 at x = 50 covers x from 48 to 52.
        for (int i = 0; i < 3; ++i) o->pst_BV[i] = -h, o->pst_BV[i + 3] = h;
        // An object without this bit is passed over by the gathering, as
        // shouldListUsedVisibleLightsOnly checks. It is set by hand because no frame runs here.
        o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
        Light_OfObject(o)->ul_Flags = flags;
        WOR_World_AddObject(world, o);
        WOR_AddObjectToDisplay(o, world);
        return o;
    }
    // Fills in the values a fog record is made from: near and far become its start and end,
    // f_Inner its density. It can be called again on the same light to change a zone between two
    // gathers.
    Light *Zone(OBJ_tdst_GameObject *o, float nearDistance, float farDistance, uint32_t colour, float density) {
        Light *light = Light_OfObject(o);
        light->f_Near = nearDistance;
        light->f_Far = farDistance;
        light->ul_Color = colour;
        light->f_Inner = density;
        return light;
    }
    // Runs the steps in the order they depend on each other: the list is emptied so that lights of
    // an earlier call don't add up, and the camera is updated from its matrix before the frustum
    // is set up from the camera. A test that moves the camera must call this again before reading
    // results.
    void Gather() {
        LightList_Clear(&display->st_Lights);
        Camera_Update(&display->st_Camera);
        GEO_Frustum_Setup(&display->st_Camera);
        WOR_GatherLightsAndZones(world, display);
    }
};

// Bit 0x200000 marks the light as used and the low bits hold kind 3, the fog zone. Without the
// high bit the same kind is an unused zone, as 0x000003 in the first test.
constexpr uint32_t kZone = 0x200003;

TEST_F(ZoneFixture, shouldListUsedVisibleLightsOnly) {
    // This light has both bits the list asks for, 0x200000 and 0x200. The first two after it each
    // lack one of them; the last two 0x200201 lights have both, and only their control flags keep
    // them out.
    OBJ_tdst_GameObject *listed = AddLight(0x200200, {0, 0, 5});
    AddLight(0x200100, {0, 0, 5});                                     // lacks 0x200
    AddLight(0x000200, {0, 0, 5});                                     // not used
    AddLight(0x200205, {0, 0, 5});                                     // kind 5
    AddLight(0x200201, {0, 0, 5})->ul_ControlFlags |= 0x20000;         // shown by no view
    AddLight(0x200201, {0, 0, 5})->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
    OBJ_tdst_GameObject *unused = AddLight(0x000003, {0, 0, 5});
    // A non-zero index is planted so that the reset to 0 can be seen.
    Light_OfObject(unused)->uc_FogIndex = 9;
    Gather();
    ASSERT_EQ(display->st_Lights.l_Count, 1);
    EXPECT_EQ(display->st_Lights.dpst_Lights[0], listed);
    EXPECT_EQ(Light_OfObject(unused)->uc_FogIndex, 0) << "an unused zone's index becomes 0";
    EXPECT_EQ(WOR_GetFogZoneCount(), 0);
}

TEST_F(ZoneFixture, shouldMakeTheSmallestZoneHoldingTheCameraActiveAndKeepThePreviousOne) {
    OBJ_tdst_GameObject *large = AddLight(kZone, {0, 0, 0}, 10.0f);
    // Both zones hold the camera at the origin. The small one is added second, so taking the first
    // zone that matches would give 0 instead of 1.
    OBJ_tdst_GameObject *small = AddLight(kZone | LIGHT_C_DescriptorKind5, {0, 0, 0}, 2.0f);
    OBJ_tdst_GameObject *elsewhere = AddLight(kZone, {50, 0, 0}, 2.0f);
    Zone(small, 3, 30, 0x00112233, 0.5f);
    Gather();
    ASSERT_EQ(WOR_GetFogZoneCount(), 3);
    EXPECT_EQ(WOR_GetCurrentFogZone(), 1);
    EXPECT_EQ(Light_OfObject(small)->uc_FogIndex, 1);
    EXPECT_EQ(Light_OfObject(large)->uc_FogFlags & LIGHT_C_Fog_CameraInside, LIGHT_C_Fog_CameraInside);
    EXPECT_EQ(Light_OfObject(elsewhere)->uc_FogFlags & LIGHT_C_Fog_CameraInside, 0);
    const GFX_tdst_Fog *record = WOR_GetFogRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ul_Flags, WOR_C_Fog_On | WOR_C_FogKind_Fixed);
    // The large zone differs from the small one in lacking the LIGHT_C_DescriptorKind5 flag, and
    // its record gets the Zone kind instead of Fixed.
    EXPECT_EQ(WOR_GetFogRecord(0)->ul_Flags, WOR_C_Fog_On | WOR_C_FogKind_Zone);
    EXPECT_FLOAT_EQ(record->f_Start, 3.0f);
    EXPECT_FLOAT_EQ(record->f_End, 30.0f);
    EXPECT_EQ(record->ul_Color, 0x00112233u);
    EXPECT_FLOAT_EQ(record->f_Density, 0.5f);
    // Three zones give records 0 to 2, so 3 is the first index past the end. Both ends of the
    // range answer null.
    EXPECT_EQ(WOR_GetFogRecord(3), nullptr);
    EXPECT_EQ(WOR_GetFogRecord(-1), nullptr);

    // The camera leaves every zone: the previous active zone stays.
    display->st_Camera.st_Matrix.T = {0, 100, 0};
    Gather();
    EXPECT_EQ(WOR_GetCurrentFogZone(), 1);
    EXPECT_EQ(Light_OfObject(small)->uc_FogFlags & LIGHT_C_Fog_CameraInside, 0);
    // Into the zone elsewhere.
    display->st_Camera.st_Matrix.T = {50, 0, 0};
    Gather();
    EXPECT_EQ(WOR_GetCurrentFogZone(), 2);
}

TEST_F(ZoneFixture, shouldTestAZonesBoxSetInEachBoxsFrame) {
    // The object's own box covers the camera at the origin, so the first check would give 0 if
    // that box were still tested once a box set is present.
    OBJ_tdst_GameObject *zone = AddLight(kZone, {0, 0, 0}, 0.5f);
    auto *boxes = static_cast<LIGHT_tdst_ZoneBoxes *>(Mem_AllocZeroed(sizeof(LIGHT_tdst_ZoneBoxes)));
    boxes->l_Count = 1;
    Matrix_SetIdentity(&boxes->ast_Matrices[0]);
    // The matrix takes the camera into the box's space: the camera at x = 0 lands on -20, outside
    // -1 to 1, and at x = 20 it lands on 0, inside.
    boxes->ast_Matrices[0].T = {-20, 0, 0}; // the box's space: 20 units back along x
    boxes->ast_Matrices[0].lType |= MATH_Ci_Translation;
    boxes->ast_Boxes[0].st_Min = {-1, -1, -1};
    boxes->ast_Boxes[0].st_Max = {1, 1, 1};
    Light_OfObject(zone)->pst_Boxes = boxes;
    Gather();
    EXPECT_EQ(WOR_GetCurrentFogZone(), -1) << "the object's own box no longer counts";
    display->st_Camera.st_Matrix.T = {20, 0, 0};
    Gather();
    EXPECT_EQ(WOR_GetCurrentFogZone(), 0);
}

TEST_F(ZoneFixture, shouldBlendTheOtherZonesTowardsTheActiveOne) {
    // Without an active zone, each zone is pushed back by its distance.
    OBJ_tdst_GameObject *ahead = AddLight(kZone, {0, 0, 20}, 5.0f);
    Zone(ahead, 1, 9, 0x000000FF, 0.5f);
    Gather();
    EXPECT_EQ(WOR_GetCurrentFogZone(), -1);
    // The zone's box starts at z = 20 - 5 = 15, which is the distance from the camera: near 1
    // becomes 16 and far 9 becomes 24.
    EXPECT_FLOAT_EQ(WOR_GetFogRecord(0)->f_Start, 16.0f);
    EXPECT_FLOAT_EQ(WOR_GetFogRecord(0)->f_End, 24.0f);

    // Inside a zone of near 2, far 12, density 1: the zone ahead, 15 away.
    OBJ_tdst_GameObject *around = AddLight(kZone, {0, 0, 0}, 6.0f);
    Zone(around, 2, 12, 0x00FF0000, 1.0f);
    Gather();
    ASSERT_EQ(WOR_GetCurrentFogZone(), 1);
    // With t = 15, (15 - 2) / 10 = 1.3 is capped, so s = 1 and w = 1. The density becomes 1, the
    // grown range is 16 to 24 and back is 1 * 8 / 1 + 2 = 10, giving a start of 6 and an end of
    // 14. As w is 1, the colour is wholly the active zone's.
    const float t = 15.0f, s = std::min((t - 2.0f) / ((12.0f - 2.0f) / 1.0f), 1.0f), w = std::min(3 * s, 1.0f);
    const float density = 0.5f + (1.0f - 0.5f) * w;
    const float grownNear = 1 + t, grownFar = 9 + t;
    const float back = s * (grownFar - grownNear) / density + 2.0f;
    const GFX_tdst_Fog *blended = WOR_GetFogRecord(0);
    EXPECT_FLOAT_EQ(blended->f_Density, density);
    EXPECT_FLOAT_EQ(blended->f_Start, grownNear - back);
    EXPECT_FLOAT_EQ(blended->f_End, grownFar - back);
    EXPECT_EQ(blended->ul_Color, Color_Lerp(0x000000FF, 0x00FF0000, w));
    EXPECT_FLOAT_EQ(WOR_GetFogRecord(1)->f_Start, 2.0f) << "the active zone keeps its record";

    // An active zone of density 0 blends nothing.
    Zone(around, 2, 12, 0x00FF0000, 0.0f);
    Gather();
    EXPECT_FLOAT_EQ(WOR_GetFogRecord(0)->f_Start, 1.0f);
    EXPECT_FLOAT_EQ(WOR_GetFogRecord(0)->f_Density, 0.5f);
}

TEST_F(ZoneFixture, shouldMeasureThroughAPortalLeadingToTheActiveZone) {
    OBJ_tdst_GameObject *around = AddLight(kZone, {0, 0, 0}, 6.0f);
    Zone(around, 2, 12, 0x00FF0000, 1.0f);
    OBJ_tdst_GameObject *beyond = AddLight(kZone, {0, 0, 40}, 5.0f);
    Zone(beyond, 1, 9, 0x000000FF, 1.0f);
    // The block is zeroed, so the first portal's offset is 0 without being set.
    auto *portals = static_cast<LIGHT_tdst_ZonePortals *>(Mem_AllocZeroed(sizeof(LIGHT_tdst_ZonePortals)));
    portals->l_Count = 2;
    // If this nearer portal were counted, t would be 3 and the start 1.2. Measured straight to the
    // box, 35 away, the start would be 26. The expected start of 2 is reached only through the
    // second portal.
    portals->apst_Handles[0] = Handle_Acquire(beyond); // leads elsewhere: not counted
    portals->ast_Positions[0] = {0, 0, 3};
    portals->apst_Handles[1] = Handle_Acquire(around);
    portals->ast_Positions[1] = {0, 0, 8};
    portals->af_Offsets[1] = 1.0f;
    Light_OfObject(beyond)->pst_Portals = portals;
    Gather();
    ASSERT_EQ(WOR_GetCurrentFogZone(), 0);
    // t = 8 - 1 = 7: grown by 7, then back by s (t - 2) / 10 = 0.5.
    const float s = 0.5f, back = s * (16.0f - 8.0f) / 1.0f + 2.0f;
    EXPECT_FLOAT_EQ(WOR_GetFogRecord(1)->f_Start, 8.0f - back);
    EXPECT_FLOAT_EQ(WOR_GetFogRecord(1)->f_End, 16.0f - back);
}

TEST_F(ZoneFixture, shouldIgnoreZonesBeyondSixteenWithOneLoggedLine) {
    LogCapture capture;
    // The zones stand at x = 100 to 270, two more than the table takes, and none holds the camera.
    for (int i = 0; i < 18; ++i) AddLight(kZone, {float(i) * 10.0f + 100.0f, 0, 0});
    // Two gathers with two surplus zones each give four occasions to log, yet the line may appear
    // once.
    Gather();
    Gather();
    EXPECT_EQ(WOR_GetFogZoneCount(), WOR_C_MaxFogZones);
    const std::string text = capture.Text();
    const size_t first = text.find("more than 16 fog zones");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("more than 16 fog zones", first + 1), std::string::npos) << "logged once";
}

} // namespace
