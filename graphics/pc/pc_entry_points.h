// The PC renderer's entry points as the graphics kit calls them: the driver
// slots that Display_SetDefaultCallbacks stores, the letterbox bars and the
// default render state the world render asks for, the renderer's per-frame
// passes, and the reset of the per-object shader key. Main thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

struct DisplayData;
struct DisplayCamera;

int PCGraphics_Init(void *window, DisplayData *display);
int PCGraphics_Close(DisplayData *display);
void PCGraphics_Clear(uint32_t flags, uint32_t colour);
void PCGraphics_DrawRect(float x, float y, float width, float height, uint32_t colour, uint32_t blendMode);
void PCGraphics_Flip();
void PCGraphics_SetMatrix(const MATH_tdst_Matrix *matrix);
void PCGraphics_SetCamera(const DisplayCamera *camera);
void PCGraphics_DrawElement(void *element, const MATH_tdst_Vector *positions, const void *uv, int vertexCount);
// Driver requests (fog, palette refresh, and the ids the PC ignores or warns on).
intptr_t PCGraphics_Request(uint32_t id, intptr_t argument);
void PCGraphics_SetRenderFlags(int32_t texture, uint32_t layerFlags, uint32_t alphaWord);
void PCGraphics_DrawSprites(void *sprites, const MATH_tdst_Vector *positions, int vertexCount);
int PCGraphics_LoadTexture(DisplayData *display, void *texture, void *fileInfo, int number);
int PCGraphics_LoadPalette(DisplayData *display, void *palette, int number);
void PCGraphics_SetTexturePalette(DisplayData *display, int texture, int pixelTexture, int palette, int sharedTexture);
void PCGraphics_UnloadTexture(DisplayData *display, int number);
void PCGraphics_UnloadPalette(DisplayData *display, int number);
void PCGraphics_SetRenderTarget(int target, int clear);

// Post-processing, then the two cinema bars of f_LetterboxHeight.
void PCGraphics_DrawLetterbox(DisplayData *display);
void PCGraphics_SetDefaultRenderState();

// Per-frame passes after a view's objects: the shadow receivers; then the
// glow-mask replay, the occlusion queries and the water pass, each when its
// video option and capability are on.
void PCGraphics_RenderShadowReceivers();
void PCGraphics_RenderOptionalPasses();

// Back to the default per-object shader key (bone count 0).
void PCShaderState_ResetKey();
