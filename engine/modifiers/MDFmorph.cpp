// The morph modifier; see MDFmorph.h.
#include "engine/modifiers/MDFmorph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "engine/script_links.h"
#include "graphics/geometry.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

constexpr uint32_t kNameBytes = 64;
constexpr float kWaveStepCap = 0.033f, kSequenceStepCap = 0.0333f, kStepLimit = 0.0333f;

using MorphRec = MDF_tdst_MorphData;

// Gives null for a count of 0 or below; otherwise the memory is zeroed, which Load relies on when
// it stops half way.
template <class T> T *NewArray(int64_t n) {
    return n > 0 ? static_cast<T *>(Mem_AllocZeroed(uint32_t(n) * uint32_t(sizeof(T)))) : nullptr;
}

// Pointers inside the elements are copied as they stand, so a caller copying channels must replace
// their dl_Targets.
template <class T> T *CopyArray(const T *from, int64_t n) {
    T *to = NewArray<T>(n);
    if (to) std::memcpy(to, from, size_t(n) * sizeof(T));
    return to;
}

// The inner arrays go first because their pointers live in the outer ones. Null pointers and
// counts of 0 remain, so Load can refill the record and Apply finds no channels.
void FreeArrays(MorphRec *d) {
    for (int32_t i = 0; d->dst_Targets && i < d->l_NbTargets; ++i) {
        Mem_Free(d->dst_Targets[i].dul_Vertices);
        Mem_Free(d->dst_Targets[i].dst_Offsets);
    }
    for (int32_t i = 0; d->dst_Channels && i < d->l_NbChannels; ++i) Mem_Free(d->dst_Channels[i].dl_Targets);
    Mem_Free(d->dst_Targets);
    Mem_Free(d->dst_Channels);
    d->dst_Targets = nullptr;
    d->dst_Channels = nullptr;
    d->l_NbTargets = d->l_NbChannels = 0;
}

// A long frame counts as cap, so a stall does not make the animation jump: for the wave a frame of
// 0.5 counts as 0.033, one of 0.02 as 0.02.
float Step(float cap) {
    const float dt = TIM_gf_FrameDelta;
    return dt > kStepLimit ? cap : dt;
}

// The wave's smooth step: 0 at x = -w, 1 at x = 1.
float Smooth(float x, float w) {
    // The sine runs from -90 to 90 degrees over that span. With w = 0.5, x = 0 lies a third of the
    // way: sin(-30 degrees) = -0.5 gives 0.25.
    return (std::sin((x + w) / (w + 1.0f) * 3.141592654f - 1.570796327f) + 1.0f) * 0.5f;
}

// m runs from 0 to 2C in one period: in the first half the channels rise to 1 in order, in the
// second they fall back to 0 in the same order. Channel i looks at m - i. For C = 4, w = 0.5,
// period 8 and time 3, m is 3: channels 0 to 2 are at 1, channel 3 is at Smooth(0, 0.5) = 0.25.
void RunWave(MorphRec *d) {
    const float w = d->f_WaveWidth;
    const int32_t C = d->l_NbChannels;
    d->f_Time += Step(kWaveStepCap);
    if (d->f_Time > d->f_WavePeriod) d->f_Time -= d->f_WavePeriod;
    float m = 2.0f * float(C) * d->f_Time / d->f_WavePeriod;
    if (m <= float(C)) {
        for (int32_t i = 0; i < C; ++i, m -= 1.0f) {
            const float x = m;
            d->dst_Channels[i].f_Position = x >= 1.0f ? 1.0f : x <= -w ? 0.0f : Smooth(x, w);
        }
    } else {
        m -= float(C);
    }
    // The rising loop has taken C off m, as the other branch does, so channel 0 can begin to fall
    // while the last channel still rises.
    if (m >= -w) {
        for (int32_t i = 0; i < C; ++i, m -= 1.0f) {
            if (m <= -w) break;
            d->dst_Channels[i].f_Position = m >= 1.0f ? 0.0f : 1.0f - Smooth(m, w);
        }
    }
    // A falling loop that ran through has taken off another C, so this holds just before the
    // period ends, when channel 0 already rises for the next one. At time 7.75 in the example
    // above m is -0.25 here and channel 0 gets about 0.07.
    if (C > 1 && m >= -w) d->dst_Channels[0].f_Position = Smooth(m, w);
}

