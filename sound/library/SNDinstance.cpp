// The instance list, play handles, creation and release of instances, and
// the play request with its dispatch over the event types.
#include "sound/library/SNDinstance.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDres.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"
#include "sound/sound_interface.h"

#include <cstring>

namespace {

// Turns play requests into running instances and keeps them in one doubly linked list.
// SND_fn_lPlayEventSnd hands a request to Dispatch, which picks a handler by event type; the
// handlers create instances, and the containers call Dispatch again for the event they lead to.
// Only the outermost instance is linked into the list, after the dispatch has succeeded, while a
// container's inner sound hangs on its p_Child. Release goes the same way down, from the container
// to its child. Code that may release instances while going through the list uses
// SND_tdstInstanceWalk, whose position Unlink corrects.
struct InstanceList {
    SoundInstance *p_Head = nullptr, *p_Tail = nullptr;
    int32_t l_Count = 0;
    uint32_t ul_NextHandle = 1;
    SND_tdstInstanceWalk *p_Walks = nullptr;
} g_List;

// The number is passed on as a byte offset, and its meaning depends on the event type: 16 is the
// fade length of a StopNGo but the curve of a plain stop.
int32_t EventWord(const SoundEvent *event, uint32_t byte) { return SND_fn_lEventWordSnd(event, byte); }

int32_t NewHandle() {
    int32_t handle = int32_t(g_List.ul_NextHandle++);
    // The counter returns to 1 after 0xFFFFFFFE has been given out. Counting this way never yields
    // -1 or 0, the two answers by which SND_fn_lPlayEventSnd reports failure.
    if (g_List.ul_NextHandle == 0xFFFFFFFFu) g_List.ul_NextHandle = 1;
    return handle;
}

// Takes the instance out without freeing it. Active walks about to visit it are moved to its
// successor first, or they would step onto freed memory.
void Unlink(SoundInstance *instance) {
    for (SND_tdstInstanceWalk *walk = g_List.p_Walks; walk; walk = walk->p_Outer)
        if (walk->p_Following == instance) walk->p_Following = instance->p_Next;
    (instance->p_Previous ? instance->p_Previous->p_Next : g_List.p_Head) = instance->p_Next;
    (instance->p_Next ? instance->p_Next->p_Previous : g_List.p_Tail) = instance->p_Previous;
    // Release looks at this flag to decide whether to unlink; children, which are never linked,
    // keep it at 0.
    instance->l_Listed = 0;
    --g_List.l_Count;
}

// Directly after the first instance of the same object and group, else at the tail.
void Link(SoundInstance *instance) {
    // The tail is the fallback, and null in an empty list. With A and C of one object and B of
    // another in the order A, B, C, a new instance for the first object gives A, new, B, C.
    SoundInstance *after = g_List.p_Tail;
    for (SoundInstance *at = g_List.p_Head; at; at = at->p_Next)
        if (at->l_Object == instance->l_Object && at->l_Group == instance->l_Group) {
            after = at;
            break;
        }
    // Both own links are set before the neighbours are changed, because the old successor is read
    // from the instance in front.
    instance->p_Previous = after;
    instance->p_Next = after ? after->p_Next : nullptr;
    (instance->p_Next ? instance->p_Next->p_Previous : g_List.p_Tail) = instance;
    (after ? after->p_Next : g_List.p_Head) = instance;
    instance->l_Listed = 1;
    ++g_List.l_Count;
}

void DestroyTimer(SND_tdhTimer *timer) {
    if (*timer != SND_C_InvalidTimer) SND_fn_vDestroyTimer(*timer);
    *timer = SND_C_InvalidTimer;
}

// The channel of a new leaf: shared with a leaf (or a container's child) of the same object and group.
int32_t ChannelOf(const SoundEvent *event, int32_t object, int32_t group) {
    // An event with a zero here takes no channel and gets -1.
    if (!EventWord(event, 64)) return -1;
    // Without a leaf to share with, the new channel is one above the largest in use: 1 for an
    // empty list, 4 when 1 and 3 are taken. Gaps are not filled, and leaves at -1 do not count.
    int32_t largest = 0;
    for (SoundInstance *at = g_List.p_Head; at; at = at->p_Next) {
        const SoundInstance *leaf = at->l_Kind == SND_C_LeafInstance ? at : at->p_Child;
        // A container's child that is itself a container carries no channel.
        if (!leaf || leaf->l_Kind != SND_C_LeafInstance) continue;
        // The other leaf's event must use channels too, since its l_Channel would otherwise be -1.
        if (leaf->l_Object == object && leaf->l_Group == group && EventWord(leaf->p_Event, 64)) return leaf->l_Channel;
        if (leaf->l_Channel > largest) largest = leaf->l_Channel;
    }
    return largest + 1;
}

// Makes an instance with a fresh handle but does not link it; that is left to
// SND_fn_lPlayEventSnd. Null means the limit was reached or memory ran out, and whoever gets the
// instance must release it if a later step fails.
SoundInstance *Create(int32_t kind, SoundEvent *event, int32_t referenceKind, int32_t object, int32_t group) {
    // The count covers linked instances only, so children and instances still being built are not
    // part of it.
    if (g_List.l_Count >= SND_C_MaxInstances) {
        SND_fn_vDisplayErrorEx(21, "", 3);
        return nullptr;
    }
    auto *instance = static_cast<SoundInstance *>(SND_fn_pvMallocSnd_Real(sizeof(SoundInstance), nullptr));
    if (!instance) return nullptr;
    std::memset(instance, 0, sizeof *instance);
    instance->l_Active = 1;
    instance->p_Event = event;
    instance->l_ReferenceKind = referenceKind;
    instance->l_Object = object;
    instance->l_Group = group;
    instance->l_Handle = NewHandle();
    instance->l_Kind = kind;
    // Zero from the memset is not the mark for "none" in these fields. Release stops a voice or
    // destroys a timer whenever the field differs from its mark, so they are set before anything
    // can fail.
    instance->h_FadeIn = instance->h_FadeOut = instance->h_PauseFade = SND_C_InvalidTimer;
    instance->h_Voice = SND_C_NoVoice;
    instance->l_Channel = -1;
    if (kind == SND_C_LeafInstance) {
        // The new leaf is not in the list yet, so the search cannot find it.
        instance->l_Channel = ChannelOf(event, object, group);
        instance->r_StartPitch = SND_fn_rGetEventRandomPitchSnd(event);
        instance->p_Resource = SND_fn_pGetEventResourceSnd(event);
    } else if (kind == SND_C_SwitchInstance)
        instance->l_SwitchValue = -2;
    return instance;
}

// What one play needs, handed down through nested events; containers copy it and exchange the
// event. A null p_Params makes the leaf compute its own 3D part, and a fade of zero or less leaves
// the event's own fade-in in force.
struct Request {
    int32_t l_ReferenceKind, l_Object, l_Group;
    SoundEvent *p_Event;
    int32_t l_Value;
    float f_FadeSeconds;
    int32_t l_FadeCurve;
    const SoundPlayParams *p_Params;
};

// Declared early because the container handlers call it again. False means failure; true with a
// null result means the event did its work without leaving an instance, as a stop or a reverb
// change does.
bool Dispatch(const Request &request, SoundInstance **out);

void NotLoaded(const SoundEvent *event) {
    SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("Sound3D cannot play event 0x%x; event is not loaded.",
                                                     SND_fn_ulGetEventEditorIdSnd(event)));
}

