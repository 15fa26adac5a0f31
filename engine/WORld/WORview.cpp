// Views; see WORview.h.
#include "engine/WORld/WORview.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "graphics/display.h"

// A slot counts as free by its null callback, not by its flags. With three views and a null
// callback in the second, the result is 1 and ul_NbViews stays 3; with all three in use the array
// grows to four and the result is 3. Growing may move the array, so keep the index across calls,
// not a view pointer.
int WOR_View_Add(WOR_tdst_World *world) {
    uint32_t index = 0;
    while (index < world->ul_NbViews && world->pst_View[index].pfnv_Callback) ++index;
    if (index == world->ul_NbViews) {
        world->pst_View = static_cast<WOR_tdst_View *>(
            Allocator::Reallocate(Mem_GetDefaultAllocator(), world->pst_View, (index + 1) * sizeof(WOR_tdst_View)));
        ++world->ul_NbViews;
    }
    // Taken only after the possible reallocation, which can change pst_View.
    WOR_tdst_View *view = &world->pst_View[index];
    std::memset(view, 0, sizeof *view);
    Matrix_SetIdentity(&view->st_CameraMatrix);
    Matrix_SetIdentity(&view->st_SecondMatrix);
    view->uc_Flags = WOR_C_ViewFlag_Used;
    view->pst_Display = GFX_gpst_CurrentDisplay;
    // Slot 0 has just been zeroed, so it needs its own default; copying from view 0 would give it
    // a ratio of 0.
    view->f_Ratio = index == 0 ? 1.0f : world->pst_View[0].f_Ratio;
    view->af_Viewport[2] = view->af_Viewport[3] = 1.0f;
    view->pfnv_Callback = WOR_View_FollowObject;
    return int(index);
}

void WOR_View_FollowObject(WOR_tdst_View *view) {
    // Without a father the camera matrix is left as it was.
    if (view->pst_Father) Matrix_Copy(&view->st_CameraMatrix, view->pst_Father->pst_Matrices);
}

void WOR_View_ForgetObject(const OBJ_tdst_GameObject *object) {
    auto forget = [object](WOR_tdst_World *world) {
        for (uint32_t i = 0; world && world->pst_View && i < world->ul_NbViews; ++i)
            if (world->pst_View[i].pst_Father == object) world->pst_View[i].pst_Father = nullptr;
    };
    // The current world goes first and may be null; the table loop then skips it so it is not
    // walked twice.
    forget(WOR_gpst_CurrentWorld);
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[i];
        if ((entry.ul_Flags & WOR_C_EntryUsed) && entry.pst_World != WOR_gpst_CurrentWorld) forget(entry.pst_World);
    }
}

void WOR_View_SetRect(WOR_tdst_View *view, float x, float y, float width, float height) {
    view->af_Viewport[0] = x;
    view->af_Viewport[1] = y;
    view->af_Viewport[2] = width;
    view->af_Viewport[3] = height;
}

void WOR_View_RunCallbacks(WOR_tdst_World *world) {
    for (uint32_t i = 0; i < world->ul_NbViews; ++i) {
        WOR_tdst_View *view = &world->pst_View[i];
        // The view is fetched again by index on each turn, so a callback that grows the array does
        // not leave this loop on an old pointer.
        if (view->pst_Display && view->pfnv_Callback) view->pfnv_Callback(view);
    }
}

void WOR_View_FreeAll(WOR_tdst_World *world) {
    Mem_Free(world->pst_View);
    world->pst_View = nullptr;
    world->ul_NbViews = 0;
}

void WOR_View_KeepFirst(WOR_tdst_World *world) {
    if (!world->ul_NbViews) return;
    // The array is not shrunk: the dropped records stay allocated beyond the count. View 0 keeps
    // its callback, display and camera matrix.
    for (uint32_t i = 1; i < world->ul_NbViews; ++i) {
        world->pst_View[i].uc_Flags &= uint8_t(~WOR_C_ViewFlag_Used);
        world->pst_View[i].pfnv_Callback = nullptr;
    }
    world->ul_NbViews = 1;
    world->pst_View[0].pst_Father = nullptr;
}

void WOR_View_SetFlags(WOR_tdst_World *world, uint8_t flags) {
    // Bits are only added; those already set stay.
    for (uint32_t i = 0; i < world->ul_NbViews; ++i) world->pst_View[i].uc_Flags |= flags;
}

DisplayData *WOR_GetDisplay(const WOR_tdst_World *world) {
    return world && world->ul_NbViews && world->pst_View ? world->pst_View[0].pst_Display : nullptr;
}
