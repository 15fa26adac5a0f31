// The interface's own state over game time: the ring of effects started in
// the last nine seconds, which a time rewind walks back to stop what now lies
// in the future, and the global level, which moves linearly to its target
// over a game-time duration. The global level does not test SoundOn: the
// world reset sets it whether or not sound runs.
#include "sound/sound_interface.h"

#include "sound/library/SNDevent.h"

namespace {

constexpr int64_t kEffectLifetime = 9'000'000; // µs
// A fade ends this close to its end: the float sum of the frames' fractions
// falls short of 1 by rounding, which would end it a frame late.
constexpr float kLevelEndSlack = 1e-4f;

struct EffectEntry {
    int32_t l_PlayHandle;
    int64_t ll_Start;
};

struct EffectRing {
    EffectEntry a_Entries[SNDITF_C_EffectRingSize];
    int tail, head;
} g_Ring;

struct GlobalLevel {
    float progress = 1.0f, start = 1.0f, target = 1.0f, duration = 0.0f;
} g_Level;

int64_t GameTime() { return SNDITF_gst_Links.pfnll_GameTime ? SNDITF_gst_Links.pfnll_GameTime() : 0; }

int WrapEffectIndex(int index) { return (index % SNDITF_C_EffectRingSize + SNDITF_C_EffectRingSize) % SNDITF_C_EffectRingSize; }

} // namespace

int SNDITF_EffectCount() { return WrapEffectIndex(g_Ring.head - g_Ring.tail); }

void SNDITF_RecordEffect(SoundEvent *event, int playHandle) {
    EventInfo info{};
    info.ul_Mask = 1;
    SND_fn_vGetEventInfoSnd(event, &info);
    if (info.l_Type == 3 || info.l_Type == 4) return;
    const int next = WrapEffectIndex(g_Ring.head + 1);
    if (next == g_Ring.tail) return;
    g_Ring.a_Entries[g_Ring.head] = {playHandle, GameTime()};
    g_Ring.head = next;
}

void SNDITF_StopFutureEffects() {
    if (!SNDITF_SoundOn) return;
    const int count = SNDITF_EffectCount();
    const int64_t now = GameTime();
    for (int i = 1; i <= count; ++i) {
        const int index = WrapEffectIndex(g_Ring.head - i);
        const EffectEntry &entry = g_Ring.a_Entries[index];
        if (entry.ll_Start <= now) {
            g_Ring.head = WrapEffectIndex(index + 1);
            return;
        }
        SNDITF_StopEventFade(entry.l_PlayHandle, 0.0f);
    }
    g_Ring.head = g_Ring.tail = 0;
}

void SNDITF_ExpireEffects() {
    if (!SNDITF_SoundOn) return;
    const int count = SNDITF_EffectCount();
    const int64_t limit = GameTime() - kEffectLifetime;
    for (int i = 0; i < count; ++i) {
        const int index = WrapEffectIndex(g_Ring.tail + i);
        if (g_Ring.a_Entries[index].ll_Start >= limit) {
            g_Ring.tail = index;
            return;
        }
    }
    g_Ring.head = g_Ring.tail = 0;
}

float SNDITF_GetGlobalLevel() {
    if (g_Level.progress >= 1.0f) return g_Level.target;
    return (1.0f - g_Level.progress) * g_Level.start + g_Level.progress * g_Level.target;
}

void SNDITF_GetGlobalLevelMove(float *target, float *seconds) {
    *target = g_Level.target;
    *seconds = g_Level.duration;
}

void SNDITF_SetGlobalLevelTarget(float target, float seconds) {
    g_Level.start = SNDITF_GetGlobalLevel();
    g_Level.target = target;
    g_Level.progress = seconds > 0.0f ? 0.0f : 1.0f;
    g_Level.duration = seconds > 0.0f ? seconds : 0.0f;
}

void SNDITF_UpdateGlobalLevel() {
    if (g_Level.duration <= 0.0f) return;
    const float delta = SNDITF_gst_Links.pfnf_FrameDelta ? SNDITF_gst_Links.pfnf_FrameDelta() : 0.0f;
    g_Level.progress += delta / g_Level.duration;
    if (g_Level.progress >= 1.0f - kLevelEndSlack) {
        g_Level.progress = 1.0f;
        g_Level.duration = 0.0f;
    }
}
