// The small graphic-object kinds: level-of-detail sets chosen by the detail
// byte and drawn in the set's place, their uses reaching every level; face
// sets lending their elements to a shared geometry only when the counts
// agree; four-value and two-texture parameter objects; every file of them in
// both byte orders, the compact streamed layout and refused when short.
#include <array>

#include "base/memory/allocator.h"
#include "engine/render/object_draw.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/minor_objects.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "support/log_capture.h"
#include "tests/graphics/kit_fixture.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/minor_objects_writer.h"

namespace {

using datakit::ByteOrder;

// Called after GFX_InitTypeTable in the file fixtures, so the four kinds have their rows in the
// table before a file of them is loaded.
void RegisterMinorRows() {
    Lod_Register();
    ValueObject_Register();
    FaceSet_Register();
    SurfaceParams_Register();
}

// Sets the global byte-swap flag for one load and then clears it, rather than restoring its
// earlier value, so later reads start out little-endian. References inside the object stay
// unresolved until the caller runs LOA_Resolve. A refused file comes back as null.
GraphicObject *Load(const std::vector<uint8_t> &file, ByteOrder order = ByteOrder::Little) {
    BIG_gb_SwapBytes = order == ByteOrder::Big;
    GraphicObject *object = GFX_LoadGraphicObjectData(file.data(), uint32_t(file.size()), nullptr);
    BIG_gb_SwapBytes = false;
    return object;
}

// The level count is independent of how many thresholds are given, so one threshold list can be
// tried with 3, 1 or 0 levels. The level slots stay null for the caller to fill. The list must fit
// auc_Threshold, as the copy checks no bound.
GraphicObjectLOD MakeSet(std::initializer_list<uint8_t> thresholds, int levels) {
    GraphicObjectLOD set{};
    GraphicObject_Init(&set.st_Header, GRO_C_TypeLOD);
    set.uc_NbLevels = uint8_t(levels);
    std::copy(thresholds.begin(), thresholds.end(), set.auc_Threshold);
    return set;
}

// The comparison is strict: with thresholds 200, 100, 50 a detail of 201 passes the first and
// gives 0, while exactly 200 fails it and passes 100, giving 1. A detail of 0 passes none and
// falls back to the last level, 2. With no levels the answer is -1.
TEST(LodChoice, theFirstLevelWhoseThresholdIsBelowTheDetailElseTheLast) {
    struct Case {
        int levels;
        uint8_t detail;
        int want;
    } cases[] = {
        {3, 120, 1}, {3, 40, 2}, {3, 201, 0}, {3, 200, 1}, {3, 50, 2}, {3, 0, 2}, {3, 255, 0},
        {1, 255, 0}, {1, 0, 0},  // one level always draws it
        {0, 120, -1},            // none to draw
    };
    for (const Case &c : cases) {
        // The thresholds stay the same while the count varies, so the one-level and no-level cases
        // still carry unused thresholds that must not influence the choice.
        const GraphicObjectLOD set = MakeSet({200, 100, 50}, c.levels);
        EXPECT_EQ(Lod_ChooseLevel(&set, c.detail), c.want) << c.levels << " levels, detail " << int(c.detail);
    }
}

// Levels on an unregistered row whose render and mark-textures record them.
std::vector<const void *> &Drawn() {
    // The row callbacks below capture nothing, so what they record has to live outside the fixture
    // object. It therefore outlasts a test and must be cleared by hand.
    static std::vector<const void *> drawn;
    return drawn;
}

// Three bare levels share row 3, whose callbacks are replaced by recorders, and a level-of-detail
// set points at them. The set and levels are fixture members rather than heap objects, so no test
// may let their use counts fall to a point where a release would free them.
struct LodDraw : KitFixture {
    GraphicObject levels[3]{};
    GraphicObjectLOD set = MakeSet({200, 100, 50}, 3);
    LodDraw() {
        Lod_Register();
        GraphicObjectType &row = GFX_gast_TypeTable[3];
        // Records the object the visual holds at the moment of the call, which is how a test sees
        // the chosen level standing in for the set.
        row.pfn_Render = [](OBJ_tdst_GameObject *object) {
            Drawn().push_back(OBJ_pst_GetVisual(object)->pst_GraphicObject);
        };
        // Marks the byte numbered by the level's own use count, so levels with different counts
        // leave separate marks and a skipped level shows as a gap.
        row.pfn_MarkTextures = [](GraphicObject *level, uint8_t *used, GraphicObject *) { used[level->l_UseCount] = 1; };
        for (int i = 0; i < 3; ++i) {
            GraphicObject_Init(&levels[i], 3);
            set.apst_Level[i] = &levels[i];
        }
        // Drops whatever an earlier test left in the static list.
        Drawn().clear();
    }
    // Wraps the shared set in a new object whose display size serves as the detail byte. Flag 0x8
    // is what makes the visual drawable here: with the flags at 0 the same object draws nothing.
    OBJ_tdst_GameObject *Holder(uint8_t detail) {
        OBJ_tdst_GameObject *object = Make("holder", GRO_C_TypeLOD);
        OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
        visual->pst_GraphicObject = &set.st_Header;
        visual->ul_VisualFlags = 0x8;
        object->uc_DisplaySize = detail;
        return object;
    }
};

TEST_F(LodDraw, theDetailByteChoosesTheLevelDrawnInTheSetsPlace) {
    // Against thresholds 200, 100, 50: 120 is first above 100 and takes level 1, 40 is above none
    // and takes the last, 230 is above 200 and takes level 0.
    for (auto [detail, level] : {std::pair{120, 1}, {40, 2}, {230, 0}}) {
        Drawn().clear();
        OBJ_tdst_GameObject *object = Holder(uint8_t(detail));
        GFX_DrawObject(object);
        // Despite its name the field keeps the detail byte, so it reads 120 and not the level
        // index 1.
        EXPECT_EQ(set.uc_CurrentLevel, detail);
        ASSERT_EQ(Drawn().size(), 1u) << detail;
        EXPECT_EQ(Drawn()[0], &levels[level]) << detail;
        EXPECT_EQ(OBJ_pst_GetVisual(object)->pst_GraphicObject, &set) << "the set is put back";
    }
}

TEST_F(LodDraw, anInvisibleVisualOrAMissingLevelDrawsNothing) {
    OBJ_tdst_GameObject *hidden = Holder(120);
    OBJ_pst_GetVisual(hidden)->ul_VisualFlags = 0;
    GFX_DrawObject(hidden);
    // Detail 40 chooses index 2, so emptying that one slot is enough. The two other levels stay
    // valid, which shows that a missing level is not replaced by a neighbour.
    set.apst_Level[2] = nullptr;
    GFX_DrawObject(Holder(40));
    set.apst_Level[2] = &set.st_Header; // a set naming itself is no level
    GFX_DrawObject(Holder(40));
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(LodDraw, usesAndTextureMarksReachEveryLevel) {
    // Starting at 1, 2, 3 also keeps the levels above zero after the release below, and gives each
    // a different byte to mark.
    for (int i = 0; i < 3; ++i) levels[i].l_UseCount = i + 1; // each level held elsewhere too
    GRO_AddRef(&set);
    GRO_AddRef(&set);
    EXPECT_EQ(set.st_Header.l_UseCount, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(levels[i].l_UseCount, i + 3);
    // One of the two uses is dropped, so the set itself stays alive with a count of 1 while each
    // level loses one use as well.
    GRO_Release(&set);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(levels[i].l_UseCount, i + 2);
    EXPECT_EQ(set.st_Header.l_UseCount, 1);

    uint8_t used[8] = {};
    GFX_gast_TypeTable[GRO_C_TypeLOD].pfn_MarkTextures(&set.st_Header, used, nullptr);
    // The levels now hold 2, 3 and 4 uses, so exactly those bytes are marked by the recorder on
    // their row.
    EXPECT_EQ((std::vector<uint8_t>(used, used + 6)), (std::vector<uint8_t>{0, 0, 1, 1, 1, 0}));

    GraphicObject other{};
    GraphicObject_Init(&other, GRO_C_TypeGeometry);
    other.l_UseCount = 1;
    EXPECT_EQ(Lod_Release(&other), 1) << "nothing for another kind";
}

// A face set over a geometry of two elements, drawn through a stand-in of the
// shared geometry render that records what it sees.
struct FaceSetDraw : KitFixture {
    // Copies of what the geometry looked like during the render. They have to be taken then,
    // because the geometry has its own elements back by the time a test can look.
    struct Seen {
        const void *object;
        const GeometryElement *elements;
        int rowId;
    };
    static std::vector<Seen> &Renders() {
        static std::vector<Seen> renders;
        return renders;
    }
    // Member initialisers run before the constructor body, so this copy holds the links as they
    // were before the render link is replaced. The destructor puts them back.
    GFX_tdst_EngineLinks saved = GFX_gst_EngineLinks;
    // Four points and one texture coordinate, so the highest valid indices are 3 and 0. The two
    // elements match the face set's count, which the draw requires.
    Geometry *geometry = Geometry_Create(4, 1, 2, 0);
    GraphicObjectFaceSet faces{};
    OBJ_tdst_GameObject *holder = Make("faces", GRO_C_TypeFaceSet);
    FaceSetDraw() {
        FaceSet_Register();
        GFX_gst_EngineLinks.pfnv_RenderSharedGeometry = [](OBJ_tdst_GameObject *object) {
            auto *g = static_cast<Geometry *>(OBJ_pst_GetVisual(object)->pst_GraphicObject);
            Renders().push_back({g, g->dst_Element, g->st_Header.pst_Type->l_Type});
        };
        Renders().clear();
        GraphicObject_Init(&faces.st_Header, GRO_C_TypeFaceSet);
        faces.pst_Geometry = geometry;
        faces.l_NbElements = 2;
        // Zeroed memory leaves the second element with no triangles, so the destructor needs to
        // free the triangles of the first one alone.
        faces.dst_Element = static_cast<GeometryElement *>(Mem_AllocZeroed(2 * sizeof(GeometryElement)));
        faces.dst_Element[0].l_NbTriangles = 1;
        Element_AllocTriangles(&faces.dst_Element[0]);
        // Point index 9 and texture index 5 are out of range on purpose, to exercise the clamping.
        faces.dst_Element[0].dst_Triangle[0] = {{1, 9, 3}, {0, 5, 0}, 0};
        OBJ_pst_GetVisual(holder)->pst_GraphicObject = &faces.st_Header;
    }
    // The face set's elements and the geometry are freed separately because each owns its own
    // array. If a draw had left the lent array in the geometry, the geometry would point at freed
    // memory here.
    ~FaceSetDraw() override {
        Element_Free(&faces.dst_Element[0]);
        Mem_Free(faces.dst_Element);
        Geometry_Free(geometry);
        Mem_Free(geometry);
        GFX_gst_EngineLinks = saved;
    }
};

TEST_F(FaceSetDraw, theGeometryDrawsWithTheFaceSetsElementsAndGetsItsOwnBack) {
    // Taken before the draw, so the check afterwards compares with the array the geometry was
    // created with.
    GeometryElement *own = geometry->dst_Element;
    FaceSet_Render(holder);
    ASSERT_EQ(Renders().size(), 1u);
    EXPECT_EQ(Renders()[0].object, geometry);
    EXPECT_EQ(Renders()[0].elements, faces.dst_Element);
    EXPECT_EQ(Renders()[0].rowId, GRO_C_TypeGeometry) << "the shared row is never rewritten";
    EXPECT_EQ(geometry->dst_Element, own);
    EXPECT_EQ(OBJ_pst_GetVisual(holder)->pst_GraphicObject, &faces);
    // The clamp is written into the face set's own triangles, so it is still visible after the
    // draw: 9 became 3 and 5 became 0, while indices already in range need no change.
    const GeometryTriangle &t = faces.dst_Element[0].dst_Triangle[0];
    EXPECT_EQ(t.auw_Index[1], 3) << "indices past the geometry's points are clamped into it";
    EXPECT_EQ(t.auw_UV[1], 0);
    EXPECT_EQ(GraphicObject_GetGeometry(&faces.st_Header), nullptr) << "a face set is no geometry of its own";
}

TEST_F(FaceSetDraw, drawsNothingWithoutElementsOrGeometryOrWhenTheCountsDisagree) {
    LogCapture capture;
    faces.l_NbElements = 0;
    FaceSet_Render(holder);
    faces.l_NbElements = 2;
    faces.pst_Geometry = nullptr;
    FaceSet_Render(holder);
    GraphicObject values{};
    GraphicObject_Init(&values, GRO_C_TypeValues);
    // This object is a bare header, smaller than a geometry, so its kind has to be checked before
    // any geometry field is read through the cast pointer.
    faces.pst_Geometry = reinterpret_cast<Geometry *>(&values);
    FaceSet_Render(holder);
    faces.pst_Geometry = geometry;
    geometry->l_NbElements = 3; // the geometry would read a third element past the lent array
    FaceSet_Render(holder);
    // A second identical draw gives the log a chance to repeat itself, which the last check rules
    // out.
    FaceSet_Render(holder);
    EXPECT_TRUE(Renders().empty());
    // Put back so the destructor frees the geometry with the count it was created with.
    geometry->l_NbElements = 2;
    const std::string log = capture.Text();
    const std::string line = "Face set of 2 elements not drawn over a geometry of 3";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The second search starts one character after the first match, so it can find only a further
    // copy of the line.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "logged once";
}

TEST_F(FaceSetDraw, queriesAsVisibleAndReleasesOnlyItsOwnKind) {
    // Starts out non-null, so the null seen after the first query proves that the query cleared
    // it.
    GraphicObject *out = &faces.st_Header;
    display->ul_RenderFlags = 0x8;
    // The answer follows the display's render flags: 0x8 when that bit is set, 0 when it is not.
    EXPECT_EQ(FaceSet_Query(OBJ_pst_GetVisual(holder), &out), 0x8);
    EXPECT_EQ(out, nullptr);
    display->ul_RenderFlags = 0;
    EXPECT_EQ(FaceSet_Query(OBJ_pst_GetVisual(holder), &out), 0);
    // A geometry handed to the face set's release must be left alone, since its fields are not
    // those of a face set.
    geometry->st_Header.l_UseCount = 1;
    EXPECT_EQ(FaceSet_Release(&geometry->st_Header), 1);
}

// Files through the loader with the four rows registered, their references
// resolved from an archive of four-value objects.
struct MinorFiles : bigtest::ArchiveTest {
    // The type table is initialised before the rows go in, and the archive is open before any test
    // resolves a key through the loader.
    void SetUp() override {
        ArchiveTest::SetUp();
        GFX_InitTypeTable();
        RegisterMinorRows();
        datakit::ArchiveWriter writer;
        // Each file's first word equals its own key, so reading that word back tells which file a
        // slot was resolved to. Key 0x40 serves as the geometry reference of the face sets.
        for (uint32_t key : {1u, 2u, 3u, 4u, 5u, 6u, 0x40u})
            writer.AddFile(key, datakit::WriteValueObject({key, 0, 0, 0}));
        Open(writer);
        LOA_Init();
    }
    void TearDown() override {
        LOA_Close();
        GFX_InitTypeTable();
        ArchiveTest::TearDown();
    }
    // Checks the kind before the cast and gives 0 for any other. No file here has key 0, so 0
    // cannot be mistaken for a resolved object.
    static uint32_t FirstWord(const GraphicObject *object) {
        return GRO_GetType(object) == GRO_C_TypeValues ? reinterpret_cast<const GraphicObjectValues *>(object)->aul_Word[0]
                                                       : 0;
    }
};

TEST_F(MinorFiles, lodSetsOfBothVersionsAndOrdersResolveTheirLevels) {
    datakit::LodSetRecord record;
    record.thresholds = {200, 100, 50, 0, 0, 0};
    // Keys out of ascending order with a gap between them show that each slot keeps its own
    // position: the empty one still counts towards the three levels and does not shift the last.
    record.levelKeys = {2, 0xFFFFFFFF, 1};
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
        for (uint32_t version : {0u, 1u}) {
            auto *set = reinterpret_cast<GraphicObjectLOD *>(Load(datakit::WriteLodSet(version, record, order), order));
            // The level slots are filled here, not during the load, so they are read only after
            // this call.
            LOA_Resolve();
            ASSERT_EQ(GRO_GetType(set), GRO_C_TypeLOD);
            EXPECT_EQ(set->uc_NbLevels, 3);
            EXPECT_EQ(set->auc_Threshold[1], 100);
            EXPECT_EQ(FirstWord(set->apst_Level[0]), 2u);
            EXPECT_EQ(set->apst_Level[1], nullptr) << "a key of -1 names no level";
            EXPECT_EQ(FirstWord(set->apst_Level[2]), 1u);
            GRO_Release(set); // never retained: the set and its levels go
            // Reopening the loader makes the next round resolve its keys afresh instead of relying
            // on objects released in this one.
            LOA_Close();
            LOA_Init();
        }
}

TEST_F(MinorFiles, aSetOfSevenLevelsReadsSixKeys) {
    datakit::LodSetRecord record;
    record.levelKeys = {1, 2, 3, 4, 5, 6, 7}; // no file has key 7: reading it would be fatal
    const std::vector<uint8_t> file = datakit::WriteLodSet(0, record);
    // Lod_Load is called directly so the cursor can be inspected afterwards. The cursor starts 8
    // bytes in, past the part of the file that comes before the set's own layout.
    LOA_tdst_Cursor cursor = LOA_Cursor(file.data() + 8, uint32_t(file.size() - 8));
    auto *set = reinterpret_cast<GraphicObjectLOD *>(Lod_Load(nullptr, &cursor, nullptr, 0));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->uc_NbLevels, 6);
    // Seven keys of 4 bytes take 28, and six are read for 24, so one key's worth remains. The
    // stored level count is lowered to 6 to match the slots filled.
    EXPECT_EQ(LOA_Remaining(&cursor), 4u) << "the seventh key is left unread";
    LOA_Resolve();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(FirstWord(set->apst_Level[i]), uint32_t(i + 1));
    GRO_Release(set);
}

TEST_F(MinorFiles, faceSetsOfBothVersionsAndOrdersReadTheirElements) {
    datakit::FaceSetRecord record;
    record.geometryKey = 0x40;
    // Each triangle lists its point indices, texture indices and flags. The second element has a
    // material but no triangles, which must load as an empty element.
    record.elements = {{3, {{{0, 1, 2}, {0, 0, 1}, 7}, {{2, 1, 3}, {1, 0, 2}, 8}}}, {4, {}}};
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
        for (uint32_t version : {0u, 1u}) {
            SCOPED_TRACE(version);
            auto *faces =
                reinterpret_cast<GraphicObjectFaceSet *>(Load(datakit::WriteFaceSet(version, record, order), order));
            LOA_Resolve();
            ASSERT_EQ(GRO_GetType(faces), GRO_C_TypeFaceSet);
            ASSERT_EQ(faces->l_NbElements, 2);
            const GeometryElement &first = faces->dst_Element[0];
            // Version 0 yields material 0 even though the record says 3; version 1 yields the
            // recorded 3.
            EXPECT_EQ(first.l_MaterialId, version ? 3 : 0);
            ASSERT_EQ(first.l_NbTriangles, 2);
            EXPECT_EQ(first.dst_Triangle[1].auw_Index[2], 3);
            EXPECT_EQ(first.dst_Triangle[1].auw_UV[2], 2);
            EXPECT_EQ(first.dst_Triangle[1].ul_Flags, 8u);
            EXPECT_EQ(faces->dst_Element[1].l_NbTriangles, 0);
            // What sits in the slot is really a four-value object, so it may be touched through
            // its header alone and not through geometry fields.
            EXPECT_EQ(FirstWord(&faces->pst_Geometry->st_Header), 0x40u) << "the geometry slot is resolved by key";
            // Released first because the pointer is read out of the face set, which the next line
            // lets go.
            GRO_Release(faces->pst_Geometry);
            GRO_Release(faces);
            LOA_Close();
            LOA_Init();
        }
    // Both 0 and -1 mean no reference for a face set, and the set itself still loads.
    for (uint32_t none : {0u, 0xFFFFFFFFu}) {
        record.geometryKey = none;
        auto *faces = reinterpret_cast<GraphicObjectFaceSet *>(Load(datakit::WriteFaceSet(1, record)));
        LOA_Resolve();
        ASSERT_NE(faces, nullptr);
        EXPECT_EQ(faces->pst_Geometry, nullptr) << "key " << none << " names no geometry";
        GRO_Release(faces);
    }
}

TEST_F(MinorFiles, valueAndParameterObjectsLoadIntoTheirFields) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        // The four bytes of 0xDEADBEEF all differ, so a word read in the wrong byte order cannot
        // pass by chance.
        auto *values = reinterpret_cast<GraphicObjectValues *>(Load(datakit::WriteValueObject({1, 2, 3, 0xDEADBEEF}, order), order));
        ASSERT_EQ(GRO_GetType(values), GRO_C_TypeValues);
        EXPECT_EQ(values->aul_Word[3], 0xDEADBEEFu);
        GraphicObject *out = &values->st_Header;
        EXPECT_EQ(values->st_Header.pst_Type->pfn_Query(nullptr, &out), 0) << "never drawn";
        EXPECT_EQ(out, nullptr);
        GRO_Release(values);
    }

