// Lights: files of every version through the graphic-object loader (with
// the fog-zone tables and damaged files), the light tests and weights, the
// choice of the strongest lights, fading, the object light colour, the
// colour at a point and the camera-to-zone distances.
#include <gtest/gtest.h>

#include <deque>

#include "ai/ai.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIstruct.h"
#include "engine/render/object_lights.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/light.h"
#include "graphics/vertex_lighting.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/log_capture.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/light_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::LightRecord;

// The byte order is a global that the loader reads. It is put back to false straight after the
// load, since later loads in either order start from that value. A direct load has no key, so its
// log lines name 00000000.
GraphicObject *Load(const std::vector<uint8_t> &file, ByteOrder order = ByteOrder::Little) {
    BIG_gb_SwapBytes = order == ByteOrder::Big;
    GraphicObject *object = GFX_LoadGraphicObjectData(file.data(), uint32_t(file.size()), nullptr);
    BIG_gb_SwapBytes = false;
    return object;
}

// The type table is filled before the light type is registered in it, and the loading module is up
// before any file with portal references is read.
struct LightFiles : testing::Test {
    LightFiles() {
        GFX_InitTypeTable();
        Light_Register();
        LOA_Init();
    }
    ~LightFiles() override {
        LOA_Close();
        GFX_InitTypeTable();
    }
    // Writes a record in the wanted version and reads it back through the ordinary loader. The
    // caller owns the result, checks it for null and gives it back with GRO_Release.
    Light *LoadLight(uint32_t version, const LightRecord &record, ByteOrder order = ByteOrder::Little) {
        GraphicObject *object = Load(datakit::WriteLight(version, record, order), order);
        EXPECT_EQ(GRO_GetType(object), GRO_C_TypeLight);
        return reinterpret_cast<Light *>(object);
    }
};

TEST_F(LightFiles, shouldConvertEveryVersionInBothByteOrders) {
    struct Case {
        uint32_t version, flags, colour;
        float nearDistance, farDistance;
        uint32_t wantFlags, wantColour;
        float wantNear, wantExtra;
    };
    // Colours are halved per channel before version 4, so 0xFF becomes 0x7F. Flag 0x8 turns into
    // 0x200000 in versions 0 and 1, while version 2 keeps it: 0x9 becomes 0x109. In version 1 all
    // given bits but 0x8 are dropped, leaving 0x200100. The near distance is moved by kind, not by
    // version: the spot light with 4.8 and 5 keeps 4.8, the omni light gets 0.75 * 5 = 3.75.
    const Case cases[] = {
        // Old flag 0x8 becomes "used"; before version 3 bits 0x60, 0xFF00 and 0x80000 go and 0x100 is set.
        {0, 0x8 | 0x2, 0x00808080, 1, 9, 0x200102, 0x00404040, 1, 1.0f},
        {1, 0x8 | 0x60 | 0xFF00 | 0x80000, 0x00FF0000, 1, 9, 0x200100, 0x007F0000, 1, 0.5f},
        {2, 0x8 | 0x1, 0x00000080, 1, 9, 0x109, 0x00000040, 1, 0.5f},
        {3, 0x4000 | 0x1, 0x00FFFFFF, 1, 9, 0x4001, 0x007F7F7F, 1, 0.5f},
        {4, 0x1, 0x00FFFFFF, 1, 9, 0x1, 0x00FFFFFF, 1, 0.5f},
        // An omni light whose near and far are less than 1 apart: near 0.75 far.
        {5, 0x0, 0x00FFFFFF, 4.8f, 5.0f, 0x0, 0x00FFFFFF, 3.75f, 0.5f},
        {7, 0x2, 0x00FFFFFF, 4.8f, 5.0f, 0x2, 0x00FFFFFF, 4.8f, 0.5f},
        {9, 0x0, 0x00FFFFFF, 2.0f, 2.5f, 0x0, 0x00FFFFFF, 1.875f, 0.5f},
    };
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "version " << c.version << (order == ByteOrder::Big ? " big" : ""));
            LightRecord record;
            record.flags = c.flags;
            record.colour = c.colour;
            record.nearDistance = c.nearDistance;
            record.farDistance = c.farDistance;
            record.inner = 0.25f;
            record.outer = 0.5f;
            record.extra = 0.5f;
            Light *light = LoadLight(c.version, record, order);
            ASSERT_NE(light, nullptr);
            EXPECT_EQ(light->ul_Flags, c.wantFlags);
            EXPECT_EQ(light->ul_Color, c.wantColour);
            EXPECT_FLOAT_EQ(light->f_Near, c.wantNear);
            EXPECT_FLOAT_EQ(light->f_Far, c.farDistance);
            EXPECT_FLOAT_EQ(light->f_Inner, 0.25f);
            EXPECT_FLOAT_EQ(light->f_Outer, 0.5f);
            EXPECT_FLOAT_EQ(light->f_Extra, c.wantExtra) << "version 0 keeps the default";
            EXPECT_EQ(light->pst_Portals, nullptr);
            GRO_Release(light);
        }
}

