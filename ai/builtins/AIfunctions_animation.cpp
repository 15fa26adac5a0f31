// Animation built-ins; see AIanimation.h.
#include "ai/builtins/AIanimation.h"

#include <algorithm>
#include <cmath>

#include "ai/AIerror.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJbone.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIpose.h"
#include "engine/animation/ANIstep.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/events/EVErun.h"
#include "sound/sound_interface.h"

namespace {

using Obj = AI_ArgCalledObject;
using Other = AI_ArgObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;

// Highest default slot that AI_EvalFunc_ANIBoneObjectGet_C will look up; larger table values give
// no object.
constexpr uint8_t kNoDefaultSlot = 240;

// The object's animation record, with or without an action kit. Null is returned silently, so
// functions that start here ignore objects without animation, while those that go through Player
// report them.
ANI_tdst_Anim *Anim(const OBJ_tdst_GameObject *object) {
    return object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) ? ANI_ObjectAnim(object) : nullptr;
}

// Player slot n of the object, or null (a script error).
ACT_tdst_ActionPlayer *Player(const OBJ_tdst_GameObject *object, int32_t n) {
    const ANI_tdst_Anim *anim = Anim(object);
    // A missing object or record falls through to the script error, just like a slot number out of
    // range or an empty slot.
    if (anim && n >= 0 && n < ANI_C_PlayerSlots && anim->apst_Players[n]) return anim->apst_Players[n];
    AI_ScriptError("animation player the object does not have");
    return nullptr;
}

// The first channel of player n, with its tracks, or null.
ANI_tdst_Channel *FirstChannel(const OBJ_tdst_GameObject *object, int32_t n) {
    ACT_tdst_ActionPlayer *player = Player(object, n);
    // Player has already reported a missing player; missing channels or tracks give null silently.
    // The run pointer is tested because callers hand st_Data straight to the event track
    // functions.
    return player && player->st_Player.pst_Channels && player->st_Player.pst_Channels[0].st_Data.pst_Runs
               ? &player->st_Player.pst_Channels[0]
               : nullptr;
}

// The player in slot 0, provided it has channels. Callers can therefore read pst_Channels[0]
// without another test.
ANI_tdst_Player *MainPlayer(const OBJ_tdst_GameObject *object) {
    ACT_tdst_ActionPlayer *player = Player(object, 0);
    return player && player->st_Player.pst_Channels ? &player->st_Player : nullptr;
}

// Channel index (an unsigned byte) of the action player, or null (a script error).
ANI_tdst_Channel *Channel(const OBJ_tdst_GameObject *object, int32_t index) {
    ANI_tdst_Player *player = MainPlayer(object);
    // The index wraps to a byte before the range check: 256 means channel 0, while -1 becomes 255
    // and is refused. A player has 8 channels or 1, so the valid range depends on its first
    // channel's flag.
    const uint8_t i = uint8_t(index);
    if (player && i < AI_ANIPlayerChannelCount(player->pst_Channels)) return &player->pst_Channels[i];
    // Reported only when the player was found, since a missing player has already raised its own
    // error.
    if (player) AI_ScriptError("channel outside the animation player");
    return nullptr;
}

// Changes one flag and leaves the others alone. The casts bring the result back to 16 bits after
// integer promotion.
void SetChannelFlag(uint16_t *flags, uint16_t bit, bool on) { *flags = on ? uint16_t(*flags | bit) : uint16_t(*flags & ~bit); }

