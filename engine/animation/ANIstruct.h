// Animation records: the players an animated object plays its actions with,
// its animation record, skeleton groups and shapes.
//
// A player blends one or eight channels, each an event-track list with its
// own run state, frequency and weight. The animation record (identity 0x2,
// first word of the base record) holds four player slots (action, transition,
// two further ones), the partial player, the action kit and the skeleton.
// Everything runs on the engine thread.
#pragma once

#include <cstdint>

#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIshape.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/events/EVEstruct.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/containers/ptrtable.h"

struct OBJ_tdst_GameObject;
struct LIGHT_tdst_Fading;
struct LOA_tdst_Handle;

// ANI_tdst_Anim::uc_LightData.
constexpr uint8_t ANI_C_LightData_Moved = 0x1; // the object moved away from its light snapshot

constexpr int ANI_C_MaxBones = 64;
constexpr int ANI_C_PlayerSlots = 4;

// Channel flags.
constexpr uint16_t ANI_C_ChannelFlag_Eight = 0x01;        // channel 0: the player has eight channels
constexpr uint16_t ANI_C_ChannelFlag_WeightedTime = 0x02; // channel 0: blends by weighted times
constexpr uint16_t ANI_C_ChannelFlag_KeepWeight = 0x04;
constexpr uint16_t ANI_C_ChannelFlag_KeepAcrossActions = 0x08;
constexpr uint16_t ANI_C_ChannelFlag_Secondary = 0x10;
constexpr uint16_t ANI_C_ChannelFlag_Visited = 0x20;
constexpr uint16_t ANI_C_ChannelFlag_AtEnd = 0x40; // channel 0: the last play ran to the end

struct ANI_tdst_Channel {
    EVE_tdst_Data st_Data; // list, run states, run count
    uint16_t uw_Flags;
    uint16_t uw_Duration; // first track's length in 1/60 s
    float f_Frequency;
    float f_Weight;
    float f_WeightedTime;
};

struct ANI_tdst_Player {
    ANI_tdst_Channel *pst_Channels; // one, or eight with channel 0's flag 0x1
    float f_Frequency;
};

// Action player mode bits.
constexpr uint16_t ACT_C_Mode_RootMask = 0x000F;
constexpr uint16_t ACT_C_Mode_Finished = 0x0080;

// Transition flags of a player.
constexpr uint8_t ACT_C_TransitionFlag_CarryElapsed = 0x01;
constexpr uint8_t ACT_C_TransitionFlag_CarryRemaining = 0x02;
constexpr uint8_t ACT_C_TransitionFlag_Frozen = 0x04;
constexpr uint8_t ACT_C_TransitionFlag_DuringBlend = 0x80;

// Transition state bits.
constexpr uint8_t ACT_C_State_HoldTime = 0x01;
constexpr uint8_t ACT_C_State_ItemsOver = 0x02;
constexpr uint8_t ACT_C_State_RootSpeed = 0x04;

// One record type serves the action player, the transition player, the two
// further slots and the partial player; each uses its own fields.
struct ACT_tdst_ActionPlayer {
    uint16_t uw_Mode;
    ANI_tdst_Player st_Player;
    MATH_tdst_Matrix st_PoseMatrix; // transition player: the placement when it began
    float f_Envelope;               // partial player: its weight
    uint32_t aul_BoneMask[2];       // partial player: bones 0-31, 32-63
    uint8_t uc_BlendIn, uc_BlendOut, uc_PartialRepeat;
    float f_BlendWeight;            // transition player: how far the blend has come, eased
    uint16_t uw_Action;
    uint8_t uc_Item;
    uint8_t uc_TransitionFlags;
    uint8_t uc_StateBits;
    uint8_t uc_Blend;
    uint16_t uw_BlendElapsed; // 1/15360 s
};

// Start bits.
constexpr uint8_t ANI_C_Start_FirstFrame = 0x01;
constexpr uint8_t ANI_C_Start_Posed = 0x02;
constexpr uint8_t ANI_C_Start_SetUp = 0x04;

