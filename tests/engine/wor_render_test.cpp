// World rendering against the recording driver: the display order, the
// views a world draws, the visibility pass and its detail byte, and how
// objects join and leave the display list and the two display tables.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORrender.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIdraw.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/MDFshadow.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/render/object_lights.h"
#include "engine/world.h"
#include "graphics/effects.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_minimap.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/light.h"
#include "engine/animation/ANIstruct.h"
#include "sdk/MATHs/MATHtables.h"
#include "tests/support/recording_driver.h"

namespace {
// Tests fill these maps and the functions below read them. A pointer that was not entered yields 0
// or an empty name. The fixture clears them, since a later test may get the same addresses again.
std::map<const GraphicObject *, int32_t> g_sortValues;
std::map<const GraphicObject *, uint32_t> g_materialFlags;
std::map<const OBJ_tdst_GameObject *, std::string> g_names;
// The type table takes plain function pointers, so Render has no other way to reach the fixture's
// driver.
RecordingDriver *g_driver = nullptr;
} // namespace

// Sits outside the unnamed namespace because the display order calls it by this name. It returns
// the number the test chose, so no real geometry is needed.
int32_t GEO_GetSortValue(const GraphicObject *geometry) { return g_sortValues[geometry]; }

namespace {

using Names = std::vector<std::string>;

// Hands the visual's graphic object over as the thing to draw, with no conditions of its own, so a
// missing draw in the log comes from the world's own checks.
int DrawQuery(OBJ_tdst_Visual *visual, GraphicObject **out) {
    *out = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    return 1;
}
// A draw made while a skeleton's bones cast into its shadow names the skeleton.
void Render(OBJ_tdst_GameObject *object) {
    // The current display may be null, so it is tested before the shadow owner is read.
    const OBJ_tdst_GameObject *owner = GFX_gpst_CurrentDisplay ? GFX_gpst_CurrentDisplay->pst_ShadowOwner : nullptr;
    g_driver->log.push_back("Render " + g_names[object] + (owner ? " into " + g_names[owner] : ""));
}
uint32_t MaterialFlags(GraphicObject *material, int) { return g_materialFlags[material]; }

// Gives a test a world with its default view, an 800 by 600 display and a driver that logs calls.
// Drawing is observed through the log: the type table entries for geometry and materials are
// replaced by the small functions above.
struct RenderFixture : testing::Test {
    RecordingDriver driver;
    DisplayData *display = Display_Create();
    WOR_tdst_World *world;

    RenderFixture() {
        MATH_InitModule();
        g_driver = &driver;
        driver.Install(display);
        display->l_Width = 800;
        display->l_Height = 600;
        GFX_gpst_CurrentDisplay = display;
        // Fills the whole type table, so it has to come before the entries below are replaced;
        // afterwards it would overwrite them.
        GFX_InitTypeTable();
        GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Query = DrawQuery;
        GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Render = Render;
        GFX_gast_TypeTable[GRO_C_TypeMaterial].pfn_MaterialFlags = MaterialFlags;
        world = WOR_World_Create("render", 16, true);
        WOR_gpst_CurrentWorld = world;
    }
    ~RenderFixture() override {
        // The global pointer is cleared before the world it points to is destroyed.
        WOR_gpst_CurrentWorld = nullptr;
        WOR_World_Destroy(world);
        // WOR_Render leaves the current display null, so it is set again before the display is
        // destroyed.
        GFX_gpst_CurrentDisplay = display;
        Display_Destroy(display);
        // Puts the normal handlers back, so that the replacements do not reach tests that run
        // later.
        GFX_InitTypeTable();
        g_sortValues.clear();
        g_materialFlags.clear();
        g_names.clear();
        g_driver = nullptr;
    }

