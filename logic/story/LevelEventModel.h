// The level-event template: one engine runs every level-event model from a
// constant descriptor of the member (its function keys, event base and
// counts, the slots of its flag words and the setter each uses, its actor,
// owner-key and reserved-object slots, save map, per-frame bits and the
// order of its activation steps). Other objects send a member event
// messages (id 2, first integer 350 set, 351 reset, 352 trigger, second
// integer the member's base plus the event number; id 7 with first integer
// 1 asks for a save). The set word holds the events currently set, the
// latch word those ever set (only a set writes it: a first-set procedure
// never runs twice for one owner key, also across saved games), the trigger
// word the triggers received and the active word the per-frame work that
// runs. A member registers with the sector manager while GlobalState word
// 65 is set and with the object registry while word 70 is set. Tracks work
// on the current object; procedures take the object first and run under
// its context. Members call the companion only when their companion slot
// names one. Main thread, inside the script pass.
#pragma once

#include <cstdint>

#include "logic/shared/Slots.h"
#include "logic/story/LevelFlags.h"
#include "logic/story/LevelSavedState.h"

struct OBJ_tdst_GameObject;

constexpr int32_t LevelEvent_C_SetMessage = 350;
constexpr int32_t LevelEvent_C_ResetMessage = 351;
constexpr int32_t LevelEvent_C_TriggerMessage = 352;
constexpr int32_t LevelEvent_C_EventId = 2;
constexpr int32_t LevelEvent_C_SaveId = 7;