bool PlayLeaf(const Request &request, SoundInstance **out) {
    // Checked before an instance is made, so an event without a resource costs nothing to refuse.
    SoundResource *resource = SND_fn_pGetEventResourceSnd(request.p_Event);
    if (!resource) return false;
    SoundInstance *leaf = Create(SND_C_LeafInstance, request.p_Event, request.l_ReferenceKind, request.l_Object, request.l_Group);
    if (!leaf) return false;
    if (request.f_FadeSeconds > 0.0f) {
        leaf->r_FadeInDuration = SND_fn_rFloatToRealSnd(request.f_FadeSeconds);
        leaf->l_FadeInCurve = request.l_FadeCurve;
    } else {
        leaf->r_FadeInDuration = SND_fn_rGetEventFadeInSnd(request.p_Event);
        leaf->l_FadeInCurve = SND_fn_lGetEventFadeInCurveSnd(request.p_Event);
    }
    SoundPlayParams params{};
    SND_tdstLayerValues values{};
    // Parameters handed in replace the 3D computation; the copy lets the leaf's part be added
    // without changing the caller's record.
    if (request.p_Params) params = *request.p_Params;
    else SND_fn_vCompute3DParamsSnd(&params, request.l_Object, request.l_ReferenceKind, request.l_Group);
    SND_fn_vComputeLeafParamsSnd(leaf, &params, &values);
    // Minus one in 16.16 marks a default duration elsewhere in this file, so it counts as a fade
    // although it is negative.
    if (leaf->r_FadeInDuration > 0 || leaf->r_FadeInDuration == -SND_C_One) {
        leaf->h_FadeIn = SND_fn_lCreateTimer();
        leaf->r_FadeInElapsed = 0;
        // Written after the leaf's part is computed, so the voice starts silent instead of being
        // heard at full volume before the fade takes hold.
        params.r_Volume = SND_C_SilenceDb;
    }
    leaf->h_Voice = SND_fn_lPlayResSnd(resource, leaf->l_Channel, &params, EventWord(request.p_Event, 48), &values);
    if (leaf->h_Voice == SND_C_NoVoice) {
        // The leaf has no voice here, but it may hold a fade timer, which the release destroys.
        SND_fn_vReleaseInstanceSnd(leaf);
        return false;
    }
    leaf->l_FadeInWaiting = 0;
    // Position 0 means the voice has not moved yet. The timer is held and the flag records it, so
    // that waiting time does not use up the fade.
    if (leaf->h_FadeIn != SND_C_InvalidTimer && SND_fn_rGetVoicePositionSnd(leaf->h_Voice) == 0) {
        // The fade starts when the voice does.
        SND_fn_vPauseTimer(leaf->h_FadeIn);
        leaf->l_FadeInWaiting = 1;
    }
    *out = leaf;
    return true;
}

