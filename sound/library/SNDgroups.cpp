// The group array, group levels, object volumes, volume parameters and the
// global settings (doppler, renderer mode, multitrack volumes).
#include "sound/library/SNDgroups.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDlist.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDvoice.h"
#include "sound/sound_interface.h"

#include <initializer_list>

namespace {

// Holds the library's per-group state: an array of records with the game's callbacks, a fading
// level for each group and for single objects, and a few global switches. Callers name a group by
// index, and Group turns the index into a record pointer or null. Levels are set at once by
// SetAtOnce or set moving by StartFade, and Current works out the value of a moving level from its
// timer when somebody reads it. Reading can therefore change state: a fade past its end is closed,
// and an object's record may be freed. The float setters for volumes and levels hold the sound
// lock for the change and synchronise after releasing it, while the fade starters and the
// current-value readers take no lock themselves.
void DefaultVector(int32_t, float *out) { out[0] = out[1] = out[2] = 0.0f; }
// Each output may be null and is then skipped; the others receive 1.0.
void DefaultExtra(int32_t, SoundEvent *, float *pitch, float *pan, float *volume) {
    for (float *out : {pitch, pan, volume})
        if (out) *out = 1.0f;
}
int32_t DefaultVariable(int32_t, int32_t) { return 0; }
int32_t DefaultLayerValue(int32_t, int32_t, int32_t) { return 0; }
int32_t DefaultAudibility(int32_t, Microphone *) { return 1; }
void DefaultReferenceVector(int32_t, int32_t, float *out) { out[0] = out[1] = out[2] = 0.0f; }
int32_t DefaultValidity(int32_t, int32_t) { return 1; }

// Filled by position, so the order must follow the members of GroupCallbacks. Several slots share
// one function type, and the compiler would not notice two of them swapped.
constexpr GroupCallbacks kDefaultCallbacks = {DefaultVector,     DefaultVector, DefaultExtra,  DefaultVariable, DefaultLayerValue,
                                              DefaultAudibility, DefaultVector, DefaultVector, DefaultVector};

// Builds the record that a new group starts from and that SND_fn_pstGetGroupSnd lends out for a
// bad index. The name and roll-off callbacks, the volume parameter and the last event stay null.
SoundGroupRecord DefaultGroup() {
    SoundGroupRecord group{};
    group.st_Callbacks = kDefaultCallbacks;
    group.p_fn_ReferencePosition = DefaultReferenceVector;
    group.p_fn_ReferenceSpeed = DefaultReferenceVector;
    group.p_fn_Validity = DefaultValidity;
    group.l_WorldReference = 1;
    // CancelFade destroys whatever handle differs from SND_C_InvalidTimer, so the field needs this
    // value before the level is first set.
    group.st_Level.h_Timer = SND_C_InvalidTimer;
    return group;
}

// The single instance of this state. SND_fn_vResetGroupsSnd empties the array and the parameter
// list but leaves the three switches as they were last set.
struct Groups {
    SoundGroupRecord *p_Records = nullptr;
    int32_t l_Count = 0;
    VolumeParam *p_ParamHead = nullptr, *p_ParamTail = nullptr;
    int32_t l_ParamCount = 0;
    int32_t l_DopplerOn = 1;
    int32_t l_No3D = 0;
    int32_t l_RendererMode = 1;
} g_Groups;

// Null for a negative index or one at or past the count. The pointer holds only until the next
// group is created, since growing the array may move the records.
SoundGroupRecord *Group(int32_t group) {
    return group >= 0 && group < g_Groups.l_Count ? &g_Groups.p_Records[group] : nullptr;
}

SND_tdstReal ToDb(float decibels) { return SND_fn_rFloatToRealSnd(decibels); }
// Levels are kept in 16.16 fixed point, so a stored -393216 reads as -6.0 dB.
float FromDb(SND_tdstReal value) { return float(value) / 65536.0f; }

// Stops the fade but leaves r_Start and r_Target alone. With the state back at none, Current
// answers r_Target, so a cancelled fade reads as if it had arrived unless the caller writes a new
// target.
void CancelFade(SND_tdstFadingLevel *level) {
    if (level->h_Timer != SND_C_InvalidTimer) SND_fn_vDestroyTimer(level->h_Timer);
    level->h_Timer = SND_C_InvalidTimer;
    level->l_State = SND_C_FadeNone;
    level->r_Duration = level->r_Elapsed = 0;
    level->l_Curve = 0;
}

// Start and target are made equal, so the level holds the value with no fade pending.
void SetAtOnce(SND_tdstFadingLevel *level, SND_tdstReal value) {
    CancelFade(level);
    level->r_Start = level->r_Target = value;
}

// The current value; a fade that has run its time ends here.
SND_tdstReal Current(SND_tdstFadingLevel *level) {
    if (level->l_State == SND_C_FadeNone) return level->r_Target;
    // Timer time plus r_Elapsed is the time spent in the fade, in the same 16.16 seconds as
    // r_Duration.
    SND_tdstReal t = SND_fn_rGetCurrentTime(level->h_Timer) + level->r_Elapsed;
    // A duration of zero or below also ends here, so the division further down never sees a zero
    // divisor.
    if (t >= level->r_Duration) {
        CancelFade(level);
        level->r_Start = level->r_Target;
        return level->r_Target;
    }
    // The share of the fade done goes through the curve between start and target. For a two-second
    // fade, 65536 out of 131072 is half way.
    return SND_fn_rFadeVolumeSnd(SND_fn_rDivRealRealQuickSnd(t, level->r_Duration), level->l_Curve, level->r_Start,
                                 level->r_Target);
}

// Begins a fade on a new timer. The caller passes the value the level has now as the start, so a
// fade that replaces a running one goes on from there without a jump.
void StartFade(SND_tdstFadingLevel *level, SND_tdstReal from, SND_tdstReal target, float seconds, int32_t curve) {
    // Must come first: it destroys the old timer and clears the duration, curve and state that are
    // filled in below.
    CancelFade(level);
    level->r_Start = from;
    level->r_Target = target;
    level->r_Duration = SND_fn_rFloatToRealSnd(seconds);
    level->l_Curve = curve;
    level->r_Elapsed = 0;
    level->l_State = from < target ? SND_C_FadeRising : SND_C_FadeFalling;
    level->h_Timer = SND_fn_lCreateTimer();
}

// Linear search. An object has at most one record in a group, because FindOrAddVolume appends only
// after this search has failed.
ObjectVolume *FindVolume(SoundGroupRecord *group, int32_t object) {
    for (ObjectVolume *at = group->p_VolumeHead; at; at = at->p_Next)
        if (at->l_Object == object) return at;
    return nullptr;
}

// Unlinks and frees the record, so the caller's pointer is dead afterwards. The fade is cancelled
// first, because the timer handle is lost with the record.
void RemoveVolume(SoundGroupRecord *group, ObjectVolume *volume) {
    CancelFade(&volume->st_Level);
    (volume->p_Previous ? volume->p_Previous->p_Next : group->p_VolumeHead) = volume->p_Next;
    (volume->p_Next ? volume->p_Next->p_Previous : group->p_VolumeTail) = volume->p_Previous;
    --group->l_VolumeCount;
    SND_fn_vFreeSnd(volume);
}

// Null only when a needed record could not be made; the given text is then reported and the list
// stays as it was.
ObjectVolume *FindOrAddVolume(SoundGroupRecord *group, int32_t object, const char *failure) {
    if (ObjectVolume *found = FindVolume(group, object)) return found;
    ObjectVolume *volume = SND_fn_pAppendRecordSnd(group->p_VolumeHead, group->p_VolumeTail, group->l_VolumeCount, group);
    if (!volume) {
        SND_fn_vDisplayErrorEx(10, failure, 3);
        return nullptr;
    }
    volume->l_Object = object;
    // Needed before the first SetAtOnce or StartFade, which both begin by cancelling the timer
    // found in this field.
    volume->st_Level.h_Timer = SND_C_InvalidTimer;
    return volume;
}

// The object's current volume; a fade that ended at 0 dB removes the record.
SND_tdstReal CurrentVolume(SoundGroupRecord *group, ObjectVolume *volume) {
    // Read before Current, which resets the state when the fade has run out. Only a fade that
    // ended during this very call can remove the record.
    bool fading = volume->st_Level.l_State != SND_C_FadeNone;
    SND_tdstReal value = Current(&volume->st_Level);
    // The volume pointer may be freed here, so callers must not use it after this method; the
    // value was copied out beforehand.
    if (fading && volume->st_Level.l_State == SND_C_FadeNone && value == 0) RemoveVolume(group, volume);
    return value;
}

// An object at 0 dB needs no record, since a missing one already reads as 0. Setting 0 therefore
// deletes the record and any fade on it, and other values create one when needed.
void SetObjectVolume(SoundGroupRecord *group, int32_t object, SND_tdstReal value) {
    if (value == 0) {
        if (ObjectVolume *volume = FindVolume(group, object)) RemoveVolume(group, volume);
        return;
    }
    if (ObjectVolume *volume = FindOrAddVolume(group, object, "Cannot change volume for object, out of memory."))
        SetAtOnce(&volume->st_Level, value);
}

void SetGroupLevel(SoundGroupRecord *group, SND_tdstReal value) { SetAtOnce(&group->st_Level, value); }

// Timers and object volumes go before the array, because they are reachable only through the
// records. With the count at zero, Group then answers null for every index.
void FreeGroups() {
    for (int32_t i = 0; i < g_Groups.l_Count; ++i) {
        SoundGroupRecord &group = g_Groups.p_Records[i];
        CancelFade(&group.st_Level);
        while (group.p_VolumeHead) RemoveVolume(&group, group.p_VolumeHead);
    }
    SND_fn_vFreeSnd(g_Groups.p_Records);
    g_Groups.p_Records = nullptr;
    g_Groups.l_Count = 0;
}

void FreeVolumeParams() {
    for (VolumeParam *param = g_Groups.p_ParamHead, *next; param; param = next) {
        // The link is read before its record is freed.
        next = param->p_Next;
        SND_fn_vFreeSnd(param);
    }
    g_Groups.p_ParamHead = g_Groups.p_ParamTail = nullptr;
    g_Groups.l_ParamCount = 0;
}

} // namespace

