// Player channels, weights and rates; see ANIplayer.h.
#include "engine/animation/ANIplayer.h"

#include "base/memory/allocator.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVErun.h"

#include <cstring>

namespace {

// Manages a player's array of one or eight channels, each pairing an event-track list with run
// states, a weight and a playback rate. Lists are attached first, which sets each channel's
// duration; weights are then normalised so that channel 0 takes what the others leave, and rates
// are derived last from weights and durations. That order matters: a later step reads what an
// earlier one wrote, so a change of list or weight has to be followed by a new rate pass. The
// flags on the channels carry state between calls, such as which channel dominates and which must
// be moved to a new time before it counts again.
void ClearRuns(ANI_tdst_Channel *channel) {
    Mem_Free(channel->st_Data.pst_Runs);
    channel->st_Data.pst_Runs = nullptr;
    channel->st_Data.uw_NumRuns = 0;
}

// The elapsed time of the first track of channel 0's list, in seconds.
float Elapsed(ANI_tdst_Channel *channel) {
    float elapsed = 0.0f;
    EVE_GetTrackTimes(&channel->st_Data, 0, &elapsed, nullptr);
    return elapsed;
}

} // namespace

// Both pointers are needed: a channel whose list was cleared but whose run states remain counts as
// unused, as after ANI_PlayerSwapChannels.
bool ANI_ChannelUsed(const ANI_tdst_Channel *channel) {
    return channel->st_Data.pst_ListTracks && channel->st_Data.pst_Runs;
}

// The array starts zeroed, so every channel is unused with weight 0 until lists are loaded and
// weights set. The Eight flag on channel 0 records the array's size and must survive any later
// rewrite of that channel's flags. An array the player already holds is not freed here.
void ANI_PlayerAllocChannels(ANI_tdst_Player *player, int eight) {
    int count = eight ? 8 : 1;
    player->pst_Channels = static_cast<ANI_tdst_Channel *>(Mem_AllocZeroed(uint32_t(count * sizeof(ANI_tdst_Channel))));
    if (eight) player->pst_Channels[0].uw_Flags = ANI_C_ChannelFlag_Eight;
}

// Nulling the array pointer at the end makes a second call return at once, so a list cannot lose
// its use twice. Without release the lists keep their use counts, and only the run states and the
// array go.
void ANI_PlayerFreeChannels(ANI_tdst_Player *player, int release) {
    if (!player->pst_Channels) return;
    for (int i = 0, n = ANI_ChannelCount(player); i < n; ++i) {
        ANI_tdst_Channel *channel = &player->pst_Channels[i];
        if (release) {
            EVE_ListTracks_Release(channel->st_Data.pst_ListTracks);
            channel->st_Data.pst_ListTracks = nullptr;
        }
        ClearRuns(channel);
    }
    Mem_Free(player->pst_Channels);
    player->pst_Channels = nullptr;
}

// Gives every channel a rate proportional to its duration, so that all cycles finish together.
// With f 60, durations 60 and 30 and weights of 0.5 each, the sum is 45 and the rates are 80 and
// 40: both cycles last 0.75 s, the weighted mean of 1 s and 0.5 s.
void ANI_PlayerSyncRates(ANI_tdst_Player *player) {
    ANI_tdst_Channel *channels = player->pst_Channels;
    if (!channels) return;
    const float f = player->f_Frequency;
    if (ANI_ChannelCount(player) == 1) {
        channels[0].f_Frequency = f;
        return;
    }
    float sum = 0.0f;
    // Unweighted channels stay out of the mean but still get a rate below, so they run in phase
    // and can be faded in.
    for (int i = 0; i < 8; ++i)
        if (ANI_ChannelUsed(&channels[i]) && channels[i].f_Weight != 0.0f && channels[i].uw_Duration)
            sum += channels[i].f_Weight * float(channels[i].uw_Duration);
    for (int i = 0; i < 8; ++i) {
        ANI_tdst_Channel *c = &channels[i];
        if (!ANI_ChannelUsed(c) || f == 0.0f)
            c->f_Frequency = 0.0f;
        else if (sum == 0.0f)
            // No weighted channel with a duration: nothing to keep in phase.
            c->f_Frequency = f;
        else
            c->f_Frequency = f * float(c->uw_Duration) / sum;
    }
}

// An unchanged frequency skips the rate pass, so after changing lists or weights call
// ANI_PlayerSyncRates directly instead.
void ANI_PlayerSetRate(ANI_tdst_Player *player, float frequency) {
    if (player->f_Frequency == frequency) return;
    player->f_Frequency = frequency;
    ANI_PlayerSyncRates(player);
}