int32_t FlagsGet(OBJ_tdst_GameObject *object, int32_t n) {
    const ACT_tdst_ActionPlayer *player = Player(object, n);
    return player ? player->uw_Mode : 0;
}
void FlagsSetMask(OBJ_tdst_GameObject *object, int32_t n, int32_t set, int32_t clear) {
    // Setting comes first, so a bit in both masks ends up cleared. Mode 0x0001 with set 0x0006 and
    // clear 0x0002 gives 0x0005. Bits above 15 in the set mask are lost.
    if (ACT_tdst_ActionPlayer *player = Player(object, n))
        player->uw_Mode = uint16_t((player->uw_Mode | uint32_t(set)) & ~uint32_t(clear));
}
// Returns the matching bits, not 0 or 1. A missing player gives 0 along with the script error from
// Player.
int32_t FlagsTest(OBJ_tdst_GameObject *object, int32_t n, int32_t mask) { return FlagsGet(object, n) & mask; }
void SkeletonShare(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    // Both objects need an animation record; otherwise nothing happens and no error is raised. The
    // two functions below use the same guard.
    if (Anim(object) && Anim(other)) ANI_BorrowSkeleton(object, other);
}
void SkeletonRestore(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    if (Anim(object) && Anim(other)) ANI_ReturnSkeleton(object, other);
}
void SetupCopy(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other, int32_t action) {
    if (Anim(object) && Anim(other)) ANI_CopyPose(WOR_gpst_CurrentWorld, object, other, action);
}
// The entry's default slot: the current shape's visual byte of the entry's bone.
int32_t DefaultSlot(OBJ_tdst_GameObject *object, int32_t entry) {
    const ANI_tdst_Anim *anim = Anim(object);
    // The answer is -1 without a current shape, so a caller must test for a negative value before
    // using it as a slot.
    if (!anim || !anim->pst_CurrentShape) return -1;
    const uint8_t i = ANI_FindSkeletonEntryIndex(object, uint8_t(entry));
    // Indices from 64 up are treated as no entry, which also keeps the table read in bounds. The
    // byte is read as unsigned, so 0xF0 is slot 240 and cannot be confused with -1.
    return i < 64 ? uint8_t(anim->pst_CurrentShape->auc_TableB[i]) : -1;
}
int32_t BlendDuringBlend(OBJ_tdst_GameObject *object) {
    const ANI_tdst_Anim *anim = Anim(object);
    const ACT_tdst_ActionPlayer *blend = anim ? ANI_TransitionPlayer(anim) : nullptr;
    // All three must hold: the transition is marked active, its player exists, and that player
    // carries the DuringBlend flag. The activity bit alone is what AI_EvalFunc_ANIStateBitGet_C
    // reports.
    return anim && (anim->uc_Activity & ANI_C_Active_Transition) && blend &&
                   (blend->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend)
               ? 1
               : 0;
}
// Reads back the second value of AI_EvalFunc_ANIChannelFlagsSet_C in the script's sense: 1 when
// the flag is clear. A bad channel gives 0, the same as a set flag.
int32_t SecondFlagClear(OBJ_tdst_GameObject *object, int32_t channel) {
    const ANI_tdst_Channel *c = Channel(object, channel);
    return c && !(c->uw_Flags & ANI_C_ChannelFlag_KeepAcrossActions) ? 1 : 0;
}
int32_t PlayerFlagGet(OBJ_tdst_GameObject *object) {
    const ANI_tdst_Player *player = MainPlayer(object);
    // This player-wide setting is kept in channel 0's flags, where AI_EvalFunc_ANIPlayerFlagSet_C
    // writes it. The result is the flag's own bit value, not 1.
    return player ? player->pst_Channels[0].uw_Flags & ANI_C_ChannelFlag_WeightedTime : 0;
}
void SyncToVoice(const uint32_t *objects, int32_t count, float offset) {
    AI_EvalFunc_ANIPlayersSyncToVoice_C(objects, count, offset);
}

} // namespace

int32_t AI_ANIPlayerChannelCount(const ANI_tdst_Channel *channels) {
    if (!channels) return 0;
    // The first channel's flag speaks for the whole array, so channel 0 must be readable whenever
    // the pointer is not null.
    return channels[0].uw_Flags & ANI_C_ChannelFlag_Eight ? 8 : 1;
}