    // The list has to exist before a parameter object with texture keys is loaded, because its
    // textures are held as indices into it. It is closed after the objects are released.
    TEX_List_Init();
    datakit::SurfaceParamsRecord record;
    record.wordA = 0xA, record.wordB = 0xB, record.wordC = 0xC;
    record.first = {1, 2, 3, 4};
    record.second = {5, 6, 7, 8};
    record.scales = {2.0f, 3.0f};
    // The negative first value checks that the sign survives loading, and it differs from the
    // default of 1 that version 0 keeps.
    record.integers = {-1, 2, 3, 4, 5, 6};
    record.factor1 = 0.25f, record.factor2 = 0.75f;
    record.firstTextureKey = 0x70, record.secondTextureKey = 0x71;
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        // The record is the same for both versions, but a version 0 object takes only the first
        // four values and word C from it. The other fields checked here show defaults, with -1 for
        // no texture.
        auto *v0 = reinterpret_cast<GraphicObjectSurfaceParams *>(Load(datakit::WriteSurfaceParams(0, record, order), order));
        ASSERT_EQ(GRO_GetType(v0), GRO_C_TypeSurfaceParams);
        EXPECT_EQ(v0->aul_First[3], 4u);
        EXPECT_EQ(v0->ul_WordC, 0xCu);
        EXPECT_EQ(v0->ul_WordA, 0u) << "version 0 keeps the defaults";
        EXPECT_EQ(v0->ul_WordB, 0u);
        EXPECT_EQ(v0->aul_Second[0], 0u);
        EXPECT_EQ(v0->al_Integer[0], 1);
        EXPECT_FLOAT_EQ(v0->f_Factor1, 0.5f);
        EXPECT_FLOAT_EQ(v0->af_Scale[1], 1.0f);
        EXPECT_EQ(v0->w_FirstTexture, -1);
        EXPECT_EQ(v0->w_SecondTexture, -1);

