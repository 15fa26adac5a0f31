// Seam: the page stack's input and drawing. No page is ever open; events go nowhere.
#include "menus/menus.h"

uint32_t MNU_CPageStack::GetPageCount() { return 0; }
void MNU_CPageStack::OnKeyDown(const MNU_tdst_KeyEvent &) {}
void MNU_CPageStack::OnKeyUp(const MNU_tdst_KeyEvent &) {}
void MNU_CPageStack::OnMouseDown(const MNU_tdst_MouseEvent &) {}
void MNU_CPageStack::OnMouseUp(const MNU_tdst_MouseEvent &) {}
void MNU_CPageStack::OnDoubleClick(const MNU_tdst_MouseEvent &) {}
void MNU_CPageStack::OnMouseMove(const MNU_tdst_MouseEvent &) {}
void MNU_CPageStack::SetCursor(uint32_t) {}
uint32_t MNU_CPageStack::GetCursor() { return 0; }
void MNU_CPageStack::Render() {}
