// The application's page-stack calls: each reaches the stack of the menu
// system, translating the input records of the devices into the library's
// events; without a system they do nothing and count no page.
#include "menus/binding/MNU_SystemQuarn.h"
#include "menus/menus.h"

namespace {

// The system pointer is looked up again on each call, so the menu system may come or go between
// calls. Null here is what makes the calls below do nothing.
MNU_CPageStack *Stack() { return g_pMenuSystem ? &g_pMenuSystem->GetPageStack() : nullptr; }

// Narrows the character to 16 bits; the key number is kept whole.
MNU_KeyEvent Key(const MNU_tdst_KeyEvent &event) {
    return {int(event.key), uint16_t(event.character)};
}

// Splits the position word into signed halves, so 0x00F00140 gives x 320 and y 240, and a low half
// of 0xFFFF gives x -1.
MNU_MouseEvent Mouse(const MNU_tdst_MouseEvent &event) {
    return {int(event.kind), int16_t(event.position & 0xFFFF), int16_t(event.position >> 16)};
}

} // namespace

void MNU_PageStack_Update(float frameDelta) {
    if (MNU_CPageStack *stack = Stack()) stack->Update(frameDelta);
}

void MNU_PageStack_Render() {
    if (MNU_CPageStack *stack = Stack()) stack->Render();
}

uint32_t MNU_PageStack_GetPageCount() {
    MNU_CPageStack *stack = Stack();
    return stack ? uint32_t(stack->GetPageCount()) : 0;
}

void MNU_PageStack_OnKeyDown(const MNU_tdst_KeyEvent &event) {
    if (MNU_CPageStack *stack = Stack()) stack->OnKeyDown(Key(event));
}

void MNU_PageStack_OnKeyUp(const MNU_tdst_KeyEvent &event) {
    if (MNU_CPageStack *stack = Stack()) stack->OnKeyUp(Key(event));
}

void MNU_PageStack_OnMouseDown(const MNU_tdst_MouseEvent &event) {
    if (MNU_CPageStack *stack = Stack()) stack->OnMouseDown(Mouse(event));
}

void MNU_PageStack_OnMouseUp(const MNU_tdst_MouseEvent &event) {
    if (MNU_CPageStack *stack = Stack()) stack->OnMouseUp(Mouse(event));
}

void MNU_PageStack_OnDoubleClick(const MNU_tdst_MouseEvent &event) {
    if (MNU_CPageStack *stack = Stack()) stack->OnDoubleClick(Mouse(event));
}

void MNU_PageStack_OnMouseMove(const MNU_tdst_MouseEvent &event) {
    if (MNU_CPageStack *stack = Stack()) stack->OnMouseMove(Mouse(event));
}

// Borrows Mouse() to split the word; the kind of 0 is a filler that is not used.
void MNU_PageStack_SetCursor(uint32_t position) {
    MNU_MouseEvent at = Mouse({0, position});
    if (MNU_CPageStack *stack = Stack()) stack->SetCursorPosition({at.x, at.y});
}

// Packs the position the way Mouse() unpacks it; with no menu system it answers 0, the same as a
// cursor at the origin.
uint32_t MNU_PageStack_GetCursor() {
    MNU_CPageStack *stack = Stack();
    if (!stack) return 0;
    MNU_Point cursor = stack->GetCursorPosition();
    // The casts through uint16_t keep a negative x from extending its sign into the half that
    // holds y.
    return uint32_t(uint16_t(cursor.x)) | uint32_t(uint16_t(cursor.y)) << 16;
}
