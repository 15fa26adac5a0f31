// The tool's project-level state: stream limits, the reverb effect table and
// the multitrack channel list with each channel's per-track levels. Set by the
// project load on the game thread, read by the tool layer.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"

#include <cstring>

namespace {

constexpr uint32_t kReverbEffectSize = 236;

struct ToolState {
    bool b_Initialised;
    int32_t l_MaxStreams;
    // Opens both stream getters: until it is set they answer 0, whatever the fields hold.
    bool b_MaxStreamsSet;
    SND_tdstReal r_ReadAhead;
    uint8_t *p_ReverbEffects;
    int32_t l_ReverbEffectCount;
    SND_tdstMttChannel *p_Channels;
    int32_t l_ChannelCount;
};

ToolState g_State;

// The value arrays hang off the entries, so they go before the list. Clearing the pointer and
// count lets a second call find nothing to walk.
void FreeChannels() {
    for (int32_t i = 0; i < g_State.l_ChannelCount; ++i) SND_fn_vFreeSnd(g_State.p_Channels[i].p_Values);
    SND_fn_vFreeSnd(g_State.p_Channels);
    g_State.p_Channels = nullptr;
    g_State.l_ChannelCount = 0;
}

} // namespace

// A repeated call must do nothing: resetting the state would lose the only pointers to the reverb
// table and channel list.
void SND_fn_vInitToolState() {
    if (g_State.b_Initialised) return;
    g_State = {};
    g_State.b_Initialised = true;
}

// Also clears b_Initialised, so SND_fn_vSetMttChannelListTool is ignored until the next
// SND_fn_vInitToolState.
void SND_fn_vFreeToolState() {
    FreeChannels();
    SND_fn_vFreeSnd(g_State.p_ReverbEffects);
    g_State = {};
}

void SND_fn_vSetMaxStreamsTool(int32_t count) {
    g_State.l_MaxStreams = count;
    g_State.b_MaxStreamsSet = true;
}

int32_t SND_fn_lGetMaxStreamsTool() { return g_State.b_MaxStreamsSet ? g_State.l_MaxStreams : 0; }

void SND_fn_vSetStreamReadAheadTool(SND_tdstReal seconds) { g_State.r_ReadAhead = seconds; }

SND_tdstReal SND_fn_rGetStreamReadAheadTool() { return g_State.b_MaxStreamsSet ? g_State.r_ReadAhead : 0; }

// Drops the old table before trying the new one, so a bad count or a failed allocation leaves no
// effects at all. Pointers handed out by SND_fn_pGetReverbEffectTool end here.
void SND_fn_vSetReverbEffectsTool(const void *effects, int32_t count) {
    SND_fn_vFreeSnd(g_State.p_ReverbEffects);
    g_State.p_ReverbEffects = nullptr;
    g_State.l_ReverbEffectCount = 0;
    // The product is taken in 64 bits because the allocation size has 32: 18199014 effects of 236
    // bytes would wrap to a mere 8 bytes.
    if (count <= 0 || uint64_t(count) * kReverbEffectSize > UINT32_MAX) return;
    auto *table = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(uint32_t(count) * kReverbEffectSize, nullptr));
    if (!table) return;
    std::memcpy(table, effects, size_t(count) * kReverbEffectSize);
    g_State.p_ReverbEffects = table;
    g_State.l_ReverbEffectCount = count;
}

// Searches from the start, so the first of two effects with the same id wins. The result points
// into the table itself.
const void *SND_fn_pGetReverbEffectTool(int32_t id) {
    for (int32_t i = 0; i < g_State.l_ReverbEffectCount; ++i) {
        const uint8_t *effect = g_State.p_ReverbEffects + size_t(i) * kReverbEffectSize;
        int32_t key;
        std::memcpy(&key, effect, sizeof key);
        if (key == id) return effect;
    }
    return nullptr;
}

// Replaces the whole list, and the levels stored in the old channels go with it.
void SND_fn_vSetMttChannelListTool(const SND_tdstMttChannelSource *channels, int32_t count) {
    if (!g_State.b_Initialised) return;
    FreeChannels();
    if (count <= 0) return;
    auto *list = static_cast<SND_tdstMttChannel *>(
        SND_fn_pvMallocSnd_Real(uint32_t(count) * uint32_t(sizeof(SND_tdstMttChannel)), nullptr));
    if (!list) {
        SND_fn_vDisplayErrorEx(10, "Cannot allocate memory for MTT Channel ID List.", 3);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Channels start without levels; SND_fn_vSetMttChannelValueTool makes the array on first
        // use.
        list[i] = {channels[i].l_Id, {}, nullptr, 0};
        std::memcpy(list[i].sz_Name, channels[i].sz_Name, sizeof list[i].sz_Name);
        list[i].sz_Name[sizeof list[i].sz_Name - 1] = 0;
    }
    g_State.p_Channels = list;
    g_State.l_ChannelCount = count;
}

// The pointer leads into the list and is good only until the list is next set or freed.
SND_tdstMttChannel *SND_fn_pstFindMttChannelTool(int32_t id) {
    for (int32_t i = 0; i < g_State.l_ChannelCount; ++i)
        if (g_State.p_Channels[i].l_Id == id) return &g_State.p_Channels[i];
    return nullptr;
}

int32_t SND_fn_lGetMttChannelCountTool() { return g_State.l_ChannelCount; }

// Grows the array on demand. With 2 values held and track 5, it makes room for 6, zeroes 2 to 4
// and stores the level at 5. An unknown channel or a negative track is ignored.
void SND_fn_vSetMttChannelValueTool(SND_tdstReal level, int32_t track, int32_t channel) {
    SND_tdstMttChannel *entry = SND_fn_pstFindMttChannelTool(channel);
    if (!entry || track < 0) return;
    if (track >= entry->l_ValueCount) {
        uint32_t size = uint32_t(track + 1) * uint32_t(sizeof(SND_tdstReal));
        auto *values = static_cast<SND_tdstReal *>(entry->p_Values ? SND_fn_pvReAllocSnd(entry->p_Values, size)
                                                                   : SND_fn_pvMallocSnd_Real(size, nullptr));
        // The entry is changed only after this test, so its pointer and count still match each
        // other on failure.
        if (!values) return;
        for (int32_t i = entry->l_ValueCount; i < track; ++i) values[i] = 0;
        entry->p_Values = values;
        entry->l_ValueCount = track + 1;
    }
    entry->p_Values[track] = level;
}

// Forgets the array without freeing it; SND_fn_vFreeMttChannelValuesTool is the one that frees.
void SND_fn_vClearMttChannelValuesTool(SND_tdstMttChannel *channel) {
    SND_tdstToolLock hold(__LINE__);
    channel->p_Values = nullptr;
    channel->l_ValueCount = 0;
}

void SND_fn_vFreeMttChannelValuesTool(SND_tdstMttChannel *channel) {
    SND_tdstToolLock hold(__LINE__);
    SND_fn_vFreeSnd(channel->p_Values);
    // Pointer and count must be reset together: the next level set then allocates afresh, and
    // FreeChannels does not meet the freed array again.
    channel->p_Values = nullptr;
    channel->l_ValueCount = 0;
}