        auto *v1 = reinterpret_cast<GraphicObjectSurfaceParams *>(Load(datakit::WriteSurfaceParams(1, record, order), order));
        ASSERT_EQ(GRO_GetType(v1), GRO_C_TypeSurfaceParams);
        EXPECT_EQ(v1->ul_WordA, 0xAu);
        EXPECT_EQ(v1->ul_WordB, 0xBu);
        EXPECT_EQ(v1->ul_WordC, 0xCu);
        EXPECT_EQ(v1->aul_Second[2], 7u);
        EXPECT_FLOAT_EQ(v1->af_Scale[1], 3.0f);
        EXPECT_EQ(v1->al_Integer[0], -1);
        EXPECT_FLOAT_EQ(v1->f_Factor2, 0.75f);
        ASSERT_NE(v1->w_FirstTexture, -1);
        // The field is an index into the texture list, so the entry is looked up to compare its
        // key.
        EXPECT_EQ(TEX_List_GetTexture(v1->w_FirstTexture)->ul_Key, 0x70u);
        EXPECT_EQ(TEX_List_GetTexture(v1->w_SecondTexture)->ul_Key, 0x71u);

        // Sized after both objects are loaded, since loading the second can add textures to the
        // list.
        std::vector<uint8_t> used(size_t(TEX_gst_GlobalTexList.l_NumberOfTextures) + 1, 0);
        // Both indices are -1 here, so marking without a check would write before the start of the
        // array.
        v0->st_Header.pst_Type->pfn_MarkTextures(&v0->st_Header, used.data(), nullptr);
        EXPECT_EQ(std::count(used.begin(), used.end(), 1), 0) << "no textures, nothing marked";
        v1->st_Header.pst_Type->pfn_MarkTextures(&v1->st_Header, used.data(), nullptr);
        EXPECT_EQ(used[size_t(v1->w_FirstTexture)], 1);
        EXPECT_EQ(used[size_t(v1->w_SecondTexture)], 1);
        // Exactly two marks also shows that the two keys received different list entries.
        EXPECT_EQ(std::count(used.begin(), used.end(), 1), 2);
        GraphicObject *out = &v1->st_Header;
        // Unlike the four-value object, this kind answers 1, but it clears the output pointer just
        // the same.
        EXPECT_EQ(v1->st_Header.pst_Type->pfn_Query(nullptr, &out), 1);
        EXPECT_EQ(out, nullptr);
        GRO_Release(v0);
        GRO_Release(v1);
    }
    TEX_List_Close();
}