// Returns the weights to channel 0 alone and leaves the lists attached. Only channel 0's rate is
// rewritten, straight to the player's frequency, since a lone weighted channel needs no phase
// correction. Clearing KeepWeight lets the next ANI_PlayerLoadChannels zero the other weights.
void ANI_PlayerReset(ANI_tdst_Player *player) {
    ANI_tdst_Channel *channels = player->pst_Channels;
    if (!channels) return;
    channels[0].f_Weight = 1.0f;
    channels[0].uw_Flags &= ~(ANI_C_ChannelFlag_Secondary | ANI_C_ChannelFlag_WeightedTime);
    channels[0].f_Frequency = player->f_Frequency;
    for (int i = 1, n = ANI_ChannelCount(player); i < n; ++i) {
        channels[i].f_Weight = 0.0f;
        channels[i].uw_Flags &= ~(ANI_C_ChannelFlag_KeepWeight | ANI_C_ChannelFlag_KeepAcrossActions);
        channels[i].uw_Flags |= ANI_C_ChannelFlag_Secondary;
    }
}

// Weight and frequency are left alone, but the duration changes, so the caller must refresh the
// rates afterwards.
void ANI_ChannelSetList(ANI_tdst_Channel *channel, EVE_tdst_ListTracks *list) {
    EVE_SetDataList(&channel->st_Data, list);
    channel->uw_Flags &= ~(ANI_C_ChannelFlag_Visited | ANI_C_ChannelFlag_AtEnd);
    channel->f_WeightedTime = 0.0f;
    channel->uw_Duration = 0;
    const uint16_t count = channel->st_Data.uw_NumRuns;
    // An empty channel stops here with duration 0; the list is only dereferenced below, once there
    // are runs.
    if (!count) return;
    for (uint16_t t = 0; t < count; ++t) {
        // The track flags live in the list itself, so they are seen by everything sharing that
        // list, while the run flags belong to this channel.
        list->pst_AllTracks[t].uw_Flags |= EVE_C_TrackFlag_AutoStart | EVE_C_TrackFlag_Loop;
        channel->st_Data.pst_Runs[t].uw_Flags = EVE_C_RunFlag_Running;
    }
    EVE_tdst_Track *first = &list->pst_AllTracks[0];
    if (first->pst_AllEvents && first->uw_NumEvents) first->pst_AllEvents[0].uw_Flags |= EVE_C_EventFlag_ExtraMatrix;
    channel->uw_Duration = EVE_GetTrackDuration(&channel->st_Data, 0);
}

// With keepIfSame, tracks go on from where they are only if every channel already has its
// requested list; one difference reattaches them all, so that the channels restart together.
void ANI_PlayerLoadChannels(ANI_tdst_Player *player, EVE_tdst_ListTracks *const lists[8], int newAction,
                            int skipNormalise, int keepIfSame) {
    ANI_tdst_Channel *channels = player->pst_Channels;
    if (!channels) return;
    const int n = ANI_ChannelCount(player);
    bool same = keepIfSame;
    for (int i = 0; same && i < n; ++i) same = channels[i].st_Data.pst_ListTracks == lists[i];
    if (!same) {
        for (int i = 0; i < n; ++i) ANI_ChannelSetList(&channels[i], lists[i]);
        channels[0].uw_Flags &= ~ANI_C_ChannelFlag_WeightedTime;
    }
    if (!skipNormalise) {
        for (int i = 1; i < n; ++i) {
            ANI_tdst_Channel *c = &channels[i];
            // A new action drops kept weights unless the channel is marked to keep them across
            // actions; a channel without KeepWeight then starts at 0 and its share returns to
            // channel 0.
            if (newAction && !(c->uw_Flags & ANI_C_ChannelFlag_KeepAcrossActions))
                c->uw_Flags &= ~ANI_C_ChannelFlag_KeepWeight;
            if (!(c->uw_Flags & ANI_C_ChannelFlag_KeepWeight)) c->f_Weight = 0.0f;
        }
        ANI_PlayerNormalizeWeights(player);
    }
    // Runs even when nothing was reloaded, and after the normalisation, because the rates depend
    // on the weights.
    ANI_PlayerSyncRates(player);
}