    // Starts from a bare object and then gives it the type wanted. It has a header with a type but
    // no data of that type, which is enough as long as the replaced handlers are the ones called.
    GraphicObject *NewGraphic(int row) {
        GraphicObject *graphic = GraphicObject_CreateByType(GRO_C_TypeBare);
        GraphicObject_Init(graphic, row);
        return graphic;
    }
    // A drawable object of the world at y in front of the default view
    // camera, its box 1 unit across.
    OBJ_tdst_GameObject *Make(const std::string &name, int row = GRO_C_TypeGeometry, float y = -10.0f) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        g_names[o] = name;
        o->pst_Matrices->T = {0.0f, y, 0.0f};
        o->pst_Matrices->lType |= MATH_Ci_Translation;
        // The first three values are the low corner and the next three the high corner, so the box
        // runs from -0.5 to 0.5 on each axis.
        for (int i = 0; i < 3; ++i) o->pst_BV[i] = -0.5f, o->pst_BV[i + 3] = 0.5f;
        // Without this flag the visibility pass skips the object.
        o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
        OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(o);
        visual->pst_GraphicObject = NewGraphic(row);
        // The visual holds a use of its graphic object, which has to be counted by hand as the
        // pointer is set directly.
        GRO_AddRef(visual->pst_GraphicObject);
        WOR_World_AddObject(world, o);
        return o;
    }
    OBJ_tdst_GameObject *MakeDisplayed(const std::string &name, float y = -10.0f) {
        OBJ_tdst_GameObject *o = Make(name, GRO_C_TypeGeometry, y);
        // Make puts the object into the world alone; this call is what brings it into the display
        // list.
        WOR_AddObjectToDisplay(o, world);
        return o;
    }
    void SetMaterial(OBJ_tdst_GameObject *o, uint32_t flags) {
        GraphicObject *material = NewGraphic(GRO_C_TypeMaterial);
        GRO_AddRef(material);
        // Recorded before the object is offered to the display list, because the sorting asks for
        // the material's flags.
        g_materialFlags[material] = flags;
        OBJ_pst_GetVisual(o)->pst_Material = material;
    }
    // An animated object of the world in the display list, whose skeleton's
    // bones have visuals except one named "no visual".
    OBJ_tdst_GameObject *MakeAnimated(const Names &boneNames, std::vector<OBJ_tdst_GameObject *> *bones) {
        OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_BaseObject |
                                                           OBJ_C_IdentityFlag_ExtendedObject);
        owner->pst_Matrices->T = {0.0f, -10.0f, 0.0f};
        owner->pst_Matrices->lType |= MATH_Ci_Translation;
        for (int i = 0; i < 3; ++i) owner->pst_BV[i] = -0.5f, owner->pst_BV[i + 3] = 0.5f;
        owner->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
        WOR_World_AddObject(world, owner);
        WOR_AddObjectToDisplay(owner, world);
        ANI_tdst_Anim *anim = ANI_ObjectAnim(owner);
        anim->pst_Skeleton = GRP_Create();
        // The skeleton is attached by hand, so its one user, this animation record, is entered by
        // hand as well.
        anim->pst_Skeleton->l_NbUsers = 1;
        for (const std::string &name : boneNames) {
            const bool visual = name != "no visual";
            OBJ_tdst_GameObject *bone = OBJ_GameObject_Create(
                OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_BaseObject | (visual ? OBJ_C_IdentityFlag_Visu : 0));
            g_names[bone] = name;
            // One unit beside the owner in x, so a test can tell whether a bone was drawn with its
            // own matrix or with the owner's.
            bone->pst_Matrices->T = {1.0f, -10.0f, 0.0f};
            bone->pst_Matrices->lType |= MATH_Ci_Translation;
            for (int i = 0; i < 3; ++i) bone->pst_BV[i] = -0.5f, bone->pst_BV[i + 3] = 0.5f;
            if (visual) {
                OBJ_pst_GetVisual(bone)->pst_GraphicObject = NewGraphic(GRO_C_TypeGeometry);
                GRO_AddRef(OBJ_pst_GetVisual(bone)->pst_GraphicObject);
            }
            // The bones hang on the skeleton and are not put into the world or its display list,
            // so they get drawn through their owner.
            GRP_AddObject(anim->pst_Skeleton, bone);
            bones->push_back(bone);
        }
        return owner;
    }
    Names DisplayOrder() {
        Names names;
        WOR_ForEachDisplayed(world, [&](OBJ_tdst_GameObject *o) { names.push_back(g_names[o]); });
        return names;
    }
};

