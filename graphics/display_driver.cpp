// The display driver table's defaults: the PC renderer's entry points, the
// shared no-op bodies in the slots the PC leaves empty.
#include "graphics/display.h"
#include "graphics/pc/pc_entry_points.h"
#include "sdk/stubs.h"

// Fills all 24 driver slots, so that callers can call any of them without a null test. Slots
// without a PC entry point get a shared stub cast to the slot's own signature; those that return a
// value return 0. It must run before Display_AttachWindow, which calls Init and ReserveTextures
// through the table.
int Display_SetDefaultCallbacks(DisplayData *display) {
    DisplayDriver &d = display->st_Driver;
    d.CreateContext = Stub_As<decltype(d.CreateContext), Stub_ReturnZero>();
    d.DestroyContext = Stub_As<decltype(d.DestroyContext), Stub_Nop>();
    d.Init = PCGraphics_Init;
    d.Close = PCGraphics_Close;
    d.Reopen = Stub_As<decltype(d.Reopen), Stub_ReturnZero>();
    d.Clear = PCGraphics_Clear;
    d.DrawRect = PCGraphics_DrawRect;
    d.Flip = PCGraphics_Flip;
    d.SetMatrix = PCGraphics_SetMatrix;
    d.SetCamera = PCGraphics_SetCamera;
    d.DrawElement = PCGraphics_DrawElement;
    d.Request = PCGraphics_Request;
    d.SetRenderFlags = PCGraphics_SetRenderFlags;
    d.DrawSprites = PCGraphics_DrawSprites;
    // Display_AttachWindow still makes this call, which reserves nothing here, and ignores its
    // result.
    d.ReserveTextures = Stub_As<decltype(d.ReserveTextures), Stub_ReturnZero>();
    d.LoadTexture = PCGraphics_LoadTexture;
    d.LoadSecondaryTexture = Stub_As<decltype(d.LoadSecondaryTexture), Stub_ReturnZero>();
    d.LoadPalette = PCGraphics_LoadPalette;
    d.SetTexturePalette = PCGraphics_SetTexturePalette;
    d.Reserved = Stub_As<decltype(d.Reserved), Stub_Nop>();
    d.UnloadTexture = PCGraphics_UnloadTexture;
    d.UnloadPalette = PCGraphics_UnloadPalette;
    d.SetRenderTarget = PCGraphics_SetRenderTarget;
    // Both matrix slots share one body, so a matrix set through either has the same effect.
    d.SetMatrixAlt = PCGraphics_SetMatrix;
    return 1;
}