// The StopNGo's stop: the request's fade when given, else the event's.
void StopForGo(const Request &request) {
    // The event's own length is passed on unresolved, including the default mark. A request of 0.5
    // seconds replaces it with 32768 and brings its own curve.
    SND_tdstReal duration = EventWord(request.p_Event, 16);
    int32_t curve = EventWord(request.p_Event, 20);
    if (request.f_FadeSeconds > 0.0f) {
        duration = SND_fn_rFloatToRealSnd(request.f_FadeSeconds);
        curve = request.l_FadeCurve;
    }
    // A non-zero word stops everything of the object in the group; otherwise only instances of the
    // one target event are stopped.
    if (EventWord(request.p_Event, 28)) SND_fn_vStopListByObjectSnd(request.l_Object, request.l_Group, duration, curve);
    else SND_fn_vStopListByEventSnd(request.l_Object, request.l_Group, SND_fn_pGetEventPointerSnd(request.p_Event, 8),
                                    duration, curve);
}

// Stops sounds and then plays another event, either at once or after the stopped ones have ended.
// In the waiting case the instance comes back with a list of handles and no child.
bool PlayStopNGo(const Request &request, SoundInstance **out) {
    const SoundEvent *event = request.p_Event;
    SoundEvent *target = SND_fn_pGetEventPointerSnd(event, 8);
    bool allOfObject = EventWord(event, 28) != 0;
    bool atOnce;
    // With the default mark, only the default length decides: zero means no wait. Otherwise a zero
    // length, the event's own flag, or a single target that does not fade on stop leads to the
    // immediate path.
    if (EventWord(event, 16) == -SND_C_One) atOnce = SND_fn_rGetFadeDefaultDurationSnd(4) == 0;
    else atOnce = EventWord(event, 16) == 0 || EventWord(event, 24) || (!allOfObject && target && !EventWord(target, SND_C_EventFadeOnStop));
    if (!target) atOnce = true; // nothing to wait for
    SoundInstance *stopNGo = Create(SND_C_StopNGoInstance, request.p_Event, request.l_ReferenceKind, request.l_Object, request.l_Group);
    if (!stopNGo) return false;
    if (!atOnce) {
        // Handles are gathered before the stop is issued, as the stop may take instances out of
        // the list. The StopNGo is not linked yet, so it cannot end up waiting for itself.
        for (SoundInstance *at = g_List.p_Head; at; at = at->p_Next) {
            if (at->l_Object != request.l_Object || at->l_Group != request.l_Group || (!allOfObject && at->p_Event != target))
                continue;
            // The entry keeps a handle rather than a pointer, so an instance that has ended
            // meanwhile is simply not found.
            auto *entry = static_cast<SND_tdstWaitEntry *>(SND_fn_pvMallocSnd_Real(sizeof(SND_tdstWaitEntry), nullptr));
            if (!entry) {
                // A partial wait list is thrown away. The count is then zero, and the play
                // continues on the immediate path.
                for (SND_tdstWaitEntry *made = stopNGo->p_WaitHead, *next; made; made = next) {
                    next = made->p_Next;
                    SND_fn_vFreeSnd(made);
                }
                stopNGo->p_WaitHead = stopNGo->p_WaitTail = nullptr;
                stopNGo->l_WaitCount = 0;
                SND_fn_vDisplayErrorEx(10, "Cannot launch StopNGo event correctly, out of memory.", 3);
                break;
            }
            *entry = {at->l_Handle, nullptr, stopNGo->p_WaitTail};
            (stopNGo->p_WaitTail ? stopNGo->p_WaitTail->p_Next : stopNGo->p_WaitHead) = entry;
            stopNGo->p_WaitTail = entry;
            ++stopNGo->l_WaitCount;
        }
        // Nothing to wait for, for instance because no matching instance is playing, falls through
        // to the immediate play.
        if (stopNGo->l_WaitCount) {
            StopForGo(request);
            *out = stopNGo;
            return true;
        }
    }
    StopForGo(request);
    Request go = request;
    go.p_Event = SND_fn_pGetEventPointerSnd(event, 12);
    // The request's fade was meant for the stop, so the following event starts with its own
    // fade-in.
    go.f_FadeSeconds = 0.0f;
    go.l_FadeCurve = 0;
    // A missing or failed second event releases the StopNGo and reports failure, although the stop
    // has already been issued by then.
    if (!go.p_Event || !Dispatch(go, &stopNGo->p_Child)) {
        SND_fn_vReleaseInstanceSnd(stopNGo);
        return false;
    }
    *out = stopNGo;
    return true;
}