TEST_F(RenderFixture, shouldOrderTheDisplayListByKindDrawClassAndSortValue) {
    // Describes one of the two objects compared: the type of its graphic object, whether it has a
    // material, and the flags and sort value that decide its place.
    struct Side {
        int row;
        bool material;
        uint32_t materialFlags, visualFlags;
        uint8_t drawOptions;
        int32_t sortValue;
    };
    struct Case {
        const char *name;
        Side a, b;
        // The result of comparing a with b: -1 when a is drawn first, 1 when b is, and 0 when
        // neither has to come first.
        int expected;
    };
    const Side geometry = {GRO_C_TypeGeometry, true, 0, 0, 0, 0};
    const Case cases[] = {
        {"lower type id first", {GRO_C_TypeGeometry, false, 0, 0, 0, 0}, {GRO_C_TypeLOD, false, 0, 0, 0, 0}, -1},
        {"equal kinds other than geometry are equal", {8, true, 0x200, 0, 0, 0}, {8, false, 0, 0, 0, 0}, 0},
        {"a geometry without material after", {GRO_C_TypeGeometry, false, 0, 0, 0, 0}, geometry, 1},
        {"material 0x200 (class 2) after 0x80 (class 1)", {1, true, 0x200, 0, 0, 0}, {1, true, 0x80, 0, 0, 0}, 1},
        {"material 0x400 is class 1, before class 5 of 0x40", {1, true, 0x400, 0, 0, 0}, {1, true, 0x40, 0, 0, 0}, -1},
        {"draw option 0x4 (class 4) after 0x2 (class 3)", {1, true, 0, 0, 0x4, 0}, {1, true, 0, 0, 0x2, 0}, 1},
        {"visual 0x20000000 (class 5) after visual 0x10000000 (class 0)", {1, true, 0x80, 0x20000000, 0, 0},
         {1, true, 0x80, 0x10000000, 0, 0}, 1},
        {"equal class: larger sort value first", {1, true, 0, 0, 0, 9}, {1, true, 0, 0, 0, 3}, -1},
        {"equal class and value", {1, true, 0, 0, 0, 3}, {1, true, 0, 0, 0, 3}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *objects[2];
        const Side *sides[2] = {&c.a, &c.b};
        for (int i = 0; i < 2; ++i) {
            objects[i] = Make(i ? "b" : "a", sides[i]->row);
            OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(objects[i]);
            // A row without a material leaves the pointer as it was created, which is a different
            // case from a material whose flags are 0.
            if (sides[i]->material) SetMaterial(objects[i], sides[i]->materialFlags);
            visual->ul_VisualFlags = sides[i]->visualFlags;
            visual->uc_DrawOptions = sides[i]->drawOptions;
            // The sort value is entered under the graphic object's address, which is how
            // GEO_GetSortValue looks it up.
            g_sortValues[static_cast<GraphicObject *>(visual->pst_GraphicObject)] = sides[i]->sortValue;
        }
        EXPECT_EQ(WOR_CompareDisplayOrder(objects[0], objects[1]), c.expected);
        // Swapping the two must flip the sign. A comparison that broke this rule could leave the
        // sorted list in an order that depends on how objects joined.
        EXPECT_EQ(WOR_CompareDisplayOrder(objects[1], objects[0]), -c.expected);
    }
    // Created without identity flags, it has no visual to compare. It is not part of the world
    // either, so the test removes it itself.
    OBJ_tdst_GameObject *none = OBJ_GameObject_Create(0);
    EXPECT_EQ(WOR_CompareDisplayOrder(none, Make("x")), 1) << "nothing to draw sorts after";
    OBJ_GameObject_Remove(none);
}

TEST_F(RenderFixture, shouldKeepTheDisplayListSortedAsObjectsJoin) {
    OBJ_tdst_GameObject *lod = Make("lod", GRO_C_TypeLOD);
    OBJ_tdst_GameObject *plain = Make("plain");
    SetMaterial(plain, 0);
    OBJ_tdst_GameObject *bare = Make("no material");
    // They join in the reverse of the expected order, so a list that merely appended them would
    // fail.
    for (OBJ_tdst_GameObject *o : {lod, bare, plain}) WOR_AddObjectToDisplay(o, world);
    EXPECT_EQ(DisplayOrder(), (Names{"plain", "no material", "lod"}));
}

TEST_F(RenderFixture, shouldDrawEveryViewOnTheDisplayInOrder) {
    MakeDisplayed("thing");
    const int second = WOR_View_Add(world);
    // The default view has index 0, so the first one added gets 1.
    EXPECT_EQ(second, 1);
    WOR_Render(world, display);
    // The first view does not clear, while the second clears before it draws. A last SetCamera
    // follows the two views; when view 1 draws alone, as in the next test, there is none.
    EXPECT_EQ(driver.log, (Names{"SetCamera", "SetMatrix", "Render thing", "SetCamera", "Clear(2, 0)", "SetMatrix",
                                 "Render thing", "SetCamera"}));
    EXPECT_EQ(world->pst_CurrentView, &world->pst_View[1]);
    EXPECT_EQ(display->uc_ObjectPassStarted, 1);
    EXPECT_EQ(GFX_gpst_CurrentDisplay, nullptr) << "the current display is cleared at the end";
}

TEST_F(RenderFixture, shouldSkipViewsThatAreUnusedOrOnAnotherDisplay) {
    MakeDisplayed("thing");
    DisplayData other{};
    // View 0 is in use but belongs to another display, and view 1 has the right display but is not
    // marked as used, so nothing may be drawn at first.
    world->pst_View[0].pst_Display = &other;
    WOR_View_Add(world);
    world->pst_View[1].pst_Display = display;
    world->pst_View[1].uc_Flags = 0;
    WOR_Render(world, display);
    EXPECT_TRUE(driver.log.empty());
    world->pst_View[1].uc_Flags = WOR_C_ViewFlag_Used;
    WOR_Render(world, display);
    EXPECT_EQ(driver.log, (Names{"SetCamera", "Clear(2, 0)", "SetMatrix", "Render thing"}))
        << "view 1 is not the first: it clears depth first; view 0 is on another display";
}

TEST_F(RenderFixture, shouldGiveDetailByProjectedSize) {
    GFX_gpst_CurrentDisplay = display;
    // Fixes the projection, so that the expected sizes can be worked out by hand.
    display->st_Camera.f_ProjX = 400.0f;
    OBJ_tdst_GameObject *box = Make("box");
    EXPECT_EQ(WOR_ComputeDetail(box, nullptr, 0.0f), 255) << "distance 0";
    // Diagonal sqrt(3): detail = 400 sqrt(3) / distance.
    EXPECT_EQ(WOR_ComputeDetail(box, nullptr, 1000.0f * 1000.0f), 1) << "below 1 counts as 1";
    const uint8_t at100 = WOR_ComputeDetail(box, nullptr, 100.0f * 100.0f);
    // 400 * 1.732 / 100 is about 6.9. The tolerance of 1 allows for the result being a whole
    // number.
    EXPECT_NEAR(at100, 400.0f * std::sqrt(3.0f) / 100.0f, 1.0f);
    // The same array is read differently once it is marked as a sphere: the fourth value is then
    // the radius. The detail becomes 400 * 2 / 100 = 8.
    box->pst_BV[3] = 2.0f; // a sphere of radius 2
    OBJ_BV_SetMarker(box->pst_BV, OBJ_C_BV_Sphere);
    EXPECT_NEAR(WOR_ComputeDetail(box, nullptr, 100.0f * 100.0f), 8, 1);
    GFX_gpst_CurrentDisplay = nullptr;
    EXPECT_EQ(WOR_ComputeDetail(box, nullptr, 100.0f), 255) << "no display";
}

TEST_F(RenderFixture, shouldDrawAnObjectBelowTheThresholdOnlyOnceItsDetailReachesIt) {
    OBJ_tdst_GameObject *o = MakeDisplayed("far", -100.0f);
    world->i_LODThreshold = 2;
    // The check uses the detail left by the previous pass. View 0 finds 0, below the threshold of
    // 2, and skips the draw, but the pass stores a new detail that view 1 then finds high enough.
    o->uc_DisplaySize = 0;
    WOR_View_Add(world);
    WOR_Render(world, display);
    EXPECT_EQ(driver.Calls("Render"), (Names{"Render far"})) << "skipped in view 0, drawn in view 1";
    EXPECT_GE(o->uc_DisplaySize, 2);
}

TEST_F(RenderFixture, shouldSkipInactiveHiddenFlaggedAndTooFarObjects) {
    // Each of the first four objects breaks one condition and is otherwise drawable, so a name in
    // the log points to the check that failed.
    OBJ_tdst_GameObject *inactive = MakeDisplayed("inactive");
    inactive->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
    OBJ_tdst_GameObject *never = MakeDisplayed("never");
    never->ul_ControlFlags |= 0x20000;
    // Starts above zero, to show that the pass resets the detail of an object it skips.
    never->uc_DisplaySize = 9;
    OBJ_tdst_GameObject *misc = MakeDisplayed("misc");
    misc->uc_MiscFlags |= 0x08;
    OBJ_tdst_GameObject *tooFar = MakeDisplayed("too far", -30.0f);
    // The display distance lives in the extended record, which this object does not have yet.
    OBJ_EnsureExtended(tooFar);
    // The object is 30 units away and its limit is 20. The next one has the same limit at 10 units
    // and must be drawn.
    tooFar->pst_Extended->f_DisplayDistance = 20.0f;
    OBJ_tdst_GameObject *nearEnough = MakeDisplayed("near enough", -10.0f);
    OBJ_EnsureExtended(nearEnough);
    nearEnough->pst_Extended->f_DisplayDistance = 20.0f;
    WOR_Render(world, display);
    EXPECT_EQ(driver.Calls("Render"), (Names{"Render near enough"}));
    EXPECT_EQ(never->uc_DisplaySize, 0);
    EXPECT_EQ(tooFar->uc_DisplaySize, 0);
}

TEST_F(RenderFixture, shouldDrawPortalCulledObjectsOnlyWhileThePortalSwitchIsOff) {
    OBJ_tdst_GameObject *culled = MakeDisplayed("culled");
    culled->ul_ControlFlags |= OBJ_C_ControlFlag_ShownByReset;
    ASSERT_TRUE(WOR_gb_PortalSwitch) << "on from start-up";
    WOR_Render(world, display);
    EXPECT_EQ(driver.Calls("Render"), Names{});
    WOR_gb_PortalSwitch = false;
    WOR_Render(world, display);
    // The switch is global, so it is turned on again for the tests that follow. The log covers
    // both renders, and its single entry comes from the second one.
    WOR_gb_PortalSwitch = true;
    EXPECT_EQ(driver.Calls("Render"), (Names{"Render culled"}));
}

TEST_F(RenderFixture, shouldMoveHiddenObjectsOutOfTheDisplayListAndBack) {
    OBJ_tdst_GameObject *o = MakeDisplayed("shown");
    EXPECT_TRUE(o->ul_ControlFlags & OBJ_C_ControlFlag_InDisplayList);
    WOR_SetObjectHidden(o, world, true);
    EXPECT_EQ(DisplayOrder(), Names{});
    EXPECT_FALSE(o->ul_ControlFlags & OBJ_C_ControlFlag_InDisplayList);
    // A value other than zero, so that the reset by the next call can be seen.
    o->uc_DisplaySize = 7;
    WOR_AddObjectToDisplay(o, world);
    EXPECT_EQ(o->uc_DisplaySize, 0) << "a hidden object only loses its detail";
    EXPECT_EQ(DisplayOrder(), Names{});
    WOR_SetObjectHidden(o, world, false);
    EXPECT_EQ(DisplayOrder(), Names{"shown"});
    // The identity change has to update the display list by itself; the test makes no separate
    // call to take the object out.
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Bone, 0xFFFFFFFFu);
    EXPECT_EQ(DisplayOrder(), Names{}) << "a new bone leaves the display list";
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Bone, 0xFFFFFFFFu);
    EXPECT_EQ(DisplayOrder(), Names{"shown"}) << "and is offered to it again when it stops being one";
}