// Groups go first because their records may point to volume parameters. Pointers the game still
// holds to either are dead after this call, which takes no lock itself.
void SND_fn_vResetGroupsSnd() {
    FreeGroups();
    FreeVolumeParams();
}

// Answers the new group's index, or -1 when memory runs out. Indices count up from 0 and stay
// fixed, although the records themselves may move.
int32_t SND_fn_lCreateGroupSnd(const GroupCallbacks *callbacks, VolumeParam *volume) {
    SND_tdstSoundLock lock;
    auto size = uint32_t(sizeof(SoundGroupRecord) * uint32_t(g_Groups.l_Count + 1));
    auto *records = static_cast<SoundGroupRecord *>(
        g_Groups.p_Records ? SND_fn_pvReAllocSnd(g_Groups.p_Records, size) : SND_fn_pvMallocSnd_Real(size, nullptr));
    if (!records) {
        SND_fn_vDisplayErrorEx(10, "Cannot create a sound group, out of memory.", 3);
        return -1;
    }
    // Stored only after the null check, so a failed growth leaves the old array and count in use.
    g_Groups.p_Records = records;
    SoundGroupRecord &group = records[g_Groups.l_Count];
    // The added slot holds no valid data yet, so the whole record is written before single
    // callbacks are replaced.
    group = DefaultGroup();
    group.p_Volume = volume;
    if (callbacks) {
        // A null callback keeps the default, so the slots in st_Callbacks can be called without a
        // null check.
        auto take = [](auto given, auto fallback) { return given ? given : fallback; };
        GroupCallbacks &own = group.st_Callbacks;
        own.p_fn_Position = take(callbacks->p_fn_Position, own.p_fn_Position);
        own.p_fn_Speed = take(callbacks->p_fn_Speed, own.p_fn_Speed);
        own.p_fn_Extra = take(callbacks->p_fn_Extra, own.p_fn_Extra);
        own.p_fn_Variable = take(callbacks->p_fn_Variable, own.p_fn_Variable);
        own.p_fn_LayerValue = take(callbacks->p_fn_LayerValue, own.p_fn_LayerValue);
        own.p_fn_Audibility = take(callbacks->p_fn_Audibility, own.p_fn_Audibility);
        own.p_fn_Axis1 = take(callbacks->p_fn_Axis1, own.p_fn_Axis1);
        own.p_fn_Axis2 = take(callbacks->p_fn_Axis2, own.p_fn_Axis2);
        own.p_fn_Axis3 = take(callbacks->p_fn_Axis3, own.p_fn_Axis3);
    }
    // The count rises last, once the record is complete; its old value is the new index.
    return g_Groups.l_Count++;
}