using LevelEvent_tdpfn_Procedure = void (*)(OBJ_tdst_GameObject *object);
using LevelEvent_tdpfn_SetEvent = void (*)(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
using LevelEvent_tdpfn_Trigger = void (*)(OBJ_tdst_GameObject *object, int32_t n);

// A flag word of the member and the setter of its slot.
struct LevelEvent_tdst_FlagWord {
    int32_t i_Slot;
    LevelFlags_tdpfn_Set pfn_Set;
    // The member's own test of the word, where its dispatch asks through it;
    // null: the dispatch reads the word itself.
    LevelFlags_tdpfn_Test pfn_Test = nullptr;
};

// One event of a member's set procedure: each procedure may be null (nothing).
struct LevelEvent_tdst_Event {
    int32_t i_Event;
    LevelEvent_tdpfn_Procedure pfn_First; // on a set while the latch bit is clear
    LevelEvent_tdpfn_Procedure pfn_Every; // on every set, after the first-set one
    LevelEvent_tdpfn_Procedure pfn_Reset;
};

// A per-frame bit: the procedure runs while the active-word bit is set (and,
// when b_WhileSet, the set-word bit of the same number); null is empty work.
// The bit lies in the member's active word unless i_Slot names another word;
// rows of a second word of state bits after the active word's run after them.
struct LevelEvent_tdst_PerFrame {
    int32_t i_Bit;
    LevelEvent_tdpfn_Procedure pfn_Update;
    bool b_WhileSet;
    int32_t i_Slot = -1;
};

// The activation steps, run in the member's order.
enum LevelEvent_tdeStep : int32_t {
    LevelEvent_Step_Actors,      // hero and companion slots from the global object table
    LevelEvent_Step_Watcher,     // the sector manager's watcher, when GlobalState word 65 is set
    LevelEvent_Step_Listener,    // the object registry's listener, when GlobalState word 70 is set
    LevelEvent_Step_GlobalFlag,  // bit 0 of the Global model's flag mask
    LevelEvent_Step_StateNumber, // GlobalState word 58 := the member's number
    LevelEvent_Step_Restore,     // the restore procedure
    LevelEvent_Step_Store,       // the store object back into the default world
};

// A flag word kept as a 64-bit pair: bits above 31 lie in the high word.
struct LevelEvent_tdst_Pair {
    int32_t i_LowSlot;
    int32_t i_HighSlot;
};

struct LevelEvent_tdst_Member {
    const char *psz_Name;
    AIModel_tdst_LayoutInfo st_Layout;
    // Function keys, 0 for a function the member lacks.
    uint32_t ul_MessageKey, ul_DispatchKey, ul_DeactivateKey, ul_DefaultKey, ul_ActivateKey, ul_SaveKey;
    int32_t i_Base, i_SetCount, i_TriggerCount;
    LevelEvent_tdst_FlagWord st_SetWord, st_LatchWord, st_TriggerWord, st_ActiveWord;
    LevelFlags_tdpfn_Test pfn_LatchTest;
    int32_t i_HeroSlot, i_CompanionSlot; // -1: not kept
    LevelEvent_tdst_SaveMap st_SaveMap;  // its owner-key slot too
    const int32_t *pi_Reserved;          // objects the member sent the companion to, in slot order
    int32_t i_Reserved;
    const LevelEvent_tdst_PerFrame *pst_PerFrame; // in the order the dispatch runs them
    int32_t i_PerFrame;
    const LevelEvent_tdeStep *pe_Steps;
    int32_t i_Steps;
    int32_t i_StateNumber; // for LevelEvent_Step_StateNumber
    LevelEvent_tdpfn_SetEvent pfn_SetEvent;
    LevelEvent_tdpfn_Trigger pfn_Trigger;
    LevelEvent_tdpfn_Procedure pfn_Save, pfn_Restore;
    // The message track's prologue, every run before its first message: the
    // companion slot refreshed; while the pending slot holds non-zero, the
    // resume step once and the slot cleared; then the member's own step.
    bool b_RefreshCompanion = false;
    int32_t i_PendingSlot = -1;
    LevelEvent_tdpfn_Procedure pfn_Resume = nullptr;
    LevelEvent_tdpfn_Procedure pfn_Prologue = nullptr;
    // A dispatch of the member's own, in place of the per-frame table.
    LevelEvent_tdpfn_Procedure pfn_Dispatch = nullptr;
    // Event states in integer arrays rather than flag words: the set, latch
    // and trigger words' slots are those of element 0 of each array, element
    // n holds 1 or 0 for event n, and their setters are not used.
    bool b_Arrays = false;
    // Event messages of any id (only the first integer names set or trigger),
    // and a member that takes no reset.
    bool b_AnyId = false;
    bool b_NoReset = false;
    // A member gated on a bit of the actor manager's flag word: while the bit
    // is clear its events and triggers are dropped, but the opening trigger,
    // while its trigger bit is clear, sets the gate bit, clears the second
    // bit and is then handled.
    int32_t i_GateBit = -1, i_GateClearBit = -1, i_GateTrigger = -1;
    // The member's own last step of the activation.
    LevelEvent_tdpfn_Procedure pfn_Activated = nullptr;
    // Events numbered at or above it (when not 0) are set and reset without
    // writing a bit: the set and latch words are too narrow to hold them.
    int32_t i_EventBits = 0;
    // Words kept as 64-bit pairs, by their low slot: the set, latch, trigger
    // and active words and a per-frame row's own word are read in the high
    // word for bits above 31 when their slot is listed.
    const LevelEvent_tdst_Pair *pst_Pairs = nullptr;
    int32_t i_Pairs = 0;
    // A store object (its slot, -1: none) whose own owner key (its slot 0)
    // keeps a second column of the member's saved words, written after the
    // own entry whatever the member's key and read back after it; the store
    // goes back into the default world at activation and is destroyed at
    // deactivation, after the save.
    int32_t i_StoreSlot = -1;
    const LevelEvent_tdst_SaveRow *pst_StoreRows = nullptr;
    int32_t i_StoreRows = 0;
    // A code band from the base wider than the counts: codes outside it are
    // dropped before the gate is asked; 0: the counts bound the codes alone.
    int32_t i_CodeBand = 0;
    // Slots that keep a trigger message's two floats when its first float is
    // not 0, before its trigger procedure runs; -1: the floats are not kept.
    int32_t i_TriggerFloat1Slot = -1, i_TriggerFloat2Slot = -1;
};

// Whether event n is on in the member's word (a flag-word bit, or an array
// element), on the current object.
bool LevelEvent_IsOn(const LevelEvent_tdst_Member &member, const LevelEvent_tdst_FlagWord &word, int32_t n);

// The member's tracks (each returns 1000).
int LevelEvent_ActivateTrack(const LevelEvent_tdst_Member &member);
int LevelEvent_MessageTrack(const LevelEvent_tdst_Member &member);
int LevelEvent_DispatchTrack(const LevelEvent_tdst_Member &member);
int LevelEvent_DeactivateTrack(const LevelEvent_tdst_Member &member);
int LevelEvent_SaveTrack(const LevelEvent_tdst_Member &member);
// The default track every member shares: a message list and AI byte 100.
int LevelEvent_DefaultTrack();
// The message-enable track of the level models that only need a message list.
int LevelEvent_MessageEnableTrack();

// A set procedure over a table of events: the first-set procedure sees the
// latch word as it was before the message.
void LevelEvent_RunSetEvent(const LevelEvent_tdst_Member &member, OBJ_tdst_GameObject *object, int32_t n, int32_t on,
                            const LevelEvent_tdst_Event *events, int32_t count);

// Line of the voice bank for the speaker (queue mode 0); an absent speaker
// says nothing.
void LevelEvent_Say(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line, float delay);
// Message 110 (or the id given) to the receiver (when there is one), this
// object its sender and second object, every other field 0.
void LevelEvent_Notify(OBJ_tdst_GameObject *receiver, OBJ_tdst_GameObject *self, int32_t id = 110);
// A member's save and restore of its descriptor's map, under its context;
// the preparation, when given, runs before the words are written. A member
// with a store object also writes and reads the store's column.
void LevelEvent_SaveState(const LevelEvent_tdst_Member &member, OBJ_tdst_GameObject *object,
                          void (*prepare)(OBJ_tdst_GameObject *) = nullptr);
void LevelEvent_RestoreState(const LevelEvent_tdst_Member &member, OBJ_tdst_GameObject *object);
// The well-known objects the members reach, resolved once per reference
// generation; null when not loaded.
enum LevelEvent_tdeObject : int32_t {
    LevelEvent_Object_Camera, // 0xcc000403, the narrator's speaker
    LevelEvent_Object_Global,
    LevelEvent_Object_Registry, // the IO list manager
    LevelEvent_Object_ActorManager,
    LevelEvent_Object_GlobalState,
    LevelEvent_Object_HintManager,
};
OBJ_tdst_GameObject *LevelEvent_Object(LevelEvent_tdeObject which);

// Every member's descriptor, for the rows and the tests.
extern const LevelEvent_tdst_Member *const LevelEvent_gapst_Members[];
extern const int32_t LevelEvent_gi_Members;
// The keys of the shared default track (22).
extern const uint32_t *const LevelEvent_gaul_DefaultKeys;
extern const int32_t LevelEvent_gi_DefaultKeys;
// The members' rows of the compiled-function table.
void LevelEvent_RegisterTracks();
