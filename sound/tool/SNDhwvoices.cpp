// The hardware voice list and its audible update.
#include "sound/tool/SNDhwvoices.h"

#include "sound/library/SNDmicro.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDtool.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps voices in one sorted list and decides from the head down which of them hold a device
// handle. Adding a voice sorts it in and runs the audible update at once; a parameter update only
// re-sorts, so its effect on who sounds waits for the next audible update. That update first stops
// what no longer fits and then starts what does. A voice marked dead stays listed until its owner
// polls or updates it, and that call frees the record.
bool LoopingSample(const SoundResource *resource) {
    return resource && resource->st_Header.l_Kind == TYPE_SAMPLE && resource->st_Sample.l_Looping;
}

void UnlinkVoice(SND_tdstHwVoice *voice) {
    SND_tdstHwVoiceList *list = voice->p_List;
    (voice->p_Previous ? voice->p_Previous->p_Next : list->p_Head) = voice->p_Next;
    (voice->p_Next ? voice->p_Next->p_Previous : list->p_Tail) = voice->p_Previous;
    voice->p_Next = voice->p_Previous = nullptr;
    --list->l_Count;
}

// A null position appends at the tail. The voice must be out of the list, with p_List already set.
void InsertBefore(SND_tdstHwVoice *voice, SND_tdstHwVoice *at) {
    SND_tdstHwVoiceList *list = voice->p_List;
    voice->p_Next = at;
    voice->p_Previous = at ? at->p_Previous : list->p_Tail;
    (voice->p_Previous ? voice->p_Previous->p_Next : list->p_Head) = voice;
    (at ? at->p_Previous : list->p_Tail) = voice;
    ++list->l_Count;
}

// Ahead in the list: higher priority, then louder, then newer.
bool Ahead(const SND_tdstHwVoice *a, const SND_tdstHwVoice *b) {
    if (a->l_Priority != b->l_Priority) return a->l_Priority > b->l_Priority;
    if (a->r_Loudness != b->r_Loudness) return a->r_Loudness > b->r_Loudness;
    return a->l_Age > b->l_Age;
}

// The voice is taken out first so that the walk never compares it with itself; it lands before the
// first voice it is ahead of, or at the tail.
void Resort(SND_tdstHwVoice *voice) {
    UnlinkVoice(voice);
    SND_tdstHwVoice *at = voice->p_List->p_Head;
    while (at && !Ahead(voice, at)) at = at->p_Next;
    InsertBefore(voice, at);
}

// An index outside the table means no group, and such a voice is bound by the budget alone.
SND_tdstHwGroup *GroupOf(SND_tdstHwVoiceList *list, const SND_tdstHwVoice *voice) {
    return voice->l_Group >= 0 && voice->l_Group < list->l_GroupCount ? &list->p_Groups[voice->l_Group] : nullptr;
}

bool FitsGroup(const SND_tdstHwGroup *group, const SND_tdstHwVoice *voice) {
    // Summed in 64 bits, so a large cost cannot wrap round and seem to fit.
    return !group || uint64_t(group->ul_Used) + uint32_t(voice->l_Cost) <= group->ul_Limit;
}

void ClearCounts(SND_tdstHwVoiceList *list) {
    for (int32_t i = 0; i < list->l_GroupCount; ++i) list->p_Groups[i].ul_Used = 0;
}

void Count(SND_tdstHwGroup *group, const SND_tdstHwVoice *voice, uint64_t *total) {
    *total += uint32_t(voice->l_Cost);
    if (group) group->ul_Used += uint32_t(voice->l_Cost);
}

int32_t SetGroups(SND_tdstHwVoiceList *list, uint32_t budget, const uint32_t *limits, int32_t count) {
    SND_tdstHwGroup *groups = nullptr;
    if (count > 0) {
        groups = static_cast<SND_tdstHwGroup *>(SND_fn_pvMallocSnd_Real(uint32_t(count) * sizeof(SND_tdstHwGroup), nullptr));
        // Leaves before anything is replaced: the former groups and budget stay in force when the
        // allocation fails.
        if (!groups) return 0;
        for (int32_t i = 0; i < count; ++i) groups[i] = {limits[i], 0};
    }
    if (list->p_Groups) SND_fn_vFreeSnd(list->p_Groups);
    list->p_Groups = groups;
    list->l_GroupCount = count > 0 ? count : 0;
    list->ul_Budget = budget;
    list->l_Initialised = 1;
    return 1;
}

} // namespace

