// The transition source.
#include "sound/tool/SNDtransition.h"

#include "sound/tool/SNDdeferred.h"

namespace {

// Plays one resource after another through a single output node by swapping the part source
// connected to it. Create builds the first part; the output node then calls back near the end to
// prepare the next one, at the end to switch over, and after a fade to empty the source. SetNext
// feeds this chain and picks its path by m_lSwitching, which is set between the near-end and
// switch callbacks. The two notification pointers here are shared by all transition sources and
// are queued with the source's own m_lContext.
SND_tdpfn_TransitionNotify g_pPartNeeded = nullptr;
SND_tdpfn_TransitionNotify g_pPartSwitched = nullptr;

bool SameKind(const SoundResource *a, const SoundResource *b) {
    return a && b && a->st_Header.l_Kind == b->st_Header.l_Kind;
}

} // namespace

void SND_fn_vSetTransitionNotificationsSnd(SND_tdpfn_TransitionNotify partNeeded,
                                           SND_tdpfn_TransitionNotify partSwitched) {
    g_pPartNeeded = partNeeded;
    g_pPartSwitched = partSwitched;
}

int32_t SoundTransitionSource::Create(const SND_tdstOutputFormat *format, SoundResource *first, SoundResource *next,
                                      const SoundPlayParams *params, SoundTransitionSource **source) {
    auto *made = new SoundTransitionSource;
    if (!made) return -1;
    made->m_stParams.r_Pitch = SND_C_One;
    made->m_stParams.uc_Pan = 64;
    made->m_stParams.ul_Flags = 1;
    made->m_pCurrentResource = first;
    made->m_pNextResource = next;
    // A refused format leaves m_pOutput null, and the && on the next line then keeps the node
    // calls away from it.
    made->m_pOutput = made->SetFormat(format) ? new SoundOutputNode : nullptr;
    bool built = made->m_pOutput && made->m_pOutput->SetFormat(format);
    if (built) {
        made->m_pOutput->SetCallback(SND_C_OutputNearEnd, OnPartNeeded, made);
        made->m_pOutput->SetCallback(SND_C_OutputEndOfData, OnSwitchParts, made);
        made->m_pOutput->SetCallback(SND_C_OutputTransition, OnFinish, made);
        made->m_pOutput->SetCallback(SND_C_OutputSwitchHeard, OnSwitchHeard, made);
        built = SND_fn_lCreatePartSourceSnd(&made->m_pCurrent, SND_fn_pstGetPartDescSnd(first), format, first, params) == 0;
    }
    if (built) {
        made->m_lOutputToPart = made->m_pOutput->Connect(made->m_pCurrent->GetOutputNode());
        built = made->m_lOutputToPart != -1;
    }
    if (!built) {
        // The destructor releases whatever was made so far. *source is written only on success, so
        // a failure leaves the caller's pointer as it was.
        delete made;
        return -1;
    }
    made->SetParams(params);
    *source = made;
    return 0;
}

SoundTransitionSource::~SoundTransitionSource() {
    SND_fn_vReleaseNode(m_pCurrent);
    SND_fn_vReleaseNode(m_pNext);
    SND_fn_vReleaseNode(m_pOutput);
}

// In place, the playing part source takes the next resource and m_pNext is not touched; otherwise
// a new part replaces one prepared earlier. A failed creation leaves m_pNext null, and
// OnSwitchParts then tries the switch on the current part.
void SoundTransitionSource::Prepare(bool inPlace) {
    if (inPlace && m_pCurrent) {
        m_pCurrent->PrepareNext(SND_fn_pstGetPartDescSnd(m_pNextResource), m_pNextResource);
        return;
    }
    SND_fn_vReleaseNode(m_pNext);
    if (SND_fn_lCreatePartSourceSnd(&m_pNext, SND_fn_pstGetPartDescSnd(m_pNextResource), &m_stFormat, m_pNextResource,
                                    &m_stParams) != 0)
        m_pNext = nullptr;
}

