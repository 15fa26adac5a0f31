// Views: the cameras of a world.
//
// A world owns an array of view records, ul_NbViews long. A view with a null
// callback is a free slot that the next WOR_View_Add reuses. Each world frame
// runs, in index order, the callback of every view that has a display and a
// callback; the default callback makes the camera follow the attached object.
// A new view draws on the display made at start-up, with the ratio of view 0.
// Engine thread.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

struct DisplayData;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct WOR_tdst_View;

using WOR_tdpfnv_ViewCallback = void (*)(WOR_tdst_View *view);

constexpr uint8_t WOR_C_ViewFlag_Used = 0x1;
constexpr uint8_t WOR_C_ViewFlag_Reset = 0x2; // set on the views a world reset keeps

struct WOR_tdst_View {
    MATH_tdst_Matrix st_CameraMatrix;
    MATH_tdst_Matrix st_SecondMatrix;
    OBJ_tdst_GameObject *pst_Father; // the object the default callback follows
    uint8_t uc_Flags;
    DisplayData *pst_Display; // null: the world frame skips the view
    float f_Ratio;
    float af_Viewport[4]; // x, y, width, height in screen units
    WOR_tdpfnv_ViewCallback pfnv_Callback; // null: a free slot
};

// Name map: WOR_AddView = WOR_View_Add.
// Index of the new view: the first free slot, else one more record.
int WOR_View_Add(WOR_tdst_World *world);
void WOR_View_FollowObject(WOR_tdst_View *view);
// A removed object: every view of the current world and of the world table
// that follows it stops following it and keeps its last camera matrix.
void WOR_View_ForgetObject(const OBJ_tdst_GameObject *object);
void WOR_View_SetRect(WOR_tdst_View *view, float x, float y, float width, float height);
// The per-frame callbacks of the world's views, in index order.
void WOR_View_RunCallbacks(WOR_tdst_World *world);
void WOR_View_FreeAll(WOR_tdst_World *world);
// The views of a world reset: every view past the first is let go (used flag
// and callback cleared) and the count becomes 1; the first view follows no
// object any more.
void WOR_View_KeepFirst(WOR_tdst_World *world);
// Sets the flag bits on every view of the world.
void WOR_View_SetFlags(WOR_tdst_World *world, uint8_t flags);
// The first view's display, or null.
DisplayData *WOR_GetDisplay(const WOR_tdst_World *world);