int32_t SND_fn_bSetHwVoiceOpsSnd(SND_tdstHwVoiceList *list, const SND_tdstHwVoiceOps *ops, uint32_t budget,
                                 const uint32_t *limits, int32_t count) {
    if (!ops || !ops->p_fn_Start || !ops->p_fn_Update || !ops->p_fn_Pause || !ops->p_fn_Resume || !ops->p_fn_Stop ||
        !ops->p_fn_GetPosition || !ops->p_fn_IsPlaying)
        return 0;
    list->st_Ops = *ops;
    return SetGroups(list, budget, limits, count);
}

int32_t SND_fn_bResetHwGroupLimitsSnd(SND_tdstHwVoiceList *list, uint32_t budget, const uint32_t *limits, int32_t count) {
    // The groups are replaced only while no voice is listed, since listed voices carry indices
    // into the table.
    return list->l_Count ? 0 : SetGroups(list, budget, limits, count);
}

// Two passes over the sorted list, each with fresh counts. The stops of the first come before the
// starts of the second, so the device gives up voices before it is asked for new ones.
void SND_fn_vUpdateAudibleVoicesSnd(SND_tdstHwVoiceList *list) {
    uint64_t total = 0;
    ClearCounts(list);
    for (SND_tdstHwVoice *voice = list->p_Head; voice; voice = voice->p_Next) {
        if (voice->l_Dead) continue;
        SND_tdstHwGroup *group = GroupOf(list, voice);
        bool fits = total + uint32_t(voice->l_Cost) <= list->ul_Budget && FitsGroup(group, voice) &&
                    voice->r_Loudness > SND_C_AudibleFloor;
        // A voice that does not fit takes nothing from the budget, so a cheaper one further down
        // may keep its handle. With a budget of 10 and costs 6, 5 and 3, the first and third are
        // kept, for a total of 9.
        if (fits) Count(group, voice, &total);
        else if (voice->l_Handle != -1) {
            list->st_Ops.p_fn_Stop(voice->l_Handle);
            voice->l_Handle = -1;
            // A looping sample stays listed without a handle and can be started again; a voice of
            // another kind is finished once stopped.
            if (!LoopingSample(voice->p_Resource)) voice->l_Dead = 1;
        }
    }
    total = 0;
    ClearCounts(list);
    for (SND_tdstHwVoice *voice = list->p_Head; voice; voice = voice->p_Next) {
        if (voice->l_Dead) continue;
        // Ends the pass instead of skipping the voice: with costs 6, 5 and 3 and a budget of 10,
        // the third is not started ahead of the second. A full group or a low loudness passes over
        // that one voice only.
        if (total + uint32_t(voice->l_Cost) > list->ul_Budget) break;
        SND_tdstHwGroup *group = GroupOf(list, voice);
        if (!FitsGroup(group, voice) || voice->r_Loudness <= SND_C_AudibleFloor) continue;
        // A paused voice without a handle is not started and takes no share of the counts in this
        // pass.
        if (voice->l_Handle == -1 && !voice->l_Paused) {
            voice->l_Handle = list->st_Ops.p_fn_Start(voice->p_Resource, &voice->st_Params, voice->l_Priority);
            if (voice->l_Handle == -1) voice->l_Dead = 1;
        }
        if (voice->l_Handle != -1) Count(group, voice, &total);
    }
}

