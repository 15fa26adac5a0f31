/*
 * Carries out keyframe actions on the area their link holds: a frame jump sets the area's time,
 * while stop and continue switch its playing flag.
 */
#include "menus/library/MNU_Action.h"

#include "base/log.h"
#include "menus/library/MNU_Area.h"
#include "menus/library/MNU_Keyframe.h"
#include "menus/library/MNU_Visitor.h"

namespace {

int g_nesting = 0; // GotoFrame actions executing now, one inside the other

} // namespace

void MNU_CGotoFrameAction::Accept(MNU_CVisitor &visitor) { visitor.VisitGotoFrameAction(*this); }

void MNU_CGotoFrameAction::Execute() {
    MNU_CArea *area = m_Link.m_pArea;
    if (!area) return;
    // The sixteenth nested jump finds the counter at 15 and still runs; a seventeenth finds 16 and
    // returns before the counter is touched.
    if (g_nesting >= kMaxNesting) {
        LOG_Printf("[Error] MNU_CGotoFrameAction::Execute() - jump of \"%s\" to frame %d nested deeper than %d "
                   "jumps is skipped\n",
                   area->GetName(), m_iFrameIdx, kMaxNesting);
        return;
    }
    // The counter has to be raised before SetTime, because actions fired there re-enter this
    // method before it returns.
    ++g_nesting;
    area->SetTime(MNU_FrameTime(m_iFrameIdx, area->GetMsPerFrame()), true);
    --g_nesting;
}

void MNU_CStopAction::Accept(MNU_CVisitor &visitor) { visitor.VisitStopAction(*this); }

void MNU_CStopAction::Execute() {
    if (m_Link.m_pArea) m_Link.m_pArea->SetPlaying(false);
}

void MNU_CContinueAction::Accept(MNU_CVisitor &visitor) { visitor.VisitContinueAction(*this); }

void MNU_CContinueAction::Execute() {
    if (m_Link.m_pArea) m_Link.m_pArea->SetPlaying(true);
}