TEST_F(RenderFixture, shouldDrawTheShownBonesOfASkeletonWithItsOwner) {
    // An animated owner in the display list; its bones: shown, hidden, without
    // a visual, and a skinned one (two matrices) drawn in the owner's frame.
    std::vector<OBJ_tdst_GameObject *> bones;
    OBJ_tdst_GameObject *owner = MakeAnimated({"shown", "hidden", "no visual", "skinned"}, &bones);
    ANI_tdst_Anim *anim = ANI_ObjectAnim(owner);
    bones[1]->ul_ControlFlags |= OBJ_C_ControlFlag_InitHidden;
    // A count of two matrices is what makes this bone a skinned one.
    OBJ_SetAddMatrixCount(bones[3], 2, 0);

    WOR_Render(world, display);
    EXPECT_EQ(driver.Calls("Render"), (Names{"Render shown", "Render skinned"}));
    EXPECT_GT(bones[0]->uc_DisplaySize, 0) << "each bone's detail from its distance";
    // The bone was created at x = 1 and its owner stands at x = 0, so a zero shows that the
    // owner's matrix was copied over.
    EXPECT_EQ(bones[3]->pst_Matrices->T.x, 0.0f) << "the skinned bone takes the owner's matrix";
    EXPECT_EQ(bones[3]->pst_Matrices->T.y, -10.0f);

    // An owner out of the display list draws only its skinned bones.
    driver.log.clear();
    // WOR_Render cleared the current display, and OBJ_DrawSkeleton is called directly from here
    // on, so it has to be set again.
    GFX_gpst_CurrentDisplay = display;
    owner->ul_ControlFlags &= ~OBJ_C_ControlFlag_InDisplayList;
    OBJ_DrawSkeleton(owner);
    EXPECT_EQ(driver.Calls("Render"), (Names{"Render skinned"}));

    // With an action player, only the bones the owner has matrices for.
    driver.log.clear();
    owner->ul_ControlFlags |= OBJ_C_ControlFlag_InDisplayList;
    anim->apst_Players[0] = ACT_CreatePlayer(owner);
    // With a count of two, the bone at index 3 is left out. The bone at index 1 is within the
    // count but hidden, so the one at index 0 remains.
    OBJ_SetAddMatrixCount(owner, 2, 0);
    OBJ_DrawSkeleton(owner);
    EXPECT_EQ(driver.Calls("Render"), (Names{"Render shown"}));
    EXPECT_EQ(display->pst_Object, nullptr) << "the context is cleared afterwards";

    // An owner with a shadow modifier: its bones draw into its shadow, and the mark ends with the skeleton.
    driver.log.clear();
    g_names[owner] = "owner";
    MDF_InitTypes();
    MDF_tdst_Modifier *shadow = MDF_Create(owner, MDF_C_TypeShadow, nullptr);
    // The modifier is hooked into the owner's list by hand and unhooked below before it is
    // destroyed, so that the owner is not left with a freed pointer.
    owner->pst_Extended->pst_Modifiers = shadow;
    OBJ_DrawSkeleton(owner);
    // The action player from the previous step is still in place, so once more a single bone is
    // drawn, now marked with the shadow's owner.
    EXPECT_EQ(driver.Calls("Render"), (Names{"Render shown into owner"}));
    EXPECT_EQ(display->pst_ShadowOwner, nullptr);
    owner->pst_Extended->pst_Modifiers = nullptr;
    MDF_Destroy(shadow);
    GFX_gpst_CurrentDisplay = nullptr;
}

