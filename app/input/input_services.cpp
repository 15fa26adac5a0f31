/*
 * Connects the input layer to the menus, renderer, settings, data pack and clock through a table
 * of plain function pointers. Small adapters reshape arguments and supply a fallback where a
 * global object may not exist yet. The input code calls through Input_Services, a modifiable copy
 * of the constant defaults. In the other direction, a static initialiser fills INO_gst_InputLinks
 * with calls into the input manager.
 */
#include "app/input/input_services.h"

#include "app/app_state.h"
#include "app/datapack.h"
#include "app/frame_clock.h"
#include "app/input/input_manager_pc.h"
#include "app/local_settings.h"
#include "graphics/pc/pc_render.h"
#include "menus/menus.h"
#include "sdk/INOut/INOjoystick.h"

namespace {

uint32_t PageCount() { return MNU_PageStack_GetPageCount(); }
// The page stack takes one event value, built by the braces from the two words; the order of the
// words must match that event's fields.
void KeyDown(uint32_t key, uint32_t character) { MNU_PageStack_OnKeyDown({key, character}); }
void KeyUp(uint32_t key, uint32_t character) { MNU_PageStack_OnKeyUp({key, character}); }
void MouseDown(uint32_t kind, uint32_t position) { MNU_PageStack_OnMouseDown({kind, position}); }
void MouseUp(uint32_t kind, uint32_t position) { MNU_PageStack_OnMouseUp({kind, position}); }
void DoubleClick(uint32_t kind, uint32_t position) { MNU_PageStack_OnDoubleClick({kind, position}); }
void MouseMove(uint32_t buttons, uint32_t position) { MNU_PageStack_OnMouseMove({buttons, position}); }
bool IsInMenu() { return g_pPCMenuManager && g_pPCMenuManager->IsInMenu(); }

void SetLocalText(const char *section, const char *key, const char *value) {
    if (g_pLocalSettings) g_pLocalSettings->SetText(section, key, value);
}

// Without settings the region is 0, which leaves all three binding slots usable.
int GetRegion() { return g_pLocalSettings ? g_pLocalSettings->GetRegion() : 0; }

// On every failure bytes is left empty, so a partial read never reaches the caller. Delete is
// called whether or not the read succeeded.
bool ReadDataPackEntry(const char *name, std::vector<uint8_t> &bytes) {
    bytes.clear();
    DataPackFile *file = g_pDataPack ? g_pDataPack->OpenFile(name) : nullptr;
    if (!file) return false;
    bytes.resize(file->GetSize());
    bool complete = file->Read(static_cast<uint32_t>(bytes.size()), bytes.data());
    file->Delete();
    if (!complete) bytes.clear();
    return complete;
}

void SetErrorCode(int code) { APP_SetErrorCode(code); }

// Filled by position, so the order must follow the fields of InputServices. Swapping neighbours of
// the same type, such as KeyDown and KeyUp, would still compile.
const InputServices kDefaults = {
    PageCount,
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    DoubleClick,
    MouseMove,
    MNU_PageStack_SetCursor,
    MNU_PageStack_GetCursor,
    IsInMenu,
    PCRender_Screenshot,
    SetLocalText,
    GetRegion,
    ReadDataPackEntry,
    TIM_GetTimeSeconds,
    SetErrorCode,
};

// The button mask below reads the manager and these services through its
// links; they are filled with the program's statics, before anything runs.
const bool kMaskLinked = [] {
    // The lambdas look up g_pInputManager when called, so this assignment does not depend on the
    // manager being constructed first. The clock, menu and error links go through Input_Services
    // and so follow a replaced table.
    INO_gst_InputLinks = {
        .pfnb_Init = [](plat::Window *window) { return g_pInputManager->Init(window); },
        .pfnv_Close = [] { g_pInputManager->Close(); },
        .pfnv_SetDefaultBindings = [] { g_pInputManager->SetDefaultBindings(); },
        .pfnv_Poll = [] { g_pInputManager->Poll(); },
        .pfnv_Reset = [] { g_pInputManager->Reset(false); },
        .pfnf_ActionValue = [](int action) { return g_pInputManager->GetActionValue(action); },
        .pfnf_MouseX = [] { return g_pInputManager->GetMouseX(); },
        .pfnf_MouseY = [] { return g_pInputManager->GetMouseY(); },
        .pfnf_WalkScale = [] { return g_pInputManager->GetWalkScale(); },
        .pfnf_ClockSeconds = [] { return Input_Services().clockSeconds(); },
        .pfnb_IsInMenu = [] { return Input_Services().isInMenu(); },
        .pfnv_SetErrorCode = [](int code) { Input_Services().setErrorCode(code); },
    };
    return true;
}();

} // namespace

InputServices &Input_Services() {
    // Copied on the first call, which makes it usable during static initialisation too. Writing
    // through the returned reference changes what later callers get but not kDefaults.
    static InputServices services = kDefaults;
    return services;
}

const InputServices &Input_DefaultServices() { return kDefaults; }
