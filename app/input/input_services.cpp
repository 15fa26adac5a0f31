#include "app/input/input_services.h"

#include "app/data_pack_seam.h"
#include "app/app_state.h"
#include "app/frame_clock.h"
#include "app/local_settings_seam.h"
#include "graphics/screenshot_seam.h"
#include "menus/menus.h"
#include "menus/page_stack_seam.h"

namespace {

bool IsInMenu() { return g_pPCMenuManager && g_pPCMenuManager->IsInMenu(); }

const InputServices kDefaults = {
    MNU_PageStack_GetPageCount,
    MNU_PageStack_OnKeyDown,
    MNU_PageStack_OnKeyUp,
    MNU_PageStack_OnMouseDown,
    MNU_PageStack_OnMouseUp,
    MNU_PageStack_OnDoubleClick,
    MNU_PageStack_OnMouseMove,
    MNU_PageStack_SetCursor,
    MNU_PageStack_GetCursor,
    IsInMenu,
    PCRender_RequestScreenshot,
    PCLocalSettings_SetText,
    PCLocalSettings_GetRegion,
    DataPack_ReadEntry,
    TIM_GetTimeSeconds,
    APP_SetErrorCode,
};

} // namespace

InputServices &Input_Services() {
    static InputServices services = kDefaults;
    return services;
}

const InputServices &Input_DefaultServices() { return kDefaults; }
