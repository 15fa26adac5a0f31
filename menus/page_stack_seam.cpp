#include "menus/page_stack_seam.h"

uint32_t MNU_PageStack_GetPageCount() { return 0; }
void MNU_PageStack_OnKeyDown(uint32_t, uint32_t) {}
void MNU_PageStack_OnKeyUp(uint32_t, uint32_t) {}
void MNU_PageStack_OnMouseDown(uint32_t, uint32_t) {}
void MNU_PageStack_OnMouseUp(uint32_t, uint32_t) {}
void MNU_PageStack_OnDoubleClick(uint32_t, uint32_t) {}
void MNU_PageStack_OnMouseMove(uint32_t, uint32_t) {}
void MNU_PageStack_SetCursor(uint32_t) {}
uint32_t MNU_PageStack_GetCursor() { return 0; }
