// Seam: what the input layer calls of the menu library's page stack, until the
// menus are built. No page is ever open and no event goes anywhere. A position
// word holds x in its low and y in its high 16 bits.
#pragma once

#include <cstdint>

uint32_t MNU_PageStack_GetPageCount();
void MNU_PageStack_OnKeyDown(uint32_t key, uint32_t character);
void MNU_PageStack_OnKeyUp(uint32_t key, uint32_t character);
void MNU_PageStack_OnMouseDown(uint32_t kind, uint32_t position);
void MNU_PageStack_OnMouseUp(uint32_t kind, uint32_t position);
void MNU_PageStack_OnDoubleClick(uint32_t kind, uint32_t position);
void MNU_PageStack_OnMouseMove(uint32_t buttons, uint32_t position);
void MNU_PageStack_SetCursor(uint32_t position);
uint32_t MNU_PageStack_GetCursor();