// The callbacks are stored as given: unlike at creation, a null here replaces the default instead
// of keeping it.
void SND_fn_vSetGroupRefCallbacksSnd(int32_t group, SND_tdpfn_ReferenceVector position, SND_tdpfn_ReferenceVector speed,
                                     SND_tdpfn_Validity validity, int32_t worldReference) {
    SND_tdstSoundLock lock;
    if (SoundGroupRecord *record = Group(group)) {
        record->p_fn_ReferencePosition = position;
        record->p_fn_ReferenceSpeed = speed;
        record->p_fn_Validity = validity;
        record->l_WorldReference = worldReference;
    }
}

void SND_fn_vSetGroupNameCallbackSnd(int32_t group, SND_tdpfn_Name callback) {
    // Group 0 is left out on purpose by this test, so a call for it changes nothing.
    if (SoundGroupRecord *record = group ? Group(group) : nullptr) record->p_fn_Name = callback;
}

void SND_fn_vSetGroupRollOffCallbackSnd(int32_t group, SND_tdpfn_RollOff callback) {
    // As with the name callback, group 0 cannot be given one.
    if (SoundGroupRecord *record = group ? Group(group) : nullptr) record->p_fn_RollOff = callback;
}

SoundEvent *SND_fn_pGetGroupLastEventSnd(int32_t group) {
    SoundGroupRecord *record = Group(group);
    return record ? record->p_LastEvent : nullptr;
}

