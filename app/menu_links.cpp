#include "app/menu_links.h"

#include "ai/AIreference.h"
#include "app/app_state.h"
#include "app/datapack.h"
#include "app/local_settings.h"
#include "app/main_loop.h"
#include "app/profiles.h"
#include "app/saves.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/texture_mgr.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "sound/sound_interface.h"

namespace {

bool PackIsOpen() { return DataPack::GetInstance() != nullptr; }

bool ReadPackEntry(const char *name, std::vector<uint8_t> &bytes) {
    DataPack *pack = DataPack::GetInstance();
    DataPackFile *file = pack ? pack->OpenFile(name) : nullptr;
    if (!file) return false;
    bytes.resize(file->GetSize());
    const bool read = file->Read(file->GetSize(), bytes.data());
    file->Delete();
    if (!read) bytes.clear();
    return read;
}

const char16_t *GetWideText(const char *section, const char *key) {
    return g_pLocalSettings ? g_pLocalSettings->GetWideText(section, key) : u" ";
}

const char *GetText(const char *section, const char *key) {
    return g_pLocalSettings ? g_pLocalSettings->GetText(section, key) : " ";
}

PCNamedTexture *CreateTexture(const char *name, const void *data, uint32_t size, uint32_t levels) {
    return g_PCTextureMgr.CreateTextureFromMemory(name, data, size, levels);
}

PCNamedTexture *FindTexture(const char *name) { return g_PCTextureMgr.FindTexture(name); }
void ReleaseTexture(PCNamedTexture *texture) { g_PCTextureMgr.ReleaseTexture(texture); }

void TextureSize(const PCNamedTexture *texture, uint32_t *width, uint32_t *height) {
    *width = texture->width;
    *height = texture->height;
}

const char *TextureName(const PCNamedTexture *texture) { return texture->name.c_str(); }

bool SoundEnabled() { return SNDITF_SoundOn != 0 && SNDITF_SoundDisabled == 0; }

int PlaySound(OBJ_tdst_GameObject *object, int group, uint32_t editorId) {
    return SNDITF_PlayEventOnObject(object, SoundGroup(group), int(AI_ResolveReference('/', editorId)), 0);
}

} // namespace

void APP_InstallMenuLinks() {
    MNU_tdst_EngineLinks &links = MNU_gst_EngineLinks;
    links.pfnb_PackIsOpen = PackIsOpen;
    links.pfnb_ReadPackEntry = ReadPackEntry;
    links.pfnsz_GetWideText = GetWideText;
    links.pfnsz_GetText = GetText;
    links.pfnv_SetErrorCode = APP_SetErrorCode;
    links.pi_PauseFlag = &APP_gi_Pause;
    links.pfnv_ScanProfiles = PCHD_ScanProfiles;
    links.pfnp_CreateTexture = CreateTexture;
    links.pfnp_FindTexture = FindTexture;
    links.pfnv_ReleaseTexture = ReleaseTexture;
    links.pfnv_TextureSize = TextureSize;
    links.pfnsz_TextureName = TextureName;
    links.pfnv_DrawRotatedQuad = PCGraphics_DrawRotatedQuad;
    links.pfnul_BackBufferWidth = PCRender_GetBackBufferWidth;
    links.pfnul_BackBufferHeight = PCRender_GetBackBufferHeight;
    links.pfni_ProfileCount = PCHD_GetProfileCount;
    links.pfni_SaveError = PCHD_GetSaveStatus;
    links.pfnb_SoundEnabled = SoundEnabled;
    links.pfnb_SoundPlaying = SNDITF_IsEventPlaying;
    links.pfni_PlaySound = PlaySound;
}