int32_t SoundTransitionSource::SetNext(SoundResource *resource) {
    // The near-end callback has already run, so a first resource must be prepared at once. With
    // one already waiting, the new one is queued and replaces an earlier queued one: with B
    // waiting, C and then D leave D queued.
    if (m_lSwitching) {
        if (m_pNextResource) {
            m_pQueuedResource = resource;
        } else {
            m_pNextResource = resource;
            Prepare(SameKind(resource, m_pCurrentResource));
        }
        return 1;
    }
    // The source has run empty, so the part starts right away. It is built and connected before
    // m_pCurrent changes, and a failure returns 0 with the old fields for part and resource kept.
    if (!m_pCurrentResource) {
        SoundPartSource *part = nullptr;
        if (SND_fn_lCreatePartSourceSnd(&part, SND_fn_pstGetPartDescSnd(resource), &m_stFormat, resource, &m_stParams) != 0)
            return 0;
        m_pOutput->Reset();
        m_lOutputToPart = m_pOutput->Connect(part->GetOutputNode());
        if (m_lOutputToPart == -1) {
            SND_fn_vReleaseNode(part);
            return 0;
        }
        SND_fn_vReleaseNode(m_pCurrent);
        m_pCurrent = part;
        m_pCurrentResource = resource;
        return 1;
    }
    // Only recorded here: OnPartNeeded prepares it near the end, so another call before then
    // simply replaces it.
    m_pNextResource = resource;
    return 1;
}

void SoundTransitionSource::OnPartNeeded(void *context, int32_t) {
    auto *source = static_cast<SoundTransitionSource *>(context);
    if (source->m_pNextResource)
        source->Prepare(source->m_lSwitching || SameKind(source->m_pNextResource, source->m_pCurrentResource));
    // Asks once per part: m_lSwitching is still 0 only at the first near-end call, which is why it
    // is set after this test.
    if (g_pPartNeeded && !source->m_lSwitching) SND_fn_vEnqueueDeferredCallSnd(g_pPartNeeded, source->m_lContext);
    source->m_lSwitching = 1;
}

void SoundTransitionSource::OnSwitchParts(void *context, int32_t) {
    auto *source = static_cast<SoundTransitionSource *>(context);
    source->m_pOutput->Disconnect(source->m_lOutputToPart);
    source->m_lOutputToPart = -1;
    if (source->m_pNextResource) {
        if (source->m_pNext) {
            // A fade under way has to go on in the new part, which would otherwise start without
            // the level reached so far.
            if (source->m_lFading && source->m_pCurrent) {
                SND_tdstFadeState state{};
                source->m_pCurrent->GetFadeState(&state);
                source->m_pNext->SetFadeState(&state);
            }
            if (source->m_pCurrent) source->m_pNext->SetSurroundAngle(source->m_pCurrent->GetSurroundAngle());
            SND_fn_vReleaseNode(source->m_pCurrent);
            source->m_pCurrent = source->m_pNext;
            source->m_pNext = nullptr;
        }
        source->m_pCurrentResource = source->m_pNextResource;
        // With A playing, B next and C queued, B is now current, C is next and the queue is empty.
        source->m_pNextResource = source->m_pQueuedResource;
        source->m_pQueuedResource = nullptr;
        SoundResource *now = source->m_pCurrentResource;
        if (source->m_pCurrent && source->m_pCurrent->SwitchTo(SND_fn_pstGetPartDescSnd(now), now)) {
            source->m_pOutput->Reset();
            source->m_lOutputToPart = source->m_pOutput->Connect(source->m_pCurrent->GetOutputNode());
            source->m_pCurrent->SetParams(&source->m_stParams);
        }
    } else {
        // The null m_pCurrentResource is what sends the following SetNext down its path for an
        // empty source.
        source->m_pCurrentResource = source->m_pNextResource = source->m_pQueuedResource = nullptr;
        SND_fn_vReleaseNode(source->m_pCurrent);
    }
    source->m_lSwitching = 0;
}