// Sets channel 0 to the remainder and marks all used channels but the heaviest as Secondary.
// Weights 0.3 and 0.5 on two channels leave 0.2 for channel 0, and the 0.5 channel dominates.
// Weights adding up to more than 1 make channel 0 negative, as nothing is clamped.
void ANI_PlayerNormalizeWeights(ANI_tdst_Player *player) {
    ANI_tdst_Channel *channels = player->pst_Channels;
    if (!channels || ANI_ChannelCount(player) == 1) return;
    float sum = 0.0f, best = 0.0f;
    int dominant = 0;
    for (int i = 1; i < 8; ++i) {
        ANI_tdst_Channel *c = &channels[i];
        if (!ANI_ChannelUsed(c)) continue;
        c->uw_Flags |= ANI_C_ChannelFlag_Secondary;
        sum += c->f_Weight;
        // The first used channel is taken whatever its weight; after that only a strictly larger
        // one wins, so the lower index keeps a tie.
        if (!dominant || c->f_Weight > best) {
            dominant = i;
            best = c->f_Weight;
        }
    }
    ANI_tdst_Channel *c0 = &channels[0];
    c0->f_Weight = 1.0f - sum;
    // Channel 0 wins a tie with the heaviest other channel.
    if (!dominant || c0->f_Weight >= best) dominant = 0;
    if (dominant) {
        channels[dominant].uw_Flags &= ~ANI_C_ChannelFlag_Secondary;
        c0->uw_Flags |= ANI_C_ChannelFlag_Secondary;
    } else {
        c0->uw_Flags &= ~ANI_C_ChannelFlag_Secondary;
    }
    // Channel 0 has weight again after being flagged Visited: all its tracks are brought to the
    // time of its first track, or to their end, once, since the flag is then cleared.
    if (c0->f_Weight != 0.0f && (c0->uw_Flags & ANI_C_ChannelFlag_Visited) && ANI_ChannelUsed(c0) && c0->uw_Duration) {
        if (c0->uw_Flags & ANI_C_ChannelFlag_AtEnd)
            EVE_SetTracksToEnd(&c0->st_Data);
        else
            EVE_SetTracksTime(&c0->st_Data, Elapsed(c0));
        c0->uw_Flags &= ~ANI_C_ChannelFlag_Visited;
    }
}

// On an eight-channel player a weight given to channel 0 does not last, because the normalisation
// replaces it with the remainder; change the other channels instead.
void ANI_PlayerSetChannelWeight(ANI_tdst_Player *player, int index, float weight) {
    if (!player->pst_Channels || index < 0 || index >= ANI_ChannelCount(player)) return;
    ANI_tdst_Channel *c = &player->pst_Channels[index], *c0 = &player->pst_Channels[0];
    if (c->f_Weight == weight) return;
    // A Visited channel gaining weight is first moved to channel 0's phase, so it joins in step.
    // With channel 0 at 0.5 s of duration 60, a channel of duration 30 goes to 0.25 s. The test on
    // channel 0's duration also guards the division below.
    if (weight != 0.0f && (c->uw_Flags & ANI_C_ChannelFlag_Visited) && ANI_ChannelUsed(c) && c0->uw_Duration) {
        if (c0->uw_Flags & ANI_C_ChannelFlag_AtEnd) {
            EVE_SetTracksToEnd(&c->st_Data);
            c->uw_Flags &= ~ANI_C_ChannelFlag_Visited;
        } else {
            AI_ANIChannelTimeSet(c, Elapsed(c0) / float(c0->uw_Duration));
        }
    }
    c->f_Weight = weight;
    ANI_PlayerNormalizeWeights(player);
    ANI_PlayerSyncRates(player);
}

// Splits the time among the used channels by weight: 2 s at weight 0.25 stores 0.5. A time of zero
// or less leaves the stored values as they were.
void ANI_PlayerSetWeightedTimes(ANI_tdst_Player *player, float time) {
    if (!player->pst_Channels || time <= 0.0f) return;
    for (int i = 0, n = ANI_ChannelCount(player); i < n; ++i) {
        ANI_tdst_Channel *c = &player->pst_Channels[i];
        if (ANI_ChannelUsed(c)) c->f_WeightedTime = time * c->f_Weight;
    }
}

bool ANI_PlayerChannelIsUsed(const ANI_tdst_Player *player, int index) {
    return player->pst_Channels && index >= 0 && index < ANI_ChannelCount(player) && ANI_ChannelUsed(&player->pst_Channels[index]);
}

bool ANI_PlayerHasBlendChannels(const ANI_tdst_Player *player) {
    for (int i = 1, n = player->pst_Channels ? ANI_ChannelCount(player) : 0; i < n; ++i)
        if (ANI_ChannelUsed(&player->pst_Channels[i])) return true;
    return false;
}

void ANI_PlayerSetToEnd(ANI_tdst_Player *player) {
    for (int i = 0, n = player->pst_Channels ? ANI_ChannelCount(player) : 0; i < n; ++i) {
        ANI_tdst_Channel *c = &player->pst_Channels[i];
        if (!ANI_ChannelUsed(c)) continue;
        EVE_SetTracksToEnd(&c->st_Data);
        // The tracks now have a definite position, so a later weight change must not move them
        // again.
        c->uw_Flags &= ~ANI_C_ChannelFlag_Visited;
    }
}

