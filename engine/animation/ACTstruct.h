// Action kits and actions: the numbered moves an animated object plays. A kit
// holds one action per action number; an action is a sequence of items, each
// naming the track list of each of eight channels, its frequency, its shape,
// its transitions to other actions and its mode bits.
//
// Kits, actions, track lists and shapes are loaded through the key loader and
// shared by use count: a kit counts its holders, an action the kits and saved
// arrays that hold it; an action holds one use of each list and shape of its
// items. Transition tables belong to their action.
#pragma once

#include <cstdint>

struct EVE_tdst_ListTracks;
struct ANI_tdst_Shape;

constexpr int ACT_C_NbChannels = 8;
constexpr uint8_t ACT_C_EndAction = 255; // loop item: the action ends after its last item
constexpr uint16_t ACT_C_NoAction = 0xFFFF;
// Keys of an item's transition table that are no action number.
constexpr uint32_t ACT_C_BlendInKey = 65534;
constexpr uint32_t ACT_C_BlendOutKey = 65533;

constexpr uint8_t ACT_C_Transition_CarryElapsed = 0x01;
constexpr uint8_t ACT_C_Transition_CarryRemaining = 0x02;
constexpr uint8_t ACT_C_Transition_OnSameAction = 0x10;
constexpr uint8_t ACT_C_Transition_Always = 0x40;
constexpr uint8_t ACT_C_Blend_LengthMask = 0x3F; // cross-fade of (n + 1) / 60 s; 0 cuts
constexpr uint8_t ACT_C_Blend_EaseIn = 0x40;
constexpr uint8_t ACT_C_Blend_EaseOut = 0x80;

struct ACT_tdst_Transition {
    uint16_t uw_Action;
    uint8_t uc_Flags;
    uint8_t uc_Blend;
};

struct ACT_tdst_TransitionEntry {
    uint32_t ul_Key;
    ACT_tdst_Transition *pst_Transition;
};

// One block: this head, the entries sorted by key, then the records.
struct ACT_tdst_TransitionTable {
    ACT_tdst_TransitionEntry *dst_Entries;
    int32_t i_Count;
};

struct ACT_tdst_ActionItem {
    EVE_tdst_ListTracks *apst_Lists[ACT_C_NbChannels]; // channel 0 the main one
    float f_Frequency;                                  // frames per second; 60 plays as authored
    ACT_tdst_TransitionTable *pst_Transitions;
    ANI_tdst_Shape *pst_Shape;
    uint8_t uc_Repeat; // at least 1
    uint8_t uc_Reserved;
    uint8_t uc_Mode;   // bits 0-3 player mode, bits 4-6 dynamics flags 18-20
    uint8_t uc_ItemFlags;
    uint16_t uw_ItemWord;
};

// One block: this head, then the room for the items.
struct ACT_tdst_Action {
    uint8_t uc_NbItems;
    uint8_t uc_LoopItem;
    uint16_t uw_NbUsers;
    ACT_tdst_ActionItem *dst_Items;
};

// One block: this head, then the slots.
struct ACT_tdst_ActionKit {
    uint16_t uw_NbActions;
    uint16_t uw_NbUsers;
    ACT_tdst_Action **dpst_SavedInit; // null until the kit first borrows
    ACT_tdst_Action **dpst_Actions;
};