// The tables arrived step by step: the density is read from version 7, portals from 8 and boxes
// from 9. A table the version does not know stays null even though the record given to the writer
// has one.
TEST_F(LightFiles, shouldReadTheFogZoneTablesOfTheirVersions) {
    LightRecord record;
    record.flags = 0x200003;
    record.inner = 0.25f;
    record.portals = {{0x2E000010, {1, 2, 3}}, {0x2E000011, {4, 5, 6}}};
    datakit::LightBoxRecord box;
    box.minimum = {-1, -2, -3};
    box.maximum = {1, 2, 3};
    box.matrix[12] = 7.0f;
    box.matrixType = 2;
    // Three equal boxes, of which the last is checked: if an entry were read with the wrong size,
    // the third would be off the most.
    record.boxes = {box, box, box};
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
        for (uint32_t version : {6u, 7u, 8u, 9u}) {
            SCOPED_TRACE(version);
            Light *light = LoadLight(version, record, order);
            ASSERT_NE(light, nullptr);
            EXPECT_FLOAT_EQ(light->f_Inner, version < 7 ? 1.0f : 0.25f) << "a zone's density before version 7";
            if (version >= 8) {
                ASSERT_NE(light->pst_Portals, nullptr);
                EXPECT_EQ(light->pst_Portals->l_Count, 2);
                // Checks the second portal, which also depends on the first having been read with
                // the right length.
                EXPECT_EQ(Handle_GetKey(light->pst_Portals->apst_Handles[1]), 0x2E000011u);
                EXPECT_FLOAT_EQ(light->pst_Portals->ast_Positions[1].z, 6.0f);
                EXPECT_FLOAT_EQ(light->pst_Portals->af_Offsets[0], 0.0f);
            } else {
                EXPECT_EQ(light->pst_Portals, nullptr);
            }
            if (version >= 9) {
                ASSERT_NE(light->pst_Boxes, nullptr);
                EXPECT_EQ(light->pst_Boxes->l_Count, 3);
                EXPECT_FLOAT_EQ(light->pst_Boxes->ast_Boxes[2].st_Min.y, -2.0f);
                EXPECT_FLOAT_EQ(light->pst_Boxes->ast_Matrices[2].T.x, 7.0f);
                EXPECT_EQ(light->pst_Boxes->ast_Matrices[2].lType, 2u);
            } else {
                EXPECT_EQ(light->pst_Boxes, nullptr);
            }
            GRO_Release(light);
            EXPECT_EQ(Handle_CountInUse(), 0) << "the last release gives the portal handles back";
        }
}

TEST_F(LightFiles, shouldRefuseDamagedFilesWithALineNamingTheKey) {
    LogCapture capture;
    LightRecord zone;
    zone.flags = 0x200003;
    // Eight portals with different keys, the most a table may hold, so that the accepted zone ends
    // up with eight handles.
    for (uint32_t i = 0; i < 8; ++i) zone.portals.push_back({0x2E000020 + i, {}});
    zone.boxes.resize(8);
    GraphicObject *accepted = Load(datakit::WriteLight(9, zone));
    EXPECT_NE(accepted, nullptr) << "8 entries fit";
    LightRecord tooManyPortals = zone, tooManyBoxes = zone;
    // Overrides the count in the file while the table still has eight entries, so the count itself
    // is what has to be refused.
    tooManyPortals.portalCount = 9;
    tooManyBoxes.boxCount = 0x10000;
    EXPECT_EQ(Load(datakit::WriteLight(9, tooManyPortals)), nullptr);
    EXPECT_EQ(Load(datakit::WriteLight(9, tooManyBoxes)), nullptr);
    const std::vector<uint8_t> file = datakit::WriteLight(9, zone);
    // Takes off 4 bytes, then 40, then all but the first 30, so the file ends at three very
    // different places.
    for (size_t cut : {size_t(4), size_t(40), file.size() - 30}) {
        std::vector<uint8_t> shorter(file.begin(), file.end() - ptrdiff_t(cut));
        EXPECT_EQ(Load(shorter), nullptr) << cut;
    }
    const std::string log = capture.Text();
    EXPECT_NE(log.find("Light 00000000 refused: a zone table holds more than 8 entries"), std::string::npos) << log;
    EXPECT_NE(log.find("refused: the file ends inside"), std::string::npos);
    // The accepted zone has eight portals, one handle each. A refused load that kept some of its
    // own would raise this number.
    EXPECT_EQ(Handle_CountInUse(), 8) << "only the accepted zone keeps handles";
    GRO_Release(accepted);
    EXPECT_EQ(Handle_CountInUse(), 0);
}