// A redraw (effect type 17) draws an animated object through its skeleton, as
// the display list does, and another object through its visual.
TEST_F(RenderFixture, shouldRedrawAnAnimatedObjectThroughItsSkeleton) {
    std::vector<OBJ_tdst_GameObject *> bones;
    OBJ_tdst_GameObject *animated = MakeAnimated({"bone"}, &bones);
    // Made without joining the display list, so its draw can come from the effect alone.
    OBJ_tdst_GameObject *statue = Make("statue");
    g_names[animated] = "animated";
    SpecialEffect **keyed = Effect_WorldList(world, Effect_C_KeyedList);
    struct Case {
        OBJ_tdst_GameObject *object;
        Names drawn;
    };
    for (const Case &c : {Case{animated, {"Render bone"}}, Case{statue, {"Render statue"}}}) {
        SCOPED_TRACE(g_names[c.object]);
        // Both rounds use key 1, which works because the world's effects are destroyed at the end
        // of a round.
        ASSERT_EQ(Effect_CreateWithKey(keyed, 17, 1, c.object), 1) << "its base record holds what it draws";
        Effect_SetActiveBit(keyed, 1, 0, 1);
        // Empties the log after the setup, so that the calls compared below belong to this effect.
        driver.Clear();
        GFX_gpst_CurrentDisplay = display;
        Effect_DrawWorldList(world, 1);
        EXPECT_EQ(driver.Calls("Render"), c.drawn);
        GFX_DestroyWorldEffects(world, 0);
    }
    Effect_FreeScratchGeometry();
    GFX_gpst_CurrentDisplay = nullptr;
}