// The new array must have eight entries when the old one has, and the copied flags bring the Eight
// mark along. The old array stays the caller's to free.
void ANI_PlayerSwapChannels(ANI_tdst_Player *player, ANI_tdst_Channel *channels) {
    ANI_tdst_Channel *old = player->pst_Channels;
    if (old && (old[0].uw_Flags & ANI_C_ChannelFlag_Eight)) {
        for (int i = 0; i < 8; ++i) {
            channels[i].f_Weight = old[i].f_Weight;
            channels[i].f_WeightedTime = old[i].f_WeightedTime;
            channels[i].uw_Flags = old[i].uw_Flags;
        }
    }
    player->pst_Channels = channels;
    // The pointers are dropped without releasing a use, so the new array must not own uses through
    // them.
    for (int i = 0, n = ANI_ChannelCount(player); i < n; ++i) channels[i].st_Data.pst_ListTracks = nullptr;
}

void ANI_PlayerCopy(ANI_tdst_Player *player, const ANI_tdst_Player *source) {
    player->f_Frequency = source->f_Frequency;
    if (!player->pst_Channels || !source->pst_Channels) return;
    int n = ANI_ChannelCount(player) < ANI_ChannelCount(source) ? ANI_ChannelCount(player) : ANI_ChannelCount(source);
    for (int i = 0; i < n; ++i) {
        ANI_tdst_Channel *c = &player->pst_Channels[i];
        const ANI_tdst_Channel *s = &source->pst_Channels[i];
        // The array's size stays this player's.
        c->uw_Flags = uint16_t((s->uw_Flags & ~ANI_C_ChannelFlag_Eight) | (i == 0 ? c->uw_Flags & ANI_C_ChannelFlag_Eight : 0));
        c->uw_Duration = s->uw_Duration;
        c->f_Frequency = s->f_Frequency;
        c->f_Weight = s->f_Weight;
        c->f_WeightedTime = s->f_WeightedTime;
        // Attaching the list clears some flags and the weighted time, so the copied values are put
        // back afterwards. Track positions are not copied from the source.
        uint16_t flags = c->uw_Flags;
        float weighted = c->f_WeightedTime;
        ANI_ChannelSetList(c, s->st_Data.pst_ListTracks);
        c->uw_Flags = flags;
        c->f_WeightedTime = weighted;
    }
}

// The added uses are given back by ANI_PlayerFreeChannels with release set. A rate of 60 plays a
// lone channel in real time, as tracks advance by dt x frequency / 60.
void ANI_PlayerRetain(ANI_tdst_Player *player) {
    for (int i = 0, n = player->pst_Channels ? ANI_ChannelCount(player) : 0; i < n; ++i)
        if (EVE_tdst_ListTracks *list = player->pst_Channels[i].st_Data.pst_ListTracks) ++list->l_NbUsers;
    ANI_PlayerSetRate(player, 60.0f);
}

void AI_ANIChannelTimeSet(ANI_tdst_Channel *channel, float phase) {
    if (ANI_ChannelUsed(channel)) EVE_SetTracksTime(&channel->st_Data, float(channel->uw_Duration) * phase);
    channel->uw_Flags &= ~ANI_C_ChannelFlag_Visited;
}

void AI_ANIChannelsTimeSet(ANI_tdst_Player *player, float time) {
    ANI_tdst_Channel *channels = player->pst_Channels;
    if (!channels) return;
    if (ANI_ChannelUsed(&channels[0])) EVE_SetTracksTime(&channels[0].st_Data, time);
    // At 0.4 s with duration 40 the phase is 0.01, which puts a channel of duration 100 at 1 s.
    float phase = channels[0].uw_Duration ? time / float(channels[0].uw_Duration) : 0.0f;
    for (int i = 1, n = ANI_ChannelCount(player); i < n; ++i)
        if (ANI_ChannelUsed(&channels[i])) AI_ANIChannelTimeSet(&channels[i], phase);
}

// Expects x from 0 to 1, as the single curves do not clamp. With both eases the halves meet at
// 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
float ANI_Ease(float x, int easeIn, int easeOut) {
    if (easeIn && easeOut) {
        if (x < 0.5f) return 2.0f * x * x;
        if (x < 1.0f) return 1.0f - 2.0f * (1.0f - x) * (1.0f - x);
        return x;
    }
    if (easeIn) return x * x;
    if (easeOut) return 1.0f - (1.0f - x) * (1.0f - x);
    return x;
}