// Activity bits: slots 0-3 and the partial player.
constexpr uint8_t ANI_C_Active_Action = 0x01;
constexpr uint8_t ANI_C_Active_Transition = 0x02;
constexpr uint8_t ANI_C_Active_Partial = 0x10;

constexpr uint8_t ANI_C_Deferred_NoRate = 255;

// A group of objects: a skeleton's bones, or the objects an object's extended
// record links it with.
struct GRP_tdst_Group {
    PtrTable *pst_Objects; // its own record: an object-list file loads into one
    uint32_t ul_Word;
    int32_t l_NbUsers;
};


struct ANI_tdst_Anim {
    uint8_t uc_StartBits;
    uint8_t uc_Activity;
    uint8_t uc_Deferred;
    uint8_t uc_LookAtCounter;
    uint8_t uc_SkeletonFlags; // 0x01: some bone shows drawable geometry
    uint8_t uc_PoseFlags;     // 0x01 the pose hooks ran, 0x02 they are not wanted
    uint8_t uc_Straddle;      // view-volume planes the box crossed when last tested
    uint8_t uc_LightData;     // ANI_C_LightData_ bits
    GRP_tdst_Group *pst_SkeletonModel; // the bones as loaded, shared by duplicates
    GRP_tdst_Group *pst_Skeleton;
    GRP_tdst_Group *pst_SavedSkeleton; // own skeleton while borrowing another's
    ANI_tdst_Shape *pst_DefaultShape;
    ANI_tdst_Shape *pst_CurrentShape;
    void **ppst_BoneVisuals;
    uint32_t ul_NbBoneVisuals;
    ACT_tdst_ActionPlayer *apst_Players[ANI_C_PlayerSlots];
    ACT_tdst_ActionPlayer *pst_Partial;
    ACT_tdst_Action *pst_CurrentAction;
    ACT_tdst_ActionKit *pst_ActionKit;
    ACT_tdst_Transition st_Pending; // played towards uw_Target; action 0xFFFF none
    uint16_t uw_CurrentAction; // 0xFFFF none
    uint8_t uc_CurrentItem;    // 255 none
    uint8_t uc_Repeat;
    uint16_t uw_Target; // target or deferred action, 0xFFFF none
    uint16_t uw_StartFrame;
    float f_DeferredConsumed;
    MATH_tdst_Vector st_RootSpeed; // continuing speed of a finished transition
    OBJ_tdst_GameObject *pst_RefObject;
    OBJ_tdst_RefBlock st_RefBlock; // flags: 0x08 recompute, 0x10 reference given by a script
    // The object's fog light, also kept as a handle while its file may still load.
    OBJ_tdst_GameObject *pst_FogLight;
    LOA_tdst_Handle *pst_FogHandle;
    LIGHT_tdst_Fading *pst_Fading; // owned: freed with the record
    uint32_t ul_LightFrame;        // display frame the light data was last refreshed in
    // The ".gao" file's three words (default track list, shape and skeleton
    // keys), kept until the skeleton is set up.
    uint32_t aul_FileKeys[3];
};

inline ACT_tdst_ActionPlayer *ANI_ActionPlayer(const ANI_tdst_Anim *anim) { return anim->apst_Players[0]; }
inline ACT_tdst_ActionPlayer *ANI_TransitionPlayer(const ANI_tdst_Anim *anim) { return anim->apst_Players[1]; }
inline int ANI_ChannelCount(const ANI_tdst_Player *player) {
    return player->pst_Channels && (player->pst_Channels[0].uw_Flags & ANI_C_ChannelFlag_Eight) ? 8 : 1;
}
// The animation record of an animated object, or null. Inline: the key
// player asks for it for every key of a skeleton's tracks.
inline ANI_tdst_Anim *ANI_ObjectAnim(const OBJ_tdst_GameObject *object) {
    return object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && object->pst_Base
               ? static_cast<ANI_tdst_Anim *>(object->pst_Base->pst_Visual)
               : nullptr;
}