TEST_F(RenderFixture, shouldListLightsAndSecondDisplayObjectsAndDropThemOnDetach) {
    OBJ_tdst_GameObject *light = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Lights | OBJ_C_IdentityFlag_ExtendedObject);
    OBJ_tdst_GameObject *second = OBJ_GameObject_Create(OBJ_C_IdentityFlag_SecondDisplay);
    OBJ_tdst_GameObject *bone = Make("bone");
    // The bit is set directly and not through OBJ_ChangeIdentityFlags, so it is
    // WOR_AddObjectToDisplay that has to refuse the bone.
    bone->ul_IdentityFlags |= OBJ_C_IdentityFlag_Bone;
    // The bone is missing here because Make already put it into the world.
    for (OBJ_tdst_GameObject *o : {light, second}) WOR_World_AddObject(world, o);
    for (OBJ_tdst_GameObject *o : {light, second, bone}) WOR_AddObjectToDisplay(o, world);
    EXPECT_TRUE(OBJ_HasDisplay(light));
    EXPECT_FALSE(OBJ_HasDisplay(bone));
    EXPECT_EQ(world->st_LightTable.ul_NbUsed, 1u);
    EXPECT_EQ(world->st_SecondDisplayTable.ul_NbUsed, 1u);
    EXPECT_EQ(world->st_DisplayList.ul_Count, 0u) << "neither has a visual nor an animation record";
    // The bit covers the light and second display tables too: the light carries it although the
    // display list itself is empty.
    EXPECT_TRUE(light->ul_ControlFlags & OBJ_C_ControlFlag_InDisplayList);
    EXPECT_FALSE(bone->ul_ControlFlags & OBJ_C_ControlFlag_InDisplayList);
    // The change of identity alone must take the light out of its table, while the object stays in
    // the world.
    OBJ_ChangeIdentityFlags(light, light->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Lights, 0xFFFFFFFFu);
    EXPECT_EQ(world->st_LightTable.ul_NbUsed, 0u) << "a former light leaves the light table";
    WOR_DetachObject(world, light);
    second->ul_ControlFlags &= ~OBJ_C_ControlFlag_InDisplayList; // as a stale bit leaves it
    WOR_DetachObject(world, second);
    EXPECT_EQ(world->st_SecondDisplayTable.ul_NbUsed, 0u) << "an object that draws leaves without its bit";
    // Both objects have left the world, so destroying the world would not reach them.
    OBJ_GameObject_Remove(light);
    OBJ_GameObject_Remove(second);
}

