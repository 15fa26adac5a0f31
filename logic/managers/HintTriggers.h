// Hint triggers: level objects with a bounding volume whose main track asks
// the hint manager for one of their entries, with a text pair of their own
// block (words 10-17), while the hero is inside and a hint condition holds.
// Leaving the volume switches to the re-arm track, which switches back to
// the main track of word 9 once the trigger is armed (word 4, set by
// message 110) and, with word 18 set, the hero is inside again; the re-arm
// clears the member's flags (3, 5, 7, 8) and timer (19). The 41 plain
// members are rows of one table run by one engine; the 13 members with
// logic of their own are functions (HintTriggerMembers.cpp) over the same
// helpers. Tracks run on the trigger's object; main thread.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Instance;

constexpr uint32_t HintTrigger_C_MessageTrackKey = 0x0b00462f;
constexpr uint32_t HintTrigger_C_RearmTrackKey = 0x0b004640;
constexpr int32_t HintTrigger_C_RearmMessage = 110;

// How a plain member leaves its main track.
enum HintTrigger_tden_Exit {
    HintTrigger_Exit_Template,   // outside: re-arm
    HintTrigger_Exit_StayWhile,  // the exit test only while the rule does not hold
    HintTrigger_Exit_LeaveUnless, // outside, or as soon as the rule fails: re-arm
    HintTrigger_Exit_EndOutside, // outside: the track ends
    HintTrigger_Exit_EndWhen,    // outside: re-arm; inside, the rule ends the track
    HintTrigger_Exit_Own,        // the row's own function decides
    HintTrigger_Exit_None,       // never leaves
};

// A plain member: its key, the entry requested with the first text pair
// while the condition holds (null: always), or the row's own choice; the
// exit and its rule; the counter cleared every frame (-1: none).
struct HintTrigger_tdst_Plain {
    uint32_t ul_Key;
    int32_t i_Entry;
    bool (*pfn_Condition)();
    HintTrigger_tden_Exit e_Exit;
    bool (*pfn_Rule)();
    int32_t i_ClearedCounter;
    // Requests for itself (timed members, a choice of entries); null: the
    // entry and condition above.
    void (*pfn_Request)(AI_tdst_Instance *self);
    // The exit of HintTrigger_Exit_Own.
    void (*pfn_Exit)(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self);
};
extern const HintTrigger_tdst_Plain *const HintTrigger_gast_Plain;
extern const int32_t HintTrigger_gi_Plain;

// The helpers every member uses.
// 1 when the hero is inside the trigger's bounding volume.
bool HintTrigger_bInside(OBJ_tdst_GameObject *trigger);
// Requests the entry with text pair 0-3 (words 10 + 2 x pair) when it is available.
void HintTrigger_Request(AI_tdst_Instance *self, int32_t entry, int32_t pair);
bool HintTrigger_bAvailable(int32_t entry);
// Switches the current track to the re-arm track; ends the current track.
void HintTrigger_Rearm();
void HintTrigger_End();
// The template's exit: outside the volume, the re-arm track.
void HintTrigger_TemplateExit(OBJ_tdst_GameObject *trigger);
// The manager's entry of its previous run (word 168), and a manager word.
int32_t HintTrigger_ManagerLastRequest();
int32_t &HintTrigger_ManagerWord(uint32_t word);
// The game time, and whether the seconds have passed since a time.
float HintTrigger_Now();
bool HintTrigger_bElapsed(float since, float seconds);

int HintTrigger_MessageTrack();
int HintTrigger_RearmTrack();
// The engine of the plain members.
int HintTrigger_RunPlain(const HintTrigger_tdst_Plain &row);
void HintTriggers_RegisterTracks();