void RunSequence(MorphRec *d, MDF_tdst_MorphChannel &c) {
    const float n = float(c.l_NbEntries);
    d->f_Time += Step(kSequenceStepCap);
    if (d->f_Duration == 0.0f) d->f_Duration = d->f_MinDuration;
    c.f_Position = n * d->f_Time / d->f_Duration;
    if (c.f_Position <= n) return;
    const float v = MDF_Noise1D(ENG_gst_ScriptLinks.pfnf_ScriptTime() * d->f_NoiseFrequency);
    // The time past the end carries into the next run, so the old duration must come off before it
    // is replaced.
    d->f_Time -= d->f_Duration;
    // Noise shifts the last duration: with limits 2 and 4, amplitude 1, last duration 3 and v =
    // 0.5 the next is 0.5 * 2 * 1 + 3 = 4. std::clamp requires the minimum not to exceed the
    // maximum.
    d->f_Duration = std::clamp(v * (d->f_MaxDuration - d->f_MinDuration) * d->f_NoiseAmplitude + d->f_Duration,
                               d->f_MinDuration, d->f_MaxDuration);
    c.f_Position -= n;
}

bool Empty(const MorphRec *d, int32_t target) { return uint32_t(target) >= uint32_t(d->l_NbTargets); }

void AddTarget(const MorphRec *d, int32_t target, float factor, MATH_tdst_Vector *V, int32_t count) {
    // target must not be empty, which AddChannel makes sure of. The offsets add to what V holds,
    // so several targets and channels sum up.
    const MDF_tdst_MorphTarget &t = d->dst_Targets[target];
    for (int32_t k = 0; k < t.ul_NbVertices; ++k)
        if (t.dul_Vertices[k] < uint32_t(count)) Vec3_AddScaled(&V[t.dul_Vertices[k]], &V[t.dul_Vertices[k]], &t.dst_Offsets[k], factor);
}

// Entry k shows in full at position k + 1; position 0 is the plain geometry. At 1.5 entries 0 and
// 1 get half each, at 0.25 entry 0 gets a quarter. Empty entries are bridged: if entry 1 of three
// is empty, 1.5 gives t = 0.25, so three quarters of entry 0 and a quarter of entry 2.
void AddChannel(const MorphRec *d, const MDF_tdst_MorphChannel &c, MATH_tdst_Vector *V, int32_t count) {
    if (c.f_Position == 0.0f) return;
    const int32_t n = c.l_NbEntries;
    int32_t j = int32_t(c.f_Position), o = std::max(j, 0);
    while (o < n && Empty(d, c.dl_Targets[o])) ++o;
    float t = 1.0f;
    // No target lies at or after the position, so the last one in the list holds in full.
    if (o >= n) {
        o = n - 1;
        while (o > 0 && Empty(d, c.dl_Targets[o])) --o;
    } else {
        j -= 1;
        while (j >= 0 && Empty(d, c.dl_Targets[j])) --j;
        t = (c.f_Position - float(j) - 1.0f) / float(o - j);
    }
    if (t > 0.0f && !Empty(d, c.dl_Targets[o])) AddTarget(d, c.dl_Targets[o], t * c.f_Weight, V, count);
    if (j >= 0 && j < n && 1.0f - t > 0.0f) AddTarget(d, c.dl_Targets[j], (1.0f - t) * c.f_Weight, V, count);
}

MorphRec *MorphOf(MDF_tdst_Modifier *modifier) { return static_cast<MorphRec *>(modifier->p_Data); }

} // namespace

