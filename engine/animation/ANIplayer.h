// Animation players: channels of event-track lists, their weights and the
// phase synchronisation that keeps blended cycles in step; playing them into
// the object's root and its skeleton's bones.
//
// Nothing here allocates while playing: run states are made when a list is
// attached and grow only for a longer list.
#pragma once

#include "engine/animation/ANIstruct.h"

// Whether a channel has a list attached and its run states made.
bool ANI_ChannelUsed(const ANI_tdst_Channel *channel);

// Channel arrays.
void ANI_PlayerAllocChannels(ANI_tdst_Player *player, int eight);
// Name map: ANI_FreeTrackSlots = ANI_PlayerFreeChannels.
// Frees every channel's run states and the array; with release, each
// channel's list loses one use first.
void ANI_PlayerFreeChannels(ANI_tdst_Player *player, int release);

void ANI_PlayerSetRate(ANI_tdst_Player *player, float frequency);
// Name map: ANI_PlayerRefreshSpeeds = ANI_PlayerSyncRates.
void ANI_PlayerSyncRates(ANI_tdst_Player *player);
void ANI_PlayerReset(ANI_tdst_Player *player);
// Attaches a list (null empties the channel): run states sized and zeroed,
// every track starting and looping.
void ANI_ChannelSetList(ANI_tdst_Channel *channel, EVE_tdst_ListTracks *list);
void ANI_PlayerLoadChannels(ANI_tdst_Player *player, EVE_tdst_ListTracks *const lists[8], int newAction,
                            int skipNormalise, int keepIfSame);
void ANI_PlayerSetChannelWeight(ANI_tdst_Player *player, int index, float weight);
void ANI_PlayerNormalizeWeights(ANI_tdst_Player *player);
void ANI_PlayerSetWeightedTimes(ANI_tdst_Player *player, float time);
// Name map: ANI_ChannelIsUsed = ANI_PlayerChannelIsUsed.
bool ANI_PlayerChannelIsUsed(const ANI_tdst_Player *player, int index);
bool ANI_PlayerHasBlendChannels(const ANI_tdst_Player *player);
void ANI_PlayerSetToEnd(ANI_tdst_Player *player);
// Gives the player another channel array (freeing nothing): from an eight
// channel player, weights, weighted times and flags are carried over; the
// lists of the new array are cleared.
void ANI_PlayerSwapChannels(ANI_tdst_Player *player, ANI_tdst_Channel *channels);
void ANI_PlayerCopy(ANI_tdst_Player *player, const ANI_tdst_Player *source);
void ANI_PlayerRetain(ANI_tdst_Player *player);

// Channel 0 at time seconds, every other used channel at the same phase of its
// own duration (position 0 when channel 0 has no duration).
void AI_ANIChannelsTimeSet(ANI_tdst_Player *player, float time);
// Every track of the channel at its duration x phase (phase in seconds per
// 1/60 s of duration).
void AI_ANIChannelTimeSet(ANI_tdst_Channel *channel, float phase);

// The ease curve of blends: x, x², 1 - (1 - x)² or the two halves.
float ANI_Ease(float x, int easeIn, int easeOut);
