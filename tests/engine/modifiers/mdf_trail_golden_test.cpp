// A trail behind a moving point drawn through the PC renderer, against a golden image.
#include "../../graphics/pc/draw_helpers.h"
#include "modifier_draw_fixture.h"
#include "support/render_fixture.h"

#include "engine/OBJects/OBJcreate.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFtrail.h"
#include "graphics/display.h"
#include "graphics/graphic_object.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "platform/window.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHtables.h"
#include "tools/datakit/modifier_writer.h"

#include <cmath>

namespace rendertest {
namespace {

using TrailGolden = ModifierDrawTest;

TEST_F(TrailGolden, smoothRibbonBehindAPointMovingAlongACurve) {
    ASSERT_TRUE(Open("trail test"));
    // Clip space: the camera's world-to-view matrix is the identity and so is the projection.
    Matrix_SetIdentity(&m_display->st_Camera.st_InverseMatrix);
    UseClipSpace();
    // The trail pass draws from the display's base mode, whatever flags the
    // last object drawn left.
    m_display->ul_RenderMask = 0x1 | PCDRAW_NoCulling;
    m_display->ul_RenderFlags = 0;
    for (uint32_t &colour : m_display->pst_WorkBuffer->aul_Colors) colour = 0xFF30C0FFu;

    // One element of width 0.3 on the second axis, centred, smoothed, in world space.
    datakit::PayloadWriter payload;
    payload.Word(0).Word(2).Word(MDF_C_Trail_Smooth | MDF_C_Trail_World | MDF_C_Trail_Centred).Word(1);
    payload.Word(0).Float(0.3f).Key(0xFFFFFFFF).Word(1).Float(0.0f);
    std::vector<uint8_t> list = datakit::ModifierListBuilder().Add(9, 0, payload).Bytes();
    OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    owner->pst_Matrices[0] = MATH_IdentityMatrix;
    LOA_tdst_Cursor cursor = LOA_Cursor(list.data(), uint32_t(list.size()));
    MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers), &cursor, 1, owner);
    ASSERT_FALSE(cursor.b_Failed);

    TIM_gf_FrameDelta = 1.0f / 30.0f;
    for (int frame = 0; frame < 12; ++frame) {
        const float x = -0.8f + 0.13f * float(frame);
        owner->pst_Matrices[0].T = {x, 0.4f * std::sin(3.0f * x), 0.5f};
        PCGraphics_Clear(3, 0xFF000000u);
        MDF_ApplyMasked(owner, MDF_C_Flag_ApplyAtDraw);
        MDF_Trail_DrawQueued();
    }
    EXPECT_TRUE(golden::MatchesGolden("trail_smooth_curve", ReadBack()));
    OBJ_GameObject_Remove(owner);
    MDF_CloseTypes();
}

} // namespace
} // namespace rendertest