void MDF_Morph_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *d = static_cast<MorphRec *>(Mem_AllocZeroed(sizeof(MorphRec)));
    modifier->p_Data = d;
    modifier->pst_GO = owner;
    if (!source) {
        const OBJ_tdst_Visual *visual = owner ? OBJ_pst_GetVisual(owner) : nullptr;
        const Geometry *g =
            visual ? GraphicObject_GetGeometry(static_cast<GraphicObject *>(visual->pst_GraphicObject)) : nullptr;
        if (g && g->l_NbPoints > 0) d->ul_NbVertices = uint32_t(g->l_NbPoints);
        return;
    }
    const MorphRec *s = static_cast<const MorphRec *>(source);
    *d = *s;
    // The struct copy brought the source's pointers along; they are replaced here, or destroying
    // one modifier would free the other's arrays. The clock fields stay copied, so the copy goes
    // on from the same point.
    d->dst_Targets = NewArray<MDF_tdst_MorphTarget>(s->l_NbTargets);
    for (int32_t i = 0; i < s->l_NbTargets; ++i) {
        const MDF_tdst_MorphTarget &from = s->dst_Targets[i];
        MDF_tdst_MorphTarget &to = d->dst_Targets[i];
        to.ul_NbVertices = from.ul_NbVertices;
        to.dul_Vertices = CopyArray(from.dul_Vertices, from.ul_NbVertices);
        to.dst_Offsets = CopyArray(from.dst_Offsets, from.ul_NbVertices);
    }
    d->dst_Channels = CopyArray(s->dst_Channels, s->l_NbChannels);
    for (int32_t i = 0; i < s->l_NbChannels; ++i)
        d->dst_Channels[i].dl_Targets = CopyArray(s->dst_Channels[i].dl_Targets, s->dst_Channels[i].l_NbEntries);
}

void MDF_Morph_Destroy(MDF_tdst_Modifier *modifier) {
    MorphRec *d = MorphOf(modifier);
    if (!d) return;
    FreeArrays(d);
    Mem_Free(d);
    modifier->p_Data = nullptr;
}