TEST_F(MinorFiles, aFileShorterThanItsLayoutIsRefusedWithALoggedLine) {
    datakit::LodSetRecord lod;
    // No archive file has these keys. That is harmless because this test does not call
    // LOA_Resolve, so they are not looked up.
    lod.levelKeys = {0x11, 0x12};
    datakit::FaceSetRecord faces;
    faces.elements = {{1, {{{0, 1, 2}, {0, 0, 0}, 0}}}};
    const struct Case {
        const char *kind;
        std::vector<uint8_t> file;
        std::string line;
    } cases[] = {
        {"lod", datakit::WriteLodSet(0, lod), "Level-of-detail set"},
        {"face set v0", datakit::WriteFaceSet(0, faces), "Face set"},
        {"face set v1", datakit::WriteFaceSet(1, faces), "Face set"},
        {"values", datakit::WriteValueObject({1, 2, 3, 4}), "Four-value object"},
        {"params v0", datakit::WriteSurfaceParams(0, {}), "Parameter object"},
        {"params v1", datakit::WriteSurfaceParams(1, {}), "Parameter object"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Loading the whole file first shows that the bytes are otherwise valid, so a later
        // refusal comes from the missing tail alone.
        GraphicObject *whole = Load(c.file);
        ASSERT_NE(whole, nullptr);
        GRO_Release(whole);
        // One byte short tears the last value, and four bytes short removes a full word's length.
        for (size_t cut : {size_t(1), size_t(4)}) {
            // A new capture for each cut keeps a line logged by the previous one from satisfying
            // the checks.
            LogCapture capture;
            const std::vector<uint8_t> shorter(c.file.begin(), c.file.end() - long(cut));
            EXPECT_EQ(Load(shorter), nullptr) << cut;
            EXPECT_NE(capture.Text().find(c.line + " "), std::string::npos) << capture.Text();
            EXPECT_NE(capture.Text().find("refused"), std::string::npos) << capture.Text();
        }
    }
}

// The compact layout of streamed archives leaves the reserved byte and words out.
struct StreamedMinorFiles : bigtest::ArchiveTest {
    // No archive is opened here; the test opens a stream for each byte order and version itself.
    void SetUp() override {
        ArchiveTest::SetUp();
        GFX_InitTypeTable();
        RegisterMinorRows();
        LOA_Init();
    }
    void TearDown() override {
        LOA_Close();
        GFX_InitTypeTable();
        ArchiveTest::TearDown();
    }
};

TEST_F(StreamedMinorFiles, lodAndFaceSetsReadTheCompactLayoutWhileStreaming) {
    datakit::LodSetRecord lod;
    lod.thresholds = {90, 30, 0, 0, 0, 0};
    lod.levelKeys = {0x21, 0x22};
    datakit::FaceSetRecord faces;
    faces.geometryKey = 0x40;
    faces.elements = {{2, {{{4, 5, 6}, {1, 2, 3}, 9}, {{7, 8, 9}, {4, 5, 6}, 10}}}};
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
        for (uint32_t version : {0u, 1u}) {
            SCOPED_TRACE(version);
            const std::vector<uint8_t> lodFile = datakit::WriteLodSet(version, lod, order, true);
            const std::vector<uint8_t> faceFile = datakit::WriteFaceSet(version, faces, order, true);
            // Confirms that the compact files really differ from the ordinary ones, otherwise the
            // loads below would not show which layout was read.
            EXPECT_LT(lodFile.size(), datakit::WriteLodSet(version, lod, order).size());
            EXPECT_LT(faceFile.size(), datakit::WriteFaceSet(version, faces, order).size());
            // The objects are loaded from the vectors, not from the stream. Opening it puts the
            // loader in the streaming state that selects the compact layout, so both loads must
            // happen before the reset below.
            OpenStream({{0x2E000001, lodFile}}, order);
            auto *set = reinterpret_cast<GraphicObjectLOD *>(Load(lodFile, order));
            auto *faceSet = reinterpret_cast<GraphicObjectFaceSet *>(Load(faceFile, order));
            LOA_ResetStream();
            BIG_Close();
            ASSERT_EQ(GRO_GetType(set), GRO_C_TypeLOD);
            EXPECT_EQ(set->uc_NbLevels, 2);
            EXPECT_EQ(set->auc_Threshold[1], 30);
            ASSERT_EQ(GRO_GetType(faceSet), GRO_C_TypeFaceSet);
            ASSERT_EQ(faceSet->dst_Element[0].l_NbTriangles, 2);
            // The second triangle is the telling one: had the reader skipped words that the
            // compact layout leaves out, its values would come from the wrong offsets instead of 7
            // and 10.
            EXPECT_EQ(faceSet->dst_Element[0].dst_Triangle[1].auw_Index[0], 7);
            EXPECT_EQ(faceSet->dst_Element[0].dst_Triangle[1].ul_Flags, 10u);
            EXPECT_EQ(faceSet->dst_Element[0].l_MaterialId, version ? 2 : 0);
            GRO_Release(set);
            GRO_Release(faceSet);
            LOA_Close();
            LOA_Init();
        }
}

} // namespace
