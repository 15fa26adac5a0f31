/*
 * Joins the movie module to the engine: small forwards read settings, input, clock and folder or
 * pass on sound, script and loader calls, several with a default or no action where a global
 * object does not exist. Drawing is the larger part: VIDEOENV_Draw has UploadFrame copy the
 * picture into one texture kept between frames, draws the quad, presents and opens the next scene.
 * That texture and its size are the state the drawing functions share, and VIDEOENV_ReleaseDraw
 * drops them.
 */
#include "app/video_env.h"

#include "ai/AItime.h"
#include "ai/builtins/AIgfxeffects.h"
#include "app/app_state.h"
#include "app/frame_clock.h"
#include "app/game_settings.h"
#include "app/input/input_manager_pc.h"
#include "app/local_settings.h"
#include "app/main_loop.h"
#include "app/video.h"
#include "engine/DynamicLoading/cLoader.h"
#include "engine/Text/TEXTload.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_device.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "platform/d3d/device.h"
#include "platform/d3d/resource.h"
#include "platform/debug_output.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sound/sound_interface.h"

#include <cstring>

namespace {

constexpr uint32_t kCapAnySizeTextures = 1u << 11;
constexpr SoundEditorId kLoopEndSound = 0xE0005;
constexpr SoundGroup kLoopEndGroup = 2;

// The frame texture, made by the first draw of a movie at its size.
d3d::Texture *g_texture = nullptr;
int g_textureWidth = 0, g_textureHeight = 0;

// Answers false when the texture cannot be created; a failed lock still answers true, and the draw
// goes on with what the texture held before.
bool UploadFrame(d3d::Device *device, const uint32_t *pixels, int width, int height, int textureWidth,
                 int textureHeight) {
    if (g_texture && (g_textureWidth != textureWidth || g_textureHeight != textureHeight)) VIDEOENV_ReleaseDraw();
    if (!g_texture) {
        if (device->CreateTexture(uint32_t(textureWidth), uint32_t(textureHeight), 1, 0, d3d::FMT_A8R8G8B8,
                                  d3d::POOL_MANAGED, &g_texture) != d3d::OK)
            return false;
        g_textureWidth = textureWidth;
        g_textureHeight = textureHeight;
    }
    d3d::LockedRect locked{};
    if (g_texture->LockRect(0, &locked, nullptr, 0) != d3d::OK) return true;
    // Rows are copied one by one because the texture's pitch can exceed the picture's row: 640
    // pixels are 2560 bytes, while a 1024 wide texture has a pitch of at least 4096. The texture
    // must be no smaller than the picture.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t *>(locked.bits) + size_t(y) * size_t(locked.pitch),
                    pixels + size_t(y) * size_t(width), size_t(width) * 4);
    g_texture->UnlockRect(0);
    return true;
}

// Entered and left with a scene open, since Present belongs outside one. The second clear is for
// the back buffer that follows the present, which may hold an older picture.
void ClearScreen(d3d::Device *device) {
    device->EndScene();
    device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
}

} // namespace

int VIDEOENV_Language() { return g_pLocalSettings ? g_pLocalSettings->GetLanguage() : 0; }
int VIDEOENV_TextLanguage() { return TEXT_GetLanguage(); }
float VIDEOENV_MusicVolume() { return g_pGameSettings ? g_pGameSettings->GetVolume(0) : 1.0f; }
bool VIDEOENV_AnySizeTextures() { return g_pGameSettings && (g_pGameSettings->GetCaps() & kCapAnySizeTextures); }

// Tells whether a button is held, not newly pressed, so it stays true on each call until release.
bool VIDEOENV_SkipButtonDown() {
    return g_pInputManager && (g_pInputManager->GetActionValue(0) > 0.0f || g_pInputManager->GetActionValue(9) > 0.0f);
}

bool VIDEOENV_GamePaused() { return APP_gi_Pause != 0; }
float VIDEOENV_GameTime() { return TIM_gf_GameTime; }

bool VIDEOENV_FixedFrameClock(double &seconds) { return TIM_GetFixedSeconds(&seconds); }

void VIDEOENV_ScreenSize(int &width, int &height) {
    width = int(PCRender_GetBackBufferWidth());
    height = int(PCRender_GetBackBufferHeight());
}