uint32_t MDF_Morph_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    MorphRec *d = MorphOf(modifier);
    FreeArrays(d);
    d->ul_Mode = LOA_ReadULong(cursor, 0);
    d->ul_Reserved = LOA_ReadULong(cursor, 0);
    d->ul_NbVertices = LOA_ReadULong(cursor, 0);
    const uint32_t T = LOA_ReadULong(cursor, 0), C = LOA_ReadULong(cursor, 0);
    // Fields the mode does not store must be 0, which keeps the wave and the sequence off in
    // Apply.
    d->f_WavePeriod = d->f_WaveWidth = d->f_MinDuration = d->f_MaxDuration = 0.0f;
    d->f_NoiseFrequency = d->f_NoiseAmplitude = 0.0f;
    if (d->ul_Mode == 2 || d->ul_Mode == 3) {
        d->f_WavePeriod = LOA_ReadFloat(cursor, 0);
        d->f_WaveWidth = LOA_ReadFloat(cursor, 0);
    }
    if (d->ul_Mode == 3) {
        d->f_MinDuration = LOA_ReadFloat(cursor, 0);
        d->f_MaxDuration = LOA_ReadFloat(cursor, 0);
        d->f_NoiseFrequency = LOA_ReadFloat(cursor, 0);
        d->f_NoiseAmplitude = LOA_ReadFloat(cursor, 0);
    }
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    // A target takes at least its count word, a channel its count, weight and position.
    if (!Fits(cursor, int64_t(T), 4) || !Fits(cursor, int64_t(C), 12) || T > 0x7FFFFFFF || C > 0x7FFFFFFF ||
        !Fits(cursor, int64_t(T) * 4 + int64_t(C) * 12, 1)) {
        MDF_RefusePayload(cursor, "MDF_Morph: its target or channel count runs past the data");
        return MDF_Consumed(cursor, start);
    }
    d->dst_Targets = NewArray<MDF_tdst_MorphTarget>(T);
    // The count is set while the targets are still zeroed, so FreeArrays finds empty ones after an
    // early stop.
    d->l_NbTargets = int32_t(T);
    for (uint32_t i = 0; i < T && !cursor->b_Failed; ++i) {
        MDF_tdst_MorphTarget &t = d->dst_Targets[i];
        const uint32_t n = LOA_ReadULong(cursor, 0);
        // The name is read past and not kept; streamed files leave it out, so the least sizes
        // above do not count it.
        LOA_ReadData(cursor, nullptr, kNameBytes, LOA_C_NotInStream);
        if (cursor->b_Failed) break;
        // A vertex takes 16 bytes, 4 for its index and 12 for its offset; the indices are stored
        // in one run before the offsets.
        if (!Fits(cursor, int64_t(n), 16)) {
            MDF_RefusePayload(cursor, "MDF_Morph: a target's vertex count runs past the data");
            break;
        }
        t.ul_NbVertices = int32_t(n);
        t.dul_Vertices = NewArray<uint32_t>(n);
        t.dst_Offsets = NewArray<MATH_tdst_Vector>(n);
        for (uint32_t k = 0; k < n; ++k) t.dul_Vertices[k] = LOA_ReadULong(cursor, 0);
        for (uint32_t k = 0; k < n; ++k) LOA_ReadVector(cursor, &t.dst_Offsets[k], 0);
        for (uint32_t k = 0; k < n && !cursor->b_Failed; ++k)
            if (t.dul_Vertices[k] >= d->ul_NbVertices) {
                MDF_RefusePayload(cursor, "MDF_Morph: a target vertex lies past the stored vertex count");
                break;
            }
    }
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    d->dst_Channels = NewArray<MDF_tdst_MorphChannel>(C);
    d->l_NbChannels = int32_t(C);
    for (uint32_t i = 0; i < C && !cursor->b_Failed; ++i) {
        MDF_tdst_MorphChannel &c = d->dst_Channels[i];
        const uint32_t n = LOA_ReadULong(cursor, 0);
        c.f_Weight = LOA_ReadFloat(cursor, 0);
        c.f_Position = LOA_ReadFloat(cursor, 0);
        LOA_ReadData(cursor, nullptr, kNameBytes, LOA_C_NotInStream);
        if (cursor->b_Failed) break;
        if (!Fits(cursor, int64_t(n), 4)) {
            MDF_RefusePayload(cursor, "MDF_Morph: a channel's entry count runs past the data");
            break;
        }
        c.l_NbEntries = int32_t(n);
        c.dl_Targets = NewArray<int32_t>(n);
        // Numbers past the target count are let in; Empty sorts them out when the channel is
        // added.
        for (uint32_t k = 0; k < n; ++k) c.dl_Targets[k] = int32_t(LOA_ReadULong(cursor, 0));
    }
    return MDF_Consumed(cursor, start);
}

void MDF_Morph_Apply(MDF_tdst_Modifier *modifier, void *geometry) {
    MorphRec *d = MorphOf(modifier);
    if (d->l_NbChannels == 0 || d->ul_NbVertices == 0) return;
    int32_t count = 0;
    MATH_tdst_Vector *V = MDF_DeformationBuffer(static_cast<const Geometry *>(geometry), &count);
    if (!V) return;
    if (d->f_WavePeriod > 0.0f) RunWave(d);
    for (int32_t i = 0; i < d->l_NbChannels; ++i) {
        MDF_tdst_MorphChannel &c = d->dst_Channels[i];
        // A channel 0 skipped here also halts its sequence, since RunSequence advances the clock.
        if (c.l_NbEntries <= 0 || c.f_Weight == 0.0f) continue;
        // Runs after the wave and so replaces the position the wave gave channel 0.
        if (i == 0 && d->f_MinDuration > 0.0f) RunSequence(d, c);
        AddChannel(d, c, V, count);
    }
}

MDF_tdst_MorphData *MDF_GetType4ModifierData(OBJ_tdst_GameObject *object) {
    MDF_tdst_Modifier *m = object ? MDF_FindModifier(object, MDF_C_TypeMorph, 1, 0) : nullptr;
    return m ? static_cast<MDF_tdst_MorphData *>(m->p_Data) : nullptr;
}
