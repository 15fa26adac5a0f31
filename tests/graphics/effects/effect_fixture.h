// The effect types drawn on the recording driver: every draw of the scratch
// object is kept as a table (points, texture coordinates, colours, triangles
// of element 0, material index, render flags), the frame delta and the main
// loop's running flag are the test's, the camera sits at the origin looking
// along +z with X = (1, 0, 0) and Y = (0, 1, 0), and the generator is seeded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/frame_time.h"
#include "graphics/display_links.h"
#include "graphics/effects.h"
#include "graphics/effects/effect.h"
#include "graphics/geometry.h"
#include "sdk/MATHs/MATHrand.h"
#include "tests/graphics/kit_fixture.h"

struct ScratchTriangle {
    uint16_t v[3], uv[3];
    bool operator==(const ScratchTriangle &) const = default;
};

struct ScratchTable {
    std::vector<MATH_tdst_Vector> points;
    std::vector<GEO_tdst_UV> uvs;
    std::vector<uint32_t> colours; // empty when the draw had no colours
    std::vector<ScratchTriangle> triangles;
    int materialIndex = 0;
    uint32_t renderFlags = 0;
};

inline std::vector<ScratchTable> &ScratchTables() {
    static std::vector<ScratchTable> tables;
    return tables;
}

struct EffectTypes : KitFixture {
    SpecialEffect *lists[3] = {};
    SpecialEffect **autoList = &lists[0], **keyed = &lists[1], **high = &lists[2];
    int32_t running = 1;

    static void RecordScratch(OBJ_tdst_GameObject *object) {
        if (object != Effect_gpst_ScratchObject) return KitFixture::Render(object);
        const Geometry *g = Effect_gpst_ScratchGeometry;
        ScratchTable table;
        table.points.assign(g->dst_Point, g->dst_Point + g->l_NbPoints);
        table.uvs.assign(g->dst_UV, g->dst_UV + g->l_NbUVs);
        if (g->dul_Colors) table.colours.assign(g->dul_Colors + 1, g->dul_Colors + 1 + g->l_NbPoints);
        const GeometryElement &e = g->dst_Element[0];
        for (int i = 0; i < e.l_NbTriangles; ++i) {
            const GeometryTriangle &t = e.dst_Triangle[i];
            table.triangles.push_back({{t.auw_Index[0], t.auw_Index[1], t.auw_Index[2]},
                                       {t.auw_UV[0], t.auw_UV[1], t.auw_UV[2]}});
        }
        table.materialIndex = e.l_MaterialId;
        table.renderFlags = GFX_gpst_CurrentDisplay->ul_RenderFlags;
        ScratchTables().push_back(table);
    }

    // The display camera as a 640 x 480 view whose screen is the pixel grid
    // (projection 1, centre 0, viewport at the origin), perspective or not.
    void PixelCamera(bool perspective) {
        DisplayCamera &camera = display->st_Camera;
        if (perspective) camera.ul_Flags |= CAM_C_Flag_Perspective;
        else camera.ul_Flags &= ~CAM_C_Flag_Perspective;
        camera.f_ProjX = camera.f_ProjY = 1.0f;
        camera.f_CenterX = camera.f_CenterY = 0.0f;
        camera.f_ViewWidth = 640.0f;
        camera.f_ViewHeight = 480.0f;
        camera.l_VpPixelX = camera.l_VpPixelY = 0;
    }

    EffectTypes() {
        GEO_Register();
        GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Render = RecordScratch;
        ScratchTables().clear();
        TIM_gf_FrameDelta = 0.02f;
        GFX_gst_AppLinks.pi_LoopRunning = &running;
        MATH_srand(7);
        Matrix_SetIdentity(&display->st_Camera.st_Matrix);
        Matrix_SetIdentity(&display->st_Camera.st_InverseMatrix);
    }
    ~EffectTypes() override {
        for (SpecialEffect **list : {autoList, keyed, high}) Effect_DestroyList(list, 0);
        Effect_FreeScratchGeometry();
        TIM_gf_FrameDelta = 0.0f;
        GFX_gst_AppLinks.pi_LoopRunning = nullptr;
    }
    // One keyed effect of the type made active; its record.
    template <class T> T *Create(int type, int key = 1, OBJ_tdst_GameObject *owner = nullptr) {
        EXPECT_EQ(Effect_CreateWithKey(keyed, type, key, owner), key);
        Effect_SetActiveBit(keyed, key, 0, 1);
        SpecialEffect *effect = Effect_FindByKey(keyed, key);
        return effect ? static_cast<T *>(effect->p_Data) : nullptr;
    }
    // A visible owner object at the position.
    OBJ_tdst_GameObject *VisibleOwner(const MATH_tdst_Vector &at = {0, 0, 0}) {
        OBJ_tdst_GameObject *owner = KitFixture::Make("owner", GRO_C_TypeLOD);
        owner->uc_DisplaySize = 1;
        owner->pst_Matrices->T = at;
        return owner;
    }
    // One pass over the keyed list; the tables it drew.
    std::vector<ScratchTable> Frame(float delta) {
        TIM_gf_FrameDelta = delta;
        ScratchTables().clear();
        Effect_RenderList(keyed, 1);
        return ScratchTables();
    }
};

// Component-wise nearness of two points.
inline ::testing::AssertionResult Near(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, float tolerance = 1e-4f) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}
