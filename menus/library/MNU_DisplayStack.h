// The offsets of nested drawing: an instance widget pushes the position its
// area is drawn at, and everything drawn meanwhile is moved by the top entry.
// Each push is paired with a drop in the same drawing call, so the stack is
// empty between frames. It holds MAX_STACK entries: a deeper nesting (data
// can nest instances) is refused and that drawing is skipped.
#pragma once

#include "menus/library/MNU_State.h"

class MNU_CDisplayStack {
public:
    static constexpr int MAX_STACK = 10;

    static MNU_CDisplayStack &Get();

    // False, with a logged line, when the stack is full: draw nothing then.
    bool Push(const MNU_CState &position);
    void Drop();
    // out = state moved by the top entry's offset.
    void Apply(MNU_CState &out, const MNU_CState &state) const;
    int GetCount() const { return m_nStates; }

private:
    MNU_CState m_States[MAX_STACK];
    int m_nStates = 0;
};

// Draws with the offset in force moved by position: pushes the moved offset,
// draws, drops; draws nothing when the stack is full.
template <class Draw>
void MNU_DrawAt(MNU_Point position, Draw draw) {
    MNU_CDisplayStack &stack = MNU_CDisplayStack::Get();
    MNU_CState at, moved;
    at.SetPosition(position);
    stack.Apply(moved, at);
    if (!stack.Push(moved)) return;
    draw();
    stack.Drop();
}