// Never null: an index outside the array gets a constant default record, built on the first call
// and separate from group 0's own. Like other record pointers, the answer should not be kept
// across a group creation.
const SoundGroupRecord *SND_fn_pstGetGroupSnd(int32_t group) {
    static const SoundGroupRecord kDefault = DefaultGroup();
    const SoundGroupRecord *record = Group(group);
    return record ? record : &kDefault;
}

int32_t SND_fn_lGetGroupCountSnd() { return g_Groups.l_Count; }

void SND_fn_vSetGroupLastEventSnd(int32_t group, SoundEvent *event) {
    if (SoundGroupRecord *record = Group(group)) record->p_LastEvent = event;
}

// Several groups can have the same last event, so the search does not stop at the first match.
void SND_fn_vForgetGroupEventSnd(const SoundEvent *event) {
    for (int32_t i = 0; i < g_Groups.l_Count; ++i)
        if (g_Groups.p_Records[i].p_LastEvent == event) g_Groups.p_Records[i].p_LastEvent = nullptr;
}

// An unknown group answers 0 through the default callback.
int32_t SND_fn_lGetGroupVariableSnd(int32_t group, int32_t object, int32_t variable) {
    return SND_fn_pstGetGroupSnd(group)->st_Callbacks.p_fn_Variable(object, variable);
}

int32_t SND_fn_bObjectValidSnd(int32_t group, int32_t object, int32_t referenceKind) {
    SND_tdpfn_Validity validity = SND_fn_pstGetGroupSnd(group)->p_fn_Validity;
    return validity ? validity(object, referenceKind) : 1;
}

// The list owns the record and nothing here removes a single one; it lives until
// SND_fn_vResetGroupsSnd.
VolumeParam *SND_fn_pvCreateVolumeParamSnd() {
    SND_tdstSoundLock lock;
    return SND_fn_pAppendRecordSnd(g_Groups.p_ParamHead, g_Groups.p_ParamTail, g_Groups.l_ParamCount, &g_Groups);
}

float SND_fn_rGetVolumeParamSnd(const VolumeParam *param) { return param ? FromDb(param->r_Volume) : 0.0f; }

void SND_fn_vSetVolumeParamSnd(VolumeParam *param, float decibels) {
    if (!param) return;
    {
        // The inner scope ends the lock before the synchronisation below.
        SND_tdstSoundLock lock;
        param->r_Volume = ToDb(decibels);
    }
    SND_fn_vSynchroSound();
}

// Gives the target, not the momentary value: during a fade from -20 dB to -6 dB it already answers
// -6. An object without a record, or an unknown group, reads 0. The object comes first here,
// unlike in the fade functions.
float SND_fn_rGetObjectVolumeSnd(int32_t object, int32_t group) {
    SND_tdstSoundLock lock;
    SoundGroupRecord *record = Group(group);
    ObjectVolume *volume = record ? FindVolume(record, object) : nullptr;
    return volume ? FromDb(volume->st_Level.r_Target) : 0.0f;
}

void SND_fn_vSetObjectVolumeSnd(int32_t object, int32_t group, float decibels) {
    {
        SND_tdstSoundLock lock;
        SoundGroupRecord *record = Group(group);
        // An unknown group leaves without synchronising.
        if (!record) return;
        SetObjectVolume(record, object, ToDb(decibels));
    }
    SND_fn_vSynchroSound();
}