void SoundTransitionSource::OnFinish(void *context, int32_t) {
    auto *source = static_cast<SoundTransitionSource *>(context);
    source->m_lSwitching = source->m_lFading = 0;
    source->m_pOutput->Disconnect(source->m_lOutputToPart);
    source->m_lOutputToPart = -1;
    SND_fn_vReleaseNode(source->m_pCurrent);
    SND_fn_vReleaseNode(source->m_pNext);
    source->m_pCurrentResource = source->m_pNextResource = source->m_pQueuedResource = nullptr;
    // Called directly, not queued, once the source is empty; nothing here touches the source
    // afterwards.
    if (source->m_pEnd) source->m_pEnd(source->m_pEndArgument);
}

void SoundTransitionSource::OnSwitchHeard(void *context, int32_t) {
    auto *source = static_cast<SoundTransitionSource *>(context);
    if (g_pPartSwitched) SND_fn_vEnqueueDeferredCallSnd(g_pPartSwitched, source->m_lContext);
}

void SoundTransitionSource::SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target,
                                          SND_tdpfn_TransitionEnd end, void *argument) {
    m_pEnd = end;
    m_pEndArgument = argument;
    m_lFading = 1;
    if (m_pCurrent) m_pCurrent->SetVolumeFade(duration, curve, target);
    // The part's fade changes the level; the output node's transition, given the same duration, is
    // what leads to OnFinish.
    m_pOutput->SetTransition(duration, curve);
}

void SoundTransitionSource::Pause() {
    if (m_pCurrent) m_pCurrent->Pause();
    // Only a running node is paused and Resume wakes only a paused one, so a node in another state
    // keeps it.
    if (m_pOutput->m_lState == SND_C_NodeRunning) m_pOutput->m_lState = SND_C_NodePaused;
}

void SoundTransitionSource::Resume() {
    if (m_pCurrent) m_pCurrent->Resume();
    if (m_pOutput->m_lState == SND_C_NodePaused) m_pOutput->m_lState = SND_C_NodeRunning;
}

void SoundTransitionSource::SetPosition(SND_tdstReal seconds) {
    if (m_pCurrent) m_pCurrent->SetPosition(seconds);
}

SND_tdstReal SoundTransitionSource::GetPosition() { return m_pOutput->GetPosition(); }

void SoundTransitionSource::GetGains(SND_tdstReal *left, SND_tdstReal *right) {
    if (m_pCurrent) {
        m_pCurrent->GetGains(left, right);
    } else {
        *left = *right = 0;
    }
}

SoundNode *SoundTransitionSource::GetOutputNode() { return m_pOutput; }

void SoundTransitionSource::SetParams(const SoundPlayParams *params) {
    m_stParams = *params;
    if (m_pCurrent) m_pCurrent->SetParams(&m_stParams);
}

void SoundTransitionSource::SetTrackVolume(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track,
                                           int32_t channel) {
    // A prepared next part gets the change too, or it would be lost at the switch.
    for (SoundPartSource *part : {m_pCurrent, m_pNext})
        if (part) part->SetTrackVolume(level, duration, curve, track, channel);
}

void SoundTransitionSource::SetTrackFade(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track,
                                         int32_t channel) {
    for (SoundPartSource *part : {m_pCurrent, m_pNext})
        if (part) part->SetTrackFade(level, duration, curve, track, channel);
}

void SoundTransitionSource::SetVolumeFade(SND_tdstReal, int32_t, SND_tdstReal) {}
void SoundTransitionSource::SetVolume(SND_tdstReal) {}
void SoundTransitionSource::GetFadeState(SND_tdstFadeState *) {}
void SoundTransitionSource::SetFadeState(const SND_tdstFadeState *) {}
