/*
 * Keeps one shared stack of drawing offsets, of which Apply needs just the top entry.
 */
#include "menus/library/MNU_DisplayStack.h"

#include "base/log.h"

MNU_CDisplayStack &MNU_CDisplayStack::Get() {
    static MNU_CDisplayStack stack;
    return stack;
}

bool MNU_CDisplayStack::Push(const MNU_CState &position) {
    if (m_nStates >= MAX_STACK) {
        LOG_Printf("[Error] MNU_CDisplayStack::Push() - drawing nested deeper than %d levels is skipped\n", MAX_STACK);
        return false;
    }
    // Entries hold accumulated offsets, not steps: MNU_DrawAt applies the old top first, so
    // position 10 inside 100 is stored as 110.
    MNU_CState &entry = m_States[m_nStates++];
    entry.SetRotation(position.GetRotation());
    entry.SetPosition(position.GetPosition());
    return true;
}

void MNU_CDisplayStack::Drop() {
    // A refused Push adds no entry and must not be paired with a Drop.
    MNU_ASSERT(m_nStates > 0);
    --m_nStates;
}

void MNU_CDisplayStack::Apply(MNU_CState &out, const MNU_CState &state) const {
    out.CopyFrom(state);
    if (m_nStates > 0) out.AddOffset(m_States[m_nStates - 1]);
}
