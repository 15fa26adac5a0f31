#include "graphics/pc/pc_entry_points.h"

int PCGraphics_Init(void *, DisplayData *) { return 0; }
int PCGraphics_Close(DisplayData *) { return 0; }
void PCGraphics_Clear(uint32_t, uint32_t) {}
void PCGraphics_DrawRect(float, float, float, float, uint32_t, uint32_t) {}
void PCGraphics_Flip() {}
void PCGraphics_SetMatrix(const MATH_tdst_Matrix *) {}
void PCGraphics_SetCamera(const DisplayCamera *) {}
void PCGraphics_DrawElement(void *, const MATH_tdst_Vector *, const void *, int) {}
intptr_t PCGraphics_Request(uint32_t, intptr_t) { return 0; }
void PCGraphics_SetRenderFlags(int32_t, uint32_t, uint32_t) {}
void PCGraphics_DrawSprites(void *, const MATH_tdst_Vector *, int) {}
int PCGraphics_LoadTexture(DisplayData *, void *, void *, int) { return 0; }
int PCGraphics_LoadPalette(DisplayData *, void *, int) { return 0; }
void PCGraphics_SetTexturePalette(DisplayData *, int, int, int, int) {}
void PCGraphics_UnloadTexture(DisplayData *, int) {}
void PCGraphics_UnloadPalette(DisplayData *, int) {}
void PCGraphics_SetRenderTarget(int, int) {}
void PCGraphics_DrawLetterbox(DisplayData *) {}
void PCGraphics_SetDefaultRenderState() {}
void PCGraphics_RenderShadowReceivers() {}
void PCGraphics_RenderOptionalPasses() {}