// The compact layout of streamed archives leaves the reserved words out: read
// while a stream is open, in both byte orders.
struct StreamedLightFiles : bigtest::ArchiveTest {
    // The archive support comes up first and goes down last, with the graphics and loading modules
    // inside it.
    void SetUp() override {
        ArchiveTest::SetUp();
        GFX_InitTypeTable();
        Light_Register();
        LOA_Init();
    }
    void TearDown() override {
        LOA_Close();
        GFX_InitTypeTable();
        ArchiveTest::TearDown();
    }
};

TEST_F(StreamedLightFiles, shouldReadTheCompactLayoutWhileStreaming) {
    LightRecord zone;
    zone.flags = 0x200003;
    zone.colour = 0x00102030;
    zone.farDistance = 40.0f;
    zone.portals = {{0x2E000010, {1, 2, 3}}};
    zone.boxes.resize(1);
    zone.boxes[0].maximum = {4, 5, 6};
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
        for (uint32_t version : {4u, 5u, 9u}) {
            SCOPED_TRACE(version);
            // The last argument selects the compact layout; the size check makes sure that it
            // really differs from the plain one, or the load would prove nothing.
            const std::vector<uint8_t> compact = datakit::WriteLight(version, zone, order, true);
            EXPECT_LT(compact.size(), datakit::WriteLight(version, zone, order).size());
            // Load reads from the vector, not from the stream. The stream is opened because its
            // being open is what makes the loader expect the compact layout.
            OpenStream({{0x2E000001, compact}}, order);
            GraphicObject *object = Load(compact, order);
            // Closed before the assertion, so that a failed load does not leave a stream open
            // behind it.
            LOA_ResetStream();
            BIG_Close();
            ASSERT_NE(object, nullptr);
            const auto *light = reinterpret_cast<const Light *>(object);
            EXPECT_FLOAT_EQ(light->f_Far, 40.0f);
            EXPECT_EQ(light->ul_Color, version < 4 ? 0x00081018u : 0x00102030u);
            if (version >= 9) {
                EXPECT_FLOAT_EQ(light->pst_Portals->ast_Positions[0].z, 3.0f);
                EXPECT_FLOAT_EQ(light->pst_Boxes->ast_Boxes[0].st_Max.z, 6.0f);
            }
            GRO_Release(object);
        }
}

TEST_F(StreamedLightFiles, aRefusedFileReachedByItsKeyIsNamedInTheLog) {
    LogCapture capture;
    LightRecord zone;
    zone.flags = 0x200003;
    zone.portalCount = 12;
    datakit::ArchiveWriter writer;
    writer.AddFile(0x2E000040, datakit::WriteLight(8, zone));
    Open(writer);
    // A non-null marker that is not dereferenced. The null expected below then shows that
    // resolving wrote to the variable, which has to stay alive until LOA_Resolve returns.
    GraphicObject *light = reinterpret_cast<GraphicObject *>(1);
    LOA_AddPendingRef(0x2E000040, &light, GFX_LoadGraphicObject, LOA_C_Required);
    LOA_Resolve();
    EXPECT_EQ(light, nullptr) << "refused: not drawn, loading goes on";
    const std::string log = capture.Text();
    // Unlike a direct load, one that goes through a reference knows its key, and the line has to
    // name it.
    EXPECT_NE(log.find("Light 2E000040 refused: a zone table holds more than 8 entries"), std::string::npos) << log;
}

// A light game object at a position, its second axis along y.
struct LightObject {
    // The game object points at the matrix and extended record beside it, so an instance must stay
    // where it was built: a copy would point into the original and free the same light twice.
    Light *light = Light_Create();
    MATH_tdst_Matrix matrix;
    OBJ_tdst_Extended extended{};
    OBJ_tdst_GameObject object{};
    LightObject(uint32_t flags, uint32_t colour, MATH_tdst_Vector at, float nearDistance, float farDistance) {
        light->ul_Flags = flags;
        light->ul_Color = colour;
        light->f_Near = nearDistance;
        light->f_Far = farDistance;
        Matrix_SetIdentity(&matrix);
        matrix.T = at;
        extended.pst_Light = light;
        object.ul_IdentityFlags = OBJ_C_IdentityFlag_Lights;
        object.pst_Matrices = &matrix;
        object.pst_Extended = &extended;
    }
    ~LightObject() { Mem_Free(light); }
};