TEST_F(RenderFixture, shouldRefreshAnAnimatedObjectsLightDataOncePerDisplayFrame) {
    Light_Register();
    OBJ_tdst_GameObject *lamp = OBJ_GameObject_Create(0);
    // Going through this call, instead of creating the object with the flags, gives it the records
    // that belong to them; the light is read from there on the next line.
    OBJ_ChangeIdentityFlags(lamp, OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Lights, 0);
    Light_OfObject(lamp)->ul_Flags = 0x200200 | LIGHT_C_Kind_Directional;
    lamp->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
    OBJ_tdst_GameObject *actor = OBJ_GameObject_Create(0);
    OBJ_ChangeIdentityFlags(actor, OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims, 0);
    actor->pst_Matrices->T = {0.0f, -10.0f, 0.0f};
    for (int i = 0; i < 3; ++i) actor->pst_BV[i] = -0.5f, actor->pst_BV[i + 3] = 0.5f;
    actor->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
    for (OBJ_tdst_GameObject *o : {lamp, actor}) {
        WOR_World_AddObject(world, o);
        WOR_AddObjectToDisplay(o, world);
    }
    // The frame number is stored with the light data, and comparing the two decides whether a
    // refresh is due.
    display->ul_FrameCounter = 3;
    WOR_Render(world, display);
    ANI_tdst_Anim *anim = ANI_ObjectAnim(actor);
    ASSERT_NE(anim->pst_Fading, nullptr);
    EXPECT_EQ(anim->ul_LightFrame, 3u);
    ASSERT_EQ(anim->pst_Fading->uw_Count, 1);
    EXPECT_EQ(anim->pst_Fading->apst_Lights[0], lamp) << "the display's light, chosen for the object";
    // A mark that a refresh would overwrite, so its value tells whether one took place.
    anim->pst_Fading->ul_Ambient = 0x12345678;
    WOR_Render(world, display);
    EXPECT_EQ(anim->pst_Fading->ul_Ambient, 0x12345678u) << "the same frame: not refreshed";
    // A new frame number makes the stored 3 out of date, and the refresh replaces the mark.
    display->ul_FrameCounter = 4;
    WOR_Render(world, display);
    EXPECT_EQ(anim->pst_Fading->ul_Ambient, 0xFF000000u) << "the next frame: refreshed";
}

} // namespace