// Reads a game variable of the object, plays the event chosen for its value and wraps the result
// in a container.
bool PlaySwitch(const Request &request, SoundInstance **out) {
    int32_t value = SND_fn_lGetGroupVariableSnd(request.l_Group, request.l_Object, EventWord(request.p_Event, 12));
    SoundEvent *target = SND_fn_pGetSwitchTargetSnd(request.p_Event, value);
    // A value without a target is no failure: the caller gets true and no instance.
    if (!target) return true;
    SoundInstance *container = Create(SND_C_SwitchInstance, request.p_Event, request.l_ReferenceKind, request.l_Object, request.l_Group);
    if (!container) return false;
    container->l_SwitchValue = value;
    // The copy keeps the fade and any given parameters, so they apply to the chosen event.
    Request child = request;
    child.p_Event = target;
    // The child is reached only through p_Child; in the list the container stands for both.
    if (!Dispatch(child, &container->p_Child)) {
        SND_fn_vReleaseInstanceSnd(container);
        return false;
    }
    *out = container;
    return true;
}

// Changes the volume of a track, a group or one object. The default mark is replaced by the
// default length and curve before any of the three is called.
void ChangeVolume(const Request &request) {
    const SoundEvent *event = request.p_Event;
    SND_tdstReal duration = EventWord(event, 16);
    int32_t curve = EventWord(event, 20);
    if (duration == -SND_C_One) {
        duration = SND_fn_rGetFadeDefaultDurationSnd(5);
        curve = SND_fn_lGetFadeDefaultCurveSnd(5);
    }
    SND_tdstReal target = EventWord(event, 12);
    // Anything but -1 here selects a track, with the next word as its channel. Otherwise a
    // non-zero word at 8 means the whole group and zero means the single object.
    if (EventWord(event, 24) != -1) SND_fn_vSetTrackVolumeTool(target, duration, curve, EventWord(event, 24), EventWord(event, 28));
    else {
        // The fade functions take float seconds, so a stored 98304 becomes 1.5.
        float seconds = float(duration) / 65536.0f;
        if (EventWord(event, 8)) ChangeVolumeForGroupWithFade(request.l_Group, target, seconds, curve);
        else ChangeVolumeForObjectWithFade(request.l_Group, request.l_Object, target, seconds, curve);
        SND_fn_vSynchroSound();
    }
}