// The lit object: a visual, a unit box, optionally an animation record.
struct LitObject {
    MATH_tdst_Matrix matrix;
    // The first six floats are the minimum and maximum corner; the rest stay 0.
    float volume[12] = {-1, -1, -1, 1, 1, 1};
    OBJ_tdst_Base base{};
    OBJ_tdst_Visual visual{};
    ANI_tdst_Anim anim{};
    OBJ_tdst_GameObject object{};
    explicit LitObject(MATH_tdst_Vector at, bool animated = false) {
        Matrix_SetIdentity(&matrix);
        matrix.T = at;
        object.pst_Matrices = &matrix;
        object.pst_BV = volume;
        object.pst_Base = &base;
        // The base's visual pointer leads to either an animation record or a plain visual, and the
        // identity flag tells which. The two must be set together.
        if (animated) {
            base.pst_Visual = &anim;
            object.ul_IdentityFlags = OBJ_C_IdentityFlag_Anims;
        } else {
            base.pst_Visual = &visual;
            object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu;
        }
    }
};

struct Selection : testing::Test {
    DisplayData *display = Display_Create();
    // A deque, because the display's light list keeps pointers to these objects and emplace_back
    // on a deque does not move the existing ones.
    std::deque<LightObject> lights;

    Selection() {
        MATH_InitModule();
        GFX_InitTypeTable();
        Light_Register();
        LOA_Init();
        GFX_gpst_CurrentDisplay = display;
        // The lighting state is a global; a shadow or blend flag left by another test would change
        // which lights count.
        Light_gst_Lighting = {};
    }
    ~Selection() override {
        lights.clear();
        GFX_gpst_CurrentDisplay = nullptr;
        Display_Destroy(display);
        LOA_Close();
    }
    // Appends to the display's list, so the order of the calls is the order of the candidates. The
    // default near 2 and far 10 are behind the falloff numbers in the tests.
    OBJ_tdst_GameObject *Add(uint32_t flags, uint32_t colour, MATH_tdst_Vector at, float n = 2.0f, float f = 10.0f) {
        LightObject &light = lights.emplace_back(flags, colour, at, n, f);
        LightList_Add(&display->st_Lights, &light.object);
        return &light.object;
    }
};