// Fades one object from its momentary volume to the target in 16.16 dB. From -6 dB to 0 over two
// seconds, the fade starts at -393216, and the first current-value read after its end deletes the
// record.
void ChangeVolumeForObjectWithFade(int32_t group, int32_t object, SND_tdstReal target, float seconds, int32_t curve) {
    SoundGroupRecord *record = Group(group);
    if (!record) return;
    if (seconds == 0.0f) return SetObjectVolume(record, object, target);
    ObjectVolume *existing = FindVolume(record, object);
    // This read can finish an old fade and free the record, so existing is not used again and the
    // lookup below starts afresh.
    SND_tdstReal current = existing ? CurrentVolume(record, existing) : 0;
    ObjectVolume *volume = FindOrAddVolume(
        record, object, "ChangeVolumeForObjectWithFade> Cannot change volume for object, out of memory.");
    if (!volume) return;
    // With the target already in place no new fade starts; the value is set directly, which for 0
    // dB drops the record.
    if (volume->st_Level.r_Target == target) return SetObjectVolume(record, object, target);
    StartFade(&volume->st_Level, current, target, seconds, curve);
}

float SND_fn_rGetGroupLevelSnd(int32_t group) {
    SND_tdstSoundLock lock;
    SoundGroupRecord *record = Group(group);
    return record ? FromDb(record->st_Level.r_Target) : 0.0f;
}

void SND_fn_vSetGroupLevelSnd(int32_t group, float decibels) {
    {
        SND_tdstSoundLock lock;
        SoundGroupRecord *record = Group(group);
        if (!record) return;
        SetGroupLevel(record, ToDb(decibels));
    }
    SND_fn_vSynchroSound();
}

// The current level is taken before StartFade cancels the old fade, so the change starts from the
// momentary value. A length of zero sets the level at once.
void ChangeVolumeForGroupWithFade(int32_t group, SND_tdstReal target, float seconds, int32_t curve) {
    SoundGroupRecord *record = Group(group);
    if (!record) return;
    if (seconds == 0.0f) return SetGroupLevel(record, target);
    StartFade(&record->st_Level, Current(&record->st_Level), target, seconds, curve);
}

void SND_fn_vSetTrackVolumeSnd(float target, float seconds, int32_t curve, int32_t track, int32_t channel) {
    SND_fn_vSetTrackVolumeTool(ToDb(target), SND_fn_rFloatToRealSnd(seconds), curve, track, channel);
}

// What the parameter computation should use, in contrast to SND_fn_rGetGroupLevelSnd, which gives
// the fade's target. An unknown group counts as 0 dB.
SND_tdstReal SND_fn_rCurrentGroupLevelSnd(int32_t group) {
    SoundGroupRecord *record = Group(group);
    return record ? Current(&record->st_Level) : 0;
}

// An object without a record is at 0 dB. The read may delete the record, so a pointer to it must
// not be held across this call.
SND_tdstReal SND_fn_rCurrentObjectVolumeSnd(int32_t group, int32_t object) {
    SoundGroupRecord *record = Group(group);
    ObjectVolume *volume = record ? FindVolume(record, object) : nullptr;
    return volume ? CurrentVolume(record, volume) : 0;
}

void SND_fn_vRemoveObjectVolumeSnd(int32_t group, int32_t object) {
    SoundGroupRecord *record = Group(group);
    if (ObjectVolume *volume = record ? FindVolume(record, object) : nullptr) RemoveVolume(record, volume);
}

void SND_fn_vResetGroupLevelSnd(int32_t group) {
    if (SoundGroupRecord *record = Group(group)) SetGroupLevel(record, 0);
}

// A factor of zero turns the flag off; any other value turns it on. The factor is passed on in
// both cases.
void SND_fn_vSetDopplerSnd(float factor) {
    g_Groups.l_DopplerOn = factor != 0.0f;
    SND_fn_vSetDopplerFactorResSnd(SND_fn_rFloatToRealSnd(factor));
}

int32_t SND_fn_bIsDopplerOnSnd() { return g_Groups.l_DopplerOn; }

void SND_fn_vSetNo3DSnd(int32_t on) { g_Groups.l_No3D = on != 0; }
int32_t SND_fn_bIsNo3DSnd() { return g_Groups.l_No3D; }

// The mode is remembered only when the call below accepts it with a non-zero answer, so the getter
// keeps reporting the last accepted one, or 1 before that.
int32_t SND_fn_bSetRendererModeSnd(int32_t mode) {
    int32_t result = SND_fn_lSetRendererModeTool(mode);
    if (result) g_Groups.l_RendererMode = mode;
    return result;
}

int32_t SND_fn_lGetRendererModeSnd() { return g_Groups.l_RendererMode; }