SND_tdstHwVoice *SND_fn_pstAddHwVoiceSnd(SND_tdstHwVoiceList *list, int32_t priority, SoundResource *resource,
                                         const SoundPlayParams *params) {
    if (!list->l_Initialised) return nullptr;
    auto *voice = static_cast<SND_tdstHwVoice *>(SND_fn_pvMallocSnd_Real(sizeof(SND_tdstHwVoice), nullptr));
    if (!voice) return nullptr;
    std::memset(voice, 0, sizeof *voice);
    voice->p_List = list;
    // Listed at the tail for now, because Resort begins by unlinking the voice.
    InsertBefore(voice, nullptr);
    voice->l_Handle = -1;
    voice->l_Cost = SND_fn_lGetVoiceCostTool(&resource->st_Header);
    voice->r_Loudness = SND_fn_rGetNormeSxd(params);
    // Ages are shifted down before the counter can overflow. At the wrap the newest listed voice
    // goes from 268435455 to 134217727 and the new one gets 134217728, so it still counts as
    // newer; ages below the half all become 0.
    if (list->l_AgeCounter >= SND_C_AgeWrap) {
        for (SND_tdstHwVoice *other = list->p_Head; other; other = other->p_Next)
            other->l_Age = std::max(other->l_Age - SND_C_AgeHalf, 0);
        list->l_AgeCounter = SND_C_AgeHalf;
    }
    voice->l_Age = list->l_AgeCounter++;
    voice->l_Priority = priority;
    voice->p_Resource = resource;
    voice->st_Params = *params;
    voice->l_Group = list->st_Ops.p_fn_GroupOf ? list->st_Ops.p_fn_GroupOf(resource) : 0;
    Resort(voice);
    SND_fn_vUpdateAudibleVoicesSnd(list);
    // A one-shot voice without a handle has two outcomes. If the device refused the start, it is
    // freed and the caller gets null; if it did not fit, it is returned marked dead and is freed
    // at the owner's next poll or update.
    if (voice->l_Handle == -1 && !LoopingSample(resource)) {
        if (voice->l_Dead) {
            SND_fn_vFreeHwVoiceSnd(voice);
            return nullptr;
        }
        voice->l_Dead = 1;
    }
    return voice;
}

// After a return of 0 the record is freed and the owner must drop its pointer.
int32_t SND_fn_bUpdateHwVoiceSnd(SND_tdstHwVoice *voice, const SoundPlayParams *params) {
    if (voice->l_Dead) {
        SND_fn_vFreeHwVoiceSnd(voice);
        return 0;
    }
    if (voice->l_Handle != -1 && !voice->p_List->st_Ops.p_fn_Update(voice->l_Handle, params)) {
        // The device no longer knows this handle, so the record goes without a stop call.
        voice->l_Handle = -1;
        SND_fn_vFreeHwVoiceSnd(voice);
        return 0;
    }
    voice->st_Params = *params;
    voice->r_Loudness = SND_fn_rGetNormeSxd(params);
    Resort(voice);
    return 1;
}

// Also frees the record when it answers 0. A living voice without a handle answers 1, since it may
// still be started.
int32_t SND_fn_bIsHwVoicePlayingSnd(SND_tdstHwVoice *voice) {
    if (voice->l_Dead) {
        SND_fn_vFreeHwVoiceSnd(voice);
        return 0;
    }
    if (voice->l_Handle == -1 || voice->p_List->st_Ops.p_fn_IsPlaying(voice->l_Handle)) return 1;
    SND_fn_vFreeHwVoiceSnd(voice);
    return 0;
}

void SND_fn_vStopHwVoiceSnd(SND_tdstHwVoice *voice) {
    if (voice->l_Handle != -1) voice->p_List->st_Ops.p_fn_Stop(voice->l_Handle);
    SND_fn_vFreeHwVoiceSnd(voice);
}

void SND_fn_vPauseHwVoiceSnd(SND_tdstHwVoice *voice) {
    voice->l_Paused = 1;
    if (voice->l_Handle != -1) voice->p_List->st_Ops.p_fn_Pause(voice->l_Handle);
}

int32_t SND_fn_lResumeHwVoiceSnd(SND_tdstHwVoice *voice) {
    voice->l_Paused = 0;
    // With no handle there is nothing to resume, but the cleared flag lets the next audible update
    // start the voice.
    if (voice->l_Handle == -1) return -1;
    voice->p_List->st_Ops.p_fn_Resume(voice->l_Handle);
    return voice->l_Handle;
}

SND_tdstReal SND_fn_rGetHwVoicePositionSnd(const SND_tdstHwVoice *voice) {
    return voice->l_Handle == -1 ? -SND_C_One : voice->p_List->st_Ops.p_fn_GetPosition(voice->l_Handle);
}

// Does not touch the device: a voice that still sounds goes through the stop function, which ends
// its handle first.
void SND_fn_vFreeHwVoiceSnd(SND_tdstHwVoice *voice) {
    UnlinkVoice(voice);
    SND_fn_vFreeSnd(voice);
}

void SND_fn_vFreeHwVoiceListSnd(SND_tdstHwVoiceList *list) {
    while (list->p_Head) SND_fn_vFreeHwVoiceSnd(list->p_Head);
    if (list->p_Groups) SND_fn_vFreeSnd(list->p_Groups);
    list->p_Groups = nullptr;
    list->l_GroupCount = 0;
    // Voices are refused from here on until the groups are set again.
    list->l_Initialised = 0;
}
