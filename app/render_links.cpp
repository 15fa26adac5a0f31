/*
 * Gives the PC renderer its application callbacks through PCRender_gst_Links. The renderer pulls
 * settings with ReadSettings and pushes capabilities and screen size back, and each adapter
 * tolerates a missing manager.
 */
#include "app/render_links.h"

#include "app/app_state.h"
#include "app/game_settings.h"
#include "app/input/input_manager_pc.h"
#include "app/video.h"
#include "graphics/pc/pc_links.h"

namespace {

void ReadSettings(PCRenderSettings &out) {
    // Resetting first gives the renderer plain defaults when no settings manager exists.
    out = PCRenderSettings{};
    GameSettingsMgr *settings = g_pGameSettings;
    if (!settings) return;
    const GameVideoRecord &video = *settings->GetVideoBlock();
    out.width = uint32_t(video.width);
    out.height = uint32_t(video.height);
    out.bitDepth = video.depth;
    out.fullScreen = video.fullScreen != 0;
    out.vsyncOff = video.flags[VIDEO_VSyncOff] != 0;
    out.water = video.flags[VIDEO_Water] != 0;
    // Stored as a percentage: 120 becomes 1.2.
    out.gamma = float(video.gamma) / 100.0f;
    out.caps = settings->GetCaps();
    out.caps2 = settings->GetCaps2();
    // Packs flag n into bit n, so flag 3 adds 8.
    for (int option = 0; option < VIDEO_FlagCount; ++option)
        if (video.flags[option]) out.options |= 1u << option;
    out.textureFilter = video.filtering;
    out.shadowLevel = video.shadows;
}

void WriteCaps(uint32_t caps) {
    if (g_pGameSettings) g_pGameSettings->SetCaps(caps);
}

void NotifyScreenSize(uint32_t width, uint32_t height) {
    if (g_pInputManager) g_pInputManager->NotifyScreenSize(width, height);
}

} // namespace

void APP_InstallRenderLinks() {
    // Filled by position, so the order must follow the struct's members.
    PCRender_gst_Links = {ReadSettings, WriteCaps, APP_SetErrorCode, APP_GetWorkingDirectory, NotifyScreenSize,
                          VIDEO_OnDeviceReset};
}
