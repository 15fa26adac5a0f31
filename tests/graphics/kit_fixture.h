// A display on the recording driver and drawable game objects built in
// place: each object has a matrix, a base record and a visual whose graphic
// object sits on a row the test chooses. The test rows draw by writing
// "Render NAME" into the driver's log, or queue themselves on the
// depth-sorted list when the object is marked transparent.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>

#include "engine/OBJects/OBJstruct.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/graphic_object.h"
#include "sdk/MATHs/MATHtables.h"
#include "tests/support/recording_driver.h"

struct KitObject {
    std::string name;
    bool transparent = false;
    MATH_tdst_Matrix matrix;
    OBJ_tdst_Base base{};
    OBJ_tdst_Extended extended{};
    OBJ_tdst_Visual visual{};
    GraphicObject graphic{};
    OBJ_tdst_GameObject object{};
};

inline std::map<const OBJ_tdst_GameObject *, KitObject *> &KitObjects() {
    static std::map<const OBJ_tdst_GameObject *, KitObject *> objects;
    return objects;
}
inline RecordingDriver *&KitDriver() {
    static RecordingDriver *driver = nullptr;
    return driver;
}

struct KitFixture : testing::Test {
    RecordingDriver driver;
    DisplayData *display = Display_Create();
    std::deque<KitObject> objects;

    static int DrawQuery(OBJ_tdst_Visual *visual, GraphicObject **out) {
        *out = static_cast<GraphicObject *>(visual->pst_GraphicObject);
        return 1;
    }
    static void Render(OBJ_tdst_GameObject *object) {
        KitObject *kit = KitObjects()[object];
        DisplayData *display = GFX_gpst_CurrentDisplay;
        if (kit->transparent && !(display->ul_DrawFlags & GFX_C_DrawFlag_Transparent))
            DepthList_QueueObject(display, object);
        else
            KitDriver()->log.push_back("Render " + kit->name);
    }

    KitFixture() {
        MATH_InitModule();
        KitDriver() = &driver;
        driver.Install(display);
        GFX_gpst_CurrentDisplay = display;
        GFX_InitTypeTable();
        DepthList_Init();
        for (int row : {GRO_C_TypeGeometry, GRO_C_TypeLOD}) {
            GFX_gast_TypeTable[row].pfn_Query = DrawQuery;
            GFX_gast_TypeTable[row].pfn_Render = Render;
        }
        MatrixStack_Reset(&display->st_MatrixStack, nullptr);
    }
    ~KitFixture() override {
        KitObjects().clear();
        GFX_InitTypeTable();
        DepthList_Init();
        Display_Destroy(display);
        KitDriver() = nullptr;
    }

    // An object on the row at (x, y, z) in camera space (the stack's base is
    // the identity).
    OBJ_tdst_GameObject *Make(const std::string &name, int row = GRO_C_TypeGeometry, float z = 10.0f,
                              int sortLayer = 0) {
        KitObject &kit = objects.emplace_back();
        kit.name = name;
        Matrix_SetIdentity(&kit.matrix);
        kit.matrix.T = {0.0f, 0.0f, z};
        kit.matrix.lType |= MATH_Ci_Translation;
        GraphicObject_Init(&kit.graphic, row);
        kit.visual.pst_GraphicObject = &kit.graphic;
        kit.visual.c_SortLayer = int8_t(sortLayer);
        kit.base.pst_Visual = &kit.visual;
        kit.object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
        kit.object.pst_Matrices = &kit.matrix;
        kit.object.pst_Base = &kit.base;
        kit.object.pst_Extended = &kit.extended;
        KitObjects()[&kit.object] = &kit;
        return &kit.object;
    }
    OBJ_tdst_GameObject *MakeTransparent(const std::string &name, float z, int sortLayer = 0) {
        OBJ_tdst_GameObject *object = Make(name, GRO_C_TypeGeometry, z, sortLayer);
        KitObjects()[object]->transparent = true;
        return object;
    }
    std::vector<std::string> Rendered() const { return driver.Calls("Render"); }
};
