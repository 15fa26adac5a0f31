// Animation built-ins: the players of an animated object (rate, frame, flag
// word and mode of player n: 0 the action player, 1 the transition player),
// the channels of its action player (use, weight, flags), skeleton entries
// and the objects attached to them, skeleton sharing, and placing several
// objects' animations on the voice that plays. Evaluators act on the called
// object and reset the called pair. A player, channel or entry the object
// lacks is a script error and changes nothing (readers give 0 or none).
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

struct ANI_tdst_Channel;
// 0 without channels, 8 when the first channel says so, else 1.
int32_t AI_ANIPlayerChannelCount(const ANI_tdst_Channel *channels);

float AI_EvalFunc_ANIPlayerRateGet_C(OBJ_tdst_GameObject *object, int32_t n);
// An equal rate changes nothing; another one refreshes the channel speeds.
void AI_EvalFunc_ANIPlayerRateSet_C(OBJ_tdst_GameObject *object, int32_t n, float rate);
// The first channel's elapsed time of track 0, in frames of 1/60 s.
float AI_EvalFunc_ANIPlayerFrameGet_C(OBJ_tdst_GameObject *object, int32_t n);
// Flags with bit 0 or 1: the pose is refreshed too.
void AI_EvalFunc_ANIPlayerFrameSet_C(OBJ_tdst_GameObject *object, int32_t n, float frame, int32_t flags);
int32_t AI_EvalFunc_ANIPlayerFrameCountGet_C(OBJ_tdst_GameObject *object, int32_t n);
// The mode is bits 1-3 of the player's mode word.
int32_t AI_EvalFunc_ANIPlayerModeGet_C(OBJ_tdst_GameObject *object, int32_t n);
void AI_EvalFunc_ANIPlayerModeSet_C(OBJ_tdst_GameObject *object, int32_t n, int32_t mode);
OBJ_tdst_GameObject *AI_EvalFunc_FindEntry_C(OBJ_tdst_GameObject *object, int32_t entry);
// The other object joins the objects attached at the entry and the entry's
// bone is fitted to it (engine/OBJects/OBJbone.h).
void AI_EvalFunc_ANIBoneAttach_C(OBJ_tdst_GameObject *object, int32_t entry, OBJ_tdst_GameObject *other);
int32_t AI_EvalFunc_ANIStateBitGet_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_ANIPlayerToEnd_C(OBJ_tdst_GameObject *object);
// Slot -1 takes the entry's default slot; a default above 240 gives none.
OBJ_tdst_GameObject *AI_EvalFunc_ANIBoneObjectGet_C(OBJ_tdst_GameObject *object, int32_t entry, int32_t slot);
// Each object's action player placed at (voice time + offset) x its rate / 60 s.
void AI_EvalFunc_ANIPlayersSyncToVoice_C(const uint32_t *objects, int32_t count, float offset);
int32_t AI_EvalFunc_ANIPlayerIsMultiChannel_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_ANIChannelIsUsed_C(OBJ_tdst_GameObject *object, int32_t channel);
void AI_EvalFunc_ANIPlayerReset_C(OBJ_tdst_GameObject *object);
// The weight clamped to 0..1.
void AI_EvalFunc_ANIChannelWeightSet_C(OBJ_tdst_GameObject *object, int32_t channel, float weight);
float AI_EvalFunc_ANIChannelWeightGet_C(OBJ_tdst_GameObject *object, int32_t channel);
void AI_EvalFunc_ANIChannelFlagsSet_C(OBJ_tdst_GameObject *object, int32_t channel, int32_t a, int32_t b);
int32_t AI_EvalFunc_ANIChannelFlagGet_C(OBJ_tdst_GameObject *object, int32_t channel);
void AI_EvalFunc_ANIPoseApply_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_ANIPlayerFlagSet_C(OBJ_tdst_GameObject *object, int32_t flag);

AI_tdst_Node *AI_EvalFunc_ANIPlayerRateGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerRateSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerFrameGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerFrameSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerFrameCountGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerFlagsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerFlagsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerFlagsTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerModeGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerModeSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_FindEntry(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIBoneAttach(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIStateBitGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerToEnd(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANISkeletonShare(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANISkeletonRestore(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANISetupCopy(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIEntryDefaultSlotGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIBoneObjectGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIBlendDuringBlend(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayersSyncToVoice(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerIsMultiChannel(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIChannelIsUsed(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerReset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIChannelWeightSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIChannelWeightGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIChannelFlagsSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIChannelFlagGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIChannelSecondFlagClear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPoseApply(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerFlagSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_ANIPlayerFlagGet(AI_tdst_Node *node);