const char *VIDEOENV_MovieFolder() { return APP_GetMovieFolder(); }
bool VIDEOENV_LoaderPresent() { return LOA_gb_SpeedMode && g_pLoader; }

void VIDEOENV_PauseSounds() { SNDITF_PauseAll(); }
void VIDEOENV_ResumeSounds() { SNDITF_ResumeAllFade(1.0f, 0); }
void VIDEOENV_PlayLoopEndSound() { SNDITF_PlayEventAt(nullptr, kLoopEndGroup, kLoopEndSound, 0); }
void VIDEOENV_PauseScriptTime() { AI_EvalFunc_TIMEPause_C(); }
void VIDEOENV_ResumeScriptTime() { AI_EvalFunc_TIMEResume_C(); }
void VIDEOENV_RestartScreenEffect() { AI_EvalFunc_GFXEffect25Restart_C(0, 0.0f, 0.5f, 0.5f); }

// The loader is tested again here because a posted call runs later than the movie thread's own
// check.
void VIDEOENV_EnableLoader(bool enabled) {
    if (g_pLoader) g_pLoader->SetEnabled(enabled);
}

void VIDEOENV_FinishLoader() {
    if (g_pLoader) g_pLoader->Finish();
}

bool VIDEOENV_Draw(const uint32_t *pixels, int width, int height, int textureWidth, int textureHeight,
                   const VIDEO_Vertex quad[4], bool clearFirst) {
    d3d::Device *device = g_pD3DDevice;
    if (!device) return true; // no window: nothing to show the picture on
    // Uploading comes before clearing, so a texture that cannot be made leaves the screen as it
    // was.
    if (!UploadFrame(device, pixels, width, height, textureWidth, textureHeight)) return false;
    if (clearFirst) ClearScreen(device);
    g_PCRenderState.Apply(PCDRAW_NoCulling);
    device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    device->SetRenderState(d3d::RS_ALPHATESTENABLE, 0);
    device->SetRenderState(d3d::RS_ZENABLE, 0);
    device->SetSamplerState(0, d3d::SAMP_MINFILTER, d3d::TEXF_LINEAR);
    device->SetSamplerState(0, d3d::SAMP_MAGFILTER, d3d::TEXF_LINEAR);
    // The texture has a single level, so there are no mipmaps to filter.
    device->SetSamplerState(0, d3d::SAMP_MIPFILTER, d3d::TEXF_NONE);
    device->SetTexture(0, g_texture);
    for (uint32_t stage = 1; stage < 4; ++stage) device->SetTexture(stage, nullptr);
    g_PixelShaders.Select(PCPS_TextureColour);
    PCDynVertexBuffer *buffer = g_BufferMgr.GetDynamicVertexBuffer(4, sizeof(VIDEO_Vertex), PCFVF_ScreenTextured);
    if (buffer) {
        std::memcpy(buffer->Reserve(4), quad, 4 * sizeof(VIDEO_Vertex));
        g_PCShaderState.ResetKey();
        g_PCStream.SetDrawMode(kDrawModeScreenTextured, buffer, nullptr);
        g_PCShaderState.Flush();
        PCIndexBuffer *indices = g_BufferMgr.GetQuadIndexBuffer(1);
        if (indices && g_PCShaderState.CanDraw()) {
            indices->Upload();
            device->SetIndices(indices->DeviceBuffer());
            // The buffer's start is the base vertex: the quad's indices count from 0, so with a
            // start of 100 they reach vertices 100 to 103.
            device->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, int32_t(buffer->Start()), 0, 4, 0, 2);
        }
        buffer->Release();
    }
    g_PixelShaders.Select(PCPS_Modulate2x);
    // States were set above on the device directly, past this object, so what it remembers of them
    // can no longer be relied on.
    g_PCRenderState.Invalidate();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->BeginScene();
    return true;
}

void VIDEOENV_ReleaseDraw() {
    if (g_texture) g_texture->Release();
    g_texture = nullptr;
    g_textureWidth = g_textureHeight = 0;
}

void VIDEOENV_DebugOutput(const char *text) { plat::DebugOutput(text); }
