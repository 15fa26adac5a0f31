/*
 * Keeps an element's keyframes in order and turns a time into a widget state. AddKeyframe builds
 * the ascending order that FindKeyframe's scan relies on; SetTime stores the index found, writes
 * the state into the widget, then fires actions and updates it. Render draws by that stored index.
 */
#include "menus/library/MNU_Element.h"

#include "base/log.h"
#include "menus/library/MNU_Visitor.h"

#include <cstring>

// The size counts the terminator and must be at least 1, as size - 1 would wrap at 0. A null name
// gives an empty string.
void MNU_CopyName(char *out, size_t size, const char *name) {
    size_t length = name ? strnlen(name, size - 1) : 0;
    if (length) std::memcpy(out, name, length);
    out[length] = '\0';
}

void MNU_CElement::Accept(MNU_CVisitor &visitor) { visitor.VisitElement(*this); }

void MNU_CElement::SetName(const char *name) { MNU_CopyName(m_szName, sizeof m_szName, name); }

bool MNU_CElement::AddKeyframe(MNU_CKeyframe *keyframe) {
    // Ownership is taken before any check, so the early return on a duplicate frame deletes the
    // keyframe.
    std::unique_ptr<MNU_CKeyframe> owned(keyframe);
    auto it = m_Keyframes.begin();
    for (; it != m_Keyframes.end() && (*it)->GetFrameIdx() <= keyframe->GetFrameIdx(); ++it) {
        if ((*it)->GetFrameIdx() == keyframe->GetFrameIdx()) {
            LOG_Printf("[Error] MNU_CElement::AddKeyframe() - element \"%s\" has two keyframes at frame %d\n",
                       m_szName, keyframe->GetFrameIdx());
            return false;
        }
    }
    m_Keyframes.insert(it, std::move(owned));
    return true;
}

int MNU_CElement::FindKeyframe(float t, int msPerFrame) const {
    int found = -1;
    for (size_t i = 0; i < m_Keyframes.size(); ++i) {
        if (m_Keyframes[i]->GetTime(msPerFrame) > t) break;
        found = int(i);
    }
    return found;
}

void MNU_CElement::SetTime(float t, int msPerFrame, bool fire) {
    const int previous = m_iCurrentFrame;
    m_iCurrentFrame = FindKeyframe(t, msPerFrame);
    // Before the first keyframe the widget keeps its last state, and Render draws nothing.
    if (m_iCurrentFrame == -1) return;
    const size_t index = size_t(m_iCurrentFrame);
    MNU_CKeyframe *keyframe = m_Keyframes[index].get();
    MNU_CState *state = m_pWidget->GetState();
    // The curve belongs to the later keyframe; with E_NONE there, this state holds until that
    // keyframe is reached. For keyframes at 0.0 and 0.5 seconds, t = 0.2 gives duration 0.5 and
    // elapsed 0.2.
    if (index + 1 < m_Keyframes.size() && m_Keyframes[index + 1]->GetInterpolation() != E_NONE) {
        const MNU_CKeyframe *next = m_Keyframes[index + 1].get();
        float start = keyframe->GetTime(msPerFrame);
        MNU_Transition transition = {keyframe->GetState(), next->GetState(),
                                     {next->GetTime(msPerFrame) - start, t - start, next->GetInterpolation()}};
        state->Interpolate(transition);
    } else {
        state->CopyFrom(*keyframe->GetState());
    }
    if (m_iCurrentFrame != previous && fire) keyframe->ExecuteActions();
    m_pWidget->Update(t);
}

void MNU_CElement::Render() {
    if (!m_bVisible || m_iCurrentFrame == -1) return;
    MNU_NotifyHandlers(m_Handlers, [this](MNU_CElementHandler &h) { return h.OnBeforeDraw(this); });
    m_pWidget->Render();
    MNU_NotifyHandlers(m_Handlers, [this](MNU_CElementHandler &h) { return h.OnAfterDraw(this); });
}

void MNU_CElement::AddHandler(MNU_CElementHandler *handler) {
    MNU_ASSERT(handler);
    m_Handlers.push_back(handler);
}
