// The bird group (model 0x6c00016d): a level object that keeps the birds a
// spawner hands it, watches four trigger volumes and, while the hero is in
// one, sends a wanted number of its members into the fight (network flight)
// and the others up (take-off); when he leaves all of them, every member is
// called back. It tells the spawner of each member that leaves. Procedures
// take the group first, the bird procedures the bird; tracks take the
// current object.
//
// The group's procedures and tracks answer to two names each (the
// function, then the forwarding name):
//   BirdGroup_WatchTrack                Morrak_Combat_Manager_WaitTrack
//   BirdGroup_fn_HandleEvent            Morrak_Combat_Manager_fn_OnLevelEvent
//   BirdGroup_fn_Engage                 Morrak_Combat_Manager_fn_EngageDrones
//   BirdGroup_fn_RemoveMember           Morrak_Combat_Manager_fn_RemoveDrone
//   BirdGroup_fn_bIsHeroInTrigger       Morrak_Combat_Manager_fn_bIsHeroInZone
//   BirdGroup_fn_ForgetOwner            HoverFlyer_fn_LeaveManager
//   BirdGroup_fn_DropBird               HoverFlyer_fn_LeaveManagerValue
#pragma once

#include <cstdint>

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

constexpr uint32_t BirdGroup_C_ModelKey = 0x6c00016d;
constexpr uint32_t BirdGroup_C_EngageTrackKey = 0x6c000171, BirdGroup_C_WatchTrackKey = 0x6c000172,
                   BirdGroup_C_MessageTrackKey = 0x6c00017a, BirdGroup_C_ReleaseTrackKey = 0x03089b38,
                   BirdGroup_C_MessageEnableKey = 0x6c000169;
// Member slots: the block holds ten.
constexpr int32_t BirdGroup_C_MostMembers = 10;

// Message 2: 525 removes the message's object with its drop, 526 registers
// it as a member (out 1) and starts the watch.
void BirdGroup_fn_HandleEvent(OBJ_tdst_GameObject *group, int32_t *out, const AI_tdst_Message *message);
// True for a first integer of 2 or 3.
void BirdGroup_fn_IsSaveKind(OBJ_tdst_GameObject *group, int32_t *out, const AI_tdst_Message *message);
// Out the attackers engaged: the first members not out of the fight get
// network flight until the wanted number (at least one), the rest take off.
void BirdGroup_fn_Engage(OBJ_tdst_GameObject *group, int32_t *out);
// Takes the member out of every list, tells the spawner and, for a bird,
// forgets it and drops it with the flag; out 1 when it was in a list.
void BirdGroup_fn_RemoveMember(OBJ_tdst_GameObject *group, int32_t *out, OBJ_tdst_GameObject *member, int32_t drop);
// Active, and the watched hero's volume meets one of the four trigger volumes.
void BirdGroup_fn_bIsHeroInTrigger(OBJ_tdst_GameObject *group, int32_t *out);
// Every member called back (take-off), no attacker left.
void Morrak_Combat_Manager_fn_RecallDrones(OBJ_tdst_GameObject *group);
// Every list emptied, each bird removed without drain.
void Morrak_Combat_Manager_fn_ClearOnMapChange(OBJ_tdst_GameObject *group);

// The bird's side: its words 13 and 101 cleared when they hold the owner.
void BirdGroup_fn_ForgetOwner(OBJ_tdst_GameObject *bird, OBJ_tdst_GameObject *owner);
// The bird's group forgets its spawner.
void BirdGroup_fn_DetachGroup(OBJ_tdst_GameObject *bird);
// An absorbable bird (word 97) falls out of the fight and is absorbed,
// leaving its group; the flag drains the rewind budget first.
void BirdGroup_fn_DropBird(OBJ_tdst_GameObject *bird, int32_t drain);

inline constexpr auto &Morrak_Combat_Manager_fn_OnLevelEvent = BirdGroup_fn_HandleEvent;
inline constexpr auto &Morrak_Combat_Manager_fn_EngageDrones = BirdGroup_fn_Engage;
inline constexpr auto &Morrak_Combat_Manager_fn_RemoveDrone = BirdGroup_fn_RemoveMember;
inline constexpr auto &Morrak_Combat_Manager_fn_bIsHeroInZone = BirdGroup_fn_bIsHeroInTrigger;
inline constexpr auto &HoverFlyer_fn_LeaveManager = BirdGroup_fn_ForgetOwner;
inline constexpr auto &HoverFlyer_fn_LeaveManagerValue = BirdGroup_fn_DropBird;

int BirdGroup_WatchTrack();
int BirdGroup_ReleaseTrack();
// Tops the attackers up; calls every member back when the hero leaves the volumes.
int Morrak_Combat_Manager_Engage();
int Morrak_Combat_Manager_Messages();
inline constexpr auto &Morrak_Combat_Manager_WaitTrack = BirdGroup_WatchTrack;
void BirdGroup_RegisterTracks();