float AI_EvalFunc_ANIPlayerRateGet_C(OBJ_tdst_GameObject *object, int32_t n) {
    const ACT_tdst_ActionPlayer *player = Player(object, n);
    // Zero is returned for a missing player as well as for one whose rate is 0.
    return player ? player->st_Player.f_Frequency : 0.0f;
}
void AI_EvalFunc_ANIPlayerRateSet_C(OBJ_tdst_GameObject *object, int32_t n, float rate) {
    if (ACT_tdst_ActionPlayer *player = Player(object, n)) ANI_PlayerSetRate(&player->st_Player, rate);
}
float AI_EvalFunc_ANIPlayerFrameGet_C(OBJ_tdst_GameObject *object, int32_t n) {
    ANI_tdst_Channel *c = FirstChannel(object, n);
    float elapsed = 0.0f;
    if (c) EVE_GetTrackTimes(&c->st_Data, 0, &elapsed, nullptr);
    // Track time is converted from seconds to frames at 60 per second: 0.5 becomes 30. Without a
    // channel, elapsed keeps its initial 0.
    return elapsed * 60.0f;
}
void AI_EvalFunc_ANIPlayerFrameSet_C(OBJ_tdst_GameObject *object, int32_t n, float frame, int32_t flags) {
    ACT_tdst_ActionPlayer *player = Player(object, n);
    if (!player) return;
    // The inverse of the conversion in FrameGet: the factor is 1/60, so frame 30 becomes 0.5
    // seconds.
    AI_ANIChannelsTimeSet(&player->st_Player, frame * 0.016666668f);
    // Either of the two low bits asks for the pose to be refreshed at once, and the refresh is
    // then given 3, not the script's own bits. With flags 4 or 0 only the time changes.
    if (flags & 3) ANI_RefreshPose(object, 3);
}
int32_t AI_EvalFunc_ANIPlayerFrameCountGet_C(OBJ_tdst_GameObject *object, int32_t n) {
    const ANI_tdst_Channel *c = FirstChannel(object, n);
    // The duration is returned as EVE_GetTrackDuration gives it, without the factor of 60 that
    // FrameGet applies.
    return c ? EVE_GetTrackDuration(&c->st_Data, 0) : 0;
}
// The mode is held in bits 1 to 3 of the flag word: 0x000B gives 5.
int32_t AI_EvalFunc_ANIPlayerModeGet_C(OBJ_tdst_GameObject *object, int32_t n) { return FlagsGet(object, n) >> 1 & 7; }
// Replaces the low four bits with the mode shifted up by one: mode 5 writes 0x000A, so bit 0 ends
// up clear. Modes must be 0 to 7, as a larger one would reach into bit 4 and above.
void AI_EvalFunc_ANIPlayerModeSet_C(OBJ_tdst_GameObject *object, int32_t n, int32_t mode) {
    if (ACT_tdst_ActionPlayer *player = Player(object, n))
        player->uw_Mode = uint16_t((player->uw_Mode & 0xFFF0) | uint32_t(mode) * 2);
}
OBJ_tdst_GameObject *AI_EvalFunc_FindEntry_C(OBJ_tdst_GameObject *object, int32_t entry) {
    // The entry number is cut to a byte, so 257 looks for entry 1.
    return Anim(object) ? ANI_FindSkeletonEntry(object, uint8_t(entry)) : nullptr;
}
void AI_EvalFunc_ANIBoneAttach_C(OBJ_tdst_GameObject *object, int32_t entry, OBJ_tdst_GameObject *other) {
    OBJ_AttachBoneObject(object, entry, other, 1);
}
int32_t AI_EvalFunc_ANIStateBitGet_C(OBJ_tdst_GameObject *object) {
    const ANI_tdst_Anim *anim = Anim(object);
    return anim && (anim->uc_Activity & ANI_C_Active_Transition) ? 1 : 0;
}
void AI_EvalFunc_ANIPlayerToEnd_C(OBJ_tdst_GameObject *object) {
    // Acts on the first channel of slot 0. A player without tracks is left alone silently.
    if (ANI_tdst_Channel *c = FirstChannel(object, 0)) EVE_SetTracksToEnd(&c->st_Data);
}
// Finds an object through a skeleton entry: the entry gives the bone, the bone its group, and the
// slot picks the object in that group. A script may leave the slot to the current shape.
OBJ_tdst_GameObject *AI_EvalFunc_ANIBoneObjectGet_C(OBJ_tdst_GameObject *object, int32_t entry, int32_t slot) {
    const ANI_tdst_Anim *anim = Anim(object);
    // The current shape is required even when the script names a slot itself.
    if (!anim || !anim->pst_CurrentShape) return nullptr;
    OBJ_tdst_GameObject *bone = ANI_FindSkeletonEntry(object, uint8_t(entry));
    if (!bone) return nullptr;
    uint32_t s = uint8_t(slot);
    // Both 255 and -1 arrive here as 0xFF and ask for the shape's default slot.
    if (s == 0xFF) {
        const int32_t fallback = DefaultSlot(object, entry);
        // Refuses -1, meaning no default, and table values 241 to 255; 240 still passes. Slots
        // named by the script are not held to this limit.
        if (fallback < 0 || fallback > kNoDefaultSlot) return nullptr;
        s = uint32_t(fallback);
    }
    return GRP_GetObject(GRP_ObjGetGroup(bone), s);
}
void AI_EvalFunc_ANIPlayersSyncToVoice_C(const uint32_t *objects, int32_t count, float offset) {
    // One time is worked out for the whole list, so the objects are placed against the same moment
    // of the voice.
    const float c = SNDITF_VoiceEventPlayingTime() + offset;
    // Written as a negated comparison so that a NaN time is refused along with a negative one. The
    // count is tested before it is cast, since a negative count would turn into a huge size; each
    // object word takes 4 bytes.
    if (!(c >= 0.0f) || count <= 0 || !AI_CheckArrayAccess(objects, uint32_t(count) * 4, "objects to synchronise"))
        return;
    for (int32_t i = 0; i < count; ++i) {
        OBJ_tdst_GameObject *object = objects[i] ? AI_ObjectFromWord(objects[i]) : nullptr;
        const ANI_tdst_Anim *anim = Anim(object);
        // Fetched directly rather than through Player, so zero words and objects without an action
        // player are skipped without a script error.
        ACT_tdst_ActionPlayer *player = anim ? ANI_ActionPlayer(anim) : nullptr;
        // The voice time is scaled by the player's rate relative to 60. At 2.0 seconds, a player
        // with rate 60 is set to 2.0 and one with rate 30 to 1.0.
        if (player) AI_ANIChannelsTimeSet(&player->st_Player, c * player->st_Player.f_Frequency / 60.0f);
    }
}
int32_t AI_EvalFunc_ANIPlayerIsMultiChannel_C(OBJ_tdst_GameObject *object) {
    const ANI_tdst_Anim *anim = Anim(object);
    const ACT_tdst_ActionPlayer *player = anim ? ANI_ActionPlayer(anim) : nullptr;
    // Returns the flag's bit value, so scripts should test for non-zero rather than for 1.
    return player && player->st_Player.pst_Channels ? player->st_Player.pst_Channels[0].uw_Flags & ANI_C_ChannelFlag_Eight
                                                    : 0;
}
int32_t AI_EvalFunc_ANIChannelIsUsed_C(OBJ_tdst_GameObject *object, int32_t channel) {
    const ANI_tdst_Player *player = MainPlayer(object);
    return player && ANI_PlayerChannelIsUsed(player, uint8_t(channel)) ? 1 : 0;
}
void AI_EvalFunc_ANIPlayerReset_C(OBJ_tdst_GameObject *object) {
    if (ANI_tdst_Player *player = MainPlayer(object)) ANI_PlayerReset(player);
}
void AI_EvalFunc_ANIChannelWeightSet_C(OBJ_tdst_GameObject *object, int32_t channel, float weight) {
    // Channel is called for its checks alone; once it succeeds, MainPlayer cannot be null. Weights
    // are limited to 0 to 1, so 1.5 is stored as 1.
    if (Channel(object, channel)) ANI_PlayerSetChannelWeight(MainPlayer(object), uint8_t(channel), std::clamp(weight, 0.0f, 1.0f));
}
float AI_EvalFunc_ANIChannelWeightGet_C(OBJ_tdst_GameObject *object, int32_t channel) {
    const ANI_tdst_Channel *c = Channel(object, channel);
    return c ? c->f_Weight : 0.0f;
}
// Sets two flags of opposite sense: a non-zero a sets KeepWeight, while a non-zero b clears
// KeepAcrossActions. The pair (1, 1) therefore leaves the first set and the second clear, and (0,
// 0) does the reverse.
void AI_EvalFunc_ANIChannelFlagsSet_C(OBJ_tdst_GameObject *object, int32_t channel, int32_t a, int32_t b) {
    ANI_tdst_Channel *c = Channel(object, channel);
    if (!c) return;
    SetChannelFlag(&c->uw_Flags, ANI_C_ChannelFlag_KeepWeight, a != 0);
    SetChannelFlag(&c->uw_Flags, ANI_C_ChannelFlag_KeepAcrossActions, b == 0);
}
int32_t AI_EvalFunc_ANIChannelFlagGet_C(OBJ_tdst_GameObject *object, int32_t channel) {
    const ANI_tdst_Channel *c = Channel(object, channel);
    // Reads back the first of the two flags as its bit value; SecondFlagClear reads the other.
    return c ? c->uw_Flags & ANI_C_ChannelFlag_KeepWeight : 0;
}
void AI_EvalFunc_ANIPoseApply_C(OBJ_tdst_GameObject *object) {
    if (Anim(object)) ANI_StepObjectAtZero(object);
}
void AI_EvalFunc_ANIPlayerFlagSet_C(OBJ_tdst_GameObject *object, int32_t flag) {
    if (ANI_tdst_Player *player = MainPlayer(object))
        SetChannelFlag(&player->pst_Channels[0].uw_Flags, ANI_C_ChannelFlag_WeightedTime, flag != 0);
}