bool Dispatch(const Request &request, SoundInstance **out) {
    *out = nullptr;
    const SoundEvent *event = request.p_Event;
    // Checked here as well as in SND_fn_lPlayEventSnd, because events reached through a switch or
    // a StopNGo arrive only by this way.
    if (!EventWord(event, SND_C_EventLoaded)) {
        NotLoaded(event);
        return false;
    }
    switch (EventWord(event, SND_C_EventType)) {
    case EVENT_PLAY:
    case EVENT_EXTRA_PITCH:
    case EVENT_EXTRA_VOLUME:
    case EVENT_EXTRA_PAN:
    case EVENT_EXTRA_ALL: return PlayLeaf(request, out);
    case EVENT_STOP:
        SND_fn_vStopListByEventSnd(request.l_Object, request.l_Group, SND_fn_pGetEventPointerSnd(event, 8), EventWord(event, 12),
                                   EventWord(event, 16));
        return true;
    case EVENT_STOP_ALL: SND_fn_vStopListByObjectSnd(request.l_Object, request.l_Group, EventWord(event, 8), EventWord(event, 12)); return true;
    case EVENT_STOPNGO: return PlayStopNGo(request, out);
    case EVENT_REVERB: SND_fn_vSetReverbEffectTool(EventWord(event, 8)); return true;
    case EVENT_CHANGE_VOLUME: ChangeVolume(request); return true;
    case EVENT_SWITCH: return PlaySwitch(request, out);
    // An unknown type is reported and fails, so the play answers 0.
    default: SND_fn_vDisplayError(22, ""); return false;
    }
}

} // namespace

// Walks form a stack through p_Outer, so that Unlink can reach each active one. They must end in
// reverse order of their start, as local variables do, because the destructor puts the outer walk
// back on top.
SND_tdstInstanceWalk::SND_tdstInstanceWalk() : p_Following(g_List.p_Head), p_Outer(g_List.p_Walks) { g_List.p_Walks = this; }
SND_tdstInstanceWalk::~SND_tdstInstanceWalk() { g_List.p_Walks = p_Outer; }
// The position moves on before the instance is handed out, so the caller may release it. If its
// successor is released as well, Unlink moves the position further.
SoundInstance *SND_tdstInstanceWalk::Next() {
    SoundInstance *current = p_Following;
    if (current) p_Following = current->p_Next;
    return current;
}

SoundInstance *SND_fn_pstFirstInstanceSnd() { return g_List.p_Head; }
int32_t SND_fn_lGetInstanceCountSnd() { return g_List.l_Count; }

// Finds linked instances only; a container's child cannot be reached by its own handle.
SoundInstance *SND_fn_pstFindInstanceSnd(int32_t handle) {
    if (handle == -1) return nullptr;
    for (SoundInstance *at = g_List.p_Head; at; at = at->p_Next)
        if (at->l_Handle == handle) return at;
    return nullptr;
}

void SND_fn_vSetNextPlayHandleSnd(int32_t handle) { g_List.ul_NextHandle = uint32_t(handle); }

// Plays an event as the child of an existing container, with the event's own fade-in. Dispatch
// first clears p_Child, so an earlier child must be released before this call or it is lost. True
// can come with a null child.
bool SND_fn_bPlayChildSnd(SoundInstance *container, SoundEvent *event, const SoundPlayParams *params) {
    Request request = {container->l_ReferenceKind, container->l_Object, container->l_Group, event, 0, 0.0f, 0, params};
    return Dispatch(request, &container->p_Child);
}

