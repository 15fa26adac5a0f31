// The game's microphones (two at most), each with its renderer microphone, and
// the four callbacks that give their state every frame.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDlist.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDthread.h"

namespace {

void Zero(Microphone *, float *out) { out[0] = out[1] = out[2] = 0.0f; }
void Up(Microphone *, float *out) {
    out[0] = out[1] = 0.0f;
    out[2] = 1.0f;
}
void Side(Microphone *, float *out) {
    out[0] = 1.0f;
    out[1] = out[2] = 0.0f;
}
constexpr MicrophoneCallbacks kDefaults = {Zero, Zero, Up, Side};

struct Microphones {
    Microphone *p_Head = nullptr, *p_Tail = nullptr;
    int32_t l_Count = 0;
    MicrophoneCallbacks st_Callbacks = kDefaults;
} g_Microphones;

// The buffer starts at zero, so a callback that writes nothing gives a zero vector instead of
// stray values.
void Convert(SND_tdpfn_MicrophoneVector callback, Microphone *microphone, SND_tdstReal *out) {
    float value[3] = {};
    callback(microphone, value);
    for (int32_t i = 0; i < 3; ++i) out[i] = SND_fn_rFloatToRealSnd(value[i]);
}

bool IsZero(const SND_tdstReal *v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

} // namespace

// Appends one record under the sound lock and asks the tool interface for its renderer twin,
// passing no listener data yet. A full list and a failed allocation both answer
// SND_C_NoGameMicrophone, but only the full list is reported here.
Microphone *SND_fn_hCreateMicrophoneSnd() {
    SND_tdstSoundLock lock;
    if (g_Microphones.l_Count >= SND_C_MaxMicrophones) {
        SND_fn_vDisplayError(8, "Too many microphone");
        return SND_C_NoGameMicrophone;
    }
    // A failed allocation leaves the list as it was.
    Microphone *microphone =
        SND_fn_pAppendRecordSnd(g_Microphones.p_Head, g_Microphones.p_Tail, g_Microphones.l_Count, &g_Microphones);
    if (!microphone) return SND_C_NoGameMicrophone;
    microphone->h_Renderer = SND_fn_hCreateMicroTool(nullptr);
    return microphone;
}

void SND_fn_vDestroyMicrophonesSnd() {
    SND_tdstSoundLock lock;
    // The next pointer is read before the record is freed, because the record holds the link.
    for (Microphone *microphone = g_Microphones.p_Head, *next; microphone; microphone = next) {
        next = microphone->p_Next;
        // A record may have no renderer microphone, marked by null or by SND_C_NoMicrophone.
        // Neither value may reach the delete call.
        if (microphone->h_Renderer && microphone->h_Renderer != SND_C_NoMicrophone)
            SND_fn_vDeleteMicroTool(microphone->h_Renderer);
        SND_fn_vFreeSnd(microphone);
    }
    g_Microphones.p_Head = g_Microphones.p_Tail = nullptr;
    g_Microphones.l_Count = 0;
}

void SND_fn_vSetMicrophoneCallbacksSnd(const MicrophoneCallbacks *callbacks) {
    SND_tdstSoundLock lock;
    // The table is copied, so the caller need not keep its own. Null restores all the defaults,
    // and a table with gaps has each null entry filled below. SND_fn_vComputeMicrophoneStateSnd
    // calls the four pointers without testing them, so none may stay null here.
    g_Microphones.st_Callbacks = callbacks ? *callbacks : kDefaults;
    MicrophoneCallbacks &own = g_Microphones.st_Callbacks;
    if (!own.p_fn_Position) own.p_fn_Position = kDefaults.p_fn_Position;
    if (!own.p_fn_Speed) own.p_fn_Speed = kDefaults.p_fn_Speed;
    if (!own.p_fn_Orientation1) own.p_fn_Orientation1 = kDefaults.p_fn_Orientation1;
    if (!own.p_fn_Orientation2) own.p_fn_Orientation2 = kDefaults.p_fn_Orientation2;
}

int32_t SND_fn_lGetMicrophoneCountSnd() { return g_Microphones.l_Count; }
Microphone *SND_fn_hFirstMicrophoneSnd() { return g_Microphones.p_Head; }

// Asks the four callbacks in turn and converts their floats to 16.16 words in the caller's
// listener record.
void SND_fn_vComputeMicrophoneStateSnd(Microphone *microphone, SND_tdstListener *state) {
    const MicrophoneCallbacks &callbacks = g_Microphones.st_Callbacks;
    Convert(callbacks.p_fn_Position, microphone, state->ar_Position);
    Convert(callbacks.p_fn_Speed, microphone, state->ar_Speed);
    Convert(callbacks.p_fn_Orientation1, microphone, state->ar_Orientation1);
    Convert(callbacks.p_fn_Orientation2, microphone, state->ar_Orientation2);
    // A direction of zero length is useless for orientation, so it is replaced by a unit axis: x
    // for the first, y for the second. The test runs on the converted words, so a float too small
    // for 16.16 counts as zero too.
    if (IsZero(state->ar_Orientation1)) state->ar_Orientation1[0] = SND_C_One;
    if (IsZero(state->ar_Orientation2)) state->ar_Orientation2[1] = SND_C_One;
}

// The library start gives the callbacks their defaults.
void SND_fn_vResetMicrophoneCallbacksSnd() { g_Microphones.st_Callbacks = kDefaults; }