// The box reaches 1 from the origin and far is 10, so an omni light counts up to 11 along an axis:
// 10.9 is in, 11.1 is out. The group is the top byte of the flags, and bit n of the mask excludes
// group n; eight bits cannot name group 9. A spot shines against its second axis, so one at y = 5
// with axis +y meets the object below it.
TEST_F(Selection, shouldTestLightsByKindGroupAndReach) {
    LitObject lit({0, 0, 0});
    struct Case {
        const char *name;
        uint32_t flags;
        MATH_tdst_Vector at, axis;
        uint8_t mask;
        bool affects;
    };
    const Case cases[] = {
        {"omni within far of the box", 0x0, {10.9f, 0, 0}, {0, 1, 0}, 0, true},
        {"omni beyond far of the box on one axis", 0x0, {0, 0, 11.1f}, {0, 1, 0}, 0, false},
        {"directional anywhere", 0x1, {500, 0, 0}, {0, 1, 0}, 0, true},
        {"spot pointing at the object", 0x2, {0, 5, 0}, {0, 1, 0}, 0, true},
        {"spot pointing away", 0x2, {0, 5, 0}, {0, -1, 0}, 0, false},
        {"group 3 excluded", 0x03000001, {0, 0, 0}, {0, 1, 0}, 0x08, false},
        {"group 3, another bit", 0x03000001, {0, 0, 0}, {0, 1, 0}, 0x04, true},
        {"group 9 is never excluded", 0x09000001, {0, 0, 0}, {0, 1, 0}, 0xFF, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LightObject light(c.flags, 0xFFFFFF, c.at, 2.0f, 10.0f);
        light.light->f_Outer = 0.3f;
        Matrix_SetRow(&light.matrix, 1, &c.axis);
        EXPECT_EQ(Light_Affects(&lit.object, &light.object, light.light, c.mask), c.affects);
    }
    // Without a volume there is no reach to test, so even a light 900 away with far 10 counts.
    lit.object.pst_BV = nullptr;
    LightObject far(0x0, 0xFFFFFF, {900, 0, 0}, 2.0f, 10.0f);
    EXPECT_TRUE(Light_Affects(&lit.object, &far.object, far.light, 0)) << "an object without a volume";
}

// The weight is the sum of the colour channels times the falloff. The strong light is within near
// and has 3 * 255 = 765; the two greys have 3 * 128 = 384; the one at distance 7 has 765 * (10 -
// 7) / (10 - 2), about 287; the dim one has 16. So 765, 384 and 384 win, and the equal pair keeps
// its list order.
TEST_F(Selection, shouldChooseTheThreeHeaviestFirstOfEquals) {
    LitObject lit({0, 0, 0});
    OBJ_tdst_GameObject *dim = Add(0x1, 0x000010, {0, 0, 0});
    OBJ_tdst_GameObject *first = Add(0x1, 0x808080, {0, 0, 0});
    OBJ_tdst_GameObject *equal = Add(0x1, 0x808080, {0, 0, 0});
    OBJ_tdst_GameObject *strong = Add(0x0, 0xFFFFFF, {0, 0, 1.5f});
    OBJ_tdst_GameObject *faded = Add(0x0, 0xFFFFFF, {0, 0, 7.0f});
    OBJ_tdst_GameObject *excluded = Add(0x05000001, 0xFFFFFF, {0, 0, 0});
    // Bit 5, which matches group 5 of the last light. Light_SelectForObject takes the mask from
    // the visual, while the collecting calls below are given it directly.
    lit.visual.uc_LightExclusionMask = 0x20;
    Light_SelectForObject(&display->st_Lights, &lit.object, &display->st_ObjectLights, nullptr);
    const ObjectLights &chosen = display->st_ObjectLights;
    ASSERT_EQ(chosen.l_Count, 3);
    EXPECT_EQ(chosen.l_Count2, 3);
    EXPECT_EQ(chosen.dpst_Lights[0], strong);
    EXPECT_EQ(chosen.dpst_Lights[1], first);
    EXPECT_EQ(chosen.dpst_Lights[2], equal);
    (void)dim, (void)faded, (void)excluded;

    // Weights: the distance to the point less the radius offset.
    OBJ_tdst_GameObject *candidates[LIGHT_C_MaxCandidates];
    float weights[LIGHT_C_MaxCandidates];
    int count = 0;
    const MATH_tdst_Vector point{0, 0, 3.0f};
    // Gathers candidates in list order without sorting, so index 3 is the strong light and 4 the
    // one at z = 7. From the point at z = 3 that one is 4 away, less 1 is 3, and (10 - 3) / 8
    // gives 7/8.
    Light_CollectForObject(&display->st_Lights, &lit.object, candidates, weights, &count, 0x20, &point, 1.0f);
    ASSERT_EQ(count, 5) << "the excluded light is no candidate";
    EXPECT_FLOAT_EQ(weights[3], 765.0f) << "1.5 from the point, less 1: within near";
    EXPECT_FLOAT_EQ(weights[4], 765.0f * 7.0f / 8.0f) << "4 from the point, less 1";
    Light_CollectForObject(&display->st_Lights, &lit.object, candidates, weights, &count, 0x20, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(weights[4], 765.0f * 3.0f / 8.0f) << "7 from the object";
    EXPECT_FLOAT_EQ(weights[0], 16.0f) << "directional: the colour's sum";

    // In shadow, directional lights without 0x8000 are left out.
    Light_gst_Lighting.b_InShadow = true;
    Light_CollectForObject(&display->st_Lights, &lit.object, candidates, weights, &count, 0x20, nullptr, 0.0f);
    // The three directional lights drop out and the two omni lights stay. The count was 5 before
    // this call, so it is started afresh, not added to.
    EXPECT_EQ(count, 2);
}

TEST_F(Selection, shouldFadeLightsInAndOutByTwentiethsAndNeverLightAnExcludedGroup) {
    LitObject lit({0, 0, 0});
    Add(0x1, 0x404040, {0, 0, 0});
    Add(0x1, 0x202020, {0, 0, 0});
    // Zeroed memory matters: the first update recognises a new record by the missing Initialised
    // flag and then takes its lights at full strength instead of fading them in.
    auto *fading = static_cast<LIGHT_tdst_Fading *>(Mem_AllocZeroed(sizeof(LIGHT_tdst_Fading)));
    const MATH_tdst_Vector at{0, 0, 0};
    Light_UpdateFading(&display->st_Lights, &lit.object, fading, 0, &at, 0.0f);
    ASSERT_EQ(fading->uw_Count, 2);
    EXPECT_EQ(fading->auc_State[0], LIGHT_C_Fade_On) << "the first selection is on at once";
    EXPECT_FLOAT_EQ(fading->af_Fade[1], 1.0f);
    EXPECT_TRUE(fading->uc_Flags & LIGHT_C_Fading_Initialised);
    // Each kept light holds one handle, which is how the test follows ownership down to the final
    // count of 0.
    EXPECT_EQ(Handle_CountInUse(), 2);

    // A new light fades in: on after 20 updates.
    OBJ_tdst_GameObject *late = Add(0x1, 0x808080, {0, 0, 0});
    // The update that adds the light leaves its fade at 0; the steps of 1/20 begin with the next
    // one. So the state is still "in" after 19 further updates and "on" after the 20th.
    Light_UpdateFading(&display->st_Lights, &lit.object, fading, 0, &at, 0.0f);
    ASSERT_EQ(fading->uw_Count, 3);
    EXPECT_EQ(fading->apst_Lights[2], late);
    EXPECT_FLOAT_EQ(fading->af_Fade[2], 0.0f);
    for (int update = 1; update <= 20; ++update) {
        Light_UpdateFading(&display->st_Lights, &lit.object, fading, 0, &at, 0.0f);
        EXPECT_EQ(fading->auc_State[2], update < 20 ? LIGHT_C_Fade_In : LIGHT_C_Fade_On) << update;
    }
    EXPECT_FLOAT_EQ(fading->af_Fade[2], 1.0f);

    // A stronger fourth light pushes the weakest out: it fades out over 20
    // updates, then leaves and the new light takes its place, fading in.
    OBJ_tdst_GameObject *weakest = fading->apst_Lights[1];
    OBJ_tdst_GameObject *strongest = Add(0x1, 0xFFFFFF, {0, 0, 0});
    Light_UpdateFading(&display->st_Lights, &lit.object, fading, 0, &at, 0.0f);
    EXPECT_EQ(fading->auc_State[1], LIGHT_C_Fade_Out);
    for (int update = 1; update <= 20; ++update) {
        Light_UpdateFading(&display->st_Lights, &lit.object, fading, 0, &at, 0.0f);
        // The outgoing light keeps its slot until it is dark, so the newcomer has to wait for all
        // 20 updates. Then the slots change: the last entry moves down to 1 and the newcomer goes
        // in at 2, so an index into these arrays is not a lasting name for a light.
        ASSERT_EQ(fading->apst_Lights[1] == weakest, update < 20) << update;
    }
    ASSERT_EQ(fading->uw_Count, 3);
    EXPECT_EQ(fading->apst_Lights[1], late) << "the last entry took the removed one's place";
    EXPECT_EQ(fading->apst_Lights[2], strongest);
    EXPECT_EQ(fading->auc_State[2], LIGHT_C_Fade_In);
    Light_FreeFading(fading);
    EXPECT_EQ(Handle_CountInUse(), 0);

    // A light of an excluded group never lights the object.
    LightList_Clear(&display->st_Lights);
    // Group 2 against mask 0x04, which is bit 2. The 25 updates below are more than a whole fade
    // takes, so a light let in at any strength would be seen.
    Add(0x02000001, 0xFFFFFF, {0, 0, 0});
    fading = static_cast<LIGHT_tdst_Fading *>(Mem_AllocZeroed(sizeof(LIGHT_tdst_Fading)));
    for (int update = 0; update < 25; ++update)
        Light_UpdateFading(&display->st_Lights, &lit.object, fading, 0x04, &at, 0.0f);
    EXPECT_EQ(fading->uw_Count, 0);
    Light_FreeFading(fading);
}

TEST_F(Selection, shouldAddTheLightsOfTheDisplayAtAPoint) {
    const MATH_tdst_Vector point{0, 0, 0};
    Add(0x1, 0x000030, {0, 0, 0});           // directional: only in shadow
    Add(0x0, 0x000100, {0, 0, 1.0f});        // within near: full
    Add(0x2, 0x010000, {0, 0, 20.0f});       // beyond far: nothing
    // This falloff works on squared distances, unlike the linear one in the selection weights: at
    // distance 6 with near 2 and far 10 it leaves 64 / 96, two thirds.
    Add(0x0, 0x200000, {0, 0, 6.0f});        // (100 - 36) / (100 - 4) of 0x20
    Add(0x2000, 0x000001, {0, 0, 1.0f});     // whole-object omni: only in shadow with no 0x8000
    Add(0x03000000, 0x0F0000, {0, 0, 1.0f}); // group 3
    Add(0x3, 0xFFFFFF, {0, 0, 0});           // a fog zone lights nothing
    // The contributions in list order, each added with saturation (which drops odd low bits).
    auto sum = [](uint32_t start, std::initializer_list<uint32_t> parts) {
        for (uint32_t part : parts) Color_AddSaturate(&start, part);
        return start;
    };
    const uint32_t scaled = Color_Scale(0x200000, 64.0f / 96.0f);
    // Mask 0x08 leaves out group 3, and the start colour is carried through. The second call is in
    // shadow, which brings in the directional light and the 0x2000 one. The third has no mask, so
    // group 3 adds its 0x0F0000.
    EXPECT_EQ(Light_ColorAt(&point, nullptr, 0x01000000, 0, 0x08), sum(0x01000000, {0x100, scaled}));
    EXPECT_EQ(Light_ColorAt(&point, nullptr, 0, 1, 0x08), sum(0, {0x30, 0x100, scaled, 0x1}));
    EXPECT_EQ(Light_ColorAt(&point, nullptr, 0, 0, 0), sum(0, {0x100, scaled, 0x0F0000}));
    // Guards the comparisons above: if scaling returned 0, a light that was wrongly left out would
    // go unnoticed.
    EXPECT_NE(scaled, 0u);
}

// The box reaches from z = 15 to z = 25 in front of the camera. The plain distance finds the near
// face at 15, the ray distance the far one at 25.
TEST_F(Selection, shouldMeasureTheCameraToAZoneBox) {
    LightObject zone(0x3, 0, {0, 0, 20}, 1, 2);
    float volume[12] = {-5, -5, -5, 5, 5, 5};
    zone.object.pst_BV = volume;
    DisplayCamera camera{};
    Matrix_SetIdentity(&camera.st_Matrix); // looking along +z
    EXPECT_FLOAT_EQ(FogZone_CameraDistance(&camera, &zone.object), 15.0f);
    EXPECT_FLOAT_EQ(FogZone_CameraRayDistance(&camera, &zone.object), 25.0f) << "met from beyond, coming back";
    camera.st_Matrix.T = {3, 0, 0};
    EXPECT_NEAR(FogZone_CameraDistance(&camera, &zone.object), 15.0f, 1e-4f) << "along the forward axis only";
    camera.st_Matrix.T = {0, 0, 18};
    EXPECT_FLOAT_EQ(FogZone_CameraDistance(&camera, &zone.object), 0.0f) << "inside the box";
    zone.object.pst_BV = nullptr;
    EXPECT_GT(FogZone_CameraDistance(&camera, &zone.object), 1e30f);
    EXPECT_EQ(Light_ObjectOfKind(nullptr, &zone.object, 3), &zone.object);
    EXPECT_EQ(Light_ObjectOfKind(nullptr, &zone.object, 0), nullptr);
}

using ObjectColour = Selection;

// Light_ObjectColor also reports through the global lighting state, so the tests read the shadow
// and blend values from there right after the call.
TEST_F(ObjectColour, shouldTakeTheReferenceLightAndBlendOverTwoUnitsWhenItChanges) {
    LitObject lit({0, 0, 0});
    OBJ_tdst_GameObject *red = Add(0x1, 0xFF0000FF, {0, 0, 0});
    OBJ_tdst_RefBlock &block = lit.visual.st_RefBlock;
    OBJ_tdst_GameObject *used = nullptr, *linked = nullptr;
    EXPECT_EQ(Light_ObjectColor(&lit.object, &block, red, 0, &used, &linked), 0xFF0000FFu);
    EXPECT_EQ(used, &lit.object);
    EXPECT_EQ(linked, nullptr);
    EXPECT_FALSE(Light_gst_Lighting.b_InShadow);
    EXPECT_EQ(Light_ObjectColor(&lit.object, &block, red, 0x400000, &used, &linked), 0xFF0000FFu);
    EXPECT_TRUE(Light_gst_Lighting.b_InShadow) << "the visual's shadow bit with a light source";
    EXPECT_TRUE(block.ul_Flags & OBJ_C_RefFlag_InShadow);
    EXPECT_EQ(Light_ObjectColor(&lit.object, &block, nullptr, 0, &used, &linked), 0u) << "no world: 0";

    // A blend already running: the result moves from the previous colour over two units.
    block.ul_Flags = OBJ_C_RefFlag_Blending;
    block.ul_Previous = 0;
    block.st_Start = {0, 0, 0};
    lit.matrix.T = {1.0f, 0, 0};
    const uint32_t halfway = Light_ObjectColor(&lit.object, &block, red, 0, &used, &linked);
    EXPECT_EQ(halfway, Color_Lerp(0, 0xFF0000FF, 0.5f));
    EXPECT_TRUE(Light_gst_Lighting.b_Blending);
    EXPECT_FLOAT_EQ(Light_gst_Lighting.f_BlendFactor, 0.5f);
    lit.matrix.T = {2.5f, 0, 0};
    EXPECT_EQ(Light_ObjectColor(&lit.object, &block, red, 0, &used, &linked), 0xFF0000FFu);
    EXPECT_FALSE(Light_gst_Lighting.b_Blending);
    EXPECT_FALSE(block.ul_Flags & OBJ_C_RefFlag_Blending) << "the blend ends";
    EXPECT_EQ(block.ul_Previous, 0xFF0000FFu);
}

TEST_F(ObjectColour, shouldClimbToTheLitFatherAndBlendTowardsItsLinkedObjectsLight) {
    WOR_tdst_World *world = WOR_World_Create("colour", 8, true);
    // The current world is needed here, since without a reference light and without a world the
    // colour is 0, as the test before shows.
    display->pst_World = world;
    // The chain is child, father, grandfather. The child asks, the father's block holds the state,
    // and the grandfather's reference object supplies the light.
    LitObject child({0, 0, 0}), father({0, 0, 1}), grandfather({0, 0, 2});
    OBJ_tdst_Hierarchy childLink{}, fatherLink{};
    childLink.pst_Father = &father.object;
    fatherLink.pst_Father = &grandfather.object;
    child.base.pst_Hierarchy = &childLink;
    father.base.pst_Hierarchy = &fatherLink;
    child.object.ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy;
    father.object.ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy;
    father.object.uc_StatusFlags = 0x1; // a current state: the climb stops here
    OBJ_tdst_GameObject *lamp = Add(0x1, 0x00204080, {0, 0, 0});
    grandfather.visual.pst_RefObject = lamp;
    // Asks for a fresh colour in the father's block, so the first call takes over the lamp's
    // colour directly instead of blending towards it.
    father.visual.st_RefBlock.ul_Flags = OBJ_C_RefFlag_Recompute;
    OBJ_tdst_GameObject *used = nullptr, *linked = nullptr;
    EXPECT_EQ(Light_ObjectColor(&child.object, &child.visual.st_RefBlock, nullptr, 0, &used, &linked), 0x00204080u);
    EXPECT_EQ(used, &father.object) << "the father with a state of its own";
    EXPECT_EQ(linked, &grandfather.object) << "its father lights it";
    const OBJ_tdst_RefBlock &block = father.visual.st_RefBlock;
    EXPECT_EQ(block.ul_Current, 0x00204080u);
    EXPECT_EQ(block.ul_Target, 0x00204080u);
    EXPECT_EQ(block.ul_Flags & OBJ_C_RefFlag_Recompute, 0u);
    EXPECT_EQ(child.visual.st_RefBlock.ul_Current, 0u) << "the child's own block is not used";

    // The linked light changes colour: a blend starts where the father stands.
    Light_OfObject(lamp)->ul_Color = 0x00FFFFFF;
    EXPECT_EQ(Light_ObjectColor(&child.object, &child.visual.st_RefBlock, nullptr, 0, &used, &linked), 0x00204080u);
    EXPECT_TRUE(Light_gst_Lighting.b_Blending);
    EXPECT_EQ(block.ul_Previous, 0x00204080u);
    EXPECT_EQ(block.ul_Target, 0x00FFFFFFu);
    father.matrix.T.x = 1.0f; // one unit along the two of the blend
    EXPECT_EQ(Light_ObjectColor(&child.object, &child.visual.st_RefBlock, nullptr, 0, &used, &linked),
              Color_Lerp(0x00204080, 0x00FFFFFF, 0.5f));
    // Detached before it is destroyed, so the display does not hold a dead world while the fixture
    // shuts down.
    display->pst_World = nullptr;
    WOR_World_Destroy(world);
}

// An animated object keeps its lights in a fading record of its own. The first update creates it
// as a snapshot, and moving further than 10 units from where that was taken switches it to fading.
TEST_F(ObjectColour, shouldKeepTheStrongestLightsOfAnAnimatedObjectAndFadeOnceItMoves) {
    LitObject lit({0, 0, 0}, true);
    OBJ_tdst_GameObject *sun = Add(0x1, 0x00808080, {0, 0, 0});
    lit.anim.pst_RefObject = sun;
    display->ul_FrameCounter = 7;
    OBJ_tdst_GameObject *fog = nullptr;
    Light_UpdateObjectData(&lit.object, &fog);
    LIGHT_tdst_Fading *fading = lit.anim.pst_Fading;
    ASSERT_NE(fading, nullptr);
    EXPECT_EQ(fading->uc_Flags, LIGHT_C_Fading_Snapshot) << "a still object takes a snapshot";
    EXPECT_EQ(fading->uw_Count, 1);
    EXPECT_EQ(fading->apst_Lights[0], sun);
    // The light's own top byte is 0, so the 0xFF here is set while the ambient colour is stored.
    EXPECT_EQ(fading->ul_Ambient, 0xFF808080u);
    EXPECT_EQ(lit.anim.ul_LightFrame, 7u);
    EXPECT_EQ(fog, nullptr);

    // More than 10 units from the snapshot: every kept light on, fading from now on.
    lit.matrix.T = {11, 0, 0};
    // At 11 units the sun is kept and fully on, so the switch to fading does not make the object
    // flicker.
    Light_UpdateObjectData(&lit.object, &fog);
    EXPECT_TRUE(lit.anim.uc_LightData & ANI_C_LightData_Moved);
    EXPECT_EQ(fading->uc_Flags & (LIGHT_C_Fading_Snapshot | LIGHT_C_Fading_FadeMode), LIGHT_C_Fading_FadeMode);
    EXPECT_EQ(fading->auc_State[0], LIGHT_C_Fade_On);
    EXPECT_FLOAT_EQ(lit.volume[0], -1.0f) << "the volume is given back";
    // The update allocated the record, but LitObject does not free it, so the test has to, and the
    // handle count shows that the sun was let go.
    Light_FreeFading(lit.anim.pst_Fading);
    EXPECT_EQ(Handle_CountInUse(), 0);
}

} // namespace