// Ends an instance at once, without a fade, together with everything it holds. Null is accepted,
// which the call for a missing child relies on. A container's p_Child is not cleared when only its
// child is released, so that is up to the caller.
void SND_fn_vReleaseInstanceSnd(SoundInstance *instance) {
    if (!instance) return;
    // Out of the list first, so that nothing it releases can find it again.
    if (instance->l_Listed) Unlink(instance);
    if (instance->l_Kind == SND_C_LeafInstance) {
        if (instance->h_Voice != SND_C_NoVoice) SND_fn_vStopVoiceSnd(instance->h_Voice);
        DestroyTimer(&instance->h_FadeIn);
        DestroyTimer(&instance->h_FadeOut);
        DestroyTimer(&instance->h_PauseFade);
    } else if (instance->l_Kind == SND_C_StopNGoInstance) {
        // What a StopNGo waits for ends with it.
        for (SND_tdstWaitEntry *entry = instance->p_WaitHead, *next; entry; entry = next) {
            next = entry->p_Next;
            // The waited instance may have ended already, so it is looked up by handle. The
            // StopNGo itself is out of the list by now and cannot be found again.
            SoundInstance *waited = SND_fn_pstFindInstanceSnd(entry->l_Handle);
            if (waited) SND_fn_vReleaseInstanceSnd(waited);
            SND_fn_vFreeSnd(entry);
        }
        instance->p_WaitHead = instance->p_WaitTail = nullptr;
    }
    if (instance->l_Kind != SND_C_LeafInstance) {
        DestroyTimer(&instance->h_FadeOut);
        DestroyTimer(&instance->h_PauseFade);
    }
    // A child that is a container releases its own child in turn, so nested events are taken down
    // to the leaf.
    SND_fn_vReleaseInstanceSnd(instance->l_Kind != SND_C_LeafInstance ? instance->p_Child : nullptr);
    SND_fn_vFreeSnd(instance);
}

// Answers -1 when the library is not started or the event is null or not loaded, 0 when the
// dispatch failed, and otherwise a handle.
int32_t SND_fn_lPlayEventSnd(int32_t referenceKind, int32_t object, int32_t group, SoundEvent *event, int32_t value,
                             float fadeSeconds, int32_t fadeCurve) {
    if (!SND_fn_bIsResourceLayerStartedSnd() || !event) return -1;
    SND_tdstSoundLock lock;
    if (!EventWord(event, SND_C_EventLoaded)) {
        NotLoaded(event);
        return -1;
    }
    SoundInstance *instance = nullptr;
    Request request = {referenceKind, object, group, event, value, fadeSeconds, fadeCurve, nullptr};
    int32_t answer = 0;
    if (Dispatch(request, &instance)) {
        // An event that leaves no instance, such as a stop, still gets a fresh handle, so success
        // can be told from failure.
        if (instance) {
            // Linked only after the dispatch, so stops issued by the event itself could not meet
            // this instance in the list.
            Link(instance);
            answer = instance->l_Handle;
        } else
            answer = NewHandle();
    }
    // Recorded even when the dispatch failed, but not after the early exits with -1.
    if (group >= 0 && group < SND_fn_lGetGroupCountSnd()) SND_fn_vSetGroupLastEventSnd(group, event);
    return answer;
}

// Passes -1 as the reference kind and no fade, so the event's own fade-in applies.
int32_t SND_fn_lPlayEventOnObjectSnd(int32_t object, int32_t group, SoundEvent *event, int32_t value) {
    return SND_fn_lPlayEventSnd(-1, object, group, event, value, 0.0f, 0);
}

int32_t SND_fn_lPlayEventOnObjectRefSnd(int32_t referenceKind, int32_t object, int32_t group, SoundEvent *event,
                                        int32_t value) {
    return SND_fn_lPlayEventSnd(referenceKind, object, group, event, value, 0.0f, 0);
}
