// What the hint manager, its monitor, the hint conditions and the hint
// triggers share: the well-known objects they read by key (resolved once per
// reference generation, so no address outlives its world), the show counters
// of entries 0-27 in GlobalState, and the text pairs of the manager's and the
// triggers' blocks. Main thread, inside the script pass.
#pragma once

#include <cstdint>

#include "ai/builtins/AItext.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Instance;

constexpr int32_t Hint_C_Entries = 91;        // entries 0 to 90
constexpr int32_t Hint_C_CountedEntries = 28; // entries 0 to 27 have a show counter
constexpr int32_t Hint_C_None = -1;

enum Hint_tden_Object {
    Hint_Object_Manager,
    Hint_Object_GlobalState,
    Hint_Object_Hero,
    Hint_Object_Camera,
    Hint_Object_Global,
    Hint_Object_CombatManager,
    Hint_Object_ActorManager,
    Hint_Object_Registry,
    Hint_Object_Hud,
    Hint_Object_Count
};

// The object of the well-known key, or null when none is loaded.
OBJ_tdst_GameObject *Hint_Object(Hint_tden_Object which);
// Its script instance, or null.
AI_tdst_Instance *Hint_Instance(Hint_tden_Object which);
// The show counter of entry 0..27 (GlobalState word 8 + entry); null for
// another entry or without GlobalState.
int32_t *Hint_Counter(int32_t entry);
// The counter's value; 0 where Hint_Counter gives null.
int32_t Hint_CounterValue(int32_t entry);
// Which camera hint applies (the main camera's word 17: 1 or 2); 0 without the camera.
int32_t Hint_CameraHint();
// A GlobalState word; 0 without GlobalState.
int32_t &Hint_GlobalStateWord(uint32_t word);
// A hero word; a scratch 0 without the hero.
int32_t &Hint_HeroWord(uint32_t word);
// Text pair i of a block laid out as two words each, from the first word.
inline AI_tdst_TextRef *Hint_Text(int32_t *first) { return reinterpret_cast<AI_tdst_TextRef *>(first); }