// The evaluators below bind each function to its script node; the listed argument types follow the
// function's parameters in order.
AI_tdst_Node *AI_EvalFunc_ANIPlayerRateGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerRateGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerRateSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerRateSet_C, Obj, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerFrameGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerFrameGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerFrameSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerFrameSet_C, Obj, Int, Float, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerFrameCountGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerFrameCountGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerFlagsGet(AI_tdst_Node *node) { return MakeEvaluator<&FlagsGet, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_ANIPlayerFlagsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&FlagsSetMask, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerFlagsTest(AI_tdst_Node *node) { return MakeEvaluator<&FlagsTest, Obj, Int, Int>(node); }
AI_tdst_Node *AI_EvalFunc_ANIPlayerModeGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerModeGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerModeSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerModeSet_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_FindEntry(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_FindEntry_C, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_ANIBoneAttach(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIBoneAttach_C, Obj, Int, AI_ArgObject>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIStateBitGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIStateBitGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerToEnd(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerToEnd_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ANISkeletonShare(AI_tdst_Node *node) { return MakeEvaluator<&SkeletonShare, Obj, Other>(node); }
AI_tdst_Node *AI_EvalFunc_ANISkeletonRestore(AI_tdst_Node *node) {
    return MakeEvaluator<&SkeletonRestore, Obj, Other>(node);
}
AI_tdst_Node *AI_EvalFunc_ANISetupCopy(AI_tdst_Node *node) { return MakeEvaluator<&SetupCopy, Obj, Other, Int>(node); }
AI_tdst_Node *AI_EvalFunc_ANIEntryDefaultSlotGet(AI_tdst_Node *node) {
    // Scripts get the raw table value here, up to 255, or -1; the limit of 240 is applied in
    // ANIBoneObjectGet alone.
    return MakeEvaluator<&DefaultSlot, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIBoneObjectGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIBoneObjectGet_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIBlendDuringBlend(AI_tdst_Node *node) { return MakeEvaluator<&BlendDuringBlend, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_ANIPlayersSyncToVoice(AI_tdst_Node *node) {
    // No called object here: the first argument is the array of object words, followed by its
    // count and the time offset.
    return MakeEvaluator<&SyncToVoice, AI_ArgArray, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerIsMultiChannel(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerIsMultiChannel_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIChannelIsUsed(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIChannelIsUsed_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerReset(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerReset_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIChannelWeightSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIChannelWeightSet_C, Obj, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIChannelWeightGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIChannelWeightGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIChannelFlagsSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIChannelFlagsSet_C, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIChannelFlagGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIChannelFlagGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIChannelSecondFlagClear(AI_tdst_Node *node) {
    // Bound to the inverted getter, so the script sees 1 while KeepAcrossActions is clear.
    return MakeEvaluator<&SecondFlagClear, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPoseApply(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_ANIPoseApply_C, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_ANIPlayerFlagSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_ANIPlayerFlagSet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_ANIPlayerFlagGet(AI_tdst_Node *node) { return MakeEvaluator<&PlayerFlagGet, Obj>(node); }