namespace {

TEST_F(RenderFixture, shouldDrawAWorldsEffectListsAndForgetOwnersThatLeaveTheWorld) {
    SpecialEffect **keyed = Effect_WorldList(world, Effect_C_KeyedList);
    // Slot 1 holds the effects with a key chosen by the caller, and slot 0 those that are given
    // one.
    ASSERT_EQ(keyed, &world->apst_Effects[1]);
    EXPECT_TRUE(Effect_WorldListEmpty(world, 1));
    OBJ_tdst_GameObject *owner = Make("owner");
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 3, owner), 3);
    // The first key given out is 1024, well apart from the small key 3 chosen above.
    ASSERT_EQ(Effect_CreateAutoKey(&world->apst_Effects[0], 25, owner), 1024);
    EXPECT_FALSE(Effect_WorldListEmpty(world, 1));
    driver.Clear();
    Effect_DrawWorldList(world, 1);
    // Both lists hold an effect of the same type, so a single rectangle shows that list 1 was
    // drawn without list 0.
    EXPECT_EQ(driver.Calls("DrawRect").size(), 1u);
    WOR_DetachObject(world, owner);
    // The effect stays in its list and loses just the pointer, which would dangle once the owner
    // is removed.
    EXPECT_EQ(world->apst_Effects[1]->pst_Owner, nullptr) << "the owner left the world";
    EXPECT_EQ(world->apst_Effects[0]->pst_Owner, nullptr);
    GFX_DestroyWorldEffects(world, 0);
    EXPECT_TRUE(Effect_WorldListEmpty(world, 0));
    EXPECT_TRUE(Effect_WorldListEmpty(world, 1));
    Effect_FreeScratchGeometry();
    // Detached from the world above, so the test has to remove it.
    OBJ_GameObject_Remove(owner);
}

TEST_F(RenderFixture, shouldForgetARemovedOwnerInTheListsOfAWorldItWasNeverIn) {
    // Scripts make effects in the current world's lists whatever world the owner is in.
    OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    ASSERT_EQ(Effect_CreateWithKey(Effect_WorldList(world, Effect_C_KeyedList), 25, 3, owner), 3);
    ASSERT_EQ(world->apst_Effects[1]->pst_Owner, owner);
    // The owner was never added to a world, so no detach clears the effect's pointer. The removal
    // itself has to look through the world's lists.
    OBJ_GameObject_Remove(owner);
    EXPECT_EQ(world->apst_Effects[1]->pst_Owner, nullptr);
    GFX_DestroyWorldEffects(world, 0);
}

TEST_F(RenderFixture, shouldGiveTheMinimapTheFirstViewsHeadingAndDropMarkersThatLeaveTheWorld) {
    MATH_tdst_Matrix &view = world->pst_View[0].st_CameraMatrix;
    // The heading comes back with both signs turned: 0.6 and -0.8 are expected as -0.6 and 0.8.
    view.Jx = 0.6f;
    view.Jy = -0.8f;
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(GFX_gst_EngineLinks.pfnb_FirstViewHeading(&x, &y));
    EXPECT_EQ(x, -0.6f);
    EXPECT_EQ(y, 0.8f);
    WOR_gpst_CurrentWorld = nullptr;
    EXPECT_FALSE(GFX_gst_EngineLinks.pfnb_FirstViewHeading(&x, &y)) << "no current world";
    // Set again because the detach and the effect calls below work on this world, and the fixture
    // expects it as the current one.
    WOR_gpst_CurrentWorld = world;

    SpecialEffect **keyed = Effect_WorldList(world, Effect_C_KeyedList);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 16, 3, nullptr), 3);
    OBJ_tdst_GameObject *tracked = Make("tracked"), *other = Make("other");
    // The fourth argument is the marker's slot, so tracked goes into slot 0 and other into slot 1.
    Effect_MinimapMarkerEdit(keyed, 3, tracked, 0, 0);
    Effect_MinimapMarkerEdit(keyed, 3, other, 1, 0);
    WOR_DetachObject(world, tracked);
    const auto *map = static_cast<const EffectMinimap *>(world->apst_Effects[1]->p_Data);
    // The remaining marker moves from slot 1 down to slot 0, so the used markers stay together at
    // the front of the array.
    EXPECT_EQ(map->l_MarkerCount, 1);
    EXPECT_EQ(map->apst_Markers[0], other) << "the marker that left the world is dropped";
    GFX_DestroyWorldEffects(world, 0);
    Effect_FreeScratchGeometry();
    OBJ_GameObject_Remove(tracked);
}

} // namespace
