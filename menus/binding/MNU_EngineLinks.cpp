/*
 * Forwards menu calls to the function pointers in one shared table, so the menus need no direct
 * dependency on the renderer or shell. Each wrapper tests its link at the moment of the call, so
 * links may be filled or replaced later, and an empty one yields a neutral answer instead of a
 * crash.
 */
#include "menus/binding/MNU_EngineLinks.h"

#include "menus/library/MNU_Object.h"

// Zeroed before any constructor of a global object runs, so a call made before the table is filled
// finds null links.
MNU_tdst_EngineLinks MNU_gst_EngineLinks = {};

namespace {

const MNU_tdst_EngineLinks &Links() { return MNU_gst_EngineLinks; }

// A 1280-pixel back buffer over a 640-unit page gives 2.0. The page test also prevents division by
// zero.
float Scale(uint32_t (*display)(), int16_t page) {
    return display && page > 0 ? float(display()) / float(page) : 1.0f;
}

} // namespace

bool MNU_PackIsOpen() { return Links().pfnb_PackIsOpen && Links().pfnb_PackIsOpen(); }

// Clearing first keeps a reused buffer from holding an earlier entry when no pack is open.
bool MNU_ReadPackEntry(const char *name, std::vector<uint8_t> &bytes) {
    bytes.clear();
    return MNU_PackIsOpen() && Links().pfnb_ReadPackEntry && Links().pfnb_ReadPackEntry(name, bytes);
}

const char16_t *MNU_GetWideText(const char *section, const char *key) {
    return Links().pfnsz_GetWideText ? Links().pfnsz_GetWideText(section, key) : u" ";
}

const char *MNU_GetText(const char *section, const char *key) {
    return Links().pfnsz_GetText ? Links().pfnsz_GetText(section, key) : " ";
}

void MNU_SetErrorCode(int32_t code) {
    if (Links().pfnv_SetErrorCode) Links().pfnv_SetErrorCode(code);
}

bool MNU_IsGamePaused() { return Links().pi_PauseFlag && *Links().pi_PauseFlag != 0; }

// Without a flag the request is dropped, and MNU_IsGamePaused still answers false.
void MNU_SetGamePause(bool on) {
    if (Links().pi_PauseFlag) *Links().pi_PauseFlag = on ? 1 : 0;
}

void MNU_ClearGamePause() { MNU_SetGamePause(false); }

int MNU_ProfileCount() { return Links().pfni_ProfileCount ? Links().pfni_ProfileCount() : 0; }
int MNU_SaveError() { return Links().pfni_SaveError ? Links().pfni_SaveError() : 0; }

PCNamedTexture *MNU_CreateTexture(const char *name, const void *data, uint32_t size, uint32_t levels) {
    return Links().pfnp_CreateTexture ? Links().pfnp_CreateTexture(name, data, size, levels) : nullptr;
}

PCNamedTexture *MNU_FindTexture(const char *name) {
    return Links().pfnp_FindTexture ? Links().pfnp_FindTexture(name) : nullptr;
}

void MNU_ReleaseTexture(PCNamedTexture *texture) {
    if (texture && Links().pfnv_ReleaseTexture) Links().pfnv_ReleaseTexture(texture);
}

// Both arrays must hold four values; uv runs left, top, right, bottom.
void MNU_DrawQuad(float left, float top, float right, float bottom, const float uv[4], const uint32_t colours[4],
                  float angle, uint32_t blendMode, const PCNamedTexture *texture) {
    if (Links().pfnv_DrawRotatedQuad)
        Links().pfnv_DrawRotatedQuad(left, top, right, bottom, uv[0], uv[1], uv[2], uv[3], colours[0], colours[1],
                                     colours[2], colours[3], angle, blendMode, texture);
}

float MNU_ScaleX() { return Scale(Links().pfnul_BackBufferWidth, MNU_PageSize.width); }
float MNU_ScaleY() { return Scale(Links().pfnul_BackBufferHeight, MNU_PageSize.height); }
