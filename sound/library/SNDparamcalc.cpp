// The parameters of one sound: the 3D part from the group's callbacks for an
// object (shared by the instances of one reference kind, object and group in
// a frame), then the event's part for one instance: static roll-off, doppler
// and 3D flags, group and object volumes, start pitch, the Extra callback
// with the event's coefficients, game variables and layer values. Floats
// from callbacks become 16.16 through the saturating conversion.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDparams.h"

#include <algorithm>

namespace {

// These are byte offsets of words in the event record, read through Word, not values or bit masks.
constexpr uint32_t kDopplerFlag = 68, kPositionalFlag = 76, kVariablesFlag = 60;
constexpr uint32_t kLayerValueMask = 84, kLayerSwitchMask = 88, kStartVariables = 92, kUpdateVariables = 96;

void ToReal(const float *value, SND_tdstReal *out) {
    for (int32_t i = 0; i < 3; ++i) out[i] = SND_fn_rFloatToRealSnd(value[i]);
}

// T + L.x A + L.y B + L.z C, in floats.
void InAxes(const float *t, const float *l, const float *a, const float *b, const float *c, SND_tdstReal *out) {
    float sum[3];
    for (int32_t i = 0; i < 3; ++i) sum[i] = t[i] + l[0] * a[i] + l[1] * b[i] + l[2] * c[i];
    ToReal(sum, out);
}

// The exact comparison is sound because -1.0 has an exact float form. Callbacks use it to disable
// a distance, and it is turned into the raw word -1, not into the 16.16 value -65536.
bool IsMinusOne(float value) { return value == -1.0f; }

// Fills the four distances in two passes. Every word starts as the "take the default" mark, the
// group's callback may replace all four, and the marks still left at the end take the library's
// values. The own roll-off flag is set only when the callback answers true.
void GroupRollOff(const SoundGroupRecord *group, int32_t object, SoundPlayParams *params) {
    params->ul_Flags &= ~SND_C_ParamOwnRollOff;
    RollOffParams &rollOff = params->st_RollOff;
    rollOff = {SND_C_RollOffDefault, SND_C_RollOffDefault, SND_C_RollOffDefault, SND_C_RollOffDefault};
    float given[4] = {};
    if (group->p_fn_RollOff && group->p_fn_RollOff(object, given)) {
        if (IsMinusOne(given[0])) {
            SND_fn_vDisplayErrorEx(8, "Invalid RollOff parameter received: fDistSatur cannot be disabled.", 3);
            rollOff.DistSatur = 0;
        } else
            rollOff.DistSatur = SND_fn_rFloatToRealSnd(given[0]);
        rollOff.DistMax = IsMinusOne(given[1]) ? SND_C_RollOffNone : SND_fn_rFloatToRealSnd(given[1]);
        // The last two distances work as a pair, so both start disabled and are stored only when
        // both are given and the second is greater. For example 10 and 50 are kept, while 50 and
        // 10, two equal values, or a single -1 are reported and leave both disabled.
        bool transitOff = IsMinusOne(given[2]), inaudibleOff = IsMinusOne(given[3]);
        rollOff.TransitLinear = rollOff.DistInaudible = SND_C_RollOffNone;
        if (transitOff != inaudibleOff)
            SND_fn_vDisplayErrorEx(8, "Invalid RollOff parameter received: Transition and inaudible distances are not in phase.", 3);
        else if (!transitOff && given[3] > given[2]) {
            rollOff.TransitLinear = SND_fn_rFloatToRealSnd(given[2]);
            rollOff.DistInaudible = SND_fn_rFloatToRealSnd(given[3]);
        } else if (!transitOff)
            SND_fn_vDisplayErrorEx(8, "Invalid RollOff parameter received: Inaudible distance must be greater than transition distance.", 3);
        params->ul_Flags |= SND_C_ParamOwnRollOff;
    }
    // The mark is the raw word -2, not -2.0, which is -131072 in 16.16. Without a callback answer
    // all four words are still marked, so the whole default applies.
    RollOffParams defaults;
    SND_fn_vGetDefaultRollOff(&defaults);
    SND_tdstReal *words[4] = {&rollOff.DistSatur, &rollOff.DistMax, &rollOff.TransitLinear, &rollOff.DistInaudible};
    const SND_tdstReal fallback[4] = {defaults.DistSatur, defaults.DistMax, defaults.TransitLinear, defaults.DistInaudible};
    for (int32_t i = 0; i < 4; ++i)
        if (*words[i] == SND_C_RollOffDefault) *words[i] = fallback[i];
}

int32_t Word(const SoundEvent *event, uint32_t byte) { return SND_fn_lEventWordSnd(event, byte); }

// A x x + B in 64 bits (16.16 values).
int64_t Linear(SND_tdstReal a, SND_tdstReal x, SND_tdstReal b) { return int64_t(SND_fn_rMulRealRealSnd(a, x)) + b; }

// Clamps instead of wrapping, so a sum past the 32-bit range keeps its sign.
SND_tdstReal Saturate(int64_t value) { return SND_tdstReal(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The coefficients (A, B) of one driven quantity, or false when it is not driven.
bool Coefficients(const SoundEvent *event, int32_t single, uint32_t pairByte, SND_tdstReal *a, SND_tdstReal *b) {
    int32_t type = Word(event, SND_C_EventType);
    // An event that drives a single quantity holds A and B as full words at bytes 12 and 16.
    if (type == single) {
        *a = Word(event, 12);
        *b = Word(event, 16);
        return true;
    }
    // An event that drives all three packs each pair into one word, at byte 12 for pitch, 16 for
    // volume and 20 for pan. A zero word means that quantity is not driven.
    if (type != EVENT_EXTRA_ALL || Word(event, pairByte) == 0) return false;
    SND_fn_vSndRealTwinToSndReal(SND_tdstRealTwin(Word(event, pairByte)), a, b);
    return true;
}

// Lets the game drive pitch, volume and pan: one callback gives x for each driven quantity, and A
// x x + B is then applied to the record. Pitch and volume build on what the record already holds,
// so those must be set before this runs.
void Extra(const SoundInstance *instance, const SoundGroupRecord *group, SoundPlayParams *params) {
    SoundEvent *event = instance->p_Event;
    // Zero before Coefficients answers: gcc cannot see that a false answer leaves its pair unread.
    SND_tdstReal pitchA = 0, pitchB = 0, volumeA = 0, volumeB = 0, panA = 0, panB = 0;
    bool pitch = Coefficients(event, EVENT_EXTRA_PITCH, 12, &pitchA, &pitchB);
    bool volume = Coefficients(event, EVENT_EXTRA_VOLUME, 16, &volumeA, &volumeB);
    bool pan = Coefficients(event, EVENT_EXTRA_PAN, 20, &panA, &panB);
    if (!pitch && !volume && !pan) return;
    float pitchOut = 0.0f, panOut = 0.0f, volumeOut = 0.0f;
    // Null tells the callback that a quantity is not driven. The outputs start at zero, so one
    // left unwritten gives just B.
    group->st_Callbacks.p_fn_Extra(instance->l_Object, event, pitch ? &pitchOut : nullptr, pan ? &panOut : nullptr,
                                   volume ? &volumeOut : nullptr);
    if (pitch) {
        // The result is a factor on the current pitch. With A 1.0, B 1.0 and x 0.5 the factor is
        // 1.5, so a pitch of 2.0 becomes 3.0. Zero or less cannot be played as a pitch, so it is
        // reported and replaced by 1.0.
        SND_tdstReal factor = Saturate(Linear(pitchA, SND_fn_rFloatToRealSnd(pitchOut), pitchB));
        SND_tdstReal result = SND_fn_rMulRealRealSnd(factor, params->r_Pitch);
        if (result <= 0) {
            SND_fn_vDisplayErrorEx(8,
                                   "The resulting pitch of the Extra_Pitch event callback was below 0. Verify "
                                   "Coefficient A and B of the Extra Pitch (or Extra All) event",
                                   3);
            result = SND_C_One;
        }
        params->r_Pitch = result;
    }
    if (volume) {
        int64_t v = Linear(volumeA, SND_fn_rFloatToRealSnd(volumeOut), volumeB);
        if (v < SND_C_SilenceDb) params->r_Volume = SND_C_SilenceDb;
        else if (v > 0) params->r_Volume = 0;
        else params->r_Volume = SND_fn_rAddVolumeSnd(params->r_Volume, SND_tdstReal(v));
    }
    if (pan) {
        // The division drops the fraction: 64.75 is 4243456 in 16.16 and gives 64. The clamp must
        // come before the cast, or 300 would wrap to 44 in the byte instead of stopping at 128.
        int64_t whole = Linear(panA, SND_fn_rFloatToRealSnd(panOut), panB) / 65536;
        params->uc_Pan = uint8_t(std::clamp<int64_t>(whole, 0, 128));
        params->ul_Flags |= SND_C_ParamNot3D;
    }
}

void Variables(SoundInstance *instance, const SoundGroupRecord *group, SoundPlayParams *params) {
    // Does nothing if the record already holds variables, so an earlier reading is not replaced.
    if (!Word(instance->p_Event, kVariablesFlag) || params->l_VariablesRead) return;
    // The first reading for an instance uses the start mask and later ones the update mask, so an
    // event can have a variable read once or kept up to date. A mask of 2 asks for variable 1
    // only.
    int32_t mask = Word(instance->p_Event, instance->l_VariablesRead ? kUpdateVariables : kStartVariables);
    instance->l_VariablesRead = 1;
    for (int32_t n = 0; n < 2; ++n)
        if (mask & (1 << n)) {
            params->ar_Variables[n] = group->st_Callbacks.p_fn_Variable(instance->l_Object, n);
            params->l_VariablesRead = 1;
        }
}

// The answer -1 is reserved for "invalid", so a layer can never have -1 as its real value. It is
// reported and read as 0.
int32_t LayerAnswer(const SoundGroupRecord *group, int32_t object, int32_t layer, int32_t what) {
    int32_t answer = group->st_Callbacks.p_fn_LayerValue(object, layer, what);
    if (answer != -1) return answer;
    SND_fn_vDisplayErrorEx(29, "The parameter returned for this MultiLayer resource is invalid (default value was returned).", 3);
    return 0;
}

void Layers(const SoundInstance *instance, const SoundGroupRecord *group, SND_tdstLayerValues *values) {
    // With both masks empty the caller's values are left untouched. Otherwise all 32 values and
    // the switch word are rewritten, with 0 for each layer not asked for. A value mask of 5 asks
    // for layers 0 and 2.
    auto valueMask = uint32_t(Word(instance->p_Event, kLayerValueMask));
    auto switchMask = uint32_t(Word(instance->p_Event, kLayerSwitchMask));
    if (!valueMask && !switchMask) return;
    for (int32_t n = 0; n < 32; ++n)
        values->al_Values[n] = (valueMask >> n) & 1 ? LayerAnswer(group, instance->l_Object, n, 0) : 0;
    // Cleared first because the loop only sets bits. An invalid answer comes back as 0 and so
    // leaves its switch off.
    values->ul_Switches = 0;
    for (int32_t n = 0; n < 32; ++n)
        if ((switchMask >> n) & 1 && LayerAnswer(group, instance->l_Object, n, 1)) values->ul_Switches |= 1u << n;
}

} // namespace

// Starts the record from zero and fills the part that depends only on object, reference kind and
// group. SND_fn_vComputeLeafParamsSnd then adds the instance's part on top. The group must exist,
// since its record is used without a test.
void SND_fn_vCompute3DParamsSnd(SoundPlayParams *params, int32_t object, int32_t referenceKind, int32_t group) {
    const SoundGroupRecord *record = SND_fn_pstGetGroupSnd(group);
    const GroupCallbacks &callbacks = record->st_Callbacks;
    *params = {};
    float position[3] = {}, speed[3] = {};
    // With neither object nor reference there is no place to ask for, so position and speed stay
    // zero and the sound is marked as neither 3D nor doppler.
    if (referenceKind == -1 && object == -1) params->ul_Flags = SND_C_ParamNot3D | SND_C_ParamNoDoppler;
    else if (referenceKind == -1) {
        callbacks.p_fn_Position(object, position);
        callbacks.p_fn_Speed(object, speed);
        ToReal(position, params->ar_Position);
        ToReal(speed, params->ar_Speed);
        if (!SND_fn_bIsDopplerOnSnd()) params->ul_Flags |= SND_C_ParamNoDoppler;
    } else {
        float offset[3] = {}, reference[3] = {};
        if (record->p_fn_ReferencePosition) record->p_fn_ReferencePosition(object, referenceKind, offset);
        if (record->p_fn_ReferenceSpeed) record->p_fn_ReferenceSpeed(object, referenceKind, reference);
        // A world reference is already in world coordinates and is stored as it is, without asking
        // for the object's axes.
        if (record->l_WorldReference) {
            ToReal(offset, params->ar_Position);
            ToReal(reference, params->ar_Speed);
        } else {
            // The offset is given along the object's own axes, so it is turned by them and added
            // to the object's position. With the object at (10, 0, 0), a first axis of (0, 1, 0)
            // and an offset of (2, 0, 0), the sound is at (10, 2, 0).
            float a[3] = {}, b[3] = {}, c[3] = {};
            callbacks.p_fn_Axis1(object, a);
            callbacks.p_fn_Axis2(object, b);
            callbacks.p_fn_Axis3(object, c);
            callbacks.p_fn_Position(object, position);
            InAxes(position, offset, a, b, c, params->ar_Position);
            // The reference speed stands for both the offset and the translation.
            InAxes(reference, reference, a, b, c, params->ar_Speed);
        }
    }
    if (SND_fn_bIsNo3DSnd()) params->ul_Flags |= SND_C_ParamNot3D;
    params->uc_Pan = 64;
    if (object != -1) GroupRollOff(record, object, params);
    // Counts the entries written, so ast_Microphones must hold at least SND_C_MaxMicrophones of
    // them. Without an object nobody can be asked for audibility, so each microphone gets the raw
    // word 1, which is not zero but is not 1.0 either.
    int32_t count = 0;
    for (Microphone *microphone = SND_fn_hFirstMicrophoneSnd(); microphone && count < SND_C_MaxMicrophones;
         microphone = microphone->p_Next, ++count)
        params->ast_Microphones[count] = {microphone->h_Renderer,
                                          object == -1 ? 1 : callbacks.p_fn_Audibility(object, microphone)};
    params->l_MicrophoneCount = count;
}

// Expects a record filled by SND_fn_vCompute3DParamsSnd. The volumes are added to what is there
// and flags are only switched on, so a second run on the same record would count the volumes
// twice. A record shared between instances therefore has to be copied for each one.
void SND_fn_vComputeLeafParamsSnd(SoundInstance *instance, SoundPlayParams *params, SND_tdstLayerValues *values) {
    const SoundEvent *event = instance->p_Event;
    const SoundGroupRecord *group = SND_fn_pstGetGroupSnd(instance->l_Group);
    SND_fn_vGetEventRollOffSnd(params, event);
    if (!Word(event, kDopplerFlag)) params->ul_Flags |= SND_C_ParamNoDoppler;
    if (!Word(event, kPositionalFlag)) params->ul_Flags |= SND_C_ParamNot3D;
    if (group->p_Volume) params->r_Volume = SND_fn_rAddVolumeSnd(params->r_Volume, group->p_Volume->r_Volume);
    // Volumes are in decibels, where 0 changes nothing, so zero terms can be skipped.
    SND_tdstReal level = SND_fn_rCurrentGroupLevelSnd(instance->l_Group);
    SND_tdstReal own = SND_fn_rCurrentObjectVolumeSnd(instance->l_Group, instance->l_Object);
    if (level || own) params->r_Volume = SND_fn_rAddVolumeSnd(SND_fn_rAddVolumeSnd(params->r_Volume, level), own);
    if (instance->r_EventLevel) params->r_Volume = SND_fn_rAddVolumeSnd(params->r_Volume, instance->r_EventLevel);
    // The pitch is assigned, not combined, so this must come before Extra, which multiplies it.
    params->r_Pitch = instance->r_StartPitch;
    // The type test matters because byte 16 has other meanings elsewhere: in an event that drives
    // only the pitch it holds the coefficient B.
    if (Word(event, SND_C_EventType) == EVENT_PLAY && Word(event, 16) != SND_C_One)
        params->r_Pitch = SND_fn_rMulRealRealSnd(params->r_Pitch, Word(event, 16));
    Extra(instance, group, params);
    Variables(instance, group, params);
    // Null is allowed for a caller that needs no layer values, and the layer callbacks are then
    // not asked.
    if (values) Layers(instance, group, values);
}
