/*
 * Passes keyframes to visitors and runs their actions in the order they were added.
 */
#include "menus/library/MNU_Keyframe.h"

#include "menus/library/MNU_Visitor.h"

void MNU_CKeyframe::Accept(MNU_CVisitor &visitor) { visitor.VisitKeyframe(*this); }

void MNU_CKeyframe::ExecuteActions() {
    for (size_t i = 0; i < m_Actions.size(); ++i) m_Actions[i]->Execute();
}
