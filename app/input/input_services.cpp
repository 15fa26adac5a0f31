#include "app/input/input_services.h"

#include "app/app_state.h"
#include "app/datapack.h"
#include "app/frame_clock.h"
#include "app/local_settings.h"
#include "graphics/screenshot_seam.h"
#include "menus/menus.h"

namespace {

uint32_t PageCount() { return MNU_PageStack_GetPageCount(); }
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

int GetRegion() { return g_pLocalSettings ? g_pLocalSettings->GetRegion() : 0; }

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
    PCRender_RequestScreenshot,
    SetLocalText,
    GetRegion,
    ReadDataPackEntry,
    TIM_GetTimeSeconds,
    SetErrorCode,
};

} // namespace

InputServices &Input_Services() {
    static InputServices services = kDefaults;
    return services;
}

const InputServices &Input_DefaultServices() { return kDefaults; }
