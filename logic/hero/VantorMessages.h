// The hero's message handling: event, cinematic, hurt and trap messages, the notice to the global actor and the
// death state. Each procedure takes the hero first and gives its results through addresses; the saved values are
// VantorSaveValues.h's.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;

// The cinematic state's track (key Vantor_C_CinematicTrackKey): holds the
// hero still until the cinematic's end hands track 2 on.
int Vantor_trk_CinematicHold();
// Handles one event message.
void Vantor_ProcessEventMessages(OBJ_tdst_GameObject *hero, const AI_tdst_Message *message);
// Handles a cinematic message; 1 when consumed.
void Vantor_fn_bProcessCinematicMessages(OBJ_tdst_GameObject *hero, int32_t *result, const AI_tdst_Message *message);
// Handles a hurt message; 1 when consumed.
void Vantor_fn_bProcessHurtMessages(OBJ_tdst_GameObject *hero, int32_t *result, const AI_tdst_Message *message);
// Handles a trap message; 1 when consumed.
void Vantor_fn_bProcessTrapMessages(OBJ_tdst_GameObject *hero, int32_t *result, const AI_tdst_Message *message);
// A type-2 message to the object of AI global entry 1.
void Vantor_fn_NotifyGlobalActor(OBJ_tdst_GameObject *hero, int32_t code, OBJ_tdst_GameObject *object);
// Stops the hero and installs the dying track (mode 21, state 2102) with the action.
void Vantor_fn_EnterDeathState(OBJ_tdst_GameObject *hero, int32_t action, int32_t transition, int32_t value1,
                               int32_t value2, float wait, int32_t force);

// The same procedure under the track families' name.
inline void VantorAI_EnterState21(OBJ_tdst_GameObject *hero, int32_t action, int32_t transition, int32_t value1,
                                  int32_t value2, float wait, int32_t force) {
    Vantor_fn_EnterDeathState(hero, action, transition, value1, value2, wait, force);
}
